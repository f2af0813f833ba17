using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Column-major like the engine's matrix: m<row><column>, columns stored one after another.
    [StructLayout(LayoutKind.Sequential)]
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;

        public static Matrix4x4 identity
        {
            get { Matrix4x4 m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1.0f; return m; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);
        public static Matrix4x4 Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(ref m); }
        public Matrix4x4 inverse { get { return Inverse(this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);
        public static Matrix4x4 Transpose(Matrix4x4 m) { return INTERNAL_CALL_Transpose(ref m); }
        public Matrix4x4 transpose { get { return Transpose(this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 inMatrix, out Matrix4x4 dest);
        public static bool Invert(Matrix4x4 inMatrix, out Matrix4x4 dest) { return INTERNAL_CALL_Invert(ref inMatrix, out dest); }

        public extern bool isIdentity { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s) { return INTERNAL_CALL_TRS(ref pos, ref q, ref s); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    }
}
