using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Native records held through a GC handle slot: the first field is the
    // slot's (or record's) address.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;
    }
}
