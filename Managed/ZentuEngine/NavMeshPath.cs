using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A computed path: a native record of its polygons, corners made on demand.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class NavMeshPath
    {
        internal IntPtr m_Ptr;
        internal Vector3[] m_corners;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NavMeshPath();

        ~NavMeshPath() { DestroyNavMeshPath(); m_Ptr = IntPtr.Zero; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyNavMeshPath();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Vector3[] CalculateCornersInternal();

        public Vector3[] corners { get { CalculateCorners(); return m_corners; } }

        void CalculateCorners() { if (m_corners == null) m_corners = CalculateCornersInternal(); }

        // Releases the native record now; the path is unusable afterwards.
        public void Release() { DestroyNavMeshPath(); }

        public extern NavMeshPathStatus status { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
