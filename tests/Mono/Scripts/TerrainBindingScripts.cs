using System;
using System.Reflection;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the terrain bindings on terrain data the test made (or a script's own
// "new TerrainData()"): each returns what the script saw, or the exception raised.
public static class TerrainBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(TerrainBindingProbe), probe, ":", target, other);
    }

    static string Catch(Action action) { return ProbeDispatch.Raised(action, "ok"); }

    static string Heights(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        int w = data.heightmapWidth, h = data.heightmapHeight;
        string whole = Catch(() => data.GetHeights(0, 0, w, h));
        string shifted = Catch(() => data.GetHeights(1, 0, w, h));
        string negative = Catch(() => data.GetHeights(-1, 0, 1, 1));
        float[,] block = new float[2, 3];
        block[1, 2] = 0.5f;
        string set = Catch(() => data.SetHeights(w - 3, h - 2, block));
        string past = Catch(() => data.SetHeights(w - 2, 0, block));
        float back = data.GetHeights(w - 1, h - 1, 1, 1)[0, 0];
        // The internal call with a rectangle larger than its array.
        MethodInfo raw = typeof(TerrainData).GetMethod("Internal_SetHeights", BindingFlags.NonPublic | BindingFlags.Instance);
        string shortArray = Catch(() => {
            try { raw.Invoke(data, new object[] { 0, 0, 5, 5, new float[2, 2] }); }
            catch (TargetInvocationException e) { throw e.InnerException; }
        });
        return whole + "|" + shifted + "|" + negative + "|" + set + "|" + past + "|" + back.ToString("0.00") + "|" +
            (data.heightmapResolution == w) + "|" + shortArray;
    }

    // Sizes too large to make: errors, and the old heightmap and detail resolutions stay.
    static string HugeResolutions(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        data.SetDetailResolution(64, 8);
        data.heightmapResolution = 1140850705;
        data.heightmapResolution = int.MaxValue;
        data.SetDetailResolution(int.MaxValue, 1);
        return data.heightmapResolution + " " + data.heightmapWidth + " " + data.detailResolution;
    }

    static string Details(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        DetailPrototype grass = new DetailPrototype();
        grass.prototypeTexture = (Texture2D)other;
        grass.renderMode = DetailRenderMode.GrassBillboard;
        data.detailPrototypes = new DetailPrototype[] { grass };
        data.SetDetailResolution(32, 8);
        int[,] counts = new int[2, 2];
        counts[0, 0] = 300;
        counts[1, 1] = 3;
        data.SetDetailLayer(4, 4, 0, counts);
        int[,] back = data.GetDetailLayer(4, 4, 2, 2, 0);
        int[] layers = data.GetSupportedLayers(0, 0, 32, 32);
        string nullArray = Catch(() => data.detailPrototypes = null);
        string nullElement = Catch(() => data.detailPrototypes = new DetailPrototype[] { null });
        return data.detailResolution + " " + data.detailWidth + " " + back[0, 0] + " " + back[1, 1] + " " + layers.Length + " " +
            data.detailPrototypes.Length + " " + (data.detailPrototypes[0].prototypeTexture == other) + "|" + nullArray + "|" + nullElement;
    }

    // Rectangles at and past every edge of a 64-cell map: each read gives an array of
    // its own size with the cells inside the map; each write changes only those.
    static string DetailEdges(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        DetailPrototype grass = new DetailPrototype();
        grass.prototypeTexture = (Texture2D)other;
        data.detailPrototypes = new DetailPrototype[] { grass };
        data.SetDetailResolution(64, 8);
        int[,] ones = new int[64, 64];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ones[y, x] = 1;
        data.SetDetailLayer(0, 0, 0, ones);
        int[][] reads = {
            new int[] { 64, 0, 2, 2 }, new int[] { 0, 64, 2, 2 }, new int[] { 63, 63, 2, 2 }, new int[] { -1, -1, 2, 2 },
            new int[] { 62, 10, 4, 1 }, new int[] { -3, 5, 2, 2 }, new int[] { 100, 100, 3, 3 }, new int[] { 2147483646, 0, 2, 2 },
            new int[] { 0, -2147483647, 2, 2 }, new int[] { 0, 0, 64, 64 } };
        string result = "";
        foreach (int[] r in reads)
        {
            int[,] back = data.GetDetailLayer(r[0], r[1], r[2], r[3], 0);
            int sum = 0;
            foreach (int v in back)
                sum += v;
            result += back.GetLength(0) + "x" + back.GetLength(1) + ":" + sum + " ";
        }
        int[,] sevens = new int[3, 3];
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                sevens[y, x] = 7;
        int[][] writes = { new int[] { 63, 63 }, new int[] { 64, 0 }, new int[] { -2, -2 }, new int[] { 2147483646, 5 } };
        foreach (int[] w in writes)
            data.SetDetailLayer(w[0], w[1], 0, sevens);
        int[,] all = data.GetDetailLayer(0, 0, 64, 64, 0);
        int total = 0;
        foreach (int v in all)
            total += v;
        return result + "| " + all[63, 63] + " " + all[0, 0] + " " + all[1, 1] + " " + all[2, 2] + " " + total;
    }

    static string Trees(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        data.treePrototypes = new TreePrototype[] { new TreePrototype() };
        TreeInstance tree = new TreeInstance();
        tree.position = new Vector3(0.5f, 0.9f, 0.5f);
        tree.widthScale = 1;
        tree.heightScale = 1;
        tree.prototypeIndex = 7;
        data.AddTree(ref tree);
        TreeInstance[] trees = data.treeInstances;
        string before = trees.Length + " " + trees[0].prototypeIndex + " " + trees[0].position.y.ToString("0.00");
        int removed = data.RemoveTrees(new Vector2(0.5f, 0.5f), 0.1f, -1);
        data.treeInstances = new TreeInstance[0];
        return before + " " + removed + " " + data.HasTreeInstances();
    }

    static string Splats(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        SplatPrototype a = new SplatPrototype();
        a.texture = (Texture2D)other;
        SplatPrototype b = new SplatPrototype();
        b.tileSize = new Vector2(4, 4);
        data.splatPrototypes = new SplatPrototype[] { a, b };
        data.alphamapResolution = 16;
        float[,,] paint = new float[1, 1, 2];
        paint[0, 0, 1] = 1;
        data.SetAlphamaps(3, 3, paint);
        float[,,] back = data.GetAlphamaps(3, 3, 1, 1);
        string outside = Catch(() => data.GetAlphamaps(15, 0, 2, 1));
        string shortArray = Catch(() => data.SetAlphamaps(0, 0, new float[1, 1, 1]));
        return data.alphamapLayers + " " + back[0, 0, 0].ToString("0.0") + " " + back[0, 0, 1].ToString("0.0") + " " +
            data.splatPrototypes[1].tileSize.x + "|" + outside + "|" + shortArray;
    }

    static string Renderers(Object target, Object other)
    {
        TerrainData data = (TerrainData)target;
        DetailRenderer details = new DetailRenderer(data, Vector3.zero, 3);
        string detail = details.lightmapIndex.ToString();
        details.Dispose();
        string disposed = Catch(() => details.ReloadAllDetails());
        TreeRenderer trees = new TreeRenderer(data, Vector3.zero, -1);
        trees.lightmapIndex = 5;
        string tree = trees.lightmapIndex.ToString();
        string noCamera = Catch(() => trees.Render(null, null, 50, 2000, 5, 10, 0));
        trees.Cleanup();
        string nullData = Catch(() => new TreeRenderer(null, Vector3.zero, 0));
        TerrainRenderer patches = new TerrainRenderer(0, data, Vector3.zero, 2);
        string patch = patches.lightmapIndex + " " + (patches.terrainData == data);
        patches.Dispose();
        return detail + " " + disposed + " " + tree + " " + noCamera + " " + nullData + " " + patch;
    }

    static string Wind(Object target, Object other)
    {
        WindZone zone = (WindZone)target;
        string defaults = zone.mode + " " + zone.radius + " " + zone.windMain + " " + zone.windPulseFrequency;
        zone.mode = WindZoneMode.Spherical;
        zone.radius = -3;
        zone.windTurbulence = 2;
        return defaults + "|" + zone.mode + " " + zone.radius + " " + zone.windTurbulence;
    }

    static string Made(Object target, Object other)
    {
        TerrainData data = new TerrainData();
        string text = data.heightmapWidth + " " + data.size.y + " " + data.detailResolution + " " + data.alphamapLayers;
        Object.DestroyImmediate(data);
        return text;
    }
}
