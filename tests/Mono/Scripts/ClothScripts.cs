using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// A script that makes a cloth as games do: a grid mesh, a ClothRenderer (which brings
// its InteractiveCloth), the top row pinned to the collider of the script's own object.
public class ClothHanger : MonoBehaviour
{
    InteractiveCloth cloth;
    int steps;

    void Start()
    {
        GameObject go = new GameObject("Hung cloth");
        go.transform.position = transform.position;
        go.AddComponent<ClothRenderer>();
        cloth = go.GetComponent<InteractiveCloth>();
        cloth.mesh = Grid(4, 2);
        cloth.AttachToCollider(GetComponent<Collider>(), false, false);
        Trace.Add("made " + cloth.vertices.Length + " " + cloth.normals.Length);
    }

    void FixedUpdate()
    {
        if (cloth == null || ++steps != 40)
            return;
        Vector3[] v = cloth.vertices;
        float lowest = float.MaxValue;
        for (int i = 0; i < 25; ++i)
            lowest = Math.Min(lowest, v[i].y);
        Trace.Add("swung " + (lowest < transform.position.y - 1.0f) + " pinned " + (Math.Abs(v[0].y - transform.position.y) < 1e-3f));
    }

    // (n + 1) x (n + 1) vertices level with the top row (the XZ plane): it swings down.
    static Mesh Grid(int n, float size)
    {
        Vector3[] vertices = new Vector3[(n + 1) * (n + 1)];
        Vector3[] normals = new Vector3[vertices.Length];
        int[] triangles = new int[n * n * 6];
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c)
            {
                vertices[r * (n + 1) + c] = new Vector3(((float)c / n - 0.5f) * size, 0, (float)r / n * size);
                normals[r * (n + 1) + c] = new Vector3(0, 1, 0);
            }
        int t = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                int a = r * (n + 1) + c;
                triangles[t++] = a; triangles[t++] = a + 1; triangles[t++] = a + n + 1;
                triangles[t++] = a + 1; triangles[t++] = a + n + 2; triangles[t++] = a + n + 1;
            }
        Mesh mesh = new Mesh();
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.triangles = triangles;
        return mesh;
    }
}

// Probes of the cloth bindings on objects the test made.
public static class ClothBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(ClothBindingProbe), probe, ProbeDispatch.TypeOnly, target, other);
    }

    static string Settings(Object target, Object other)
    {
        InteractiveCloth c = (InteractiveCloth)target;
        string fresh = c.bendingStiffness + " " + c.stretchingStiffness + " " + c.damping + " " + c.thickness + " " + c.useGravity + " " +
                       c.selfCollision + " " + c.friction + " " + c.density + " " + c.pressure + " " + c.collisionResponse + " " +
                       c.tearFactor + " " + c.attachmentTearFactor + " " + c.attachmentResponse + " " + c.isTeared + " " + c.enabled;
        c.bendingStiffness = 2;
        c.stretchingStiffness = 0;
        c.density = -1;
        c.attachmentResponse = 1.5f;
        c.externalAcceleration = new Vector3(1, 2, 3);
        c.randomAcceleration = new Vector3(0, 0.5f, 0);
        c.enabled = false;
        ClothRenderer r = c.GetComponent<ClothRenderer>();
        bool pause = r.pauseWhenNotVisible;
        r.pauseWhenNotVisible = false;
        return fresh + "|" + c.bendingStiffness + " " + c.stretchingStiffness + " " + c.density + " " + c.attachmentResponse + " " +
               c.externalAcceleration + " " + c.randomAcceleration + " " + c.enabled + "|" + pause + " " + r.pauseWhenNotVisible;
    }

    static string Buffers(Object target, Object other)
    {
        InteractiveCloth c = (InteractiveCloth)target;
        Vector3[] v = c.vertices;
        bool tailZero = true;
        for (int i = v.Length / 2; i < v.Length; ++i)
            tailZero = tailZero && v[i].x == 0 && v[i].y == 0 && v[i].z == 0;
        return v.Length + " " + c.normals.Length + " " + tailZero + " " + (c.mesh != null);
    }

    static string Attachments(Object target, Object other)
    {
        InteractiveCloth c = (InteractiveCloth)target;
        c.AttachToCollider(null, true, true);
        c.DetachFromCollider(null);
        c.AttachToCollider((Collider)other, true, false);
        c.AddForceAtPosition(new Vector3(0, 10, 0), Vector3.zero, 1);
        c.DetachFromCollider((Collider)other);
        c.mesh = null;
        return (c.mesh == null) + " " + c.vertices.Length;
    }

    // Coefficients read, a short array refused, the top row pinned, the scales and the fade.
    static string Skinned(Object target, Object other)
    {
        SkinnedCloth c = (SkinnedCloth)target;
        ClothSkinningCoefficient[] k = c.coefficients;
        string fresh = k.Length + " " + k[0].maxDistance + " " + k[0].collisionSphereRadius + " " + c.worldVelocityScale + " " + c.worldAccelerationScale;
        c.coefficients = new ClothSkinningCoefficient[k.Length - 1];
        string refused = c.coefficients[0].maxDistance.ToString();
        for (int i = 0; i < k.Length; ++i)
        {
            k[i].maxDistance = i < 3 ? 0 : 0.25f;
            k[i].collisionSphereRadius = 0;
        }
        c.coefficients = k;
        c.worldVelocityScale = 0;
        c.worldAccelerationScale = 2;
        c.SetEnabledFading(true, 0);
        ClothSkinningCoefficient[] after = c.coefficients;
        return fresh + "|" + refused + "|" + after[0].maxDistance + " " + after[3].maxDistance + " " + after[3].collisionSphereRadius + " " +
               c.worldVelocityScale + " " + c.worldAccelerationScale + " " + c.enabled;
    }

    static string Missing(Object target, Object other)
    {
        Cloth c = (Cloth)target;
        return c.bendingStiffness.ToString();
    }
}
