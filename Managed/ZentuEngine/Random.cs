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
        public static extern Vector3 insideUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRandomUnitCircle(out Vector2 output);
        public static Vector2 insideUnitCircle { get { Vector2 r; GetRandomUnitCircle(out r); return r; } }
        public static extern Vector3 onUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
