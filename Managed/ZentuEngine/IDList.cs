using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One behaviour's control IDs: the same controls get the same IDs event after event.
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;
        int m_Next;

        public IDList() {}

        internal void Rewind() { m_Next = 0; }
        internal void Reset() { m_Next = 0; }
        internal int Next() { return ++m_Next; }
    }
}
