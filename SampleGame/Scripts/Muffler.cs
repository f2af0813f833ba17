using ZentuEngine;

// Muffles its object's sound as it drifts away from the listener: the low pass's cutoff
// falls from 22 kHz beside the ear to 1 kHz at the source's far distance. Logs it every
// two seconds.
public class Muffler : MonoBehaviour
{
    public Transform ear;
    public float farDistance = 20f;
    AudioLowPassFilter lowPass;
    float loggedAt = -10f;

    void Start()
    {
        lowPass = GetComponent<AudioLowPassFilter>();
    }

    void Update()
    {
        if (lowPass == null || ear == null)
            return;
        float distance = (transform.position - ear.position).magnitude;
        float t = Mathf.Clamp01(distance / farDistance);
        lowPass.cutoffFrequency = 22000f - t * 21000f;
        if (Time.time - loggedAt >= 2f)
        {
            loggedAt = Time.time;
            Debug.Log("Muffler: low-pass cutoff " + lowPass.cutoffFrequency.ToString("0") + " Hz at " + distance.ToString("0.0") + " m from the listener");
        }
    }
}
