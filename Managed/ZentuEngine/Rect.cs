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
    }
}
