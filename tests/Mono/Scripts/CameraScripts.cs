using System;
using ZentuEngine;

// Probes of the Camera binding on a camera the test made: each returns what the
// script saw, or the exception a binding raised, as text.
public static class CameraProbe
{
    public static string Run(string probe, Camera camera)
    {
        return ProbeDispatch.Run(typeof(CameraProbe), probe, ":", camera);
    }

    static string ThirtyOneDistances(Camera camera)
    {
        camera.layerCullDistances = new float[31];
        return "set";
    }

    static string ThirtyTwoDistances(Camera camera)
    {
        float[] distances = new float[32];
        distances[4] = 25.0f;
        camera.layerCullDistances = distances;
        return camera.layerCullDistances.Length + " " + camera.layerCullDistances[4];
    }

    // The stored path, the path the device leaves, and the HDR flag as set.
    static string RenderingPathsAndHDR(Camera camera)
    {
        camera.renderingPath = -1;
        string text = camera.renderingPath + " " + camera.actualRenderingPath;
        camera.renderingPath = 2;
        text += " " + camera.renderingPath + " " + camera.actualRenderingPath;
        camera.hdr = true;
        text += " " + camera.hdr;
        camera.hdr = false;
        return text + " " + camera.hdr;
    }

    static string Raised(System.Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name + ":" + e.Message; }
    }

    // A camera whose engine side is gone: the arguments are checked first.
    static string DestroyedCameraArguments(Camera camera)
    {
        GameObject holder = new GameObject("Gone");
        Camera gone = (Camera)holder.AddComponent(typeof(Camera));
        ZentuEngine.Object.DestroyImmediate(holder);
        string text = Raised(() => gone.layerCullDistances = new float[31]);
        text += " | " + Raised(() => gone.layerCullDistances = null);
        text += " | " + gone.RenderToCubemap((Cubemap)null) + " " + gone.RenderToCubemap((RenderTexture)null, 1);
        text += " | " + Raised(() => gone.layerCullDistances = new float[32]);
        return text;
    }

    static string NullDistances(Camera camera)
    {
        camera.layerCullDistances = null;
        return "set";
    }

    // What the sample's F2 does: the stored path, then the path the device draws.
    static string SwitchToDeferred(Camera camera)
    {
        string before = camera.renderingPath.ToString();
        camera.renderingPath = camera.renderingPath == 2 ? 1 : 2;
        return before + " " + camera.renderingPath + " " + camera.actualRenderingPath;
    }

    static string ScreenPointOfTheOrigin(Camera camera)
    {
        Vector3 p = camera.WorldToScreenPoint(new Vector3(0, 0, 0));
        return string.Format("{0:0.#} {1:0.#} {2:0.#} {3}", p.x, p.y, p.z, camera.pixelWidth);
    }
}

// Probes of the Renderer binding on a renderer the test made.
public static class RendererProbe
{
    public static string Run(Renderer renderer)
    {
        renderer.lightmapIndex = -1;
        int none = renderer.lightmapIndex;
        renderer.lightmapIndex = 254;
        Bounds b = renderer.bounds;
        renderer.enabled = false;
        return string.Format("{0} {1} {2:0.#} {3:0.#} {4} {5}", none, renderer.lightmapIndex, b.center.x, b.extents.y, renderer.enabled, renderer.isVisible);
    }
}
