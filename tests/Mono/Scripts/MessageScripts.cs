using System;
using System.Collections;
using System.Globalization;
using ZentuEngine;

public class InvokeProbe : MonoBehaviour
{
    void Ping() { Trace.Add("Ping"); }
    void WithArgument(int value) { Trace.Add("WithArgument"); }
    void CancelSelf() { Trace.Add("CancelSelf"); CancelInvoke("CancelSelf"); }

    public void TryRepeat(float rate)
    {
        try { InvokeRepeating("Ping", 100.0f, rate); Trace.Add("accepted"); }
        catch (ZentuException e) { Trace.Add("refused: " + e.Message); }
    }
    public void Once(string name, float time) { Invoke(name, time); }
    public void Repeat(string name, float time, float rate) { InvokeRepeating(name, time, rate); }
    public void Cancel(string name) { CancelInvoke(name); }
    public void CancelAll() { CancelInvoke(); }
    public bool Invoking(string name) { return IsInvoking(name); }
    public bool InvokingAny() { return IsInvoking(); }
}

// Receives SendMessage with arguments of several types.
public class MessageReceiver : MonoBehaviour
{
    static string F(double v) { return v.ToString("R", CultureInfo.InvariantCulture); }
    void Hit() { Trace.Add("Receiver.Hit"); }
    void TakeInt(int v) { Trace.Add("int " + v); }
    void TakeFloat(float v) { Trace.Add("float " + F(v)); }
    void TakeDouble(double v) { Trace.Add("double " + F(v)); }
    void TakeLong(long v) { Trace.Add("long " + v); }
    void TakeString(string v) { Trace.Add("string " + v); }
    void TakeObject(object v) { Trace.Add("object " + v); }
    void TakeVector(Vector3 v) { Trace.Add("vector " + F(v.x)); }
    void NoParameters() { Trace.Add("NoParameters"); }
    void OneParameter(int v) { Trace.Add("OneParameter"); }
    void TwoParameters(int a, int b) { Trace.Add("TwoParameters"); }
    IEnumerator Routine() { Trace.Add("r0"); yield return null; Trace.Add("r1"); }

    public void SendFromScript(string name, int options)
    {
        gameObject.SendMessage(name, null, (SendMessageOptions)options);
    }
}

public class OtherReceiver : MonoBehaviour
{
    void Hit() { Trace.Add("Other.Hit"); }
}

// Tells which object of a hierarchy received a message.
public class NamedReceiver : MonoBehaviour
{
    public string label = "?";
    public void SetLabel(string value) { label = value; }
    void Hit() { Trace.Add(label); }
    void Update() { Trace.Add(label + ".Update"); }
    void OnDisable() { Trace.Add(label + ".OnDisable"); }
    void OnDestroy() { Trace.Add(label + ".OnDestroy"); }
}

public class EngineMessageProbe : MonoBehaviour
{
    void OnApplicationPause(bool paused) { Trace.Add("pause " + paused); }
    void OnLevelWasLoaded(int level) { Trace.Add("level " + level); }
    void OnJointBreak(float force) { Trace.Add("break " + force.ToString(CultureInfo.InvariantCulture)); }
    void OnBecameVisible() { Trace.Add("visible"); }
    void OnWillRenderObject() { Trace.Add("willRender"); }
    IEnumerator OnApplicationQuit() { Trace.Add("quit0"); yield return null; Trace.Add("quit1"); }
}

public class CollisionStayOnly : MonoBehaviour
{
    void OnCollisionStay() {}
}

public class CollisionEnterOnly : MonoBehaviour
{
    void OnCollisionEnter() {}
}

public class BadMessageSignatures : MonoBehaviour
{
    void OnApplicationQuit(int unused) {}
    void OnCollisionEnter(int unused) {}
    void OnApplicationFocus(bool focus, int extra) {}
    void OnLevelWasLoaded(string level) {}
}
