using System;
using System.Reflection;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Records the clip events it receives, one call per line.
public class AnimationEventRecorder : MonoBehaviour
{
    public static string log = "";
    public static AnimationEvent kept;
    public static string TakeLog() { string s = log; log = ""; return s; }

    void OnStart() { log += "start;"; }
    void OnEnd(string data) { log += "end " + data + ";"; }
    void OnFloat(float value) { log += "float " + value + ";"; }
    void OnInt(int value) { log += "int " + value + ";"; }
    void OnEnum(WrapMode value) { log += "enum " + value + ";"; }
    void OnObject(Object value) { log += "object " + (value == null ? "null" : value.name) + ";"; }
    void OnEvent(AnimationEvent e)
    {
        kept = e;
        string refused;
        try { e.intParameter = 5; refused = "no"; }
        catch (ZentuException ex) { refused = ex.Message; }
        log += "event " + e.functionName + " " + e.animationState.name + " " + refused + ";";
    }
    void TwoArgs(int a, int b) { log += "two;"; }
    void Rewinder() { log += "rewind;"; animation["loop"].time = 0; }
}

// Probes of the animation bindings: each returns what the script saw, or the exception a binding raised.
public static class AnimationBindingProbe
{
    public static string Run(string probe, Object target)
    {
        return ProbeDispatch.Run(typeof(AnimationBindingProbe), probe, ":", target);
    }

    static string Raised(Action action) { return ProbeDispatch.Raised(action, "none"); }

    // The internal state lookups, as the enumerator reaches them.
    static object Internal(Animation a, string name, params object[] args)
    {
        try { return typeof(Animation).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(a, args); }
        catch (TargetInvocationException e) { throw e.InnerException; }
    }

    static string Times(AnimationCurve c)
    {
        string s = "";
        foreach (Keyframe k in c.keys)
            s += k.time + ",";
        return s;
    }

    static string Curves(Object target)
    {
        AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
        string sorted = Times(curve);
        string value = curve.Evaluate(0.5f).ToString();
        string bad = Raised(() => curve.RemoveKey(-1)) + " " + Raised(() => curve.RemoveKey(3)) + " " + curve.length;
        int refused = curve.AddKey(new Keyframe(1, 5));
        curve.keys = null;
        string empty = curve.keys.Length + " " + curve.length;
        curve.postWrapMode = WrapMode.Loop;
        curve.AddKey(0, 0);
        curve.AddKey(1, 1);
        return sorted + "|" + value + "|" + bad + "|" + refused + "|" + empty + "|" + curve.postWrapMode + " " + curve.Evaluate(1.25f);
    }

    static string Events(Object target)
    {
        AnimationEvent e = new AnimationEvent();
        e.data = "hello";
        string shared = e.stringParameter;
        e.stringParameter = "bye";
        e.objectReferenceParameter = target;
        string named = e.objectReferenceParameter == target ? "same" : "other";
        e.functionName = "OnStart";
        e.time = 0.25f;
        return shared + " " + e.data + " " + named + " " + e.functionName + " " + e.time + " " + (e.animationState == null);
    }

    static string Playing(Object target)
    {
        Animation a = (Animation)target;
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 4));
        string nullType = Raised(() => clip.SetCurve("", null, "x", null));
        clip.wrapMode = WrapMode.Loop;
        a.AddClip(clip, "slide");
        bool played = a.Play("slide");
        AnimationState s = a["slide"];
        s.normalizedSpeed = 1;
        string speed = s.speed.ToString();
        s.normalizedTime = 0.5f;
        string time = s.time.ToString();
        int states = (int)Internal(a, "GetStateCount");
        string bounds = Raised(() => Internal(a, "GetStateAtIndex", -1)) + " " + Raised(() => Internal(a, "GetStateAtIndex", states));
        a.animateOnlyIfVisible = true;
        string culling = a.cullingType.ToString();
        a.animateOnlyIfVisible = false;
        a.localBounds = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
        string user = a.cullingType + " " + a.localBounds.extents.x;
        a.cullingType = AnimationCullingType.AlwaysAnimate;
        int count = 0;
        foreach (AnimationState each in a)
            count++;
        return played + " " + clip.length + " " + speed + " " + time + "|" + nullType + "|" + bounds + "|" + culling + " " + user + "|" + count + " " + a.isPlaying + " " + (a.gameObject.animation == a);
    }

    static string Destroyed(Object target)
    {
        Animation a = (Animation)target;
        AnimationState s = a["loop"];
        Object.DestroyImmediate(a);
        return Raised(() => a.Play("loop")) + " " + Raised(() => { float w = s.weight; });
    }

    static string KeptEvent(Object target)
    {
        AnimationEvent e = AnimationEventRecorder.kept;
        return e == null ? "none" : Raised(() => { string n = e.functionName; });
    }
}
