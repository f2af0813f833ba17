using Type = System.Type;
using ZentuEngine;

// Behaviours that destroy themselves or their GameObject from one callback of their
// being added or activated; each traces its callbacks (Trace, BehaviourScripts.cs).
public class SelfDestroyedInAwake : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); DestroyImmediate(this); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

// Without OnEnable its Awake runs from the behaviour's own awake, not from joining the lists.
public class SelfDestroyedInAwakeAlone : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); DestroyImmediate(this); }
    void Update() { Trace.Add("Update"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

public class SelfDestroyedInOnEnable : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); DestroyImmediate(this); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

public class ObjectDestroyedInAwake : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); DestroyImmediate(gameObject); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

public class ObjectDestroyedInOnEnable : MonoBehaviour
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); DestroyImmediate(gameObject); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

// Sits after one of the above on the same GameObject.
public class ReentrySurvivor : MonoBehaviour
{
    void Awake() { Trace.Add("SurvivorAwake"); }
}

public static class ReentryProbe
{
    // AddComponent from a script: what it gave back, whether the GameObject is still
    // there and still holds such a component, then the callbacks that ran.
    public static string Add(string className)
    {
        Type type = Type.GetType(className);
        GameObject target = new GameObject("Target");
        Component added = target.AddComponent(type);
        string text = "added " + (added == null ? "null" : added.GetType().Name);
        if (target == null)
            text += ", object gone";
        else
        {
            text += ", left " + (target.GetComponent(type) == null ? "none" : "one");
            Object.DestroyImmediate(target);
        }
        return text + " | " + Trace.Take();
    }

    // An inactive GameObject holding the behaviour and a survivor after it is activated.
    public static string Activate(string className, bool recursively)
    {
        Type type = Type.GetType(className);
        GameObject target = new GameObject("Target");
        target.active = false;
        target.AddComponent(type);
        target.AddComponent(typeof(ReentrySurvivor));
        Trace.Take();
        if (recursively)
            target.SetActiveRecursively(true);
        else
            target.active = true;
        string text;
        if (target == null)
            text = "object gone";
        else
        {
            text = "active " + target.active + ", left " + (target.GetComponent(type) == null ? "none" : "one");
            Object.DestroyImmediate(target);
        }
        return text + " | " + Trace.Take();
    }
}
