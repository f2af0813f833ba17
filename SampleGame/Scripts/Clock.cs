using ZentuEngine;

// Rides on the Clock object's GUIText at the top left of the screen: shows the game
// time and the sound output's sample rate every frame in the built-in font.
public class Clock : MonoBehaviour
{
    GUIText label;

    void Start()
    {
        label = guiText;
        if (label == null)
            return;
        label.anchor = TextAnchor.UpperLeft;
        label.pixelOffset = new Vector2(8, -6);
        Debug.Log("Clock: the game time shows at the top left (viewport " + transform.position + ")");
    }

    void Update()
    {
        if (label != null)
            label.text = "Time " + Time.time.ToString("0.00") + " s, sound at " + AudioSettings.outputSampleRate + " Hz";
    }
}
