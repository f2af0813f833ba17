using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Draws a mesh deformed by its bones.
    public class SkinnedMeshRenderer : Renderer
    {
        public extern Transform[] bones { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern SkinQuality quality { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool updateWhenOffscreen { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Bounds localBounds { get { Bounds value; INTERNAL_get_localBounds(out value); return value; } set { INTERNAL_set_localBounds(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localBounds(out Bounds value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localBounds(ref Bounds value);
    }

    // Bones per vertex: Auto follows the quality settings.
    public enum SkinQuality
    {
        Auto = 0,
        Bone1 = 1,
        Bone2 = 2,
        Bone4 = 4
    }
}
