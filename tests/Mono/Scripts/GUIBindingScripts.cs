using System;
using System.Reflection;
using ZentuEngine;

// The immediate-mode GUI bindings driven from C#. Engine-internal members are reached
// by reflection, as the engine's own GUI code calls them.
public static class GUIBindingProbe
{
    static Type EngineType(string name) { return typeof(GUI).Assembly.GetType("ZentuEngine." + name); }

    static object CallInternal(string type, string method, params object[] arguments)
    {
        MethodInfo m = null;
        foreach (MethodInfo candidate in EngineType(type).GetMethods(BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static))
            if (candidate.Name == method && candidate.GetParameters().Length == arguments.Length)
                m = candidate;
        try
        {
            return m.Invoke(null, arguments);
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ":" + e.InnerException.Message;
        }
    }

    // Every field a distinct value; the test reads the native record behind it.
    public static GUIStyle DistinctStyle(Texture2D texture, Font font)
    {
        GUIStyle style = new GUIStyle();
        GUIStyleState[] states = { style.normal, style.hover, style.active, style.focused, style.onNormal, style.onHover, style.onActive, style.onFocused };
        for (int i = 0; i < states.Length; ++i)
        {
            states[i].textColor = new Color(i * 0.1f, 0.5f + i * 0.01f, 1f - i * 0.1f, 0.25f + i * 0.05f);
            states[i].background = i == 3 ? texture : null;
        }
        style.border = new RectOffset(1, 2, 3, 4);
        style.padding = new RectOffset(5, 6, 7, 8);
        style.margin = new RectOffset(9, 10, 11, 12);
        style.overflow = new RectOffset(13, 14, 15, 16);
        style.font = font;
        style.imagePosition = ImagePosition.ImageAbove;
        style.alignment = TextAnchor.LowerRight;
        style.wordWrap = true;
        style.clipping = TextClipping.Clip;
        style.contentOffset = new Vector2(17f, 18f);
        style.clipOffset = new Vector2(19f, 20f);
        style.fixedWidth = 21f;
        style.fixedHeight = 22f;
        style.fontSize = 23;
        style.fontStyle = FontStyle.Italic;
        return style;
    }

    // A style whose states and offsets were taken away: the record gets the defaults.
    public static GUIStyle StrippedStyle()
    {
        GUIStyle style = DistinctStyle(null, null);
        style.hover = null;
        style.padding = null;
        return style;
    }

    public static string CleanupTwice()
    {
        GUIStyle style = new GUIStyle();
        MethodInfo cleanup = typeof(GUIStyle).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
        cleanup.Invoke(style, null);
        cleanup.Invoke(style, null);
        try
        {
            style.CalcSize(new GUIContent("x"));
            return "measured a freed style";
        }
        catch (NullReferenceException)
        {
            return "refused";
        }
    }

    public static string Measure()
    {
        GUIStyle style = new GUIStyle();
        style.padding = new RectOffset(3, 4, 5, 6);
        Vector2 empty = style.CalcSize(new GUIContent(""));
        Vector2 text = style.CalcSize(new GUIContent("Twenty characters ok"));
        style.fixedWidth = 50f;
        Vector2 fixedSize = style.CalcSize(new GUIContent("Twenty characters ok"));
        return empty.x + " " + (text.x > empty.x + 20f) + " " + (text.y > 6f) + " " + fixedSize.x + " " + (style.lineHeight > 0f);
    }

