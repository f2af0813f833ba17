using System;
using System.Runtime.CompilerServices;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Loops the binding benchmarks (bench/bindings_bench.cpp) time from C#: the engine's
// bindings beside bare internal calls that the benchmark registers (none in the tests).
public static class BindingBench
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void CopyVector(ref Vector3 from, out Vector3 to);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object CachedWrapper();

    public static void PositionPairs(Transform t, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Vector3 p = t.position;
            t.position = p;
        }
    }

    // Two bare copies a pair, as a get and a set are two calls.
    public static void BareCopyPairs(int count)
    {
        Vector3 a = new Vector3(1, 2, 3), b;
        for (int i = 0; i < count; ++i)
        {
            CopyVector(ref a, out b);
            CopyVector(ref b, out a);
        }
    }

    // The managed bytes allocated by the loop.
    public static long GetComponentLoop(GameObject g, int count)
    {
        long before = GC.GetTotalMemory(false);
        for (int i = 0; i < count; ++i)
            g.GetComponent<Camera>();
        return GC.GetTotalMemory(false) - before;
    }

    public static long BareWrapperLoop(int count)
    {
        long before = GC.GetTotalMemory(false);
        for (int i = 0; i < count; ++i)
            CachedWrapper();
        return GC.GetTotalMemory(false) - before;
    }
}

// The audio binding benchmark's loop (bench/audiobindings_bench.cpp): GetData into one array.
public static class AudioBindingBench
{
    public static void GetDataLoop(AudioClip clip, float[] samples, int count)
    {
        for (int i = 0; i < count; ++i)
            clip.GetData(samples, 0);
    }
}


public static class GUIBindingBench
{
    public static GUIStyle MakeStyle()
    {
        GUIStyle style = new GUIStyle();
        style.padding = new RectOffset(6, 6, 3, 3);
        return style;
    }

    public static float CalcSizeLoop(GUIStyle style, string text, int count)
    {
        GUIContent content = new GUIContent(text);
        float total = 0f;
        for (int i = 0; i < count; ++i)
            total += style.CalcSize(content).x;
        return total;
    }
}
