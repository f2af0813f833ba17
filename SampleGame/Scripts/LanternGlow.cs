using ZentuEngine;

// The lantern's light breathes by a curve the scene file stores in the script's field.
public class LanternGlow : MonoBehaviour
{
    public AnimationCurve brightness;
    float nextReport;

    void Update()
    {
        if (brightness == null || light == null)
            return;
        light.intensity = brightness.Evaluate(Time.time);
        if (Time.time >= nextReport)
        {
            nextReport = Time.time + 1;
            Debug.Log("LanternGlow: intensity " + light.intensity.ToString("0.00") + " at " + Time.time.ToString("0.00") + " s, from a curve of " + brightness.length + " keys");
        }
    }
}
