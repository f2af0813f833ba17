using ZentuEngine;

// In the tower: after a second the crates dropped onto the hills have come down on the
// terrain; says what lies under each (the terrain's collider) and takes a picture of the
// tower's frame with the terrain around it.
public class HillWatcher : MonoBehaviour
{
    public Transform crateA;
    public Transform crateB;
    const string kFileName = "Tower.png";
    float startedAt;
    bool done;

    void Start()
    {
        startedAt = Time.time;
    }

    void Update()
    {
        if (done || Time.time - startedAt < 1.0f)
            return;
        done = true;
        foreach (Transform crate in new Transform[] { crateA, crateB })
        {
            RaycastHit hit;
            if (Physics.Raycast(crate.position, new Vector3(0, -1, 0), out hit, 20.0f))
                Debug.Log("HillWatcher: " + crate.name + " came down on " + hit.collider.name);
            else
                Debug.Log("HillWatcher: " + crate.name + " has nothing under it");
        }
        Application.CaptureScreenshot(kFileName);
        Debug.Log("HillWatcher: screenshot asked for as " + kFileName);
    }
}
