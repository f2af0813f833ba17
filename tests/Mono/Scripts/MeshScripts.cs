using System;
using System.Reflection;
using ZentuEngine;

// Probes of the Mesh binding: each builds a mesh and returns what the script saw, or
// the exception a binding raised, as text.
public static class MeshProbe
{
    static string V(Vector3 v) { return string.Format("({0:0.###} {1:0.###} {2:0.###})", v.x, v.y, v.z); }

    public static string Run(string probe)
    {
        return ProbeDispatch.Run(typeof(MeshProbe), probe, ": ");
    }

    static Mesh Triangle()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(2, 0, 0), new Vector3(0, 4, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        return mesh;
    }

    static string CountAndBounds()
    {
        Mesh mesh = Triangle();
        return mesh.vertexCount + " " + mesh.subMeshCount + " " + V(mesh.bounds.center) + " " + V(mesh.bounds.extents) + " " + mesh.triangles.Length;
    }

    static string ColoursRoundTrip()
    {
        Mesh mesh = Triangle();
        mesh.colors = new Color[] { new Color(1.2f, -0.5f, 0.5f, 1), new Color(0, 0, 0, 0), new Color(1, 1, 1, 1) };
        Color c = mesh.colors[0];
        return string.Format("{0} {1} {2} {3}", Math.Round(c.r * 255), Math.Round(c.g * 255), Math.Round(c.b * 255), Math.Round(c.a * 255));
    }

    static string MissingChannelsAreEmpty()
    {
        Mesh mesh = Triangle();
        return mesh.normals.Length + " " + mesh.uv.Length + " " + mesh.colors.Length + " " + mesh.boneWeights.Length + " " + new Mesh().vertices.Length;
    }

    static string WrongLengthKeepsTheNormals()
    {
        Mesh mesh = Triangle();
        mesh.RecalculateNormals();
        mesh.normals = new Vector3[2];
        return V(mesh.normals[0]);
    }

    static string TooManyVertices()
    {
        Mesh mesh = Triangle();
        mesh.vertices = new Vector3[65536];
        string refused = mesh.vertexCount.ToString();
        mesh.vertices = new Vector3[65535];
        return refused + " " + mesh.vertexCount;
    }

