using System;
using ZentuEngine;

// Loops the graphics binding benchmarks (bench/graphicsbindings_bench.cpp) time from C#.
public static class GraphicsBindingBench
{
    public static int VerticesGet(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += mesh.vertices.Length;
        return total;
    }

    public static void VerticesSet(Mesh mesh, Vector3[] vertices, int count)
    {
        for (int i = 0; i < count; ++i)
            mesh.vertices = vertices;
    }

    // The managed bytes allocated by the loop.
    public static long SetColorLoop(Material material, int count)
    {
        Color c = new Color(1.0f, 0.5f, 0.25f, 1.0f);
        long before = GC.GetTotalMemory(false);
        for (int i = 0; i < count; ++i)
            material.SetColor("_Color", c);
        return GC.GetTotalMemory(false) - before;
    }
}
