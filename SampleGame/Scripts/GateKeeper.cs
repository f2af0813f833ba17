using ZentuEngine;

// Keeps the courtyard gate: its Animation swings it open from the clip the build made,
// and the clip's end event calls OnGateOpened.
public class GateKeeper : MonoBehaviour
{
    void Start()
    {
        AnimationClip clip = animation.clip;
        Debug.Log("GateKeeper: the gate opens by " + clip.name + " (" + clip.length + " s)");
    }

    void OnGateOpened(string data)
    {
        Debug.Log("GateKeeper: the gate is " + data + " at " + Time.time.ToString("0.00") + " s");
    }
}
