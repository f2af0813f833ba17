using ZentuEngine;

// The built-in shaders as a game meets them: each family's shader found by name, the
// six-sided sky behind, one sphere or thin box drawn in each, lit by a directional light over a checkered texture
// whose upper half is mostly clear; beside them a particle system added by script, which
// draws in the default particle material. One screenshot ("Shaders.png"), then it quits.
public class BuiltinShadersSnapshot : MonoBehaviour
{
    static readonly string[] Families = {
        "VertexLit", "Diffuse", "Specular", "Bumped Diffuse", "Bumped Specular",
        "Parallax Diffuse", "Parallax Specular", "Legacy Shaders/Diffuse Fast", "Diffuse Detail",
        "Self-Illumin/Diffuse", "Self-Illumin/Bumped Specular", "Reflective/VertexLit", "Reflective/Bumped Unlit",
        "Reflective/Parallax Specular", "Transparent/Diffuse", "Transparent/Bumped Specular",
        "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular", "Transparent/Cutout/Soft Edge Unlit",
        "Decal", "FX/Flare", "RenderFX/Skybox", "RenderFX/Skybox Cubed",
        "Particles/Additive", "Particles/~Additive-Multiply", "Particles/Additive (Soft)", "Particles/Alpha Blended",
        "Particles/Multiply", "Particles/Multiply (Double)", "Particles/Alpha Blended Premultiply", "Particles/VertexLit Blended",
        "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass",
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
        "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/BillboardTree" };

    // What is drawn, left to right and top down: lit spheres, then thin boxes of blended ones.
    static readonly string[] Drawn = {
        "VertexLit", "Diffuse", "Specular", "Bumped Diffuse", "Parallax Specular",
        "Self-Illumin/Diffuse", "Reflective/VertexLit", "Transparent/Diffuse", "Transparent/Cutout/Diffuse", "Decal",
        "Transparent/Cutout/Soft Edge Unlit", "Particles/Additive", "Particles/Alpha Blended", "Particles/Multiply", "FX/Flare" };

    int frames;
    float askedAt = -1.0f;

    void Start()
    {
        string missing = "";
        foreach (string name in Families)
            if (Shader.Find(name) == null)
                missing += " " + name;
        Debug.Log("BuiltinShadersSnapshot: shaders not found:" + (missing.Length == 0 ? " none" : missing));

        GameObject eye = new GameObject("Eye");
        eye.transform.position = new Vector3(0f, 0f, -10f);
        Camera camera = eye.AddComponent<Camera>();
        camera.clearFlags = 1;   // the sky: six faces of a dark gradient, bluer towards the top
        camera.fieldOfView = 50f;
        Texture2D dusk = new Texture2D(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                dusk.SetPixel(x, y, new Color(0.12f + 0.02f * x, 0.12f + 0.03f * y, 0.2f + 0.08f * y, 1f));
        dusk.wrapMode = TextureWrapMode.Clamp;
        dusk.Apply();
        Material sky = new Material(Shader.Find("RenderFX/Skybox"));
        foreach (string face in new string[] { "_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex" })
            sky.SetTexture(face, dusk);
        RenderSettings.skybox = sky;

        GameObject sun = new GameObject("Sun");
        sun.transform.rotation = Quaternion.Euler(35f, 30f, 0f);
        Light light = sun.AddComponent<Light>();
        light.type = 1;   // directional

        Texture2D checker = new Texture2D(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                Color c = ((x / 4) + (y / 4)) % 2 == 0 ? new Color(0.95f, 0.75f, 0.3f, 1f) : new Color(0.3f, 0.6f, 0.9f, 1f);
                c.a = y < 8 ? 1f : 0.3f;
                checker.SetPixel(x, y, c);
            }
        checker.filterMode = FilterMode.Point;
        checker.Apply();

        // Ridges across the texture for the bumped ones: normals leaning left and right.
        Texture2D ridges = new Texture2D(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ridges.SetPixel(x, y, new Color((x % 4) < 2 ? 0.85f : 0.15f, 0.5f, 0.8f, 1f));
        ridges.filterMode = FilterMode.Point;
        ridges.Apply();

        for (int i = 0; i < Drawn.Length; ++i)
        {
            Shader shader = Shader.Find(Drawn[i]);
            if (shader == null)
                continue;
            bool lit = i < 10;
            GameObject shape = GameObject.CreatePrimitive(lit ? PrimitiveType.Sphere : PrimitiveType.Cube);
            shape.transform.position = new Vector3(-4.4f + 2.2f * (i % 5), 2.9f - 2.2f * (i / 5), 0f);
            shape.transform.localScale = new Vector3(1.6f, 1.6f, lit ? 1.6f : 0.05f);
            Material material = new Material(shader);
            material.mainTexture = checker;
            material.SetTexture("_BumpMap", ridges);
            shape.renderer.sharedMaterial = material;
        }

        // Four particles held where they are: emission off, no speed.
        GameObject sparks = new GameObject("Sparks");
        sparks.transform.position = Vector3.zero;   // the particles are in its space
        ParticleSystem system = sparks.AddComponent<ParticleSystem>();
        system.enableEmission = false;
        ParticleSystem.Particle[] held = new ParticleSystem.Particle[4];
        for (int i = 0; i < held.Length; ++i)
        {
            held[i].position = new Vector3(-3.3f + 2.2f * i, -3.6f, 0f);
            held[i].size = 1.8f;
            held[i].color = new Color32(255, 230, 180, 255);
            held[i].lifetime = 100f;
            held[i].startLifetime = 100f;
        }
        system.SetParticles(held, held.Length);
        Material particles = sparks.renderer != null ? sparks.renderer.sharedMaterial : null;
        Debug.Log("BuiltinShadersSnapshot: particle material " + (particles != null ? particles.name + " in " + particles.shader.name : "none")
            + ", texture " + (particles != null && particles.mainTexture != null ? particles.mainTexture.name : "none"));
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
        {
            ParticleSystem system = GameObject.Find("Sparks").GetComponent<ParticleSystem>();
            Debug.Log("BuiltinShadersSnapshot: particles " + system.particleCount);
            Application.CaptureScreenshot("Shaders.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}
