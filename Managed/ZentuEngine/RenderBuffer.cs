using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The colour or depth surface of a render texture (no texture: the screen's).
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal RenderTexture m_RenderTextureInstance;
        internal IntPtr m_BufferPtr;
    }
}
