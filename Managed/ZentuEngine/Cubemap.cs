using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public enum CubemapFace { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 }

    // Six square faces, each with its own mip chain.
    public class Cubemap : Texture
    {
        public Cubemap(int size, int format, bool mipmap) { Internal_Create(this, size, format, mipmap); }

        public extern int format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void SetPixel(CubemapFace face, int x, int y, Color color) { INTERNAL_CALL_SetPixel(this, (int)face, x, y, ref color); }
        public Color GetPixel(CubemapFace face, int x, int y) { Color value; INTERNAL_CALL_GetPixel(this, face, x, y, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetPixel(Cubemap self, CubemapFace face, int x, int y, out Color value);
        public Color[] GetPixels(CubemapFace face, int miplevel) { return GetPixels((int)face, miplevel); }
        public Color[] GetPixels(CubemapFace face) { return GetPixels((int)face, 0); }
        public void SetPixels(Color[] colors, CubemapFace face, int miplevel) { SetPixels(colors, (int)face, miplevel); }
        public void SetPixels(Color[] colors, CubemapFace face) { SetPixels(colors, (int)face, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Apply(bool updateMipmaps);
        public void Apply() { Apply(true); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Create(Cubemap self, int size, int format, bool mipmap);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetPixel(Cubemap self, int face, int x, int y, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Color[] GetPixels(int face, int miplevel);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetPixels(Color[] colors, int face, int miplevel);
    }
}
