using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Value types the native side reads and writes directly: the field order is
    // the native layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
        public override string ToString() { return string.Format("({0:F1}, {1:F1})", x, y); }
    }
}