    // The hint table on one list: repeated hints in one pass get new IDs, a rewound
    // pass gets the same ones back; a null list raises with its own message.
    public static string Hints()
    {
        FieldInfo ptr = EngineType("IDList").GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
        object native = CallInternal("GUIUtility", "GetInGameWindowsIDList");
        IntPtr address = (IntPtr)ptr.GetValue(native);
        int a = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 7);
        int b = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 7);
        int c = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 9);
        CallInternal("IDList", "ResetIdx", address);
        int a2 = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 7);
        int b2 = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 7);
        int c2 = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 9);
        CallInternal("IDList", "ResetIdx", address);
        CallInternal("IDList", "Internal_SkipToControlID", address, c);
        int c3 = (int)CallInternal("IDList", "CalculateNextFromHintList", address, 9);
        return (a != b) + " " + (b != c) + " " + (a == a2 && b == b2 && c == c2) + " " + (c3 == c) + "|" +
            CallInternal("IDList", "Internal_SkipToControlID", IntPtr.Zero, 1) + "|" +
            CallInternal("IDList", "CalculateNextFromHintList", IntPtr.Zero, 1) + "|" +
            CallInternal("IDList", "ResetIdx", IntPtr.Zero);
    }

    public static string Settings()
    {
        Gizmos.color = Color.red;
        Color gizmo = Gizmos.color;
        GUISettings settings = new GUISettings();
        return settings.cursorFlashSpeed + " " + gizmo.r + "," + gizmo.g + "," + gizmo.b + "," + gizmo.a + " " + Gizmos.matrix.Equals(Matrix4x4.identity);
    }

    // Copies keep their own command names; a null name frees the old one.
    public static string Events()
    {
        Event e = new Event();
        e.type = EventType.KeyDown;
        e.character = 'q';
        e.keyCode = KeyCode.Backspace;
        e.mousePosition = new Vector2(3f, 4f);
        e.commandName = "Copy";
        Event copy = new Event(e);
        e.commandName = "Paste";
        string seen = copy.type + " " + copy.character + " " + copy.keyCode + " " + copy.mousePosition + " " + copy.commandName + " " + e.commandName;
        e.commandName = null;
        return seen + " [" + e.commandName + "]";
    }

    // With the clip stack open twice and closed once, the end of a used event pops quietly.
    public static string ClipEnd()
    {
        Event e = new Event();
        e.type = EventType.Used;
        Event.current = e;
        CallInternal("GUIClip", "Begin");
        CallInternal("GUIClip", "Push", new Rect(10f, 20f, 100f, 50f), new Vector2(0f, 0f), new Vector2(0f, 0f), false);
        Rect top = (Rect)EngineType("GUIClip").GetProperty("topmostRect", BindingFlags.Public | BindingFlags.Static).GetValue(null, null);
        Vector2 screen = GUIUtility.GUIToScreenPoint(new Vector2(1f, 2f));
        CallInternal("GUIClip", "End", (int)EventType.Used);
        Rect after = (Rect)EngineType("GUIClip").GetProperty("topmostRect", BindingFlags.Public | BindingFlags.Static).GetValue(null, null);
        return top + " " + screen + " " + after;
    }
}

// Box, Button and TextField in one OnGUI; counts the button's presses and keeps the text.
public class GUIControlsProbe : MonoBehaviour
{
    public int presses;
    public string typed = "ab";
    void OnGUI()
    {
        GUI.Box(new Rect(10f, 10f, 200f, 120f), "Panel");
        if (GUI.Button(new Rect(20f, 40f, 80f, 24f), "Press"))
            presses++;
        typed = GUI.TextField(new Rect(20f, 80f, 150f, 20f), typed);
        GUILayout.BeginArea(new Rect(300f, 10f, 200f, 200f));
        GUILayout.Label("Laid out");
        if (GUILayout.Button("Below"))
            presses += 100;
        GUILayout.EndArea();
    }
    public string State() { return presses + " " + typed; }
}

