using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // An ICMP echo to a dotted address; isDone once the reply came, time in milliseconds.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Ping
    {
        internal IntPtr pingWrapper;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Ping(string address);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DestroyPing();
        ~Ping() { DestroyPing(); }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string ip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
