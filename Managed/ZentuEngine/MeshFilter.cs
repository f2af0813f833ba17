using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Which mesh the game object shows; mesh gives the filter's own copy.
    public sealed class MeshFilter : Component
    {
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
