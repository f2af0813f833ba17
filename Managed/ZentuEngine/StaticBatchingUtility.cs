using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Joins the meshes of static renderers into combined meshes in the space of a root,
    // so that the renderers sharing a material draw with one call. A combined mesh
    // holds at most 65536 vertices (16-bit indices); more renderers start another.
    public sealed class StaticBatchingUtility
    {
        const int kMaxVertices = 65536;

        // Every MeshFilter below root (root included).
        public static void Combine(GameObject staticBatchRoot)
        {
            if (staticBatchRoot == null)
                return;
            Component[] filters = staticBatchRoot.GetComponentsInChildren(typeof(MeshFilter));
            GameObject[] gos = new GameObject[filters.Length];
            for (int i = 0; i < filters.Length; ++i)
                gos[i] = filters[i].gameObject;
            Combine(gos, staticBatchRoot);
        }

        // The given objects, in the space of staticBatchRoot (world space when null).
        public static void Combine(GameObject[] gos, GameObject staticBatchRoot)
        {
            if (gos == null)
                return;
            Transform root = staticBatchRoot != null ? staticBatchRoot.transform : null;
            Matrix4x4 toRoot = root != null ? root.worldToLocalMatrix : Matrix4x4.identity;
            List<MeshRenderer> group = new List<MeshRenderer>();
            List<Mesh> meshes = new List<Mesh>();
            int vertices = 0;
            foreach (GameObject go in gos)
            {
                if (go == null)
                    continue;
                MeshFilter filter = (MeshFilter)go.GetComponent(typeof(MeshFilter));
                MeshRenderer renderer = (MeshRenderer)go.GetComponent(typeof(MeshRenderer));
                Mesh mesh = filter != null ? filter.sharedMesh : null;
                if (renderer == null || mesh == null || renderer.isPartOfStaticBatch)
                    continue;
                int count = mesh.vertexCount;
                if (count == 0 || count > kMaxVertices || mesh.subMeshCount == 0 || renderer.sharedMaterials.Length == 0)
                    continue;
                if (vertices + count > kMaxVertices)
                {
                    CombineGroup(group, meshes, root, toRoot);
                    vertices = 0;
                }
                group.Add(renderer);
                meshes.Add(mesh);
                vertices += count;
            }
            CombineGroup(group, meshes, root, toRoot);
        }

        static void CombineGroup(List<MeshRenderer> group, List<Mesh> meshes, Transform root, Matrix4x4 toRoot)
        {
            if (group.Count >= 2)
            {
                Mesh[] sources = meshes.ToArray();
                MeshInstance[] vertexSources = new MeshInstance[sources.Length];
                List<SubMeshInstance> subMeshSources = new List<SubMeshInstance>();
                int offset = 0;
                for (int i = 0; i < sources.Length; ++i)
                {
                    Matrix4x4 world = group[i].transform.localToWorldMatrix;
                    vertexSources[i].mesh = sources[i];
                    vertexSources[i].renderer = group[i];
                    vertexSources[i].transform = Multiply(toRoot, world);
                    vertexSources[i].lightmapTilingOffset = group[i].lightmapTilingOffset;
                    bool mirrored = Determinant3(world) < 0;
                    int materials = group[i].sharedMaterials.Length;
                    for (int m = 0; m < materials; ++m)
                    {
                        SubMeshInstance subMesh;
                        subMesh.mesh = sources[i];
                        subMesh.vertexOffset = offset;
                        subMesh.gameObject = group[i].gameObject;
                        subMesh.subMeshIndex = m < sources[i].subMeshCount ? m : sources[i].subMeshCount - 1;
                        subMesh.reverseWinding = mirrored;
                        subMeshSources.Add(subMesh);
                    }
                    offset += sources[i].vertexCount;
                }
                Mesh combined = InternalCombineVertices(vertexSources, "Combined Mesh");
                InternalCombineIndices(subMeshSources.ToArray(), false, combined);
                int subset = 0;
                for (int i = 0; i < group.Count; ++i)
                {
                    int materials = group[i].sharedMaterials.Length;
                    for (int m = 0; m < materials; ++m)
                        group[i].SetSubsetIndex(m, subset++);
                    group[i].staticBatchRootTransform = root;
                    // The filter follows, or its next hand-over would give the renderer its old mesh back.
                    ((MeshFilter)group[i].GetComponent(typeof(MeshFilter))).sharedMesh = combined;
                }
            }
            group.Clear();
            meshes.Clear();
        }

        // Both column-major: element (row, column) sits at column * 4 + row.
        static Matrix4x4 Multiply(Matrix4x4 a, Matrix4x4 b)
        {
            float[] x = Elements(a), y = Elements(b), r = new float[16];
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row)
                {
                    float sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += x[k * 4 + row] * y[column * 4 + k];
                    r[column * 4 + row] = sum;
                }
            Matrix4x4 m;
            m.m00 = r[0]; m.m10 = r[1]; m.m20 = r[2]; m.m30 = r[3];
            m.m01 = r[4]; m.m11 = r[5]; m.m21 = r[6]; m.m31 = r[7];
            m.m02 = r[8]; m.m12 = r[9]; m.m22 = r[10]; m.m32 = r[11];
            m.m03 = r[12]; m.m13 = r[13]; m.m23 = r[14]; m.m33 = r[15];
            return m;
        }

        static float[] Elements(Matrix4x4 m)
        {
            return new float[] { m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                                 m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33 };
        }

        static float Determinant3(Matrix4x4 m)
        {
            return m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20)
                + m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
        }

        // The sources as the native side reads them.
        [StructLayout(LayoutKind.Sequential)]
        internal struct MeshInstance
        {
            public Mesh mesh;
            public Renderer renderer;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct SubMeshInstance
        {
            public Mesh mesh;
            public int vertexOffset;
            public GameObject gameObject;
            public int subMeshIndex;
            public bool reverseWinding;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Mesh InternalCombineVertices(MeshInstance[] meshes, string meshName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InternalCombineIndices(SubMeshInstance[] subMeshes, bool generateStrips, Mesh target);
    }
}
