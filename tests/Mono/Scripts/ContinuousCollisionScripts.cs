using ZentuEngine;

// A pellet a script fires in a collision detection mode, and what it hits.
public class PelletShooter : MonoBehaviour
{
    public string Fire(int mode)
    {
        Rigidbody body = rigidbody;
        body.collisionDetectionMode = (CollisionDetectionMode)mode;
        body.velocity = new Vector3(300, 0, 0);
        return body.collisionDetectionMode.ToString();
    }

    void OnCollisionEnter(Collision collision) { Trace.Add(name + ".Hit(" + collision.collider.name + ")"); }
}
