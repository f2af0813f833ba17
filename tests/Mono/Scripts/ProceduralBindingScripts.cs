using System;
using ZentuEngine;

// The procedural material binding driven from C# on a material the test made.
public static class ProceduralProbe
{
    static ProceduralMaterial material;

    public static string Run(ProceduralMaterial m, string probe)
    {
        material = m;
        return ProbeDispatch.Run(typeof(ProceduralProbe), probe, ProbeDispatch.TypeOnly);
    }

    static string Describe()
    {
        string seen = "";
        foreach (ProceduralPropertyDescription d in material.GetProceduralPropertyDescriptions())
            seen += d.name + ":" + d.type + ":" + d.hasRange + ":" + string.Join("/", d.enumOptions) + " ";
        return seen.Trim();
    }

    static string Queue()
    {
        material.SetProceduralColor("Color", new Color(0, 1, 0, 1));
        material.SetProceduralEnum("Mode", 1);
        string before = material.GetProceduralColor("Color").g + " " + material.GetProceduralEnum("Mode") + " " + material.isProcessing;
        material.RebuildTextures();
        return before + " " + material.isProcessing + " " + material.HasProceduralProperty("Color") + " " + material.GetProceduralFloat("missing");
    }

    static string Read()
    {
        return material.GetProceduralColor("Color").g + " " + material.GetProceduralEnum("Mode");
    }

    static string Cache()
    {
        material.cacheSize = 0;
        return material.cacheSize.ToString();
    }

    static string LoadTime()
    {
        material.isLoadTimeGenerated = false;
        return material.isLoadTimeGenerated + " " + ProceduralMaterial.isSupported;
    }

    static string Usage()
    {
        ProceduralMaterial.substanceProcessorUsage = 2;
        return ProceduralMaterial.substanceProcessorUsage.ToString();
    }

    static string Float()
    {
        return material.GetProceduralFloat("Color").ToString();
    }
}
