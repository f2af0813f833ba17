using ZentuEngine;

// Turns its object about the world's up axis and, once a second, faces it towards
// the courtyard's middle.
public class Turner : MonoBehaviour
{
    float nextLook = 1.0f;

    void Update()
    {
        transform.RotateAround(Vector3.up, 0.5f * Time.deltaTime);
        if (Time.time < nextLook)
            return;
        nextLook += 1.0f;
        transform.LookAt(Vector3.zero);
        Vector3 f = transform.TransformDirection(Vector3.forward);
        Debug.Log("Turner: facing (" + f.x.ToString("0.00") + ", " + f.y.ToString("0.00") + ", " + f.z.ToString("0.00") + ")");
    }
}
