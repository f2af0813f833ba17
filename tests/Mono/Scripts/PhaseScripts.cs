using System.Collections;
using ZentuEngine;

// Every callback and every kind of resume of one frame, in the order they happen.
public class PhaseProbe : MonoBehaviour
{
    void Start()
    {
        Trace.Add("Start");
        StartCoroutine(AfterFixedSteps());
        StartCoroutine(NextFrames());
        StartCoroutine(EndsOfFrame());
    }
    void FixedUpdate() { Trace.Add("FixedUpdate"); }
    void Update() { Trace.Add("Update"); }
    void LateUpdate() { Trace.Add("LateUpdate"); }

    IEnumerator AfterFixedSteps() { while (true) { yield return new WaitForFixedUpdate(); Trace.Add("WaitForFixedUpdate"); } }
    IEnumerator NextFrames() { while (true) { yield return null; Trace.Add("null"); } }
    IEnumerator EndsOfFrame() { while (true) { yield return new WaitForEndOfFrame(); Trace.Add("WaitForEndOfFrame"); } }
}
