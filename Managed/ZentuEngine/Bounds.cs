using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;
        public Bounds(Vector3 center, Vector3 size) { m_Center = center; m_Extents = size * 0.5f; }
        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }
        public Vector3 size { get { return m_Extents * 2.0f; } set { m_Extents = value * 0.5f; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds m, ref Vector3 point);
        public bool Contains(Vector3 point) { Bounds self = this; return INTERNAL_CALL_Internal_Contains(ref self, ref point); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds m, ref Vector3 point);
        public float SqrDistance(Vector3 point) { Bounds self = this; return INTERNAL_CALL_Internal_SqrDistance(ref self, ref point); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);
        public bool IntersectRay(Ray ray) { float d; Bounds self = this; return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref self, out d); }
        public bool IntersectRay(Ray ray, out float distance) { Bounds self = this; return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref self, out distance); }
    }
}
