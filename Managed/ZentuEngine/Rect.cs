using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        float m_XMin, m_YMin, m_Width, m_Height;
        public Rect(float left, float top, float width, float height) { m_XMin = left; m_YMin = top; m_Width = width; m_Height = height; }
        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }
        public float xMin { get { return m_XMin; } }
        public float yMin { get { return m_YMin; } }
        public float xMax { get { return m_XMin + m_Width; } }
        public float yMax { get { return m_YMin + m_Height; } }
        public Vector2 center { get { return new Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); } }
        // The minimum edges are inside, the maximum edges outside.
        public bool Contains(Vector2 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        public bool Contains(Vector3 point) { return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax; }
        public override string ToString() { return "(x:" + m_XMin + ", y:" + m_YMin + ", width:" + m_Width + ", height:" + m_Height + ")"; }
    }
}
