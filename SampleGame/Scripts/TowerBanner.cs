using ZentuEngine;

// A cloth banner on the tower: a grid made by script hangs from the pole over the
// keep's door (its top row pinned to the pole's collider), drawn by a ClothRenderer,
// stirred by a gusting wind (the random acceleration) and nudged once by a push.
public class TowerBanner : MonoBehaviour
{
    const string kShaderText =
        "Shader \"Sample/Banner\" { Properties { _Color (\"Colour\", Color) = (1,1,1,1) }" +
        " SubShader { Pass { Material { Diffuse [_Color] Ambient [_Color] } Lighting On Cull Off } } }";
    const int kColumns = 8;
    const int kRows = 10;
    const float kWidth = 1.6f;
    const float kHeight = 2.2f;

    public GameObject pole;
    InteractiveCloth cloth;
    float restLowest;
    float startTime;
    bool pushed;
    bool logged;

    void Start()
    {
        GameObject banner = new GameObject("Banner cloth");
        banner.transform.position = transform.position;
        // The renderer brings its cloth with it.
        ClothRenderer renderer = (ClothRenderer)banner.AddComponent(typeof(ClothRenderer));
        cloth = (InteractiveCloth)banner.GetComponent(typeof(InteractiveCloth));
        cloth.bendingStiffness = 0.6f;
        cloth.damping = 0.1f;
        cloth.thickness = 0.04f;
        cloth.mesh = BuildGrid();
        cloth.AttachToCollider(pole.GetComponent<Collider>());
        cloth.randomAcceleration = new Vector3(2, 0.5f, 4);
        cloth.externalAcceleration = new Vector3(0, 0, -1.5f);
        Material material = new Material(kShaderText);
        material.color = new Color(0.2f, 0.3f, 0.8f, 1);
        renderer.sharedMaterial = material;
        restLowest = transform.position.y - kHeight;
        // The game's clock runs from the first level: the banner times itself.
        startTime = Time.fixedTime;
        Debug.Log("TowerBanner: a cloth of " + cloth.vertices.Length + " vertices hung from " + pole.name);
    }

    void FixedUpdate()
    {
        if (cloth == null)
            return;
        if (!pushed && Time.fixedTime - startTime > 0.6f)
        {
            pushed = true;
            cloth.AddForceAtPosition(new Vector3(0, 0, -40), transform.position + new Vector3(0, -kHeight, 0), 1.0f, ForceMode.Acceleration);
        }
        if (logged || Time.fixedTime - startTime < 1.5f)
            return;
        logged = true;
        Vector3[] v = cloth.vertices;
        float lowest = float.MaxValue, swing = 0;
        for (int i = 0; i < v.Length; ++i)
        {
            lowest = System.Math.Min(lowest, v[i].y);
            swing = System.Math.Max(swing, System.Math.Abs(v[i].z - transform.position.z));
        }
        Debug.Log("TowerBanner: the banner hangs " + (lowest < restLowest + 0.3f ? "its full length" : "short") +
                  " below the pole and sways " + (swing > 0.05f ? "in the wind" : "not at all"));
    }

    // A vertical grid in the XY plane, its top row at the object's position.
    static Mesh BuildGrid()
    {
        int count = (kColumns + 1) * (kRows + 1);
        Vector3[] vertices = new Vector3[count];
        Vector3[] normals = new Vector3[count];
        Vector2[] uv = new Vector2[count];
        int[] triangles = new int[kColumns * kRows * 6];
        for (int row = 0; row <= kRows; ++row)
            for (int column = 0; column <= kColumns; ++column)
            {
                int i = row * (kColumns + 1) + column;
                vertices[i] = new Vector3(((float)column / kColumns - 0.5f) * kWidth, -(float)row / kRows * kHeight, 0);
                normals[i] = new Vector3(0, 0, -1);
                uv[i] = new Vector2((float)column / kColumns, 1 - (float)row / kRows);
            }
        int t = 0;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                int a = row * (kColumns + 1) + column, b = a + 1, c = a + kColumns + 1, d = c + 1;
                triangles[t++] = a; triangles[t++] = b; triangles[t++] = c;
                triangles[t++] = b; triangles[t++] = d; triangles[t++] = c;
            }
        Mesh mesh = new Mesh();
        mesh.name = "Banner";
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.uv = uv;
        mesh.triangles = triangles;
        return mesh;
    }
}
