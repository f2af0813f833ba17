using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Which mesh its GameObject's mesh renderer draws.
    public sealed class MeshFilter : Component
    {
        // The filter's own copy of its mesh, made at the first read.
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
