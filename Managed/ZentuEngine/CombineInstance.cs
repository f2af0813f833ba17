namespace ZentuEngine
{
    // One source of Mesh.CombineMeshes: a mesh, the submesh taken from it and where it goes.
    public struct CombineInstance
    {
        public Mesh mesh;
        public int subMeshIndex;
        public Matrix4x4 transform;
    }
}
