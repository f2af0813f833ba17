using ZentuEngine;

// Physics as a game meets it: components added by scripts, a controller walking through a
// trigger, a spring pulled apart, rays with texture coordinates, bodies at rest on terrain.

static class PhysicsText
{
    public static string V(Vector3 v) { return v.x.ToString("0.000") + "," + v.y.ToString("0.000") + "," + v.z.ToString("0.000"); }
    public static string V(Vector2 v) { return v.x.ToString("0.0000") + "," + v.y.ToString("0.0000"); }
}

// Logs the trigger reports its GameObject gets.
public class TriggerLog : MonoBehaviour
{
    void OnTriggerEnter(Collider other) { Debug.Log("TriggerLog: " + name + " enter " + other.name); }
    void OnTriggerExit(Collider other) { Debug.Log("TriggerLog: " + name + " exit " + other.name); }
}

// Logs the joint breaks of its GameObject.
public class JointBreakLog : MonoBehaviour
{
    public int breaks;
    void OnJointBreak(float force)
    {
        ++breaks;
        Debug.Log("JointBreakLog: " + name + " broke (" + (force > 40 ? "above" : "below") + " 40)");
    }
}

// Walks a controller it adds to the Walker through the Gate's trigger, and adds
// colliders, joints and meshes the way games do, logging what comes of them.
public class PhysicsRound : MonoBehaviour
{
    CharacterController walker;
    Rigidbody planeBox;
    Rigidbody springBody;
    JointBreakLog springLog;
    int step;

    void Start()
    {
        Time.captureFramerate = 50;
        walker = GameObject.Find("Walker").AddComponent<CharacterController>();

        // A plane primitive, its collider replaced by one a script adds, and a box dropped on it.
        GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Plane);
        plane.transform.position = new Vector3(30, 0, 0);
        DestroyImmediate(plane.GetComponent<MeshCollider>());
        MeshCollider added = plane.AddComponent<MeshCollider>();
        Debug.Log("PhysicsRound: plane collider mesh " + (added.sharedMesh != null ? "set" : "none"));
        GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
        box.transform.position = new Vector3(30, 2, 0);
        planeBox = box.AddComponent<Rigidbody>();

        // Each primitive colliders fitted to what it shows, under a scale of (2, 3, 2).
        PrimitiveType[] shapes = { PrimitiveType.Cube, PrimitiveType.Sphere, PrimitiveType.Capsule };
        for (int i = 0; i < shapes.Length; ++i)
        {
            GameObject shown = GameObject.CreatePrimitive(shapes[i]);
            shown.transform.position = new Vector3(-30 - 10 * i, 0, 0);
            shown.transform.localScale = new Vector3(2, 3, 2);
            DestroyImmediate(shown.GetComponent<Collider>());
            BoxCollider b = shown.AddComponent<BoxCollider>();
            SphereCollider s = shown.AddComponent<SphereCollider>();
            CapsuleCollider c = shown.AddComponent<CapsuleCollider>();
            Debug.Log("PhysicsRound: fit " + shapes[i] + " box " + PhysicsText.V(b.size) + " centre " + PhysicsText.V(b.center) +
                      " sphere " + s.radius.ToString("0.000") + " capsule " + c.radius.ToString("0.000") + " " + c.height.ToString("0.000") +
                      " world " + PhysicsText.V(c.bounds.size));
        }

        // A hinge added to a cube hangs from the cube's top.
        GameObject hinged = GameObject.CreatePrimitive(PrimitiveType.Cube);
        hinged.transform.position = new Vector3(0, 20, 40);
        hinged.AddComponent<Rigidbody>();
        Debug.Log("PhysicsRound: hinge anchor " + PhysicsText.V(hinged.AddComponent<HingeJoint>().anchor));

        // A spring to the world, pulled with a force that grows each step.
        GameObject pulled = GameObject.CreatePrimitive(PrimitiveType.Cube);
        pulled.transform.position = new Vector3(0, 20, -40);
        springBody = pulled.AddComponent<Rigidbody>();
        springBody.useGravity = false;
        SpringJoint spring = pulled.AddComponent<SpringJoint>();
        spring.spring = 50;
        spring.breakForce = 40;
        springLog = pulled.AddComponent<JointBreakLog>();

