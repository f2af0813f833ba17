using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 }
    public enum TextureWrapMode { Repeat = 0, Clamp = 1 }

    // The base of every texture: its size and how it is sampled.
    public class Texture : Object
    {
        public int width { get { return Internal_GetWidth(this); } }
        public int height { get { return Internal_GetHeight(this); } }

        // 1 / the device texture's width and height.
        public Vector2 texelSize
        {
            get
            {
                Vector2 size;
                Internal_GetTexelSize(this, out size);
                return size;
            }
        }

        public extern FilterMode filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int anisoLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TextureWrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTexelSize(Texture texture, out Vector2 size);
    }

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
