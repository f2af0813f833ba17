using System;
using System.Reflection;
using ZentuEngine;

// Probes of the script bindings: each takes the fixture's transform and returns
// what the script saw, or the exception a binding raised, as text.
public static class BindingProbe
{
    static string V(Vector3 v) { return string.Format("({0:0.###} {1:0.###} {2:0.###})", v.x, v.y, v.z); }

    public static string Run(string probe, Transform target)
    {
        return ProbeDispatch.Run(typeof(BindingProbe), probe, ": ", target);
    }

    // The fixture: Root at (10 0 0) turned 90 degrees about y, its child Child at local (1 0 0).
    static Transform Child(Transform root) { return root.GetChild(0); }

    static string ChildWorldPosition(Transform root) { return V(Child(root).position); }
    static string ChildThroughComponent(Transform root) { return Child(root).transform.name + " " + Child(root).gameObject.transform.name; }

    static string SetChildWorldPosition(Transform root)
    {
        Transform child = Child(root);
        child.position = new Vector3(11, 5, 0);
        return V(child.localPosition) + " " + V(child.position);
    }

    static string InverseTransformPoint(Transform root) { return V(root.InverseTransformPoint(new Vector3(11, 5, 0))); }
    static string TransformDirection(Transform root) { return V(root.TransformDirection(new Vector3(1, 0, 0))); }

    static string DetachKeepsWorldPosition(Transform root)
    {
        Transform child = Child(root);
        child.parent = null;
        return V(child.position) + " " + V(child.localPosition) + " root:" + (child.parent == null) + " children:" + root.childCount;
    }

    static string ReparentKeepsWorldPosition(Transform root)
    {
        Transform child = Child(root);
        child.parent = null;
        child.parent = root;
        return V(child.position) + " " + V(child.localPosition) + " " + child.IsChildOf(root) + " " + (child.root == root);
    }

    static string ChildOutOfBounds(Transform root) { return root.GetChild(root.childCount).name; }
    static string NegativeChild(Transform root) { return root.GetChild(-1).name; }
    static string FindByPath(Transform root) { Transform found = root.Find("Child"); return found != null ? found.name : "none"; }
    static string FindMissing(Transform root) { return (root.Find("Nobody") == null).ToString(); }

    static string TranslateInOwnSpace(Transform root)
    {
        root.Translate(new Vector3(1, 0, 0));
        return V(root.position);
    }

    static string TranslateInWorldSpace(Transform root)
    {
        root.Translate(new Vector3(1, 0, 0), Space.World);
        return V(root.position);
    }

    static string RotateAboutY(Transform root)
    {
        root.Rotate(new Vector3(0, 45, 0));
        return root.localEulerAngles.y.ToString("0.###");
    }

    // The rotation of degrees about an axis, built here rather than by the bindings.
    static Quaternion AboutAxis(Vector3 axis, float degrees)
    {
        Vector3 unit = axis / axis.magnitude;
        float half = degrees * 0.5f * Mathf.Deg2Rad;
        float s = (float)Math.Sin(half);
        return new Quaternion(unit.x * s, unit.y * s, unit.z * s, (float)Math.Cos(half));
    }

    static bool Same(Quaternion a, Quaternion b) { return Math.Abs(Quaternion.Dot(a, b)) > 0.99999f; }

    // Each Rotate form applied to the child (under the root turned about y, itself turned
    // about x), against the quaternion product it stands for: self space multiplies the
    // local rotation on the right, world space the world rotation on the left.
    static string RotateFormsMatchQuaternionProducts(Transform root)
    {
        Transform child = Child(root);
        Vector3 x = new Vector3(1, 0, 0), y = new Vector3(0, 1, 0), z = new Vector3(0, 0, 1);
        Vector3 axis = new Vector3(1, 2, -0.5f);
        Quaternion start = AboutAxis(x, 30);
        Quaternion euler = AboutAxis(y, 45) * AboutAxis(x, 30) * AboutAxis(z, 20);
        string wrong = "";
        for (int form = 0; form < 8; ++form)
        {
            child.localRotation = start;
            Quaternion local = child.localRotation, world = child.rotation;
            Quaternion expectedLocal = local, expectedWorld = world;
            bool checkWorld = false;
            switch (form)
            {
            case 0: child.Rotate(new Vector3(30, 45, 20)); expectedLocal = local * euler; break;
            case 1: child.Rotate(30, 45, 20); expectedLocal = local * euler; break;
            case 2: child.Rotate(new Vector3(30, 45, 20), Space.Self); expectedLocal = local * euler; break;
            case 3: child.Rotate(new Vector3(30, 45, 20), Space.World); expectedWorld = euler * world; checkWorld = true; break;
            case 4: child.Rotate(axis, 50); expectedLocal = local * AboutAxis(axis, 50); break;
            case 5: child.Rotate(axis, 50, Space.World); expectedWorld = AboutAxis(axis, 50) * world; checkWorld = true; break;
            case 6: child.RotateAroundLocal(axis, 50 * Mathf.Deg2Rad); expectedLocal = local * AboutAxis(axis, 50); break;
            case 7: child.RotateAround(axis, 50 * Mathf.Deg2Rad); expectedWorld = AboutAxis(axis, 50) * world; checkWorld = true; break;
            }
            if (!(checkWorld ? Same(child.rotation, expectedWorld) : Same(child.localRotation, expectedLocal)))
                wrong += " " + form;
        }
        // From identity, Rotate(30, 45, 0) is the rotation of those Euler angles.
        root.rotation = Quaternion.identity;
        root.Rotate(30, 45, 0);
        if (!Same(root.rotation, AboutAxis(y, 45) * AboutAxis(x, 30)))
            wrong += " euler";
        return wrong.Length == 0 ? "all match" : "wrong:" + wrong;
    }

