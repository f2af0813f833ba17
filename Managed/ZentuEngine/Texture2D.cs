using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A texture whose texels the game's data holds.
    public class Texture2D : Texture
    {
        public extern int mipmapCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The TextureFormat number of its texels.
        public extern int format
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
