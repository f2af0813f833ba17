using ZentuEngine;

// In the tower: half a second into the level a pellet held kinematic until then is
// fired at 120 m/s (2.4 m a fixed step) at a pane 5 cm thick. Its body uses continuous
// collision detection, so it stops at the pane instead of passing through between two
// steps; the pellet says what it hit first, and the Marksman which side of the pane it
// ended on.
public class Marksman : MonoBehaviour
{
    public GameObject target;
    public float speed = 120;
    Rigidbody pellet;
    float firedAt = -1;
    bool reported;

    void Start()
    {
        if (target != null)
            pellet = target.GetComponent<Rigidbody>();
    }

    void FixedUpdate()
    {
        if (pellet == null)
            return;
        if (firedAt < 0)
        {
            if (Time.timeSinceLevelLoad < 0.5f)
                return;
            firedAt = Time.fixedTime;
            pellet.isKinematic = false;
            pellet.velocity = new Vector3(speed, 0, 0);
            Debug.Log("Marksman: a pellet fired at " + speed.ToString("0") + " m/s, collision detection " + pellet.collisionDetectionMode);
            return;
        }
        if (reported || Time.fixedTime - firedAt < 0.5f)
            return;
        reported = true;
        string side = pellet.position.x < 4 ? "in front of" : "behind";
        Debug.Log("Marksman: the pellet ended " + side + " the pane");
    }
}

public class Pellet : MonoBehaviour
{
    bool hit;

    void OnCollisionEnter(Collision collision)
    {
        if (hit)
            return;
        hit = true;
        Debug.Log("Pellet: hits the " + collision.collider.name);
    }
}
