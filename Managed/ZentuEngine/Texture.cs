using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The base of every texture: its size and how it is sampled.
    public class Texture : Object
    {
        public static extern int masterTextureLimit { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // 0 off, 1 per texture, 2 forced on.
        public static extern int anisotropicFiltering { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float mipMapBias { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetNativeTextureID();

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
        internal static extern int Internal_GetWidth(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetHeight(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTexelSize(Texture texture, out Vector2 size);
    }
}
