using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        float m_XMin, m_YMin, m_Width, m_Height;
        public Rect(float left, float top, float width, float height) { m_XMin = left; m_YMin = top; m_Width = width; m_Height = height; }
        public Rect(Rect source) : this(source.m_XMin, source.m_YMin, source.m_Width, source.m_Height) {}
        public static Rect MinMaxRect(float left, float top, float right, float bottom) { return new Rect(left, top, right - left, bottom - top); }
        public void Set(float left, float top, float width, float height) { m_XMin = left; m_YMin = top; m_Width = width; m_Height = height; }
        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }
        // Setting an edge moves that edge alone: the opposite edge stays.
        public float xMin { get { return m_XMin; } set { float right = xMax; m_XMin = value; m_Width = right - m_XMin; } }
        public float yMin { get { return m_YMin; } set { float bottom = yMax; m_YMin = value; m_Height = bottom - m_YMin; } }
        public float xMax { get { return m_XMin + m_Width; } set { m_Width = value - m_XMin; } }
        public float yMax { get { return m_YMin + m_Height; } set { m_Height = value - m_YMin; } }
        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
            set { m_XMin = value.x - m_Width * 0.5f; m_YMin = value.y - m_Height * 0.5f; }
        }
        public Vector2 position { get { return new Vector2(m_XMin, m_YMin); } set { m_XMin = value.x; m_YMin = value.y; } }
        public Vector2 size { get { return new Vector2(m_Width, m_Height); } set { m_Width = value.x; m_Height = value.y; } }
        // The minimum edges are inside, the maximum edges outside.
        public bool Contains(Vector2 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        public bool Contains(Vector3 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        // allowInverse: a negative width or height spans to the left of or above x, y.
        public bool Contains(Vector3 point, bool allowInverse) { return allowInverse ? Positive(this).Contains(point) : Contains(point); }
        // Sharing only an edge is no overlap.
        public bool Overlaps(Rect other) { return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax; }
        public bool Overlaps(Rect other, bool allowInverse) { return allowInverse ? Positive(this).Overlaps(Positive(other)) : Overlaps(other); }
        static Rect Positive(Rect r)
        {
            return MinMaxRect(Mathf.Min(r.xMin, r.xMax), Mathf.Min(r.yMin, r.yMax), Mathf.Max(r.xMin, r.xMax), Mathf.Max(r.yMin, r.yMax));
        }

        public static bool operator ==(Rect lhs, Rect rhs) { return lhs.Equals(rhs); }
        public static bool operator !=(Rect lhs, Rect rhs) { return !lhs.Equals(rhs); }
        public override bool Equals(object other)
        {
            if (!(other is Rect)) return false;
            Rect r = (Rect)other;
            return m_XMin.Equals(r.m_XMin) && m_YMin.Equals(r.m_YMin) && m_Width.Equals(r.m_Width) && m_Height.Equals(r.m_Height);
        }
        public override int GetHashCode() { return m_XMin.GetHashCode() ^ (m_Width.GetHashCode() << 2) ^ (m_YMin.GetHashCode() >> 2) ^ (m_Height.GetHashCode() >> 1); }

        public override string ToString() { return "(x:" + m_XMin + ", y:" + m_YMin + ", width:" + m_Width + ", height:" + m_Height + ")"; }
        public string ToString(string format)
        {
            return "(x:" + m_XMin.ToString(format) + ", y:" + m_YMin.ToString(format) + ", width:" + m_Width.ToString(format) + ", height:" +
                   m_Height.ToString(format) + ")";
        }
    }
}
