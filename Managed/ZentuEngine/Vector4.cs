using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4
    {
        public float x, y, z, w;
        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public Vector4(float x, float y, float z) : this(x, y, z, 0.0f) {}
        public Vector4(float x, float y) : this(x, y, 0.0f, 0.0f) {}

        public const float kEpsilon = 1e-5f;

        public void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    case 3: return w;
                    default: throw new IndexOutOfRangeException("Invalid Vector4 index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    case 3: w = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Vector4 index!");
                }
            }
        }

        // The indexers of the types that share these components (the first count of them).
        internal static float Component(Vector4 v, int index, int count, string typeName)
        {
            if ((uint)index >= (uint)count) throw new IndexOutOfRangeException("Invalid " + typeName + " index!");
            return v[index];
        }
        internal static Vector4 WithComponent(Vector4 v, int index, int count, string typeName, float value)
        {
            if ((uint)index >= (uint)count) throw new IndexOutOfRangeException("Invalid " + typeName + " index!");
            v[index] = value;
            return v;
        }

        public static Vector4 zero { get { return new Vector4(0, 0, 0, 0); } }
        public static Vector4 one { get { return new Vector4(1, 1, 1, 1); } }

        // Components a narrower vector lacks become 0.
        public static implicit operator Vector4(Vector3 v) { return new Vector4(v.x, v.y, v.z, 0.0f); }
        public static implicit operator Vector3(Vector4 v) { return new Vector3(v.x, v.y, v.z); }
        public static implicit operator Vector4(Vector2 v) { return new Vector4(v.x, v.y, 0.0f, 0.0f); }
        public static implicit operator Vector2(Vector4 v) { return new Vector2(v.x, v.y); }

        public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
        public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        public static Vector4 operator -(Vector4 a) { return new Vector4(-a.x, -a.y, -a.z, -a.w); }
        public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        public static Vector4 operator *(float d, Vector4 a) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        public static Vector4 operator /(Vector4 a, float d) { return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
        // Equal when closer than 1e-5; Equals is exact.
        public static bool operator ==(Vector4 lhs, Vector4 rhs) { return SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
        public static bool operator !=(Vector4 lhs, Vector4 rhs) { return !(lhs == rhs); }
        public override bool Equals(object other)
        {
            if (!(other is Vector4)) return false;
            Vector4 v = (Vector4)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
        }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }

        public static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        public float magnitude { get { return (float)Math.Sqrt(Dot(this, this)); } }
        public float sqrMagnitude { get { return Dot(this, this); } }
        public float SqrMagnitude() { return Dot(this, this); }
        public static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
        public static float Magnitude(Vector4 a) { return a.magnitude; }
        public static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude; }
        public Vector4 normalized
        {
            get
            {
                float m = magnitude;
                return m > kEpsilon ? this / m : zero;
            }
        }
        public void Normalize() { this = normalized; }
        public static Vector4 Normalize(Vector4 a) { return a.normalized; }
        // Onto a zero vector the projection is zero.
        public static Vector4 Project(Vector4 a, Vector4 b)
        {
            float sqrLength = Dot(b, b);
            return sqrLength < Mathf.Epsilon ? zero : b * Dot(a, b) / sqrLength;
        }

        public static Vector4 Scale(Vector4 a, Vector4 b) { return new Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
        public void Scale(Vector4 scale) { x *= scale.x; y *= scale.y; z *= scale.z; w *= scale.w; }
        public static Vector4 Min(Vector4 a, Vector4 b) { return new Vector4(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z), Mathf.Min(a.w, b.w)); }
        public static Vector4 Max(Vector4 a, Vector4 b) { return new Vector4(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z), Mathf.Max(a.w, b.w)); }

        // t is clamped to 0..1.
        public static Vector4 Lerp(Vector4 from, Vector4 to, float t) { return from + (to - from) * Mathf.Clamp01(t); }
        public static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta)
        {
            Vector4 toTarget = target - current;
            float distance = toTarget.magnitude;
            if (distance <= maxDistanceDelta || distance == 0.0f) return target;
            return current + toTarget / distance * maxDistanceDelta;
        }

        public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
        public string ToString(string format)
        {
            return string.Format("({0}, {1}, {2}, {3})", x.ToString(format), y.ToString(format), z.ToString(format), w.ToString(format));
        }
    }
}
