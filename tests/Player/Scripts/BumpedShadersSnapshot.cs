using ZentuEngine;

// The bumped and parallax built-in shaders, one sphere each (seven a row), over ridged normal and
// height maps, lit by a directional and a point light; the reflective ones mirror a cube
// map of their own. The last sphere repeats "Reflective/Bumped Unlit" over a flat normal
// map, so a test can see the ridges turn its reflection. One screenshot ("Bumped.png"),
// then it quits.
public class BumpedShadersSnapshot : MonoBehaviour
{
    static readonly string[] Drawn = {
        "Bumped Diffuse", "Bumped Specular", "Parallax Diffuse", "Parallax Specular", "Reflective/Bumped VertexLit",
        "Self-Illumin/Bumped Diffuse", "Self-Illumin/Bumped Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Parallax Specular", "Reflective/Bumped Diffuse",
        "Reflective/Bumped Specular", "Reflective/Parallax Diffuse", "Reflective/Parallax Specular", "Transparent/Bumped Diffuse", "Transparent/Bumped Specular",
        "Transparent/Parallax Diffuse", "Transparent/Parallax Specular", "Transparent/Cutout/Bumped Diffuse", "Transparent/Cutout/Bumped Specular", "Reflective/Bumped Unlit" };

    int frames;
    float askedAt = -1.0f;

    void Start()
    {
        GameObject eye = new GameObject("Eye");
        eye.transform.position = new Vector3(0f, 0f, -7.4f);
        Camera camera = eye.AddComponent<Camera>();
        camera.backgroundColor = new Color(0.15f, 0.15f, 0.2f, 1f);
        camera.fieldOfView = 50f;

        GameObject sun = new GameObject("Sun");
        sun.transform.rotation = Quaternion.Euler(35f, 30f, 0f);
        Light light = sun.AddComponent<Light>();
        light.type = 1;   // directional
        light.intensity = 0.4f;
        GameObject lamp = new GameObject("Lamp");
        lamp.transform.position = new Vector3(-3f, 3f, -3f);
        Light point = lamp.AddComponent<Light>();
        point.type = 2;   // point
        point.range = 14f;
        point.color = new Color(1f, 0.8f, 0.6f, 1f);

        Texture2D checker = new Texture2D(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                Color c = ((x / 4) + (y / 4)) % 2 == 0 ? new Color(0.95f, 0.75f, 0.3f, 1f) : new Color(0.3f, 0.6f, 0.9f, 1f);
                c.a = y < 8 ? 1f : 0.6f;
                checker.SetPixel(x, y, c);
            }
        checker.Apply();

        // Smooth ridges across u and bumps along v; the height map's alpha rises and falls with the ridges.
        Texture2D ridges = new Texture2D(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                float across = (float)System.Math.Sin(x * 0.3926991), along = (float)System.Math.Sin(y * 0.3926991);
                ridges.SetPixel(x, y, new Color(0.5f + 0.3f * across, 0.5f + 0.15f * along, 0.85f, 0.5f + 0.5f * across));
            }
        ridges.Apply();
        Texture2D flat = new Texture2D(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                flat.SetPixel(x, y, new Color(0.5f, 0.5f, 1f, 1f));
        flat.Apply();
        Texture2D glow = new Texture2D(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                glow.SetPixel(x, y, new Color(1f, 1f, 1f, y < 2 ? 1f : 0f));
        glow.Apply();

        Cubemap sky = new Cubemap(8, 4, false);
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    Color c = face == 2 ? new Color(0.3f, 0.5f, 1f, 1f) : face == 3 ? new Color(0.5f, 0.35f, 0.2f, 1f)
                        : ((x + y) % 4 < 2 ? new Color(1f, 0.95f, 0.8f, 1f) : new Color(0.2f, 0.4f, 0.7f, 1f));
                    sky.SetPixel((CubemapFace)face, x, y, c);
                }
        sky.Apply();

        for (int i = 0; i <= Drawn.Length; ++i)
        {
            Shader shader = Shader.Find(i < Drawn.Length ? Drawn[i] : "Reflective/Bumped Unlit");
            if (shader == null)
            {
                Debug.Log("BumpedShadersSnapshot: no shader " + Drawn[i]);
                continue;
            }
            GameObject ball = GameObject.CreatePrimitive(PrimitiveType.Sphere);
            ball.transform.position = new Vector3(-5.4f + 1.8f * (i % 7), 2.2f - 2.2f * (i / 7), 0f);
            ball.transform.localScale = new Vector3(1.6f, 1.6f, 1.6f);
            ball.transform.rotation = Quaternion.Euler(20f, 30f * i, 0f);
            Material material = new Material(shader);
            material.mainTexture = checker;
            material.SetTexture("_BumpMap", i < Drawn.Length ? ridges : flat);
            material.SetTexture("_ParallaxMap", ridges);
            material.SetFloat("_Parallax", 0.08f);
            material.SetTexture("_Illum", glow);
            material.SetTexture("_Cube", sky);
            material.SetFloat("_Shininess", 0.2f);
            ball.renderer.sharedMaterial = material;
        }
    }

    void Update()
    {
        ++frames;
        if (frames == 5)
        {
            Application.CaptureScreenshot("Bumped.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}
