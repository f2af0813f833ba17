using System.Collections;
using ZentuEngine;

// Shows the script lifecycle on the log: once on Awake and Start, then every 60th frame,
// the Horizontal input axis whenever it changes, each mouse down its GUI sees and the
// GUI repaints per second; rings its chime once more after the coroutine. Its GUI is a
// box with the game's name, a "Chime" button that rings the chime and a slider for the
// listener's volume, and a laid-out window, dragged by its title, that counts the rings,
// lists them in a scroll view and holds a note the player types in a text area.
public class Greeter : MonoBehaviour
{
    int frames;
    float horizontal;
    int repaints;
    float repaintsSince;
    bool shownGUI;
    int rings;
    Rect notes = new Rect(-1f, 40f, 190f, 10f);
    // The Notes window's list of what happened, scrolled in a view, and the player's own note.
    readonly System.Collections.Generic.List<string> happenings = new System.Collections.Generic.List<string>(new string[] {
        "Welcome to the courtyard.", "Each chime is listed here.", "Scroll with the wheel or the bar.", "Write a note below." });
    Vector2 happeningsScroll;
    string note = "My note:";

    void Awake()
    {
        Debug.Log("Greeter: Awake");
    }

    void Start()
    {
        Debug.Log("Greeter: Start");
        StartCoroutine(Countdown());
        SendMessage("Greeted", "hello");
        InvokeRepeating("Heartbeat", 1.0f, 2.0f);
    }

    void Greeted(string word)
    {
        Debug.Log("Greeter: SendMessage delivered '" + word + "'");
    }

    void Heartbeat()
    {
        Debug.Log("Greeter: heartbeat from InvokeRepeating at " + Time.time.ToString("0.0") + " s");
    }

    void Update()
    {
        ++frames;
        if (frames % 60 == 0)
            Debug.Log("Greeter: Update, frame " + frames);
        // Held "d" or the right arrow (or a stick) moves the axis; each change is logged.
        float h = Input.GetAxis("Horizontal");
        if (h != horizontal)
        {
            horizontal = h;
            Debug.Log("Greeter: Horizontal " + h.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture));
        }
    }

    void OnGUI()
    {
        Event e = Event.current;
        if (e == null)
            return;
        GUI.Box(new Rect(10f, 40f, 180f, 96f), "Sample Game");
        if (GUI.Button(new Rect(20f, 66f, 160f, 26f), "Chime"))
        {
            AudioSource source = audio;
            if (source != null && source.clip != null)
            {
                source.PlayOneShot(source.clip);
                ++rings;
                happenings.Add("Chime " + rings + " at " + Time.time.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture) + " s");
                happeningsScroll.y = 1e6f;   // the newest line shows
                Debug.Log("Greeter: the Chime button rang '" + source.clip.name + "'");
            }
        }
        float volume = GUI.HorizontalSlider(new Rect(20f, 104f, 160f, 14f), AudioListener.volume, 0f, 1f);
        if (volume != AudioListener.volume)
        {
            AudioListener.volume = volume;
            Debug.Log("Greeter: listener volume " + volume.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture));
        }
        if (notes.x < 0f)
            notes.x = Screen.width - notes.width - 10f;
        notes = GUILayout.Window(1, notes, Notes, "Notes");
        if (!shownGUI && e.type == EventType.Repaint)
        {
            shownGUI = true;
            Vector2 size = GUI.skin.button.CalcSize(new GUIContent("Chime"));
            Debug.Log("Greeter: GUI box 'Sample Game' with a Chime button (text " + size.x.ToString("0", System.Globalization.CultureInfo.InvariantCulture) + "x" +
                size.y.ToString("0", System.Globalization.CultureInfo.InvariantCulture) + " px) and a volume slider");
        }
        if (e.type == EventType.MouseDown)
        {
            Vector2 p = e.mousePosition;
            Debug.Log("Greeter: mouse down " + e.button + " at GUI (" + p.x.ToString("0", System.Globalization.CultureInfo.InvariantCulture) + ", " + p.y.ToString("0", System.Globalization.CultureInfo.InvariantCulture) + ")");
        }
        else if (e.type == EventType.Repaint)
        {
            ++repaints;
            float now = Time.realtimeSinceStartup;
            if (now - repaintsSince >= 2.0f)
            {
                Debug.Log("Greeter: " + (repaints / (now - repaintsSince)).ToString("0", System.Globalization.CultureInfo.InvariantCulture) + " GUI repaints per second");
                repaints = 0;
                repaintsSince = now;
            }
        }
    }

    void Notes(int id)
    {
        // "hint" is one of the skin's custom styles, found by name.
        GUILayout.Label("Drag me by my title.", "hint");
        GUILayout.BeginHorizontal();
        GUILayout.Label("Rings: " + rings, GUILayout.ExpandWidth(false));
        GUILayout.FlexibleSpace();
        if (GUILayout.Button("Reset", GUILayout.Width(60f)))
        {
            rings = 0;
            Debug.Log("Greeter: the ring count was reset");
        }
        GUILayout.EndHorizontal();
        happeningsScroll = GUILayout.BeginScrollView(happeningsScroll, GUILayout.Height(64f));
        foreach (string line in happenings)
            GUILayout.Label(line);
        GUILayout.EndScrollView();
        string typed = GUILayout.TextArea(note, 200, GUILayout.MinHeight(40f));
        if (typed != note)
        {
            note = typed;
            if (note.EndsWith("\n"))
                Debug.Log("Greeter: the note now reads '" + note.TrimEnd('\n').Replace("\n", " / ") + "'");
        }
        GUI.DragWindow(new Rect(0f, 0f, 10000f, 20f));
    }

    IEnumerator Countdown()
    {
        for (int i = 0; i < 3; ++i)
            yield return null;
        Debug.Log("Greeter: coroutine resumed after three frames");
        float waitedFrom = Time.time;
        yield return new WaitForSeconds(1);
        Debug.Log("Greeter: coroutine resumed after one second, waited " + (Time.time - waitedFrom).ToString("0.00") + " s");
        // An extra strike of the chime over the looping one, from script.
        AudioSource source = audio;
        if (source != null && source.clip != null)
        {
            source.PlayOneShot(source.clip, 0.5f);
            Debug.Log("Greeter: rang '" + source.clip.name + "' once more (" + source.clip.length.ToString("0.00") + " s, " + source.clip.frequency + " Hz)");
        }
    }
}
