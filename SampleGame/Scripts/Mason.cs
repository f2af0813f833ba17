using ZentuEngine;

// Builds a pyramid by script: its mesh, a gradient texture written with SetPixels32 and a
// material over them, given to the "Pyramid" object the scene sets in `site`, whose mesh
// renderer draws it (and whose Tinter colours it).
public class Mason : MonoBehaviour
{
    public Transform site;

    const string kShaderText =
        "Shader \"Sample/Mason\" { Properties { _Color (\"Tint\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {} }" +
        " SubShader { Pass { Lighting Off Cull Off Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } }";
    const int kTextureSize = 64;

    Mesh pyramid;
    Renderer stone;

    void Start()
    {
        pyramid = BuildPyramid();
        Texture2D gradient = BuildGradient();
        if (site == null)
        {
            Debug.Log("Mason: no site to build on");
            return;
        }
        MeshFilter filter = (MeshFilter)site.GetComponent(typeof(MeshFilter));
        filter.sharedMesh = pyramid;
        stone = site.renderer;
        Material material = new Material(kShaderText);
        material.mainTexture = gradient;
        stone.sharedMaterial = material;
        Color32 apex = gradient.GetPixels32(0)[(kTextureSize - 1) * kTextureSize + kTextureSize / 2];
        Debug.Log("Mason: a pyramid of " + pyramid.vertexCount + " vertices and " + (pyramid.triangles.Length / 3) +
                  " triangles, its " + gradient.width + "x" + gradient.height + " gradient " + apex.r + "," + apex.g + "," + apex.b + " at the top");
    }

    // A square base of side 2 and an apex 1.5 above its centre; each face has its own
    // vertices so the texture runs from the base (v = 0) to the apex (v = 1).
    static Mesh BuildPyramid()
    {
        Vector3 apex = new Vector3(0, 1.5f, 0);
        Vector3[] corners = { new Vector3(-1, 0, -1), new Vector3(1, 0, -1), new Vector3(1, 0, 1), new Vector3(-1, 0, 1) };
        Vector3[] vertices = new Vector3[12];
        Vector2[] uv = new Vector2[12];
        int[] triangles = new int[12];
        for (int face = 0; face < 4; ++face)
        {
            vertices[face * 3] = corners[face];
            vertices[face * 3 + 1] = apex;
            vertices[face * 3 + 2] = corners[(face + 1) % 4];
            uv[face * 3] = new Vector2(0, 0);
            uv[face * 3 + 1] = new Vector2(0.5f, 1);
            uv[face * 3 + 2] = new Vector2(1, 0);
            triangles[face * 3] = face * 3;
            triangles[face * 3 + 1] = face * 3 + 1;
            triangles[face * 3 + 2] = face * 3 + 2;
        }
        Mesh mesh = new Mesh();
        mesh.name = "Pyramid";
        mesh.vertices = vertices;
        mesh.uv = uv;
        mesh.triangles = triangles;
        mesh.RecalculateBounds();
        return mesh;
    }

    // Sandstone at the bottom to pale gold at the top, with darker courses every 16 rows.
    static Texture2D BuildGradient()
    {
        Texture2D texture = new Texture2D(kTextureSize, kTextureSize, 5, false);
        Color32[] pixels = new Color32[kTextureSize * kTextureSize];
        for (int y = 0; y < kTextureSize; ++y)
        {
            float t = y / (float)(kTextureSize - 1);
            float course = (y % 16 == 0) ? 0.7f : 1.0f;
            for (int x = 0; x < kTextureSize; ++x)
                pixels[y * kTextureSize + x] = new Color32((byte)((150 + 100 * t) * course), (byte)((90 + 130 * t) * course), (byte)((50 + 60 * t) * course), 255);
        }
        texture.SetPixels32(pixels);
        texture.Apply();
        return texture;
    }
}
