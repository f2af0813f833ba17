using ZentuEngine;

// Switches the Eye's Negative effect: off when the game starts, N toggles it.
public class NegativeSwitch : MonoBehaviour
{
    Negative negative;

    void Start()
    {
        negative = GetComponent<Negative>();
        if (negative != null)
            negative.enabled = false;
    }

    void Update()
    {
        if (negative != null && Input.GetKeyDown("n"))
        {
            negative.enabled = !negative.enabled;
            Debug.Log("NegativeSwitch: negative " + (negative.enabled ? "on" : "off"));
        }
    }
}
