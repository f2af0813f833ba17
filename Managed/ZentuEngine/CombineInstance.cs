using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One source of Mesh.CombineMeshes: a mesh, which of its submeshes, and where it goes.
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        Mesh m_Mesh;
        int m_SubMeshIndex;
        Matrix4x4 m_Transform;
        int m_Padding;

        public Mesh mesh { get { return m_Mesh; } set { m_Mesh = value; } }
        public int subMeshIndex { get { return m_SubMeshIndex; } set { m_SubMeshIndex = value; } }
        public Matrix4x4 transform { get { return m_Transform; } set { m_Transform = value; } }
    }
}
