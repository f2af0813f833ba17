using ZentuEngine;

// A pennant on the first post waves by a looping clip; "g" (and once by itself, so a
// batch run shows it) cross-fades to the other clip.
public class PennantKeys : MonoBehaviour
{
    string current = "PennantWave";
    bool switchedOnce;

    void Start()
    {
        animation.Play(current);
        Debug.Log("Pennant: waving, " + animation.GetClipCount() + " clips");
    }

    void Update()
    {
        if (Input.GetKeyDown("g") || (!switchedOnce && Time.time > 1.5f))
        {
            switchedOnce = true;
            current = current == "PennantWave" ? "PennantGust" : "PennantWave";
            animation.CrossFade(current, 0.5f);
            Debug.Log("Pennant: cross-fading to " + current + " at " + Time.time.ToString("0.00") + " s");
        }
    }
}
