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
        public Vector3 min { get { return m_Center - m_Extents; } set { SetMinMax(value, max); } }
        public Vector3 max { get { return m_Center + m_Extents; } set { SetMinMax(min, value); } }
        public void SetMinMax(Vector3 min, Vector3 max)
        {
            m_Extents = (max - min) * 0.5f;
            m_Center = min + m_Extents;
        }

        public void Encapsulate(Vector3 point) { SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point)); }
        public void Encapsulate(Bounds bounds)
        {
            Encapsulate(bounds.min);
            Encapsulate(bounds.max);
        }
        // Grows the size (each side by half the amount).
        public void Expand(float amount) { m_Extents += new Vector3(amount, amount, amount) * 0.5f; }
        public void Expand(Vector3 amount) { m_Extents += amount * 0.5f; }
        // Touching faces count as intersecting.
        public bool Intersects(Bounds bounds)
        {
            Vector3 lo = min, hi = max, otherLo = bounds.min, otherHi = bounds.max;
            return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z && hi.z >= otherLo.z;
        }

        // Equal when centres and extents are (Vector3's approximate ==); Equals is exact.
        public static bool operator ==(Bounds lhs, Bounds rhs) { return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents; }
        public static bool operator !=(Bounds lhs, Bounds rhs) { return !(lhs == rhs); }
        public override bool Equals(object other)
        {
            if (!(other is Bounds)) return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }
        public override int GetHashCode() { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }

        public override string ToString() { return string.Format("Center: {0}, Extents: {1}", m_Center, m_Extents); }
        public string ToString(string format) { return string.Format("Center: {0}, Extents: {1}", m_Center.ToString(format), m_Extents.ToString(format)); }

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
