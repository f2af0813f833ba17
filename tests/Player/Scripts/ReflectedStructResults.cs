using System;
using System.Collections.Generic;
using System.Reflection;
using ZentuEngine;
using Random = ZentuEngine.Random;

// The engine's struct results called through reflection, as serializers and debug
// consoles call them, against the same calls made directly; then many reflected screen
// rectangles with collections between them. Logs one line and quits.
public class ReflectedStructResults : MonoBehaviour
{
    struct Case
    {
        public string name;
        public Func<object> direct;
        public Func<object> reflected;
    }

    void Start()
    {
        string text;
        try
        {
            text = Run();
        }
        catch (Exception e)
        {
            text = "the check raised " + e;
        }
        Debug.Log("ReflectedStructResults: " + text);
        Application.Quit();
    }

    static object Invoke(Type type, string method, object target, params object[] arguments)
    {
        var types = new Type[arguments.Length];
        for (int i = 0; i < arguments.Length; ++i)
            types[i] = arguments[i] != null ? arguments[i].GetType() : typeof(Camera);
        MethodInfo info = type.GetMethod(method, types);
        try
        {
            return info.Invoke(target, arguments);
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name;
        }
    }

    static object Get(Type type, string property, object target)
    {
        return type.GetProperty(property).GetValue(target, null);
    }

    static object Raised(Func<object> call)
    {
        try
        {
            return call();
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
    }

    string Run()
    {
        var colour = new Color(0.25f, 0.5f, 0.75f, 1.0f);
        var texture = new Texture2D(4, 4);
        texture.SetPixel(1, 1, colour);
        texture.SetPixel(0, 1, new Color(0, 1, 0, 1));
        var cube = new Cubemap(4, 5, false);
        cube.SetPixel(CubemapFace.NegativeY, 1, 2, colour);
        var material = new Material("Shader \"Walk/Tint\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }");
        material.SetColor("_Color", colour);
        material.SetMatrix("_Turn", Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one));
        var terrain = new TerrainData();
        terrain.size = new Vector3(64, 8, 32);
        var element = new GameObject("element").AddComponent<GUITexture>();
        element.pixelInset = new Rect(3, 4, 50, 60);
        var renderer = new GameObject("renderer").AddComponent<MeshRenderer>();
        var webcam = new WebCamTexture();