// Laid-out controls in areas and groups, with spaces: where each one lands in the
// Repaint after the Layout event recorded them.
public class GUILayoutProbe : MonoBehaviour
{
    public string places = "";
    GUIStyle plain;
    void OnGUI()
    {
        if (plain == null)
        {
            plain = new GUIStyle();
            plain.margin = new RectOffset(2, 2, 2, 2);
            plain.padding = new RectOffset(1, 1, 1, 1);
        }
        if (Event.current.type == EventType.Repaint)
            places = "";
        GUILayout.BeginArea(new Rect(0f, 0f, 300f, 300f));
        Record(GUILayoutUtility.GetRect(new GUIContent("abcd"), plain));
        GUILayout.BeginHorizontal();
        Record(GUILayoutUtility.GetRect(new GUIContent("ab"), plain, GUILayout.ExpandWidth(false)));
        GUILayout.FlexibleSpace();
        Record(GUILayoutUtility.GetRect(new GUIContent("abc"), plain, GUILayout.Width(40f)));
        GUILayout.EndHorizontal();
        GUILayout.Space(10f);
        Record(GUILayoutUtility.GetRect(new GUIContent("a"), plain, GUILayout.ExpandWidth(false)));
        GUILayout.BeginHorizontal();
        Record(GUILayoutUtility.GetRect(new GUIContent("ab"), plain));
        Record(GUILayoutUtility.GetRect(new GUIContent("ab"), plain));
        GUILayout.EndHorizontal();
        GUILayout.EndArea();
        GUILayout.BeginArea(new Rect(0f, 0f, 100f, 100f));
        GUILayout.FlexibleSpace();
        Record(GUILayoutUtility.GetRect(new GUIContent("a"), plain));
        GUILayout.EndArea();
    }
    void Record(Rect r)
    {
        if (Event.current.type == EventType.Repaint)
            places += r.x + "," + r.y + "," + r.width + "," + r.height + " ";
    }
    public string Places() { return places.Trim(); }
}

// A window with a button and a title to drag, over a button of the behaviour's own.
public class GUIWindowProbe : MonoBehaviour
{
    public Rect place = new Rect(100f, 100f, 120f, 80f);
    public int windowPresses, backPresses, windowCalls;
    void OnGUI()
    {
        if (GUI.Button(new Rect(90f, 90f, 200f, 150f), "Back"))
            backPresses++;
        place = GUI.Window(7, place, Contents, "Win");
    }
    void Contents(int id)
    {
        windowCalls++;
        if (GUI.Button(new Rect(10f, 30f, 60f, 20f), "In"))
            windowPresses++;
        GUI.DragWindow(new Rect(0f, 0f, 10000f, 20f));
    }
    public string State() { return place.x + "," + place.y + " " + windowPresses + " " + backPresses + " " + (windowCalls > 0); }
}

// Styles found by name through a skin: its own styles and its custom list, any case.
public static class GUISkinProbe
{
    static GUIStyle Named(string name)
    {
        GUIStyle style = new GUIStyle();
        style.name = name;
        return style;
    }

    static string Which(GUISkin skin, GUIStyle found)
    {
        if (found == null) return "null";
        if (found == GUIStyle.none) return "none";
        if (found == skin.button) return "button";
        if (found == skin.box) return "box";
        if (found == skin.verticalScrollbarThumb) return "vthumb";
        return "custom:" + found.name + (found.fontSize != 0 ? "/" + found.fontSize : "");
    }

    // Each answer of one skin in turn; a custom style of a built style's name loses to it,
    // and a new list replaces the old one's names.
    public static string Lookups()
    {
        MethodInfo make = typeof(GUISkin).GetMethod("MakeDefault", BindingFlags.NonPublic | BindingFlags.Static);
        GUISkin skin = (GUISkin)make.Invoke(null, null);
        GUIStyle hint = Named("Hint");
        hint.fontSize = 9;
        GUIStyle fakeBox = Named("box");
        fakeBox.fontSize = 3;
        GUIStyle unnamed = Named("");
        skin.customStyles = new GUIStyle[] { hint, null, fakeBox, unnamed };
        string seen = Which(skin, skin.FindStyle("BUTTON")) + " " + Which(skin, skin.FindStyle("hint")) + " " + Which(skin, skin.FindStyle("box")) + " " +
            Which(skin, skin.FindStyle("verticalScrollbarThumb")) + " " + Which(skin, skin.FindStyle("nothing")) + " " + Which(skin, skin.FindStyle(null)) + " " +
            Which(skin, skin.GetStyle("Hint"));
        GUIStyle other = Named("other");
        skin.customStyles = new GUIStyle[] { other };
        seen += " " + Which(skin, skin.FindStyle("hint")) + " " + Which(skin, skin.FindStyle("Other"));
        seen += " " + Which(skin, skin.GetStyle("nothing")) + " " + Which(skin, skin.GetStyle("nothing"));
        // The process may end before the finalisers run: free the native records now.
        MethodInfo cleanup = typeof(GUIStyle).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
        foreach (GUIStyle made in new GUIStyle[] { hint, fakeBox, unnamed, other })
            cleanup.Invoke(made, null);
        return seen;
    }

