using System.Collections;
using ZentuEngine;

// Shows the script lifecycle on the log: once on Awake and Start, then every 60th frame,
// the Horizontal input axis whenever it changes, each mouse down its GUI sees and the
// GUI repaints per second; rings its chime once more after the coroutine.
public class Greeter : MonoBehaviour
{
    int frames;
    float horizontal;
    int repaints;
    float repaintsSince;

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
