using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r, g, b, a;
        public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

        // Components outside 0..1 are clamped; rounding to the nearest byte makes a
        // byte colour survive the trip through Color unchanged.
        public static implicit operator Color32(Color c) { return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }
        public static implicit operator Color(Color32 c) { return new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
        static byte ToByte(float f) { return (byte)Mathf.RoundToInt(Mathf.Clamp01(f) * 255.0f); }

        // t is clamped to 0..1.
        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32((byte)(a.r + (b.r - a.r) * t), (byte)(a.g + (b.g - a.g) * t), (byte)(a.b + (b.b - a.b) * t), (byte)(a.a + (b.a - a.a) * t));
        }

        public override string ToString() { return string.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a); }
        public string ToString(string format)
        {
            return string.Format("RGBA({0}, {1}, {2}, {3})", r.ToString(format), g.ToString(format), b.ToString(format), a.ToString(format));
        }
    }
}