    // A style named where a control wants one comes from the current skin.
    public static string ByNameInControls()
    {
        GUIStyle style = "label";
        GUIStyle missing = "no such style";
        return (style == GUI.skin.label) + " " + (missing == GUIStyle.none);
    }
}

// A scroll view over a content larger than it, with a full-width button deep inside.
public class GUIScrollProbe : MonoBehaviour
{
    public Vector2 scroll;
    public int presses;
    void OnGUI()
    {
        scroll = GUI.BeginScrollView(new Rect(10f, 10f, 100f, 60f), scroll, new Rect(0f, 0f, 200f, 150f));
        if (GUI.Button(new Rect(0f, 100f, 200f, 20f), "Deep"))
            presses++;
        GUI.EndScrollView();
    }
    public string State() { return scroll.x + " " + scroll.y + " " + presses; }
}

// A laid-out scroll view 50 high holding five rows and a wrapped line, then a text area of fixed width
// whose height follows its wrapped lines.
public class GUILayoutScrollProbe : MonoBehaviour
{
    public Vector2 scroll;
    public string places = "";
    GUIStyle plain, wrapped;
    void OnGUI()
    {
        if (plain == null)
        {
            plain = new GUIStyle();
            plain.margin = new RectOffset(2, 2, 2, 2);
            plain.padding = new RectOffset(1, 1, 1, 1);
        }
        if (Event.current.type == EventType.Repaint)
            places = "";
        GUILayout.BeginArea(new Rect(0f, 0f, 200f, 100f));
        scroll = GUILayout.BeginScrollView(scroll, false, false, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, GUIStyle.none, GUILayout.Height(50f));
        for (int i = 0; i < 5; ++i)
            Record(GUILayoutUtility.GetRect(new GUIContent("ab"), plain));
        if (wrapped == null)
        {
            wrapped = new GUIStyle(plain);
            wrapped.wordWrap = true;
        }
        Record(GUILayoutUtility.GetRect(new GUIContent("abcd abcd abcd abcd abcd abcd abcd ab"), wrapped));
        GUILayout.EndScrollView();
        GUILayout.TextArea("one two three four", GUILayout.Width(60f));
        Record(GUILayoutUtility.GetRect(new GUIContent("a"), plain));
        GUILayout.EndArea();
    }
    void Record(Rect r)
    {
        if (Event.current.type == EventType.Repaint)
            places += r.x + "," + r.y + "," + r.width + "," + r.height + " ";
    }
    public string State() { return scroll.x + " " + scroll.y + " | " + places.Trim(); }
}

// A text area and a one-line field of at most four characters.
public class GUITextAreaProbe : MonoBehaviour
{
    public string area = "ab";
    public string field = "";
    void OnGUI()
    {
        area = GUI.TextArea(new Rect(10f, 10f, 100f, 60f), area);
        field = GUI.TextField(new Rect(10f, 80f, 100f, 20f), field, 4);
    }
    public string State() { return area.Replace("\n", "/") + "|" + field; }
}

public static class GUITextFocusProbe
{
    public static void Drop() { GUIUtility.keyboardControl = 0; }
}
