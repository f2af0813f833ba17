using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A texture whose texels the game's data holds.
    public class Texture2D : Texture
    {
        // RGBA32 with a mip chain.
        public Texture2D(int width, int height) { Internal_Create(this, width, height, 4, true, false); }
        public Texture2D(int width, int height, int format, bool mipmap) { Internal_Create(this, width, height, format, mipmap, false); }
        // linear false: the texels are sRGB-encoded.
        public Texture2D(int width, int height, int format, bool mipmap, bool linear) { Internal_Create(this, width, height, format, mipmap, linear); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Texture2D texture, int width, int height, int format, bool mipmap, bool linear);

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
