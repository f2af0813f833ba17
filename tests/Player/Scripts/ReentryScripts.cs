using ZentuEngine;

// Level objects whose first behaviour ends itself or its GameObject from OnEnable while
// the level is being loaded; ReportReentryAndQuit tells what is left.
public class EndsItselfOnLoad : MonoBehaviour
{
    void OnEnable() { DestroyImmediate(this); }
}

public class EndsItsObjectOnLoad : MonoBehaviour
{
    void OnEnable() { DestroyImmediate(gameObject); }
}

// Beside one of the above.
public class WakesBesideAnEnder : MonoBehaviour
{
    public static int awoken;
    void Awake() { ++awoken; }
}

public class ReportReentryAndQuit : MonoBehaviour
{
    void Start()
    {
        GameObject self = GameObject.Find("SelfEnds");
        GameObject whole = GameObject.Find("ObjectEnds");
        Debug.Log("ReportReentryAndQuit: SelfEnds " + (self == null ? "gone" : "kept")
            + " with " + (self != null && self.GetComponent(typeof(EndsItselfOnLoad)) != null ? "its ender" : "no ender")
            + ", ObjectEnds " + (whole == null ? "gone" : "kept")
            + ", " + WakesBesideAnEnder.awoken + " awoken beside");
        Application.Quit();
    }
}
