using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One behaviour's control IDs, kept natively: the same controls in the same order get
    // the same IDs event after event.
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;

        public IDList() {}

        internal void SkipToControlID(int id) { Internal_SkipToControlID(m_Ptr, id); }
        internal int Next(int hint) { return CalculateNextFromHintList(m_Ptr, hint); }
        internal void Reset() { ResetIdx(m_Ptr); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SkipToControlID(IntPtr list, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CalculateNextFromHintList(IntPtr list, int hint);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResetIdx(IntPtr list);
    }
}
