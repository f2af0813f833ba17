using System;
using Object = ZentuEngine.Object;
using System.Text;
using ZentuEngine;

public class BaseProbe : MonoBehaviour {}
public class DerivedProbe : BaseProbe {}
public class UnrelatedProbe : MonoBehaviour {}

// Runs the script-side queries and describes what they returned.
public class QueryRunner : MonoBehaviour
{
    static string Describe(Array found)
    {
        if (found == null)
            return "null";
        StringBuilder text = new StringBuilder();
        text.Append(found.GetType().GetElementType().Name);
        text.Append("[");
        for (int i = 0; i < found.Length; i++)
        {
            object element = found.GetValue(i);
            if (i != 0)
                text.Append(",");
            text.Append(element == null ? "null" : element.GetType().Name);
        }
        text.Append("]");
        return text.ToString();
    }

    static string Name(object found) { return found == null ? "null" : found.GetType().Name; }

    public string One(string typeName) { return Name(GetComponent(Type.GetType(typeName))); }
    public string OneByName(string name) { return Name(gameObject.GetComponent(name)); }
    public string All(string typeName) { return Describe(GetComponents(Type.GetType(typeName))); }
    public string Typed(string typeName) { return Describe(GetComponentsWithCorrectReturnType(Type.GetType(typeName))); }
    public string Children(string typeName, bool includeInactive) { return Describe(gameObject.GetComponentsInChildren(Type.GetType(typeName), includeInactive)); }
    public string Find(string typeName, int mode)
    {
        Type type = Type.GetType(typeName);
        if (mode == 0) return Describe(FindObjectsOfTypeIncludingAssets(type));
        if (mode == 1) return Describe(FindObjectsOfType(type));
        return Describe(Resources.FindObjectsOfTypeAll(type));
    }
    public bool SameGameObject(Component other) { return other.gameObject == gameObject; }
}

public class SettingsAsset : ScriptableObject
{
    public int value = 7;
    void OnEnable() { Trace.Add("SettingsAsset.OnEnable"); }
    void Awake() { Trace.Add("SettingsAsset.Awake"); }
    void OnDestroy() { Trace.Add("SettingsAsset.OnDestroy"); }
    public int Twice() { return value * 2; }
}

public static class ScriptableObjectMaker
{
    public static string FromType() { SettingsAsset made = ScriptableObject.CreateInstance<SettingsAsset>(); return made == null ? "null" : "made " + made.Twice(); }
    public static string FromName(string name) { ScriptableObject made = ScriptableObject.CreateInstance(name); return made == null ? "null" : "made " + made.GetType().Name; }
    public static string WithNew() { SettingsAsset made = new SettingsAsset(); return "made " + made.Twice() + " bound " + (made.GetInstanceID() != 0); }
}

public static class TextReader
{
    public static string Read(TextAsset asset) { return asset.text + "|" + asset.bytes.Length; }
}

public static class Finder
{
    // " id id id " of what the search returned, or "null".
    public static string Ids(string typeName, int mode)
    {
        Type type = Type.GetType(typeName);
        Object[] found = mode == 0 ? Object.FindObjectsOfTypeIncludingAssets(type)
                       : mode == 1 ? Object.FindObjectsOfType(type)
                       : Resources.FindObjectsOfTypeAll(type);
        if (found == null)
            return "null";
        StringBuilder text = new StringBuilder(" ");
        foreach (Object o in found)
            text.Append(o.GetInstanceID()).Append(' ');
        return text.ToString();
    }
}
