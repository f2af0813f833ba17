using ZentuEngine;

// Three objects in the built-in shaders, found by name, and a puff of soft particles:
// a glass ball (transparent), a chrome ball mirroring a sky of its own (reflective), a
// ribbed block (bumped), and a particle system added here, which draws in the default
// particle material. Logs what it made.
public class Showcase : MonoBehaviour
{
    static GameObject Ball(PrimitiveType type, string name, Vector3 position, Shader shader)
    {
        GameObject ball = GameObject.CreatePrimitive(type);
        ball.name = name;
        ball.transform.position = position;
        ball.transform.localScale = new Vector3(0.7f, 0.7f, 0.7f);
        ball.renderer.sharedMaterial = new Material(shader);
        return ball;
    }

    void Start()
    {
        Vector3 at = transform.position;
        GameObject glass = Ball(PrimitiveType.Sphere, "Glass", at, Shader.Find("Transparent/Diffuse"));
        glass.renderer.sharedMaterial.color = new Color(0.5f, 0.85f, 1f, 0.45f);

        // The sky it mirrors: blue above, warm below, a bright band round the middle.
        Cubemap sky = new Cubemap(8, 4, false);
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    Color c = face == 2 ? new Color(0.3f, 0.5f, 1f, 1f) : face == 3 ? new Color(0.5f, 0.35f, 0.2f, 1f)
                        : (y == 3 || y == 4 ? new Color(1f, 0.95f, 0.8f, 1f) : new Color(0.4f, 0.6f, 0.9f, 1f));
                    sky.SetPixel((CubemapFace)face, x, y, c);
                }
        sky.Apply();
        GameObject chrome = Ball(PrimitiveType.Sphere, "Chrome", at + new Vector3(1f, 0f, 0f), Shader.Find("Reflective/VertexLit"));
        chrome.renderer.sharedMaterial.color = new Color(0.3f, 0.3f, 0.35f, 1f);
        chrome.renderer.sharedMaterial.SetTexture("_Cube", sky);

        // Ribs across the block: a normal map leaning left and right in stripes.
        Texture2D ribs = new Texture2D(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                float lean = (x % 4) < 2 ? 0.35f : -0.35f;
                ribs.SetPixel(x, y, new Color(0.5f + lean, 0.5f, 0.9f, 1f));
            }
        ribs.Apply();
        GameObject block = Ball(PrimitiveType.Cube, "Ribbed", at + new Vector3(2f, 0f, 0f), Shader.Find("Bumped Diffuse"));
        block.renderer.sharedMaterial.color = new Color(0.8f, 0.5f, 0.4f, 1f);
        block.renderer.sharedMaterial.SetTexture("_BumpMap", ribs);

        GameObject puff = new GameObject("Puff");
        puff.transform.position = at + new Vector3(-1f, 0f, 0f);
        ParticleSystem system = puff.AddComponent<ParticleSystem>();
        system.startSize = 0.35f;
        system.startSpeed = 0.6f;
        system.startLifetime = 1.5f;
        system.emissionRate = 12f;
        Material material = puff.renderer != null ? puff.renderer.sharedMaterial : null;
        Debug.Log("Showcase: " + glass.renderer.sharedMaterial.shader.name + ", " + chrome.renderer.sharedMaterial.shader.name + ", "
            + block.renderer.sharedMaterial.shader.name + ", particles in " + (material != null ? material.name : "none"));
    }
}