    static string LookAtOwnPosition(Transform root)
    {
        Quaternion before = root.rotation;
        root.LookAt(root.position);
        Quaternion after = root.rotation;
        return (before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w).ToString();
    }

    static string LookStraightUp(Transform root)
    {
        root.LookAt(root.position + new Vector3(0, 2, 0));
        return V(root.forward);
    }

    static string LocalScaleAndLossyScale(Transform root)
    {
        root.localScale = new Vector3(2, 2, 2);
        return V(Child(root).lossyScale);
    }

    static string Names(Transform root)
    {
        string before = root.name;
        root.name = "Renamed";
        string after = root.gameObject.name;
        root.name = null;
        return before + " " + after + " [" + root.name + "]";
    }

    static string Text(Transform root) { return root.ToString(); }
    static string Name(Transform root) { return root.name; }
    static string Position(Transform root) { return V(root.position); }
    static string IsNull(Transform root) { return (root == null).ToString(); }

    // Made with "new": bound to no engine object.
    static string ConstructedText(Transform root) { return new Transform().ToString(); }
    static string ConstructedPosition(Transform root) { return V(new Transform().position); }
}

public static class ApplicationProbe
{
    public static void Quit() { Application.Quit(); }
    public static void CancelQuit() { Application.CancelQuit(); }
    public static void OpenURL(string url) { Application.OpenURL(url); }
    public static string LoadLevelNobodyKnows() { return (Application.LoadLevelAsync("Nowhere") == null).ToString(); }
    public static string LevelQueries()
    {
        int count = Application.levelCount;
        return count + " " + Application.CanStreamedLevelBeLoaded(-1) + " " + Application.CanStreamedLevelBeLoaded(count) + " "
            + Application.GetStreamProgressForLevel(count) + " " + Application.isPlaying + " " + Application.zentuVersion;
    }

    // A handle made by a script holds no operation: it answers and is finalised safely.
    public static string OperationMadeWithNew()
    {
        AsyncOperation operation = new AsyncOperation();
        string answer = operation.isDone + " " + operation.progress;
        operation = null;
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return answer;
    }
}

public static class PrefsProbe
{
    public static string RoundTrip()
    {
        PlayerPrefs.SetInt("count", 3);
        PlayerPrefs.SetFloat("volume", 0.25f);
        PlayerPrefs.SetString("name", "Zoë");
        PlayerPrefs.Save();
        string text = PlayerPrefs.GetInt("count") + " " + PlayerPrefs.GetFloat("volume").ToString("0.##") + " " + PlayerPrefs.GetString("name")
            + " " + PlayerPrefs.HasKey("count") + " " + PlayerPrefs.GetFloat("count", -1.0f) + " " + PlayerPrefs.GetString("missing", "none");
        PlayerPrefs.DeleteKey("count");
        return text + " " + PlayerPrefs.HasKey("count") + " " + PlayerPrefs.GetInt("count", 7);
    }

    public static string SetThatCannotBeStored()
    {
        try
        {
            PlayerPrefs.SetString("name", "x");
            return "stored";
        }
        catch (PlayerPrefsException e)
        {
            return "PlayerPrefsException: " + e.Message;
        }
    }
}

public static class DebugProbe
{
    // Debug's entry point behind Log, LogWarning and LogError, with any level.
    public static void LogAtLevel(int level)
    {
        MethodInfo log = typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static);
        log.Invoke(null, new object[] { level, "level " + level, null });
    }
}
