using ZentuEngine;

// The crates by the courtyard's left edge: one second in, the Charge's Demolisher blows
// the stack over with an explosion (every body within its radius, pushed from its
// centre and a little upwards). All of it runs in fixed steps, so every run logs the
// same events in the same order.
public class Demolisher : MonoBehaviour
{
    public float radius = 3;
    public float force = 5;
    bool done;

    void FixedUpdate()
    {
        if (done || Time.fixedTime < 1)
            return;
        done = true;
        int pushed = 0;
        foreach (Collider hit in Physics.OverlapSphere(transform.position, radius))
        {
            Rigidbody body = hit.attachedRigidbody;
            if (body == null)
                continue;
            body.AddExplosionForce(force, transform.position, radius, 0.5f, ForceMode.Impulse);
            pushed++;
        }
        Debug.Log("Demolisher: the charge goes off at " + Time.fixedTime.ToString("0.00") + " s and pushes " + pushed + " crates");
    }
}

// A trigger zone beside the stack: logs what enters and leaves it.
public class Zone : MonoBehaviour
{
    void OnTriggerEnter(Collider other) { Debug.Log("Zone: " + other.name + " enters the zone"); }
    void OnTriggerExit(Collider other) { Debug.Log("Zone: " + other.name + " leaves the zone"); }
}

// A ball with a bouncy PhysicMaterial: logs its first bounces off the floor.
public class Ball : MonoBehaviour
{
    int bounces;

    void OnCollisionEnter(Collision collision)
    {
        if (bounces >= 3)
            return;
        bounces++;
        Debug.Log("Ball: bounce " + bounces + " off the " + collision.collider.name + " at " + collision.relativeVelocity.magnitude.ToString("0.0") + " m/s");
    }
}

// Casts a ray from the camera towards the crate stack twice a second and logs what it
// hits whenever that changes.
public class Spotter : MonoBehaviour
{
    public Transform eye;
    public Vector3 target = new Vector3(-3, 0.75f, -1);
    string seen = "";
    float next;

    void FixedUpdate()
    {
        if (Time.fixedTime < next)
            return;
        next = Time.fixedTime + 0.5f;
        if (eye == null)
            return;
        Vector3 from = eye.position;
        RaycastHit hit;
        string now = Physics.Raycast(from, target - from, out hit) ? hit.collider.name : "nothing";
        if (now == seen)
            return;
        seen = now;
        Debug.Log("Spotter: the camera's ray hits " + now);
    }
}
