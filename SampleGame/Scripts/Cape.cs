using ZentuEngine;

// A cape on a sliding pole: a sheet skinned to one bone (the pole's top) that the script
// slides to and fro, with a SkinnedCloth that keeps the top row on the skin and lets the
// rest trail behind, each row further from its skin than the one above. It checks once, from what the cloth wrote back, that every vertex stayed within
// its max distance of the skinned pose (while it is seen: unseen, nothing is skinned).
public class Cape : MonoBehaviour
{
    const string kShaderText =
        "Shader \"Sample/Cape\" { Properties { _Color (\"Colour\", Color) = (1,1,1,1) }" +
        " SubShader { Pass { Material { Diffuse [_Color] Ambient [_Color] } Lighting On Cull Off } } }";
    const int kColumns = 5;
    const int kRows = 7;
    const float kWidth = 1.0f;
    const float kHeight = 1.4f;
    const float kPoleHeight = 2.2f;
    const float kReach = 0.45f;

    public GameObject pole;
    Transform bone;
    SkinnedCloth cloth;
    SkinnedMeshRenderer skin;
    Vector3[] rest;
    float startTime;
    bool logged;
    int measured, seenFrames;
    bool within = true, pinned = true;
    float trail;

    void Start()
    {
        bone = new GameObject("Cape bone").transform;
        bone.parent = transform;
        bone.localPosition = new Vector3(0, kPoleHeight, 0);
        Mesh mesh = BuildSheet();
        mesh.bindposes = new Matrix4x4[] { Matrix4x4.TRS(new Vector3(0, -kPoleHeight, 0), Quaternion.identity, Vector3.one) };
        skin = (SkinnedMeshRenderer)gameObject.AddComponent(typeof(SkinnedMeshRenderer));
        skin.bones = new Transform[] { bone };
        skin.sharedMesh = mesh;
        skin.updateWhenOffscreen = true;
        Material material = new Material(kShaderText);
        material.color = new Color(0.9f, 0.7f, 0.1f, 1);
        skin.sharedMaterial = material;

        cloth = (SkinnedCloth)gameObject.AddComponent(typeof(SkinnedCloth));
        cloth.bendingStiffness = 0.1f;
        cloth.stretchingStiffness = 0.3f;
        cloth.damping = 0.1f;
        ClothSkinningCoefficient[] k = cloth.coefficients;
        for (int i = 0; i < k.Length; ++i)
        {
            int row = i / (kColumns + 1);
            k[i].maxDistance = kReach * row / kRows;
            k[i].collisionSphereRadius = 0;
        }
        cloth.coefficients = k;
        startTime = Time.time;
        Debug.Log("Cape: a skinned cloth of " + k.Length + " vertices on " + skin.bones.Length + " bone");
    }

    void Update()
    {
        if (bone == null)
            return;
        // What the cloth wrote back last frame, against the skin of that frame (fed only
        // when the renderer was seen then as well).
        seenFrames = skin.isVisible ? seenFrames + 1 : 0;
        if (seenFrames > 2)
            Measure();
        if (!logged && Time.time - startTime > 1.0f)
        {
            logged = true;
            if (measured == 0)
                // An unseen renderer is not skinned (batch mode sees nothing): its cloth waits.
                Debug.Log("Cape: unseen, so the cloth waits for its skin (the top row " +
                          (cloth.vertices[0].y == kPoleHeight ? "at rest" : "moved") + ")");
            else
                Debug.Log("Cape: the top row " + (pinned ? "stays on the pole" : "left the pole") + ", the hem " +
                          (trail > 0.02f ? "trails behind its skin" : "keeps to its skin") + ", every vertex within reach: " + within);
        }
        // By frame, so that a screenshot of a given frame always shows the same pose.
        Vector3 top = new Vector3(0.8f * (float)System.Math.Sin(Time.frameCount * 0.05f), kPoleHeight, 0);
        bone.localPosition = top;
        if (pole != null)
            pole.transform.position = transform.position + new Vector3(top.x, kPoleHeight * 0.5f, 0);
    }

    // The cloth's results are in the renderer's frame; the skin there is the bone's
    // offset plus the rest shape (the bone only slides).
    void Measure()
    {
        Vector3[] v = cloth.vertices;
        Vector3 offset = bone.localPosition - new Vector3(0, kPoleHeight, 0);
        float hem = 0;
        for (int i = 0; i < v.Length; ++i)
        {
            int row = i / (kColumns + 1);
            float d = (v[i] - (rest[i] + offset)).magnitude;
            within = within && d <= kReach * row / kRows + 1e-3f;
            if (row == 0)
                pinned = pinned && d < 1e-3f;
            if (row == kRows)
                hem += d / (kColumns + 1);
        }
        trail = System.Math.Max(trail, hem);
        ++measured;
    }

    // Rows down from the bone, facing -z; mesh space is the object's.
    Mesh BuildSheet()
    {
        int count = (kColumns + 1) * (kRows + 1);
        rest = new Vector3[count];
        Vector3[] normals = new Vector3[count];
        BoneWeight[] weights = new BoneWeight[count];
        int[] triangles = new int[kColumns * kRows * 6];
        for (int row = 0; row <= kRows; ++row)
            for (int column = 0; column <= kColumns; ++column)
            {
                int i = row * (kColumns + 1) + column;
                rest[i] = new Vector3(((float)column / kColumns - 0.5f) * kWidth, kPoleHeight - (float)row / kRows * kHeight, 0);
                normals[i] = new Vector3(0, 0, -1);
                BoneWeight w = new BoneWeight();
                w.weight0 = 1;
                weights[i] = w;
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
        mesh.name = "Cape";
        mesh.vertices = rest;
        mesh.normals = normals;
        mesh.boneWeights = weights;
        mesh.triangles = triangles;
        return mesh;
    }
}
