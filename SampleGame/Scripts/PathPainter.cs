using ZentuEngine;

// Draws the path the spinner slides along with its LineRenderer, from where it starts
// to where it will be four seconds on, and shifts the line's colours as time passes.
public class PathPainter : MonoBehaviour
{
    public Transform slider;
    public float speed = 1;
    const int Points = 9;

    void Start()
    {
        LineRenderer line = GetComponent<LineRenderer>();
        line.useWorldSpace = true;
        line.SetVertexCount(Points);
        Vector3 from = slider.position + new Vector3(0, -0.45f, 0);
        for (int i = 0; i < Points; ++i)
            line.SetPosition(i, from + new Vector3(speed * 0.5f * i, 0.02f * (i % 2), 0));
        line.SetWidth(0.12f, 0.04f);
        Debug.Log("PathPainter: " + Points + " points from " + from);
    }

    void Update()
    {
        float t = Time.time * 0.5f;
        t -= (int)t;
        GetComponent<LineRenderer>().SetColors(new Color(1, t, 0, 1), new Color(0, 1 - t, 1, 0.6f));
    }
}
