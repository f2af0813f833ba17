using ZentuEngine;

// The walker by the steps: SimpleMove takes it along x at its speed (gravity keeps it
// on the ground) until it is past the top step; it logs each step it climbs.
public class Stroller : MonoBehaviour
{
    public float speed = 1.5f;
    public float endX = 2.3f;
    CharacterController controller;
    float standing;
    int steps;
    bool arrived;

    void Start()
    {
        controller = GetComponent<CharacterController>();
        standing = transform.position.y - 0.02f;
        Debug.Log("Stroller: sets off at x " + transform.position.x.ToString("0.0") + (controller != null ? " on its CharacterController" : " without a CharacterController"));
    }

    void Update()
    {
        if (controller == null)
            return;
        bool walking = transform.position.x < endX;
        controller.SimpleMove(walking ? new Vector3(speed, 0, 0) : Vector3.zero);
        // The steps rise 0.25 each; standing on one counts once it is fully up.
        int level = (int)((transform.position.y - standing + 0.03f) / 0.25f);
        if (controller.isGrounded && level > steps)
        {
            steps = level;
            Debug.Log("Stroller: up step " + steps);
        }
        if (!walking && !arrived)
        {
            arrived = true;
            Debug.Log("Stroller: at the top of the steps");
        }
    }
}
