using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A texture cameras and image effects render into. Its surfaces are made on
    // first use (or by Create); the description is fixed while they exist.
    public class RenderTexture : Texture
    {
        // format: the RenderTextureFormat number (0 ARGB32, 1 depth, 7 the device's default).
        public RenderTexture(int width, int height, int depth, int format)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
        }
        public RenderTexture(int width, int height, int depth) : this(width, height, depth, 7) {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateRenderTexture(RenderTexture self);

        // Made on first use when the texture has no surfaces yet.
        public RenderBuffer colorBuffer { get { RenderBuffer value; GetColorBuffer(out value); return value; } }
        public RenderBuffer depthBuffer { get { RenderBuffer value; GetDepthBuffer(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetColorBuffer(out RenderBuffer value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetDepthBuffer(out RenderBuffer value);
        // The texture becomes the global shader texture of that name.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetGlobalShaderProperty(string propertyName);
        public Vector2 GetTexelOffset() { Vector2 value; Internal_GetTexelOffset(this, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTexelOffset(RenderTexture self, out Vector2 value);

        public new int width { get { return Internal_GetWidth(this); } set { Internal_SetWidth(value); } }
        public new int height { get { return Internal_GetHeight(this); } set { Internal_SetHeight(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetWidth(int width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHeight(int height);

        public extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int format { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isCubemap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useMipMap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPowerOfTwo { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool sRGB { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public void SetSRGBReadWrite(bool sRGB) { Internal_SetSRGBReadWrite(sRGB); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetSRGBReadWrite(bool sRGB);

        public bool Create() { return INTERNAL_CALL_Create(this); }
        public void Release() { INTERNAL_CALL_Release(this); }
        public bool IsCreated() { return INTERNAL_CALL_IsCreated(this); }
        public void DiscardContents() { INTERNAL_CALL_DiscardContents(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Create(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Release(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsCreated(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DiscardContents(RenderTexture self);

        // The current target; null is the screen.
        public static extern RenderTexture active { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // A pooled texture; give it back with ReleaseTemporary. readWrite: 0 default, 1 linear, 2 sRGB.
        public static RenderTexture GetTemporary(int width, int height) { return GetTemporary(width, height, 0, 7, 0); }
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer) { return GetTemporary(width, height, depthBuffer, 7, 0); }
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, int format) { return GetTemporary(width, height, depthBuffer, format, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer, int format, int readWrite);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseTemporary(RenderTexture temp);
    }
}
