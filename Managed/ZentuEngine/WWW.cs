using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A download; a coroutine may yield it to wait until it is done.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url) { InitWWW(url); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW();

        public void Dispose() { DestroyWWW(); GC.SuppressFinalize(this); }
        ~WWW() { DestroyWWW(); }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
