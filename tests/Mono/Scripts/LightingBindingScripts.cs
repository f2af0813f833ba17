using System;
using Object = ZentuEngine.Object;
using System.Reflection;
using ZentuEngine;

// Probes of the Light, Skybox, RenderSettings and LightmapSettings bindings on objects
// the test made: each returns what the script saw, or the exception a binding raised.
public static class LightingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(LightingProbe), probe, ":", target, other);
    }

    static string Clamps(Object target, Object other)
    {
        Light light = (Light)target;
        string seen = "";
        foreach (float v in new float[] { 10.0f, -1.0f, 3.5f })
        {
            light.intensity = v;
            seen += light.intensity + " ";
        }
        light.range = -5.0f;
        seen += light.range + " ";
        light.range = 12.0f;
        return seen + light.range;
    }

    static string Settings(Object target, Object other)
    {
        Light light = (Light)target;
        light.type = 2;
        light.color = new Color(0.5f, 0.25f, 1.0f, 1.0f);
        light.shadows = 1;
        light.shadowStrength = 0.75f;
        light.shadowBias = 0.125f;
        light.shadowSoftness = 2.0f;
        light.shadowSoftnessFade = 0.5f;
        light.spotAngle = 45.0f;
        light.renderMode = 1;
        light.cullingMask = 6;
        return string.Format("{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10}", light.type, light.color.g, light.shadows, light.shadowStrength,
            light.shadowBias, light.shadowSoftness, light.shadowSoftnessFade, light.spotAngle, light.renderMode, light.cullingMask,
            light.gameObject.light == light && light.transform.light == light);
    }

    static string Cookie(Object target, Object other)
    {
        Light light = (Light)target;
        light.cookie = (Texture)other;
        bool same = light.cookie == other;
        light.cookie = null;
        bool cleared = light.cookie == null;
        light.cookie = (Texture)other;
        return same + " " + cleared;
    }

    static string SpotLightsOnLayer33(Object target, Object other)
    {
        Light[] lights = Light.GetLights(0, 33);
        string seen = lights.Length.ToString();
        foreach (Light light in lights)
            seen += " " + light.name;
        return seen;
    }

    static string ReadIntensity(Object target, Object other)
    {
        return ((Light)target).intensity.ToString();
    }

    static string Fog(Object target, Object other)
    {
        RenderSettings.fogColor = new Color(0.25f, 0.5f, 0.75f, 1.0f);
        RenderSettings.fogMode = 2;
        RenderSettings.fog = true;
        RenderSettings.fogDensity = 0.125f;
        RenderSettings.fogStartDistance = 3.0f;
        RenderSettings.fogEndDistance = 30.0f;
        RenderSettings.ambientLight = new Color(0.1f, 0.2f, 0.3f, 1.0f);
        RenderSettings.haloStrength = 0.25f;
        RenderSettings.flareStrength = 0.75f;
        return string.Format("{0} {1} {2} {3} {4} {5} {6} {7} {8}", RenderSettings.fog, RenderSettings.fogMode, RenderSettings.fogColor.b,
            RenderSettings.fogDensity, RenderSettings.fogStartDistance, RenderSettings.fogEndDistance, RenderSettings.ambientLight.g,
            RenderSettings.haloStrength, RenderSettings.flareStrength);
    }

    static string Skyboxes(Object target, Object other)
    {
        Material material = (Material)other;
        RenderSettings.skybox = material;
        bool level = RenderSettings.skybox == material;
        Skybox skybox = (Skybox)target;
        skybox.material = material;
        bool own = skybox.material == material;
        skybox.material = null;
        return level + " " + own + " " + (skybox.material == null);
    }

    static string Lightmaps(Object target, Object other)
    {
        LightmapData first = new LightmapData();
        first.lightmapFar = (Texture2D)target;
        first.lightmapNear = (Texture2D)other;
        LightmapData second = new LightmapData();
        second.lightmapFar = (Texture2D)other;
        LightmapSettings.lightmaps = new LightmapData[] { first, second };
        LightmapSettings.lightmapsMode = 2;
        LightmapSettings.bakedColorSpace = 1;
        LightmapData[] read = LightmapSettings.lightmaps;
        return string.Format("{0} {1} {2} {3} {4} {5}", read.Length, read[0].lightmapFar.name, read[0].lightmapNear.name,
            read[1].lightmapFar.name, read[1].lightmapNear == null, LightmapSettings.lightmapsMode) + " " + LightmapSettings.bakedColorSpace;
    }

    // The level's light probes: set, read back, taken away.
    static string LevelLightProbes(Object target, Object other)
    {
        LightmapSettings.lightProbes = (LightProbes)target;
        string text = (LightmapSettings.lightProbes == target).ToString();
        LightmapSettings.lightProbes = null;
        return text + " " + (LightmapSettings.lightProbes == null);
    }

    // The level's light probes as a script reads them.
    static string ReadLightProbes(Object target, Object other)
    {
        LightProbes probes = LightmapSettings.lightProbes;
        return probes == null ? "null" : "probes " + probes.GetInstanceID();
    }

    static string NullLightmaps(Object target, Object other)
    {
        LightmapSettings.lightmaps = null;
        return "set";
    }

    static string NullLightmapElement(Object target, Object other)
    {
        LightmapSettings.lightmaps = new LightmapData[] { new LightmapData(), null };
        return "set";
    }

    // A camera at the origin looking down +z: planes of its perspective projection.
    static string FrustumPlanes(Object target, Object other)
    {
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.Perspective(90.0f, 1.0f, 1.0f, 100.0f));
        bool ahead = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, -10), new Vector3(1, 1, 1)));
        bool behind = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, 10), new Vector3(1, 1, 1)));
        Plane[] three = new Plane[3];
        three[2].distance = 7.0f;
        GeometryUtility_ExtractInto(three);
        return string.Format("{0} {1} {2} {3:0.###} {4}", planes.Length, ahead, behind, planes[0].normal.magnitude,
            GeometryUtility.TestPlanesAABB(null, new Bounds()) && GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds()))
            + " " + (three[2].distance != 7.0f);
    }

    // The camera's own planes: it looks down +z from the origin, so a box ahead of it is
    // seen and one behind it is not (a wrong matrix product gives other planes).
    static string CameraFrustumPlanes(Object target, Object other)
    {
        Camera camera = (Camera)target;
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(camera);
        bool ahead = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, 10), new Vector3(1, 1, 1)));
        bool behind = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, -10), new Vector3(1, 1, 1)));
        bool beside = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(40, 0, 10), new Vector3(1, 1, 1)));
        Matrix4x4 moved = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one) * Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(2, 2, 2));
        return string.Format("{0} {1} {2} {3} {4} {5}", ahead, behind, beside, moved.m00, moved.m03, moved[2, 3]);
    }

    static string VertexLights(Object target, Object other)
    {
        Graphics.SetupVertexLights(new Light[] { (Light)target, null, (Light)other });
        Graphics.SetupVertexLights(null);
        return "done";
    }

    static string LODGroupFields(Object target, Object other)
    {
        LODGroup group = (LODGroup)target;
        group.size = 4.5f;
        group.localReferencePoint = new Vector3(1, 2, 3);
        return group.size + " " + group.localReferencePoint + " " + group.lodCount;
    }

    static string SkyboxClear(Object target, Object other)
    {
        GL.ClearWithSkybox(true, null);
        GL.ClearWithSkybox(true, (Camera)target);
        return "done";
    }

    static void GeometryUtility_ExtractInto(Plane[] planes)
    {
        MethodInfo extract = typeof(GeometryUtility).GetMethod("Internal_ExtractPlanes", BindingFlags.NonPublic | BindingFlags.Static);
        extract.Invoke(null, new object[] { planes, Matrix4x4.Perspective(90.0f, 1.0f, 1.0f, 100.0f) });
    }

    // 40 planes, all but the 33rd facing the box: the test ends after the 32nd.
    static string ManyPlanes(Object target, Object other)
    {
        Plane[] planes = new Plane[40];
        for (int i = 0; i < planes.Length; ++i)
            planes[i] = new Plane(new Vector3(0, 1, 0), 10.0f);
        planes[32] = new Plane(new Vector3(0, 1, 0), -10.0f);
        bool many = GeometryUtility.TestPlanesAABB(planes, new Bounds());
        planes[31] = planes[32];
        return many + " " + GeometryUtility.TestPlanesAABB(planes, new Bounds());
    }
}
