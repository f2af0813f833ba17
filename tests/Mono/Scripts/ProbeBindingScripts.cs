using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the LightProbes, LightProbeGroup, OcclusionArea, OcclusionPortal and
// Projector bindings on objects the test made: each returns what the script saw, or
// the exception a binding raised.
public static class ProbeBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(ProbeBindingProbe), probe, ":", target, other);
    }

    static string Catch(Action action) { return ProbeDispatch.Raised(action, "ok"); }

    static string ProbeCounts(Object target, Object other)
    {
        LightProbes probes = (LightProbes)target;
        return probes.count + " " + probes.cellCount + " " + probes.positions.Length + " " + probes.coefficients.Length + " " +
            probes.positions[1].x;
    }

    static string SetCoefficients(Object target, Object other)
    {
        LightProbes probes = (LightProbes)target;
        string shortArray = Catch(() => { probes.coefficients = new float[probes.count * 27 - 1]; });
        string none = Catch(() => { probes.coefficients = null; });
        float[] values = new float[probes.count * 27];
        for (int i = 0; i < values.Length; ++i)
            values[i] = i;
        string full = Catch(() => { probes.coefficients = values; });
        return shortArray + "|" + none + "|" + full + "|" + probes.coefficients[28];
    }

    static string Interpolate(Object target, Object other)
    {
        LightProbes probes = (LightProbes)target;
        string wrong = Catch(() => { probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[9]); });
        float[] c = new float[27];
        probes.GetInterpolatedLightProbe(new Vector3(0.25f, 0.25f, 0.25f), (Renderer)other, c);
        return wrong + "|" + c[0].ToString("0.###");
    }

    static string Group(Object target, Object other)
    {
        LightProbeGroup group = (LightProbeGroup)target;
        group.probePositions = new Vector3[] { Vector3.one };
        return group.probePositions.Length.ToString();
    }

    static string Area(Object target, Object other)
    {
        OcclusionArea area = (OcclusionArea)target;
        string before = area.size.x + " " + area.center.x;
        area.center = new Vector3(1, 2, 3);
        area.size = new Vector3(4, 5, 6);
        return before + " " + area.center.z + " " + area.size.y;
    }

    static string Portal(Object target, Object other)
    {
        OcclusionPortal portal = (OcclusionPortal)target;
        bool was = portal.open;
        portal.open = false;
        return was + " " + portal.open;
    }

    static string ProjectorFields(Object target, Object other)
    {
        Projector p = (Projector)target;
        string defaults = p.nearClipPlane + " " + p.farClipPlane + " " + p.fieldOfView + " " + p.aspectRatio + " " + p.orthographic + " " +
            p.orthographicSize + " " + p.ignoreLayers + " " + (p.material == null);
        p.nearClipPlane = 0.5f;
        p.farClipPlane = 20;
        p.fieldOfView = 30;
        p.aspectRatio = 2;
        p.orthographic = true;
        p.orthographicSize = 3;
        p.ignoreLayers = -1;
        p.material = (Material)other;
        string set = p.nearClipPlane + " " + p.farClipPlane + " " + p.fieldOfView + " " + p.aspectRatio + " " + p.orthographic + " " +
            p.orthographicSize + " " + p.ignoreLayers + " " + (p.material == other);
        p.material = null;
        return defaults + "|" + set + "|" + (p.material == null);
    }
}