        // A textured quad of two triangles, 2 x 2 at (100, 0, 0), its texture across it.
        GameObject quad = new GameObject("Quad");
        quad.transform.position = new Vector3(100, 0, 0);
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(2, 0, 0), new Vector3(0, 0, 2), new Vector3(2, 0, 2) };
        mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
        mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
        mesh.RecalculateBounds();
        quad.AddComponent<MeshFilter>().sharedMesh = mesh;
        quad.AddComponent<MeshCollider>();

        // The terrain flattened: a grid of 1 m cells at height 0.
        TerrainCollider ground = GameObject.Find("Flat").GetComponent<TerrainCollider>();
        TerrainData data = ground.terrainData;
        data.SetHeights(0, 0, new float[data.heightmapResolution, data.heightmapResolution]);
    }

    void FixedUpdate()
    {
        ++step;
        if (step <= 100)
            walker.Move(new Vector3(0, 0, 0.1f));
        if (springBody != null)
            springBody.AddForce(new Vector3(0.5f * step, 0, 0));
        if (step != 150)
            return;
        Debug.Log("PhysicsRound: walker at " + PhysicsText.V(walker.transform.position));
        Debug.Log("PhysicsRound: box on plane at " + PhysicsText.V(planeBox.position));
        Debug.Log("PhysicsRound: spring breaks " + springLog.breaks + ", joint " + (springLog.GetComponent<SpringJoint>() == null ? "gone" : "kept"));
        Ray(new Vector3(100.5f, 5, 0.25f));
        Ray(new Vector3(203.25f, 5, 5.5f));
        Application.Quit();
    }

    void Ray(Vector3 origin)
    {
        RaycastHit hit;
        if (!Physics.Raycast(origin, new Vector3(0, -1, 0), out hit, 20))
        {
            Debug.Log("PhysicsRound: ray from " + PhysicsText.V(origin) + " missed");
            return;
        }
        Debug.Log("PhysicsRound: ray on " + hit.collider.name + " at " + PhysicsText.V(hit.point) + " triangle " + hit.triangleIndex +
                  " barycentric " + PhysicsText.V(hit.barycentricCoordinate) + " texture " + PhysicsText.V(hit.textureCoord) + " second " + PhysicsText.V(hit.textureCoord2));
    }
}

// Records the contact normals a body meets and how fast it moves.
public class RestWatch : MonoBehaviour
{
    public float worstTilt;   // degrees from up, over every contact
    public float speedAt3;
    void OnCollisionStay(Collision c)
    {
        foreach (ContactPoint p in c.contacts)
            worstTilt = System.Math.Max(worstTilt, (float)(System.Math.Acos(System.Math.Min(1.0, System.Math.Abs((double)p.normal.y) / p.normal.magnitude)) * 180 / System.Math.PI));
    }
}

// Drops boxes and spheres onto the flat middle of the Field terrain and one sphere on
// its slope, and logs where they come to rest.
public class TerrainRest : MonoBehaviour
{
    Rigidbody[] bodies;
    Vector3[] dropped;
    int step;

    void Start()
    {
        Time.captureFramerate = 50;
        // 64 m a side, 8 m high, 1 m cells: flat at 2 m over the middle, rising to 6 m at
        // the low-x edge.
        TerrainData data = GameObject.Find("Field").GetComponent<TerrainCollider>().terrainData;
        int n = data.heightmapResolution;
        float[,] heights = new float[n, n];
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                heights[z, x] = x < 16 ? 0.25f + (16 - x) / 16.0f * 0.5f : 0.25f;
        data.SetHeights(0, 0, heights);

        bodies = new Rigidbody[7];
        dropped = new Vector3[7];
        for (int i = 0; i < 7; ++i)
        {
            bool slope = i == 6;
            GameObject body = GameObject.CreatePrimitive(i % 2 == 0 && !slope ? PrimitiveType.Cube : PrimitiveType.Sphere);
            body.name = (slope ? "Slope" : "Flat") + (i % 2 == 0 && !slope ? "Box" : "Sphere") + i;
            Vector3 at = slope ? new Vector3(8.3f, 6.0f, 32.2f) : new Vector3(24.37f + 3.1f * i, 3.2f, 28.61f + 1.7f * i);
            body.transform.position = at;
            dropped[i] = at;
            bodies[i] = body.AddComponent<Rigidbody>();
            body.AddComponent<RestWatch>();
        }
    }

