using System.Collections;
using System.Text;
using ZentuEngine;

// Callback traces read back by the native tests.
public static class Trace
{
    static StringBuilder log = new StringBuilder();
    public static void Add(string entry) { log.Append(entry); log.Append(' '); }
    public static string Take() { string text = log.ToString().Trim(); log.Length = 0; return text; }
}

public class LifecycleProbe : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void Start() { Trace.Add("Start"); }
    void Update() { Trace.Add("Update"); }
    void FixedUpdate() { Trace.Add("FixedUpdate"); }
    void LateUpdate() { Trace.Add("LateUpdate"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

public class StartOnlyProbe : MonoBehaviour
{
    void Start() { Trace.Add("StartOnly"); }
}

public class CoroutineProbe : MonoBehaviour
{
    IEnumerator Start()
    {
        Trace.Add("c0");
        yield return null;
        Trace.Add("c1");
        yield return new WaitForFixedUpdate();
        Trace.Add("c2");
        yield return new WaitForEndOfFrame();
        Trace.Add("c3");
        yield return StartCoroutine(Inner());
        Trace.Add("c5");
        yield return new WaitForSeconds(1.0f);
        Trace.Add("c6");
    }

    IEnumerator Inner()
    {
        Trace.Add("i0");
        yield return null;
        Trace.Add("i1");
    }
}

public class BadSignatures : MonoBehaviour
{
    void Update(int unused) {}
    IEnumerator LateUpdate() { yield return null; }
}

// The benchmark's behaviour: an Update that does nothing.
public class EmptyUpdateProbe : MonoBehaviour
{
    void Update() {}
}
