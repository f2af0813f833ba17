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
