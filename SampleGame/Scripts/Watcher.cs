using ZentuEngine;

// Rides on Drifter: slides it out of the Eye camera's view and back in, says when
// cameras start and stop seeing it, and once a second tells where Spinner is on
// the Eye's screen.
public class Watcher : MonoBehaviour
{
    public Camera eye;
    public Transform spinner;
    public float wrapAt = 14.0f;
    float nextReport;

    void Update()
    {
        Vector3 p = transform.position;
        if (p.x > wrapAt)
            transform.position = new Vector3(-wrapAt, p.y, p.z);
        if (Time.time < nextReport || eye == null || spinner == null)
            return;
        nextReport = Time.time + 1.0f;
        Debug.Log("Watcher: Spinner on the Eye's screen at " + eye.WorldToScreenPoint(spinner.position));
    }

    void OnBecameVisible()
    {
        Debug.Log("Watcher: Drifter came into view at " + transform.position);
    }

    void OnBecameInvisible()
    {
        Debug.Log("Watcher: Drifter left the view at " + transform.position);
    }
}
