using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The scripts' random numbers: one generator for the whole player.
    public sealed class Random
    {
        public static extern int seed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float Range(float min, float max);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int RandomRangeInt(int min, int max);
        public static int Range(int min, int max) { return RandomRangeInt(min, max); }
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Vector3 insideUnitSphere { get { Vector3 value; INTERNAL_get_insideUnitSphere(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_insideUnitSphere(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRandomUnitCircle(out Vector2 output);
        public static Vector2 insideUnitCircle { get { Vector2 r; GetRandomUnitCircle(out r); return r; } }
        public static Vector3 onUnitSphere { get { Vector3 value; INTERNAL_get_onUnitSphere(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_onUnitSphere(out Vector3 value);
        public static Quaternion rotation { get { Quaternion value; INTERNAL_get_rotation(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_rotation(out Quaternion value);
    }
}