    void FixedUpdate()
    {
        ++step;
        if (step == 150)
            foreach (Rigidbody b in bodies)
                b.GetComponent<RestWatch>().speedAt3 = b.velocity.magnitude;
        if (step != 350)
            return;
        for (int i = 0; i < bodies.Length; ++i)
        {
            Vector3 moved = bodies[i].position - dropped[i];
            RestWatch watch = bodies[i].GetComponent<RestWatch>();
            Debug.Log("TerrainRest: " + bodies[i].name + " moved " + new Vector3(moved.x, 0, moved.z).magnitude.ToString("0.000") +
                      " tilt " + watch.worstTilt.ToString("0.0") + " speed at 3 s " + watch.speedAt3.ToString("0.000") +
                      " at 7 s " + bodies[i].velocity.magnitude.ToString("0.000") + " height " + bodies[i].position.y.ToString("0.00"));
        }
        Application.Quit();
    }
}

// Three 300 kg cars on four wheels, rear motor torque 250, side by side on a flat ground;
// once under way their front wheels steer +25, -25 and 0 degrees. 0.4 s later each logs its
// heading (degrees about +y, signed) and the left front wheel's forward direction beside the
// one its car's heading and steer give.
public class SteeredCar : MonoBehaviour
{
    static readonly float[] steers = { 25, -25, 0 };
    Rigidbody[] cars = new Rigidbody[3];
    WheelCollider[] fronts = new WheelCollider[3];
    WheelCollider[] rears = new WheelCollider[6];
    int step;

    void Start()
    {
        Time.captureFramerate = 50;
        GameObject ground = new GameObject("Ground");
        ground.transform.position = new Vector3(0, -0.5f, 0);
        ground.AddComponent<BoxCollider>().size = new Vector3(300, 1, 300);
        for (int i = 0; i < 3; ++i)
        {
            GameObject car = new GameObject("Car" + steers[i]);
            car.transform.position = new Vector3(-30 + 30 * i, 0.55f, 0);
            car.AddComponent<BoxCollider>().size = new Vector3(1.6f, 0.4f, 3);
            cars[i] = car.AddComponent<Rigidbody>();
            cars[i].mass = 300;
            int rear = 0;
            foreach (Vector3 corner in new Vector3[] { new Vector3(-0.8f, 0, 1.2f), new Vector3(0.8f, 0, 1.2f), new Vector3(-0.8f, 0, -1.2f), new Vector3(0.8f, 0, -1.2f) })
            {
                GameObject hub = new GameObject("Wheel");
                hub.transform.parent = car.transform;
                hub.transform.localPosition = corner;
                WheelCollider wheel = hub.AddComponent<WheelCollider>();
                wheel.radius = 0.3f;
                wheel.suspensionDistance = 0.2f;
                JointSpring spring = new JointSpring();
                spring.spring = 20000;
                spring.damper = 2000;
                wheel.suspensionSpring = spring;
                if (corner.z > 0 && corner.x < 0)
                    fronts[i] = wheel;
                if (corner.z < 0)
                    rears[2 * i + rear++] = wheel;
            }
        }
    }

    void FixedUpdate()
    {
        ++step;
        if (step == 5)
            foreach (WheelCollider w in rears)
                w.motorTorque = 250;
        if (step == 30)
            for (int i = 0; i < 3; ++i)
                fronts[i].steerAngle = steers[i];
        if (step != 50)
            return;
        for (int i = 0; i < 3; ++i)
        {
            float heading = cars[i].rotation.eulerAngles.y;
            if (heading > 180)
                heading -= 360;
            WheelHit hit;
            bool grounded = fronts[i].GetGroundHit(out hit);
            transform.rotation = Quaternion.Euler(0, heading + steers[i], 0);
            Vector3 expected = transform.forward;
            Debug.Log("SteeredCar: steer " + steers[i] + " heading " + heading.ToString("0.00") + " grounded " + grounded + " forwardDir " +
                      PhysicsText.V(hit.forwardDir) + " expected " + PhysicsText.V(expected) + " speed " + cars[i].velocity.magnitude.ToString("0.00"));
        }
        Application.Quit();
    }
}
