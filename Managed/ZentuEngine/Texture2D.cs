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

        public void SetPixel(int x, int y, Color color) { INTERNAL_CALL_SetPixel(this, x, y, ref color); }
        public Color GetPixel(int x, int y) { Color value; INTERNAL_CALL_GetPixel(this, x, y, out value); return value; }
        public Color GetPixelBilinear(float u, float v) { Color value; INTERNAL_CALL_GetPixelBilinear(this, u, v, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetPixel(Texture2D self, int x, int y, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetPixelBilinear(Texture2D self, float u, float v, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);

        public void SetPixels(Color[] colors) { SetPixels(colors, 0); }
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> miplevel; if (w < 1) w = 1;
            int h = height >> miplevel; if (h < 1) h = 1;
            SetPixels(0, 0, w, h, colors, miplevel);
        }
        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors) { SetPixels(x, y, blockWidth, blockHeight, colors, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        public Color[] GetPixels() { return GetPixels(0); }
        public Color[] GetPixels(int miplevel)
        {
            int w = width >> miplevel; if (w < 1) w = 1;
            int h = height >> miplevel; if (h < 1) h = 1;
            return GetPixels(0, 0, w, h, miplevel);
        }
        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight) { return GetPixels(x, y, blockWidth, blockHeight, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel);

        public void SetPixels32(Color32[] colors) { SetPixels32(colors, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels32(Color32[] colors, int miplevel);
        public Color32[] GetPixels32() { return GetPixels32(0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32(int miplevel);

        public void Apply() { Apply(true, false); }
        public void Apply(bool updateMipmaps) { Apply(updateMipmaps, false); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        public bool Resize(int width, int height, int format, bool hasMipMap) { return INTERNAL_CALL_Resize(this, width, height, format, hasMipMap); }
        public bool Resize(int width, int height) { return Internal_ResizeWH(width, height); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Resize(Texture2D self, int width, int height, int format, bool hasMipMap);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_ResizeWH(int width, int height);

        public void Compress(bool highQuality) { INTERNAL_CALL_Compress(this, highQuality); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Compress(Texture2D self, bool highQuality);

        public void ReadPixels(Rect source, int destX, int destY) { INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, true); }
        public void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps) { INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, recalculateMipMaps); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY, bool recalculateMipMaps);

        // JPEG or PNG bytes; a file that is neither leaves a small question mark. Always true.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);
        // ARGB32 and RGB24 textures; null when the texture cannot be encoded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToPNG();

        public Rect[] PackTextures(Texture2D[] textures, int padding) { return PackTextures(textures, padding, 2048, false); }
        public Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize) { return PackTextures(textures, padding, maximumAtlasSize, false); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize, bool makeNoLongerReadable);
    }
}
