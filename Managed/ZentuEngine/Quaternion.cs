using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion
    {
        public float x, y, z, w;
        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                                  lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                                  lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                                  lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
        }

        // The point turned by the rotation (the rotation taken as unit length).
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
            float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
            float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
            float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
            return new Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                               (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                               (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
        }

        public const float kEpsilon = 1e-6f;

        // Rotations this close are equal (q and -q included); Equals is exact.
        public static bool operator ==(Quaternion lhs, Quaternion rhs) { return Mathf.Abs(Dot(lhs, rhs)) > 0.999999f; }
        public static bool operator !=(Quaternion lhs, Quaternion rhs) { return !(lhs == rhs); }
        public override bool Equals(object other) { return other is Quaternion && AsVector4.Equals(((Quaternion)other).AsVector4); }
        public override int GetHashCode() { return AsVector4.GetHashCode(); }
        // The same four components in the same order.
        Vector4 AsVector4 { get { return new Vector4(x, y, z, w); } }

        public void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
        public float this[int index]
        {
            get { return Vector4.Component(AsVector4, index, 4, "Quaternion"); }
            set { Vector4 v = Vector4.WithComponent(AsVector4, index, 4, "Quaternion", value); Set(v.x, v.y, v.z, v.w); }
        }

        // In degrees, 0..180: the turn that takes a to b; 0 for rotations that compare
        // equal, where acos of a dot product just short of 1 would give a few hundredths.
        public static float Angle(Quaternion a, Quaternion b)
        {
            float dot = Mathf.Min(Mathf.Abs(Dot(a, b)), 1.0f);
            return a == b ? 0.0f : Mathf.Acos(dot) * 2.0f * Mathf.Rad2Deg;
        }
        // From towards to by at most maxDegreesDelta (a negative step turns away).
        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float angle = Angle(from, to);
            if (angle == 0.0f) return to;
            return UnclampedSlerp(from, to, Mathf.Min(1.0f, maxDegreesDelta / angle));
        }
        public void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection) { this = FromToRotation(fromDirection, toDirection); }
        public void SetLookRotation(Vector3 view, Vector3 up) { this = LookRotation(view, up); }
        public void SetLookRotation(Vector3 view) { this = LookRotation(view); }

        public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
        public string ToString(string format)
        {
            return string.Format("({0}, {1}, {2}, {3})", x.ToString(format), y.ToString(format), z.ToString(format), w.ToString(format));
        }

        public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);
        public static Quaternion AngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, ref axis); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);
        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection) { return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);
        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards) { return INTERNAL_CALL_LookRotation(ref forward, ref upwards); }
        public static Quaternion LookRotation(Vector3 forward) { Vector3 up = Vector3.up; return INTERNAL_CALL_LookRotation(ref forward, ref up); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);
        public static Quaternion Slerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Slerp(ref from, ref to, t); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);
        public static Quaternion Lerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Lerp(ref from, ref to, t); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to, float t);
        public static Quaternion UnclampedSlerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);
        public static Quaternion Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(ref rotation); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);
        public Vector3 eulerAngles
        {
            get { Quaternion self = this; return INTERNAL_CALL_Internal_ToEulerRad(ref self) * Mathf.Rad2Deg; }
            set { Vector3 rad = value * Mathf.Deg2Rad; this = INTERNAL_CALL_Internal_FromEulerRad(ref rad); }
        }
        public static Quaternion Euler(float x, float y, float z) { Vector3 rad = new Vector3(x, y, z) * Mathf.Deg2Rad; return INTERNAL_CALL_Internal_FromEulerRad(ref rad); }
        public static Quaternion Euler(Vector3 euler) { Vector3 rad = euler * Mathf.Deg2Rad; return INTERNAL_CALL_Internal_FromEulerRad(ref rad); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            Quaternion self = this;
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref self, out axis, out angle);
            angle *= Mathf.Rad2Deg;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);
        public static Quaternion AxisAngle(Vector3 axis, float angle) { return INTERNAL_CALL_AxisAngle(ref axis, angle); }
    }
}
