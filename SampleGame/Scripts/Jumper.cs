using ZentuEngine;

// With a window, Space (the "Jump" button) is logged each time it goes down.
public class Jumper : MonoBehaviour
{
    void Update()
    {
        if (Input.GetButtonDown("Jump"))
            Debug.Log("Jump");
    }
}
