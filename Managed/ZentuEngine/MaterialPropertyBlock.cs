using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Property values that override a material's for one draw call.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;

        public MaterialPropertyBlock() { InitBlock(); }
        ~MaterialPropertyBlock() { DestroyBlock(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddFloat(string name, float value);

        public void AddVector(string name, Vector4 value) { INTERNAL_CALL_AddVector(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddVector(MaterialPropertyBlock self, string name, ref Vector4 value);

        // Added as its four floats: no colour-space conversion.
        public void AddColor(string name, Color value) { INTERNAL_CALL_AddColor(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddColor(MaterialPropertyBlock self, string name, ref Color value);

        public void AddMatrix(string name, Matrix4x4 value) { INTERNAL_CALL_AddMatrix(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddMatrix(MaterialPropertyBlock self, string name, ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();
    }
}
