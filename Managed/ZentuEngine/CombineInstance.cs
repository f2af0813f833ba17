using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One source of Mesh.CombineMeshes: a mesh, the submesh taken from it and where it goes.
    // The native side reads the array in this layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        public Mesh mesh;
        public int subMeshIndex;
        public Matrix4x4 transform;
    }
}
