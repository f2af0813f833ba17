using System;
using System.Reflection;
using ZentuEngine;

// Probes of the Shader and MaterialPropertyBlock bindings: each returns what the
// script saw, or the exception a binding raised, as text.
public static class ShaderProbe
{
    public static string Run(string probe)
    {
        MethodInfo method = typeof(ShaderProbe).GetMethod(probe, BindingFlags.NonPublic | BindingFlags.Static);
        if (method == null)
            return "no probe " + probe;
        try
        {
            return (string)method.Invoke(null, new object[0]);
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ": " + e.InnerException.Message;
        }
    }

    static string FindUnknown() { return Shader.Find("No Such Shader") == null ? "null" : "found"; }

    static string FindRenamed()
    {
        Shader shader = Shader.Find(" Glossy");
        return shader == null ? "null" : "found";
    }

    static string PropertyIDsAreStable()
    {
        return (Shader.PropertyToID("_ProbeColor") == Shader.PropertyToID("_ProbeColor")).ToString() + " " +
               (Shader.PropertyToID("_ProbeColor") != Shader.PropertyToID("_ProbeOther")).ToString();
    }

    static string KeywordsToggle()
    {
        Shader.EnableKeyword("SHADOWS_SOFT");
        Shader.EnableKeyword("SHADOWS_SOFT");
        string on = "on";
        Shader.DisableKeyword("SHADOWS_SOFT");
        return on;
    }

    static string GlobalsWritten()
    {
        Shader.SetGlobalFloat("_ProbeFloat", 2.5f);
        Shader.SetGlobalColor("_ProbeColor", new Color(0.5f, 0.25f, 1.0f, 0.75f));
        Matrix4x4 m = new Matrix4x4();
        m.m00 = 1; m.m11 = 2; m.m22 = 3; m.m33 = 4;
        Shader.SetGlobalMatrix("_ProbeMatrix", m);
        return "done";
    }

    static string BlockAddsAndClears()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddFloat("_A", 1.0f);
        block.AddVector("_B", new Vector4(1, 2, 3, 4));
        block.AddColor("_C", new Color(1, 0, 0, 1));
        block.AddMatrix("_D", new Matrix4x4());
        block.AddFloat("_A", 2.0f);
        block.Clear();
        block.AddFloat("_A", 3.0f);
        return "done";
    }
}
