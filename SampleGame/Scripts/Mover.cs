using ZentuEngine;

// Slides its object along the x axis and turns it, logging where it is and where
// its first child ended up, once a second.
public class Mover : MonoBehaviour
{
    public float speed = 1.0f;
    public float degreesPerSecond = 90.0f;
    float nextReport;

    void Start()
    {
        Debug.Log(name + ": starts at " + transform.position);
    }

    void Update()
    {
        transform.Translate(new Vector3(speed * Time.deltaTime, 0, 0), Space.World);
        transform.Rotate(new Vector3(0, 1, 0), degreesPerSecond * Time.deltaTime);
        if (Time.time < nextReport)
            return;
        nextReport = Time.time + 1.0f;
        string report = name + ": at " + transform.position + ", turned " + transform.localEulerAngles.y.ToString("0") + " degrees";
        if (transform.childCount > 0)
        {
            Transform child = transform.GetChild(0);
            report += "; " + child.name + " at " + child.position;
        }
        Debug.Log(report);
    }
}
