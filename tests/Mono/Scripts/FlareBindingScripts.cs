using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the lens flare bindings and of a light's flare, on objects the test made:
// each returns what the script saw, or the exception a binding raised.
public static class FlareBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(FlareBindingProbe), probe, ":", target, other);
    }

    static string LensFlareFields(Object target, Object other)
    {
        LensFlare lens = (LensFlare)target;
        string defaults = lens.brightness + " " + lens.color + " " + (lens.flare == null);
        lens.brightness = 0.5f;
        lens.color = new Color(1, 0, 0, 1);
        lens.flare = (Flare)other;
        string set = lens.brightness + " " + lens.color + " " + (lens.flare == other);
        lens.flare = null;
        return defaults + "|" + set + "|" + (lens.flare == null);
    }

    static string LightFlare(Object target, Object other)
    {
        Light light = (Light)target;
        string before = (light.flare == null).ToString();
        light.flare = (Flare)other;
        string set = (light.flare == other).ToString();
        light.flare = null;
        return before + " " + set + " " + (light.flare == null);
    }

    static string Layer(Object target, Object other)
    {
        FlareLayer layer = (FlareLayer)target;
        layer.enabled = false;
        return layer.enabled.ToString();
    }
}
