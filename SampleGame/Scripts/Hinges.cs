using ZentuEngine;

// A sign over the courtyard's right side on a hinge with a spring: pushed once at the
// start, it swings about its top edge and the spring brings it back to hang straight.
public class SwingingSign : MonoBehaviour
{
    HingeJoint hinge;
    float widest;
    bool logged;

    void Start()
    {
        hinge = gameObject.AddComponent<HingeJoint>();
        hinge.anchor = new Vector3(0, 0.5f, 0);
        hinge.axis = new Vector3(1, 0, 0);
        JointSpring spring = new JointSpring();
        spring.spring = 6;
        spring.damper = 0.3f;
        hinge.spring = spring;
        hinge.useSpring = true;
        // A turn about the top edge: the centre moves with it.
        Rigidbody body = GetComponent<Rigidbody>();
        body.angularVelocity = new Vector3(5, 0, 0);
        body.velocity = new Vector3(0, 0, -0.3f * transform.localScale.y / 0.6f * 5);
    }

    void FixedUpdate()
    {
        widest = System.Math.Max(widest, System.Math.Abs(hinge.angle));
        if (logged || Time.fixedTime < 2)
            return;
        logged = true;
        Debug.Log("SwingingSign: swung out to " + (widest > 20 ? "more" : "less") + " than 20 degrees on its hinge and swings back on the spring");
    }
}

// A chain of three links hanging from a beam beside the crates: links held by hinges
// that break under more than their break force, as when the crate thrown at them
// 1.2 s in hits them.
public class Chain : MonoBehaviour
{
    public GameObject wrecker;
    bool thrown;
    public GameObject beam;
    public GameObject link1;
    public GameObject link2;
    public GameObject link3;
    public float breakForce = 20;

    void Start()
    {
        Hang(link1, beam);
        Hang(link2, link1);
        Hang(link3, link2);
    }

    void FixedUpdate()
    {
        if (thrown || Time.fixedTime < 1.2f)
            return;
        thrown = true;
        wrecker.GetComponent<Rigidbody>().velocity = new Vector3(0, 4, -7);
    }

    void Hang(GameObject link, GameObject above)
    {
        HingeJoint hinge = link.AddComponent<HingeJoint>();
        hinge.connectedBody = above.GetComponent<Rigidbody>();
        hinge.anchor = new Vector3(0, 0.5f, 0);
        hinge.axis = new Vector3(0, 0, 1);
        hinge.breakForce = breakForce;
        link.AddComponent<ChainLink>();
    }
}

// One link of the chain: says when its hinge breaks (once; the joint is gone after).
public class ChainLink : MonoBehaviour
{
    void OnJointBreak(float force)
    {
        Debug.Log("Chain: " + name + " breaks loose at " + Time.fixedTime.ToString("0.00") + " s");
    }
}