        var cases = new List<Case>
        {
            new Case { name = "Texture2D.GetPixel", direct = () => texture.GetPixel(1, 1), reflected = () => Invoke(typeof(Texture2D), "GetPixel", texture, 1, 1) },
            new Case { name = "Texture2D.GetPixel outside", direct = () => texture.GetPixel(-1, 1), reflected = () => Invoke(typeof(Texture2D), "GetPixel", texture, -1, 1) },
            new Case { name = "Texture2D.GetPixelBilinear", direct = () => texture.GetPixelBilinear(0.3f, 0.4f),
                       reflected = () => Invoke(typeof(Texture2D), "GetPixelBilinear", texture, 0.3f, 0.4f) },
            new Case { name = "Cubemap.GetPixel", direct = () => cube.GetPixel(CubemapFace.NegativeY, 1, 2),
                       reflected = () => Invoke(typeof(Cubemap), "GetPixel", cube, CubemapFace.NegativeY, 1, 2) },
            new Case { name = "WebCamTexture.GetPixel", direct = () => webcam.GetPixel(0, 0), reflected = () => Invoke(typeof(WebCamTexture), "GetPixel", webcam, 0, 0) },
            new Case { name = "Material.GetColor", direct = () => material.GetColor("_Color"), reflected = () => Invoke(typeof(Material), "GetColor", material, "_Color") },
            new Case { name = "Material.GetMatrix", direct = () => material.GetMatrix("_Turn"), reflected = () => Invoke(typeof(Material), "GetMatrix", material, "_Turn") },
            new Case { name = "GUIElement.GetScreenRect", direct = () => element.GetScreenRect(null),
                       reflected = () => Invoke(typeof(GUIElement), "GetScreenRect", element, new object[] { null }) },
            new Case { name = "Renderer.bounds", direct = () => renderer.bounds, reflected = () => Get(typeof(Renderer), "bounds", renderer) },
            new Case { name = "TerrainData.heightmapScale", direct = () => terrain.heightmapScale, reflected = () => Get(typeof(TerrainData), "heightmapScale", terrain) },
            new Case { name = "TerrainData.GetInterpolatedNormal", direct = () => terrain.GetInterpolatedNormal(0.5f, 0.5f),
                       reflected = () => Invoke(typeof(TerrainData), "GetInterpolatedNormal", terrain, 0.5f, 0.5f) },
            new Case { name = "Input.mousePosition", direct = () => Input.mousePosition, reflected = () => Get(typeof(Input), "mousePosition", null) },
            new Case { name = "Input.acceleration", direct = () => Input.acceleration, reflected = () => Get(typeof(Input), "acceleration", null) },
            new Case { name = "Input.GetTouch", direct = () => Raised(() => Input.GetTouch(0)), reflected = () => Invoke(typeof(Input), "GetTouch", null, 0) },
            new Case { name = "Input.GetAccelerationEvent", direct = () => Raised(() => Input.GetAccelerationEvent(0)),
                       reflected = () => Invoke(typeof(Input), "GetAccelerationEvent", null, 0) },
            new Case { name = "Compass.rawVector", direct = () => Input.compass.rawVector, reflected = () => Get(typeof(Compass), "rawVector", Input.compass) },
            new Case { name = "LocationService.lastData", direct = () => Input.location.lastData, reflected = () => Get(typeof(LocationService), "lastData", Input.location) },
            new Case { name = "Screen.currentResolution", direct = () => Screen.currentResolution, reflected = () => Get(typeof(Screen), "currentResolution", null) },
            new Case { name = "Matrix4x4.Ortho", direct = () => Matrix4x4.Ortho(-1, 2, -3, 4, 0.5f, 9),
                       reflected = () => Invoke(typeof(Matrix4x4), "Ortho", null, -1f, 2f, -3f, 4f, 0.5f, 9f) },
            new Case { name = "Matrix4x4.Perspective", direct = () => Matrix4x4.Perspective(60, 1.5f, 0.3f, 1000),
                       reflected = () => Invoke(typeof(Matrix4x4), "Perspective", null, 60f, 1.5f, 0.3f, 1000f) },
            new Case { name = "NetworkViewID.unassigned", direct = () => NetworkViewID.unassigned, reflected = () => Get(typeof(NetworkViewID), "unassigned", null) },
        };
        var randoms = new Dictionary<string, Func<object>>
        {
            {"insideUnitSphere", () => Random.insideUnitSphere}, {"onUnitSphere", () => Random.onUnitSphere}, {"rotation", () => Random.rotation},
        };
        foreach (KeyValuePair<string, Func<object>> random in randoms)
        {
            KeyValuePair<string, Func<object>> r = random;
            cases.Add(new Case { name = "Random." + r.Key, direct = () => { Random.seed = 7; return r.Value(); },
                                 reflected = () => { Random.seed = 7; return Get(typeof(Random), r.Key, null); } });
        }

        var wrong = new List<string>();
        foreach (Case c in cases)
        {
            object direct = c.direct();
            object reflected = c.reflected();
            if (!Equals(direct, reflected))
                wrong.Add(c.name + ": " + direct + " directly, " + reflected + " through reflection");
        }

        // Many reflected rectangles with collections between them: the heap stays whole.
        MethodInfo screenRect = typeof(GUIElement).GetMethod("GetScreenRect", new[] { typeof(Camera) });
        Rect expected = element.GetScreenRect(null);
        int same = 0;
        for (int i = 0; i < 2000; ++i)
        {
            if (i % 100 == 0)
                GC.Collect();
            if (expected.Equals(screenRect.Invoke(element, new object[] { null })))
                ++same;
        }
        return wrong.Count == 0 ? cases.Count + " alike, " + same + " rectangles alike" : string.Join("; ", wrong.ToArray());
    }
}
