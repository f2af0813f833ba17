using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The GUI event being handled; the native side keeps the event's data.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;

        static Event s_Current;
        public static Event current { get { return s_Current; } set { s_Current = value; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
        ~Event() { Cleanup(); }

        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The pointer in GUI pixels, origin at the window's top-left corner.
        public Vector2 mousePosition { get { Vector2 value; INTERNAL_get_mousePosition(out value); return value; } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_mousePosition(out Vector2 value);

        public void Use() { type = EventType.Used; }
    }
}
