using ZentuEngine;

// Level 0, a menu: a text field at (40, 40), 160 x 24 in GUI pixels. Logs
// "TypeThenLoadNextLevel: running" once frames run and "focused" once the field has the
// keyboard; once "a" has been typed into it, loads level 1. Quits after 30 seconds.
public class TypeThenLoadNextLevel : MonoBehaviour
{
    int frames;
    string text = "";
    bool focused;
    bool loading;

    void Update()
    {
        if (++frames == 5)
            Debug.Log("TypeThenLoadNextLevel: running");
        if (text == "a" && !loading)
        {
            loading = true;
            Debug.Log("TypeThenLoadNextLevel: typed a, loading level 1");
            Application.LoadLevel(1);
        }
        if (Time.realtimeSinceStartup > 30.0f)
            Application.Quit();
    }

    void OnGUI()
    {
        text = GUI.TextField(new Rect(40f, 40f, 160f, 24f), text);
        if (!focused && GUIUtility.keyboardControl != 0)
        {
            focused = true;
            Debug.Log("TypeThenLoadNextLevel: focused");
        }
    }
}

// Level 1: logs "ReportHeldKeys: running" once frames run, then each change of
// Input.GetKey("up") and Input.anyKey; quits once the Up arrow has been held and let go,
// or after 30 seconds.
public class ReportHeldKeys : MonoBehaviour
{
    int frames;
    bool up;
    bool any;
    bool held;

    void Update()
    {
        if (++frames == 5)
            Debug.Log("ReportHeldKeys: running");
        bool upNow = Input.GetKey("up");
        bool anyNow = Input.anyKey;
        if (frames > 5 && (upNow != up || anyNow != any))
            Debug.Log("ReportHeldKeys: up " + upNow + ", anyKey " + anyNow);
        up = upNow;
        any = anyNow;
        held = held || (up && any);
        if ((held && !up) || Time.realtimeSinceStartup > 30.0f)
            Application.Quit();
    }
}
