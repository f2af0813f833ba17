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
        public string ToString(string format) { return string.Format("({0}, {1})", x.ToString(format), y.ToString(format)); }

        public const float kEpsilon = 1e-5f;

        public void Set(float newX, float newY) { x = newX; y = newY; }
        public float this[int index]
        {
            get { return Vector4.Component(this, index, 2, "Vector2"); }
            set { this = Vector4.WithComponent(this, index, 2, "Vector2", value); }
        }

        public static Vector2 zero { get { return new Vector2(0, 0); } }
        public static Vector2 one { get { return new Vector2(1, 1); } }
        public static Vector2 up { get { return new Vector2(0, 1); } }
        public static Vector2 right { get { return new Vector2(1, 0); } }

        // The z a Vector2 drops is lost; one made a Vector3 gets z = 0.
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0.0f); }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }
        // Equal when closer than 1e-5; Equals is exact.
        public static bool operator ==(Vector2 lhs, Vector2 rhs) { return SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
        public static bool operator !=(Vector2 lhs, Vector2 rhs) { return !(lhs == rhs); }
        public override bool Equals(object other)
        {
            if (!(other is Vector2)) return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }

        public float magnitude { get { return (float)Math.Sqrt(x * x + y * y); } }
        public float sqrMagnitude { get { return x * x + y * y; } }
        public float SqrMagnitude() { return x * x + y * y; }
        public static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
        public Vector2 normalized
        {
            get
            {
                float m = magnitude;
                return m > kEpsilon ? this / m : zero;
            }
        }
        public void Normalize() { this = normalized; }

        public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
        public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
        // In degrees, 0..180.
        public static float Angle(Vector2 from, Vector2 to) { return Vector3.Angle(from, to); }
        public static Vector2 Scale(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }
        public void Scale(Vector2 scale) { x *= scale.x; y *= scale.y; }
        public static Vector2 Min(Vector2 a, Vector2 b) { return new Vector2(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y)); }
        public static Vector2 Max(Vector2 a, Vector2 b) { return new Vector2(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y)); }
        public static Vector2 ClampMagnitude(Vector2 vector, float maxLength) { return Vector3.ClampMagnitude(vector, maxLength); }

        // t is clamped to 0..1.
        public static Vector2 Lerp(Vector2 from, Vector2 to, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        public static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) { return Vector3.MoveTowards(current, target, maxDistanceDelta); }
        public static Vector2 SmoothDamp(Vector2 current, Vector2 target, ref Vector2 currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            Vector3 velocity = currentVelocity;
            Vector2 result = Vector3.SmoothDamp(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
            currentVelocity = velocity;
            return result;
        }
        // Over the frame's time step.
        public static Vector2 SmoothDamp(Vector2 current, Vector2 target, ref Vector2 currentVelocity, float smoothTime, float maxSpeed = Mathf.Infinity)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }
    }
}
