using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Edge sizes of a rectangle: borders, margins, padding, overflow.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public sealed class RectOffset
    {
        int m_Left, m_Right, m_Top, m_Bottom;

        public RectOffset() {}
        public RectOffset(int left, int right, int top, int bottom) { m_Left = left; m_Right = right; m_Top = top; m_Bottom = bottom; }

        public int left { get { return m_Left; } set { m_Left = value; } }
        public int right { get { return m_Right; } set { m_Right = value; } }
        public int top { get { return m_Top; } set { m_Top = value; } }
        public int bottom { get { return m_Bottom; } set { m_Bottom = value; } }
        public int horizontal { get { return m_Left + m_Right; } }
        public int vertical { get { return m_Top + m_Bottom; } }

        public Rect Add(Rect rect) { return new Rect(rect.x - m_Left, rect.y - m_Top, rect.width + horizontal, rect.height + vertical); }
        public Rect Remove(Rect rect) { return new Rect(rect.x + m_Left, rect.y + m_Top, rect.width - horizontal, rect.height - vertical); }
        public override string ToString() { return "RectOffset (l:" + m_Left + " r:" + m_Right + " t:" + m_Top + " b:" + m_Bottom + ")"; }
    }
}
