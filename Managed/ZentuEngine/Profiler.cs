using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The profiler is not part of the player: reads answer nothing, setters say so.
    public sealed class Profiler
    {
        public static extern bool supported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string logFile { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enableBinaryLog { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddFramesFromFile(string file);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BeginSample(string name, Object targetObject);
        public static void BeginSample(string name) { BeginSampleOnly(name); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void BeginSampleOnly(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EndSample();
        public static extern uint usedHeapSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetRuntimeMemorySize(Object o);
    }
}