    static string StripsAndSubmeshes()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[4];
        mesh.subMeshCount = 2;
        mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3 }, 1);
        int[] t = mesh.GetTriangles(1);
        return mesh.subMeshCount + " " + string.Join(",", Array.ConvertAll(t, i => i.ToString())) + " " + mesh.GetTriangleStrip(1).Length + " " + mesh.GetTriangles(5).Length;
    }

    static string BoneWeightsAndBindPoses()
    {
        Mesh mesh = Triangle();
        mesh.boneWeights = new BoneWeight[3];
        Matrix4x4 pose = new Matrix4x4();
        pose.m00 = pose.m11 = pose.m22 = pose.m33 = 1;
        mesh.bindposes = new Matrix4x4[] { pose, pose };
        return mesh.boneWeights.Length + " " + mesh.bindposes.Length + " " + mesh.bindposes[1].m33;
    }

    static string ClearKeepsOneEmptySubmesh()
    {
        Mesh mesh = Triangle();
        mesh.Clear();
        return mesh.vertexCount + " " + mesh.subMeshCount + " " + mesh.triangles.Length;
    }

    // More submeshes than can be made: refused, the mesh as it was.
    static string HugeSubmeshCount()
    {
        Mesh mesh = Triangle();
        mesh.subMeshCount = 3;
        mesh.subMeshCount = int.MaxValue;
        return mesh.subMeshCount + " " + mesh.triangles.Length + " " + mesh.GetTriangles(0).Length;
    }

    static string NegativeSubmeshCount()
    {
        Mesh mesh = Triangle();
        mesh.subMeshCount = -1;
        return "no exception";
    }

    static string Combined(Mesh target)
    {
        return target.vertexCount + " " + target.subMeshCount + " " + string.Join(",", Array.ConvertAll(target.triangles, x => x.ToString()))
            + " " + V(target.vertices[target.vertexCount - 1]);
    }

    static string CombineMovedTriangles()
    {
        CombineInstance[] parts = new CombineInstance[2];
        parts[0].mesh = Triangle();
        parts[0].transform = Matrix4x4.identity;
        parts[1].mesh = Triangle();
        parts[1].transform = Matrix4x4.identity;
        parts[1].transform.m03 = 10;
        Mesh target = new Mesh();
        target.CombineMeshes(parts);
        return Combined(target);
    }

    static string CombineKeepsSubmeshesAndSkipsNullMeshes()
    {
        CombineInstance[] parts = new CombineInstance[3];
        parts[0].mesh = Triangle();
        parts[2].mesh = Triangle();
        parts[2].transform.m03 = 10;   // not used without matrices
        Mesh target = new Mesh();
        target.CombineMeshes(parts, false, false);
        return Combined(target);
    }

    // A list submesh first: the index past the end is found by the second pass.
    static string CombineAListThenAMissingSubmesh()
    {
        CombineInstance[] parts = new CombineInstance[2];
        parts[0].mesh = Triangle();
        parts[0].transform = Matrix4x4.identity;
        parts[1].mesh = Triangle();
        parts[1].subMeshIndex = 1;
        parts[1].transform = Matrix4x4.identity;
        Mesh target = new Mesh();
        target.CombineMeshes(parts);
        return target.vertexCount.ToString();
    }

    static string CombineIntoASource()
    {
        Mesh source = Triangle();
        CombineInstance[] parts = new CombineInstance[1];
        parts[0].mesh = source;
        parts[0].transform = Matrix4x4.identity;
        source.CombineMeshes(parts);
        return Combined(source);
    }

    static string CombineIntoADestroyedMesh()
    {
        Mesh target = new Mesh();
        ZentuEngine.Object.DestroyImmediate(target);
        target.CombineMeshes(new CombineInstance[0]);
        return "combined";
    }

    static string FilterGivesItsOwnCopy()
    {
        GameObject go = new GameObject("Holder");
        MeshFilter filter = (MeshFilter)go.AddComponent(typeof(MeshFilter));
        Mesh shared = Triangle();
        shared.name = "Tri";
        filter.sharedMesh = shared;
        Mesh own = filter.mesh;
        string text = (filter.sharedMesh == own) + " " + own.name + " " + (filter.mesh == own) + " " + own.vertexCount;
        ZentuEngine.Object.DestroyImmediate(go);
        return text;
    }

    static string SkinnedRendererSettings()
    {
        GameObject go = new GameObject("Skinned");
        SkinnedMeshRenderer r = (SkinnedMeshRenderer)go.AddComponent(typeof(SkinnedMeshRenderer));
        GameObject bone = new GameObject("Bone");
        r.bones = new Transform[] { bone.transform, null };
        r.quality = SkinQuality.Bone2;
        r.sharedMesh = Triangle();
        r.updateWhenOffscreen = false;
        r.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
        Transform[] bones = r.bones;
        string text = bones.Length + " " + (bones[0] == bone.transform) + " " + (bones[1] == null) + " " + r.quality + " "
            + r.sharedMesh.vertexCount + " " + V(r.localBounds.center) + " " + V(r.localBounds.extents);
        ZentuEngine.Object.DestroyImmediate(go);
        ZentuEngine.Object.DestroyImmediate(bone);
        return text;
    }

    static MeshRenderer Shown(string name, Mesh mesh, Vector3 position, Vector3 scale, GameObject parent)
    {
        GameObject go = new GameObject(name);
        if (parent != null)
            go.transform.parent = parent.transform;
        go.transform.position = position;
        go.transform.localScale = scale;
        ((MeshFilter)go.AddComponent(typeof(MeshFilter))).sharedMesh = mesh;
        MeshRenderer r = (MeshRenderer)go.AddComponent(typeof(MeshRenderer));
        r.sharedMaterials = new Material[1];
        return r;
    }

    static string Batched(MeshRenderer r)
    {
        Mesh m = ((MeshFilter)r.GetComponent(typeof(MeshFilter))).sharedMesh;
        return r.isPartOfStaticBatch + " " + m.name + " " + m.vertexCount + " " + m.subMeshCount;
    }

    // Two renderers in world space, the second mirrored: its submesh turns around.
    static string BatchTwoRenderers()
    {
        Mesh shared = Triangle();
        MeshRenderer a = Shown("A", shared, new Vector3(0, 0, 0), new Vector3(1, 1, 1), null);
        MeshRenderer b = Shown("B", shared, new Vector3(10, 0, 0), new Vector3(-1, 1, 1), null);
        StaticBatchingUtility.Combine(new GameObject[] { a.gameObject, b.gameObject }, null);
        Mesh combined = ((MeshFilter)b.GetComponent(typeof(MeshFilter))).sharedMesh;
        string text = Batched(a) + " | " + Batched(b) + " | " + string.Join(",", Array.ConvertAll(combined.GetTriangles(1), x => x.ToString()))
            + " " + V(combined.vertices[4]) + " " + (a.staticBatchRootTransform == null) + " " + shared.vertexCount;
        ZentuEngine.Object.DestroyImmediate(a.gameObject);
        ZentuEngine.Object.DestroyImmediate(b.gameObject);
        return text;
    }

    // Under a moved root: the children's vertices land in the root's space, the root is
    // their batch root, and a second combine leaves batched renderers alone.
    static string BatchUnderARoot()
    {
        GameObject root = new GameObject("Root");
        root.transform.position = new Vector3(0, 5, 0);
        MeshRenderer a = Shown("A", Triangle(), new Vector3(1, 5, 0), new Vector3(1, 1, 1), root);
        MeshRenderer b = Shown("B", Triangle(), new Vector3(3, 5, 0), new Vector3(1, 1, 1), root);
        StaticBatchingUtility.Combine(root);
        Mesh combined = ((MeshFilter)a.GetComponent(typeof(MeshFilter))).sharedMesh;
        StaticBatchingUtility.Combine(root);
        Mesh again = ((MeshFilter)b.GetComponent(typeof(MeshFilter))).sharedMesh;
        string text = Batched(b) + " " + V(combined.vertices[0]) + " " + V(combined.vertices[3]) + " "
            + (b.staticBatchRootTransform == root.transform) + " " + (again == combined);
        ZentuEngine.Object.DestroyImmediate(root);
        return text;
    }

    static string BatchOneRendererAlone()
    {
        MeshRenderer a = Shown("A", Triangle(), new Vector3(0, 0, 0), new Vector3(1, 1, 1), null);
        StaticBatchingUtility.Combine(new GameObject[] { a.gameObject, null }, null);
        string text = Batched(a);
        ZentuEngine.Object.DestroyImmediate(a.gameObject);
        return text;
    }

    static object CallBatchingHalf(string name, object[] arguments)
    {
        MethodInfo method = typeof(StaticBatchingUtility).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
        try
        {
            return method.Invoke(null, arguments);
        }
        catch (TargetInvocationException e)
        {
            throw e.InnerException;
        }
    }

    // An offset that would carry indices past 16 bits is refused, the target kept.
    // The halves take arrays of the utility's own source structs: built here field by field.
    static Array Sources(string typeName, params object[][] fields)
    {
        Type type = typeof(StaticBatchingUtility).GetNestedType(typeName, BindingFlags.NonPublic);
        FieldInfo[] order = type.GetFields(BindingFlags.Public | BindingFlags.Instance);
        Array array = Array.CreateInstance(type, fields.Length);
        for (int i = 0; i < fields.Length; ++i)
        {
            object element = Activator.CreateInstance(type);
            for (int f = 0; f < fields[i].Length; ++f)
                order[f].SetValue(element, fields[i][f]);
            array.SetValue(element, i);
        }
        return array;
    }
    // mesh, renderer, transform, lightmap tiling offset
    static Array VertexSources(params object[][] fields) { return Sources("MeshInstance", fields); }
    // mesh, vertex offset, game object, submesh index, reverse winding
    static Array SubMeshSources(params object[][] fields) { return Sources("SubMeshInstance", fields); }

    static string BatchIndicesPastSixteenBits()
    {
        Mesh target = Triangle();
        CallBatchingHalf("InternalCombineIndices", new object[] {
            SubMeshSources(new object[] { Triangle(), 65534, null, 0, false }), false, target });
        return "combined";
    }

    static string BatchIndicesWithAMissingSubmesh()
    {
        CallBatchingHalf("InternalCombineIndices", new object[] {
            SubMeshSources(new object[] { Triangle(), 0, null, 1, false }), false, Triangle() });
        return "combined";
    }

    static string BatchVerticesOfANullMesh()
    {
        CallBatchingHalf("InternalCombineVertices", new object[] {
            VertexSources(new object[] { Triangle(), null, new Matrix4x4(), new Vector4() }, new object[] { null, null, new Matrix4x4(), new Vector4() }),
            "Combined Mesh" });
        return "combined";
    }

    static string BatchVerticesWithLightmapTiling()
    {
        Mesh source = Triangle();
        source.uv2 = new Vector2[] { new Vector2(1, 1), new Vector2(0, 0), new Vector2(0, 0) };
        Mesh combined = (Mesh)CallBatchingHalf("InternalCombineVertices", new object[] {
            VertexSources(new object[] { source, null, Matrix4x4.identity, new Vector4(0.5f, 0.5f, 0.5f, 0) }), "Joined" });
        Vector2 uv = combined.uv2[0];
        return combined.name + " " + combined.vertexCount + " " + uv.x + " " + uv.y;
    }
}
