using ZentuEngine;

// A banner of two bones made by script: a strip skinned to a lower and an upper bone,
// the upper one swinging, so the strip bends where the weights blend.
public class Flag : MonoBehaviour
{
    const string kShaderText =
        "Shader \"Sample/Flag\" { Properties { _Color (\"Colour\", Color) = (1,1,1,1) }" +
        " SubShader { Pass { Lighting Off Cull Off Color [_Color] } } }";
    const int kRows = 8;
    const float kWidth = 1.2f;
    const float kHeight = 2.0f;

    Transform upper;

    void Start()
    {
        Transform lower = new GameObject("Flag lower bone").transform;
        lower.parent = transform;
        lower.localPosition = Vector3.zero;
        upper = new GameObject("Flag upper bone").transform;
        upper.parent = lower;
        upper.localPosition = new Vector3(0, kHeight * 0.5f, 0);

        Mesh mesh = BuildStrip();
        // The bind poses map mesh space into each bone's space at rest: the lower bone
        // sits at the mesh's origin, the upper one half way up.
        mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity,
                                           Matrix4x4.TRS(new Vector3(0, -kHeight * 0.5f, 0), Quaternion.identity, Vector3.one) };

        SkinnedMeshRenderer skin = (SkinnedMeshRenderer)gameObject.AddComponent(typeof(SkinnedMeshRenderer));
        skin.bones = new Transform[] { lower, upper };
        skin.sharedMesh = mesh;
        skin.updateWhenOffscreen = true;
        Material material = new Material(kShaderText);
        material.color = new Color(0.85f, 0.15f, 0.2f, 1);
        skin.sharedMaterial = material;
        Debug.Log("Flag: a strip of " + mesh.vertexCount + " vertices on " + skin.bones.Length + " bones");
    }

    void Update()
    {
        if (upper == null)
            return;
        // By frame, so that a screenshot of a given frame always shows the same bend.
        float angle = 35.0f * (float)System.Math.Sin(Time.frameCount * 0.08f);
        upper.localRotation = Quaternion.Euler(0, 0, angle);
    }

    // Two columns of vertices up the strip; the lower half follows the lower bone, the
    // upper half the upper one, with a blend over the middle rows.
    static Mesh BuildStrip()
    {
        int count = (kRows + 1) * 2;
        Vector3[] vertices = new Vector3[count];
        Vector3[] normals = new Vector3[count];
        BoneWeight[] weights = new BoneWeight[count];
        int[] triangles = new int[kRows * 6];
        for (int row = 0; row <= kRows; ++row)
        {
            float v = (float)row / kRows;
            float up = System.Math.Min(1.0f, System.Math.Max(0.0f, (v - 0.35f) / 0.3f));
            for (int side = 0; side < 2; ++side)
            {
                int i = row * 2 + side;
                vertices[i] = new Vector3(side * kWidth, v * kHeight, 0);
                normals[i] = new Vector3(0, 0, -1);
                BoneWeight w = new BoneWeight();
                w.boneIndex0 = 0;
                w.weight0 = 1.0f - up;
                w.boneIndex1 = 1;
                w.weight1 = up;
                weights[i] = w;
            }
        }
        for (int row = 0; row < kRows; ++row)
        {
            int b = row * 2, t = row * 6;
            triangles[t] = b; triangles[t + 1] = b + 2; triangles[t + 2] = b + 1;
            triangles[t + 3] = b + 1; triangles[t + 4] = b + 2; triangles[t + 5] = b + 3;
        }
        Mesh mesh = new Mesh();
        mesh.name = "Flag";
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.boneWeights = weights;
        mesh.triangles = triangles;
        return mesh;
    }
}
