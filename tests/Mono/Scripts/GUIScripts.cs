using System;
using ZentuEngine;

// OnGUI between the GUI library's begin and end: what it saw of the event and the begin state.
public class GUIProbe : MonoBehaviour
{
    public int mode;   // 0 trace, 1 use mouse-down events, 2 leave with ExitGUI, 3 throw
    public void SetMode(int value) { mode = value; }
    int firstID;
    void Start() { Trace.Add("Start"); }
    void OnGUI()
    {
        Event e = Event.current;
        // Control IDs come from a counter the whole GUI shares: shown relative to this
        // behaviour's first, 1 means the same control got the same ID again.
        int id = GUIUtility.GetControlID(FocusType.Passive);
        if (firstID == 0)
            firstID = id;
        Trace.Add("OnGUI " + e.type + " depth " + GUIUtility.guiDepth + " owner " + (GUIUtility.currentOwnerID == GetInstanceID()) + " id " + (id - firstID + 1));
        if (mode == 1 && e.type == EventType.MouseDown)
            e.Use();
        if (mode == 2)
            GUIUtility.ExitGUI();
        if (mode == 3)
            throw new InvalidOperationException("broken GUI");
    }
    public static int Depth() { return GUIUtility.guiDepth; }
}

public class GUIWithParameter : MonoBehaviour
{
    void OnGUI(int unused) {}
}

// Enables the GUIEnabledProbe beside it from its OnEnable; both draw.
public class GUIEnablerProbe : MonoBehaviour
{
    void OnEnable()
    {
        GUIEnabledProbe other = GetComponent<GUIEnabledProbe>();
        if (other != null)
            other.enabled = true;
    }
    void OnGUI() { }
}

public class GUIEnabledProbe : MonoBehaviour
{
    void OnGUI() { }
}

// Turns itself off from its OnEnable.
public class GUIDisablesItselfProbe : MonoBehaviour
{
    void OnEnable() { enabled = false; }
    void OnGUI() { }
}
