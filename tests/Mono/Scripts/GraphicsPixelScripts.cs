using ZentuEngine;

// What the pixel tests have a script draw on the OpenGL device: a textured quad drawn
// with SetPass and DrawMeshNow under a frame of GL lines, and a camera's render into a
// render texture read back with ReadPixels.
public static class GraphicsPixelProbe
{
    const string kTexturedText =
        "Shader \"Probe/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }" +
        " SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off SetTexture [_MainTex] { combine texture } } } }";
    const string kLinesText =
        "Shader \"Probe/Lines\" { SubShader { Pass { BindChannels { Bind \"vertex\", vertex Bind \"color\", color }" +
        " Lighting Off ZWrite Off ZTest Always Cull Off } } }";

    // What a game asks before it turns its shadows on.
    public static string ShadowSupport()
    {
        return SystemInfo.supportsShadows + " " + SystemInfo.supportsRenderTextures + " " + SystemInfo.SupportsRenderTextureFormat(1);
    }

    public static string DrawPicture()
    {
        Mesh quad = new Mesh();
        quad.vertices = new Vector3[] { new Vector3(-0.75f, -0.75f, 0), new Vector3(0.75f, -0.75f, 0), new Vector3(0.75f, 0.75f, 0), new Vector3(-0.75f, 0.75f, 0) };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };

        // Four quadrants: red, green, blue and white, with a darker column on the left.
        Texture2D texture = new Texture2D(64, 64, 5, false);
        texture.filterMode = FilterMode.Point;
        Color32[] pixels = new Color32[64 * 64];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                byte shade = (byte)(x < 8 ? 128 : 255);
                Color32 c = y < 32 ? (x < 32 ? new Color32(shade, 0, 0, 255) : new Color32(0, shade, 0, 255))
                                   : (x < 32 ? new Color32(0, 0, shade, 255) : new Color32(shade, shade, shade, 255));
                pixels[y * 64 + x] = c;
            }
        texture.SetPixels32(pixels);
        texture.Apply(false);

        Material textured = new Material(kTexturedText);
        textured.mainTexture = texture;
        if (!textured.SetPass(0))
            return "no textured pass";
        Graphics.DrawMeshNow(quad, Matrix4x4.identity);

        Material lines = new Material(kLinesText);
        if (!lines.SetPass(0))
            return "no lines pass";
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.LINES);
        GL.Color(new Color(1, 1, 0, 1));
        float a = 2.5f / 64, b = 61.5f / 64;
        GL.Vertex3(a, a, 0); GL.Vertex3(b, a, 0);
        GL.Vertex3(b, a, 0); GL.Vertex3(b, b, 0);
        GL.Vertex3(b, b, 0); GL.Vertex3(a, b, 0);
        GL.Vertex3(a, b, 0); GL.Vertex3(a, a, 0);
        GL.End();
        GL.PopMatrix();
        Object.DestroyImmediate(quad);
        Object.DestroyImmediate(texture);
        Object.DestroyImmediate(textured);
        Object.DestroyImmediate(lines);
        return "drawn";
    }

    // A 100 x 60 texture, red left of column 50 and green from it, over the whole view.
    public static string DrawNonPowerOfTwoPicture()
    {
        Mesh quad = new Mesh();
        quad.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        Texture2D texture = new Texture2D(100, 60, 5, false);
        texture.filterMode = FilterMode.Point;
        Color32[] pixels = new Color32[100 * 60];
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                pixels[y * 100 + x] = x < 50 ? new Color32(255, 0, 0, 255) : new Color32(0, 255, 0, 255);
        texture.SetPixels32(pixels);
        texture.Apply(false);
        Material textured = new Material(kTexturedText);
        textured.mainTexture = texture;
        if (!textured.SetPass(0))
            return "no textured pass";
        Graphics.DrawMeshNow(quad, Matrix4x4.identity);
        Object.DestroyImmediate(quad);
        Object.DestroyImmediate(texture);
        Object.DestroyImmediate(textured);
        return "drawn";
    }

    // The camera clears its target texture to its background; ReadPixels copies it back.
    public static string FillRenderTexture(Camera camera)
    {
        RenderTexture target = new RenderTexture(32, 32, 16);
        camera.targetTexture = target;
        camera.backgroundColor = new Color(0.2f, 0.6f, 1.0f, 1.0f);
        camera.clearFlags = 2;
        camera.Render();
        RenderTexture.active = target;
        Texture2D copy = new Texture2D(32, 32, 5, false);
        copy.ReadPixels(new Rect(0, 0, 32, 32), 0, 0);
        RenderTexture.active = null;
        camera.targetTexture = null;
        Color32 c = copy.GetPixels32(0)[16 * 32 + 16];
        string seen = (camera.targetTexture == null) + " " + c.r + "," + c.g + "," + c.b;
        Object.DestroyImmediate(copy);
        Object.DestroyImmediate(target);
        return seen;
    }

    // An inverting image effect on the camera's object, then the camera's render
    // into a render texture read back; the log tells of blits without a material.
    public static string InvertRenderTexture(Camera camera, InvertEffect effect)
    {
        RenderTexture target = new RenderTexture(32, 32, 16);
        camera.targetTexture = target;
        camera.backgroundColor = new Color(0.2f, 0.6f, 1.0f, 1.0f);
        camera.clearFlags = 2;
        camera.Render();
        RenderTexture.active = target;
        Texture2D copy = new Texture2D(32, 32, 5, false);
        copy.ReadPixels(new Rect(0, 0, 32, 32), 0, 0);
        RenderTexture.active = null;
        Graphics.Blit(target, (RenderTexture)null, (Material)null);
        Graphics.BlitMultiTap(target, null, null, new Vector2(1, 0));
        camera.targetTexture = null;
        Color32 c = copy.GetPixels32(0)[16 * 32 + 16];
        string seen = effect.calls + " " + c.r + "," + c.g + "," + c.b;
        Object.DestroyImmediate(effect.material);
        Object.DestroyImmediate(effect);
        Object.DestroyImmediate(copy);
        Object.DestroyImmediate(target);
        return seen;
    }
}

// 255 - v through a material, after the opaque queues.
public class InvertEffect : MonoBehaviour
{
    public int calls;
    public Material material;

    [ImageEffectOpaque]
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        ++calls;
        if (material == null)
            material = new Material("Shader \"Probe/Invert\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }" +
                " SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off SetTexture [_MainTex] { combine one - texture, texture } } } }");
        Graphics.Blit(source, destination, material);
    }
}

// Shows one of the camera's depth textures over its whole picture: an image effect whose
// material samples the global texture.
public class DepthTextureView : MonoBehaviour
{
    public string property = "_CameraDepthTexture";
    public Material material;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (material == null)
            material = new Material("Shader \"Probe/ShowDepth\" { SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off" +
                " SetTexture [" + property + "] { combine texture } } } }");
        Graphics.Blit(source, destination, material);
    }
}

public static class DepthTextureProbe
{
    // A deferred camera asks for depth (1) or depth and normals (2); the view shows it.
    public static string Show(Camera camera, DepthTextureView view, int mode)
    {
        camera.renderingPath = 2;
        camera.depthTextureMode = mode;
        view.property = mode == 2 ? "_CameraDepthNormalsTexture" : "_CameraDepthTexture";
        if (view.material != null)
            Object.DestroyImmediate(view.material);
        view.material = null;
        return camera.actualRenderingPath + " " + camera.depthTextureMode;
    }

    public static string Done(DepthTextureView view)
    {
        if (view.material != null)
            Object.DestroyImmediate(view.material);
        return "done";
    }
}
