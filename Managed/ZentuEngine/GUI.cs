using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The immediate-mode controls: each call handles the current event for its control
    // (input, or drawing during Repaint) and answers what the control holds now.
    public class GUI
    {
        public delegate void WindowFunction(int id);

        static Color s_Color = Color.white, s_BackgroundColor = Color.white, s_ContentColor = Color.white;
        static bool s_Enabled = true;
        static GUISkin s_Skin;
        static GUISkin s_DefaultSkin;
        static string s_Tooltip = "";

        static readonly int s_BoxHint = "Box".GetHashCode();
        static readonly int s_ButtonHint = "Button".GetHashCode();
        static readonly int s_ToggleHint = "Toggle".GetHashCode();
        static readonly int s_TextFieldHint = "TextField".GetHashCode();
        static readonly int s_SliderHint = "Slider".GetHashCode();
        static readonly int s_WindowHint = "Window".GetHashCode();

        internal static GUISkin defaultSkin
        {
            get
            {
                if (GUISkin.IsMissing(s_DefaultSkin))
                    s_DefaultSkin = GUISkin.MakeDefault();
                return s_DefaultSkin;
            }
        }

        public static GUISkin skin
        {
            get
            {
                if (GUISkin.IsMissing(s_Skin))
                {
                    s_Skin = GUIUtility.GetDefaultSkin();
                    s_Skin.MakeCurrent();
                }
                return s_Skin;
            }
            set
            {
                s_Skin = value;
                if (!GUISkin.IsMissing(value))
                    value.MakeCurrent();
            }
        }

        internal static void ResetState()
        {
            if (!s_Enabled)
                enabled = true;
        }

        public static Color color { get { return s_Color; } set { s_Color = value; UpdateColors(); } }
        public static Color backgroundColor { get { return s_BackgroundColor; } set { s_BackgroundColor = value; UpdateColors(); } }
        public static Color contentColor { get { return s_ContentColor; } set { s_ContentColor = value; UpdateColors(); } }
        public static bool enabled { get { return s_Enabled; } set { s_Enabled = value; Internal_SetEnabled(value); } }
        public static string tooltip { get { return s_Tooltip; } set { s_Tooltip = value; } }
        public static Matrix4x4 matrix { get { return GUIClip.GetMatrix(); } set { GUIClip.SetMatrix(value); } }

        static void UpdateColors() { INTERNAL_CALL_Internal_UpdateColors(ref s_Color, ref s_BackgroundColor, ref s_ContentColor); }

        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, false, false, false, false);
        }

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_BoxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), skin.button); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Temp(image), skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        // True once, on the release of a press that began on the button, inside it.
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ButtonHint, FocusType.Native, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (s_Enabled && position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        e.Use();
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.Contains(e.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return false;
            }
            return false;
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHint, FocusType.Native, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (s_Enabled && position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                        if (position.Contains(e.mousePosition))
                        {
                            changed = true;
                            return !value;
                        }
                    }
                    break;
                case EventType.Repaint:
                    style.Draw(position, content, id, value);
                    break;
            }
            return value;
        }

        // Set when a control's value changed during this event.
        public static bool changed;

        public static string TextField(Rect position, string text) { return TextField(position, text, -1, skin.textField); }
        public static string TextField(Rect position, string text, int maxLength) { return TextField(position, text, maxLength, skin.textField); }
        public static string TextField(Rect position, string text, GUIStyle style) { return TextField(position, text, -1, style); }
        // A one-line text: a click gives it keyboard focus; typed characters are added at
        // the end and backspace removes the last one.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            if (text == null)
                text = "";
            int id = GUIUtility.GetControlID(s_TextFieldHint, FocusType.Keyboard, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (s_Enabled && position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        GUIUtility.keyboardControl = id;
                        e.Use();
                    }
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                    }
                    break;
                case EventType.KeyDown:
                    if (GUIUtility.keyboardControl != id || !s_Enabled)
                        break;
                    if (e.keyCode == KeyCode.Backspace)
                    {
                        if (text.Length > 0)
                        {
                            text = text.Substring(0, text.Length - 1);
                            changed = true;
                        }
                        e.Use();
                    }
                    else if (e.character >= ' ' && e.character != '\x7f' && (maxLength < 0 || text.Length < maxLength))
                    {
                        text += e.character;
                        changed = true;
                        e.Use();
                    }
                    break;
                case EventType.Repaint:
                    if (GUIUtility.keyboardControl == id)
                        style.DrawWithTextSelection(position, GUIContent.Temp(text), id, text.Length, text.Length);
                    else
                        style.Draw(position, GUIContent.Temp(text), id);
                    break;
            }
            return text;
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }
        // The thumb follows the pointer while the press that began on the slider lasts.
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Native, position);
            float thumbWidth = thumb.fixedWidth > 0f ? thumb.fixedWidth : 10f;
            float span = Math.Max(1f, position.width - thumbWidth);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (!s_Enabled || !position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    e.Use();
                    return ValueAt(position, e.mousePosition.x, thumbWidth, span, leftValue, rightValue);
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl != id)
                        break;
                    e.Use();
                    return ValueAt(position, e.mousePosition.x, thumbWidth, span, leftValue, rightValue);
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                    }
                    break;
                case EventType.Repaint:
                    slider.Draw(position, GUIContent.none, id);
                    float t = rightValue != leftValue ? (value - leftValue) / (rightValue - leftValue) : 0f;
                    t = Math.Min(1f, Math.Max(0f, t));
                    thumb.Draw(new Rect(position.x + t * span, position.y, thumbWidth, position.height), GUIContent.none, id);
                    break;
            }
            return value;
        }

        static float ValueAt(Rect position, float x, float thumbWidth, float span, float leftValue, float rightValue)
        {
            float t = (x - position.x - thumbWidth * 0.5f) / span;
            t = Math.Min(1f, Math.Max(0f, t));
            changed = true;
            return leftValue + t * (rightValue - leftValue);
        }

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            if (content != GUIContent.none || style != GUIStyle.none)
                Box(position, content, style);
            GUIClip.Push(position, new Vector2(0f, 0f), new Vector2(0f, 0f), false);
        }
        public static void EndGroup() { GUIClip.Pop(); }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            Event e = Event.current;
            if (e.type == EventType.ScrollWheel && position.Contains(e.mousePosition))
            {
                float maxX = Math.Max(0f, viewRect.width - position.width), maxY = Math.Max(0f, viewRect.height - position.height);
                scrollPosition.x = Math.Min(maxX, Math.Max(0f, scrollPosition.x + e.delta.x * 20f));
                scrollPosition.y = Math.Min(maxY, Math.Max(0f, scrollPosition.y + e.delta.y * 20f));
                e.Use();
            }
            GUIClip.Push(position, new Vector2(-scrollPosition.x - viewRect.x, -scrollPosition.y - viewRect.y), new Vector2(0f, 0f), false);
            return scrollPosition;
        }
        public static void EndScrollView() { GUIClip.Pop(); }

        // In-game windows. GUI.Window records the window (it is not drawn where it is
        // called); the windows pass that the dispatcher runs before the behaviours hands
        // input events to the windows front to back and lays them out in the Layout
        // event, and the windows are drawn at the end of the behaviour the dispatcher
        // picks for the repaint. The last window of the list is the frontmost.
        sealed class WindowRecord
        {
            public int id;
            public Rect rect;
            public WindowFunction func;
            public readonly GUIContent title = new GUIContent();
            public GUIStyle style;
            public GUISkin skin;
            public bool seen, moved, autoLayout, laidOut;
            public int nextControl;
            public readonly GUILayoutUtility.LayoutCache layout = new GUILayoutUtility.LayoutCache();
        }

        static readonly List<WindowRecord> s_Windows = new List<WindowRecord>();
        static WindowRecord s_CurrentWindow;
        static readonly int s_DragHint = "WindowDrag".GetHashCode();
        static Vector2 s_DragStartMouse;
        static Rect s_DragStartRect;

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), skin.window, false); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, skin.window, false); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, false); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style) { return DoWindow(id, clientRect, func, content, style, false); }

        // Where the window is now: the rectangle given, unless the window was dragged since.
        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, bool autoLayout)
        {
            GUIUtility.GetControlID(s_WindowHint, FocusType.Passive);
            WindowRecord w = FindWindow(id);
            if (w == null)
            {
                w = new WindowRecord();
                w.id = id;
                w.rect = clientRect;
                s_Windows.Add(w);
            }
            else if (w.moved)
                w.moved = false;
            else if (!autoLayout || w.rect.x != clientRect.x || w.rect.y != clientRect.y)
                w.rect = clientRect;
            w.func = func;
            w.title.text = content != null ? content.text : "";
            w.title.image = content != null ? content.image : null;
            w.style = style != null ? style : GUIStyle.none;
            w.skin = skin;
            w.autoLayout = autoLayout;
            w.seen = true;
            return w.rect;
        }

        static WindowRecord FindWindow(int id)
        {
            foreach (WindowRecord w in s_Windows)
                if (w.id == id)
                    return w;
            return null;
        }

        // Moves the window while a press that began inside position (window space) lasts.
        public static void DragWindow(Rect position)
        {
            WindowRecord w = s_CurrentWindow;
            if (w == null)
                return;
            int id = GUIUtility.GetControlID(s_DragHint, FocusType.Passive);
            Event e = Event.current;
            switch (e.type)
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        s_DragStartMouse = GUIUtility.GUIToScreenPoint(e.mousePosition);
                        s_DragStartRect = w.rect;
                        e.Use();
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                    {
                        Vector2 now = GUIUtility.GUIToScreenPoint(e.mousePosition);
                        w.rect = new Rect(s_DragStartRect.x + now.x - s_DragStartMouse.x, s_DragStartRect.y + now.y - s_DragStartMouse.y,
                            w.rect.width, w.rect.height);
                        w.moved = true;
                        e.Use();
                    }
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                    }
                    break;
            }
        }
        public static void DragWindow() { DragWindow(new Rect(0f, 0f, 10000f, 10000f)); }

        public static void BringWindowToFront(int windowID)
        {
            WindowRecord w = FindWindow(windowID);
            if (w != null)
            {
                s_Windows.Remove(w);
                s_Windows.Add(w);
            }
        }

        // Controls inside a window count their own IDs, so the same control has the same
        // ID whichever order the windows are walked in.
        internal static bool InWindow { get { return s_CurrentWindow != null; } }
        internal static int NextWindowControlID()
        {
            WindowRecord w = s_CurrentWindow;
            return unchecked((int)0x40000000 | ((w.id & 0x3fff) << 16) | (++w.nextControl & 0xffff));
        }

        // The windows pass (the dispatcher's, with its own begin and end of the GUI).
        internal static void BeginWindows(int skinMode, IDList idList, int layoutType)
        {
            // The windows of a destroyed behaviour go with it.
            s_Windows.RemoveAll(delegate(WindowRecord w)
            {
                Object owner = w.func != null ? w.func.Target as Object : null;
                return !ReferenceEquals(owner, null) && owner == null;
            });
            Event e = Event.current;
            if (e == null || e.type == EventType.Repaint)
                return;   // drawn at the end of the behaviour the dispatcher picks
            if (e.type == EventType.Layout)
            {
                GUILayoutUtility.ForgetUnusedOwners();
                // A window that was not asked for since the last Layout is gone.
                s_Windows.RemoveAll(delegate(WindowRecord w) { return !w.seen; });
                foreach (WindowRecord w in s_Windows.ToArray())
                {
                    w.seen = false;
                    RunWindow(w);
                }
                return;
            }
            if (e.type == EventType.MouseDown)
                for (int i = s_Windows.Count - 1; i >= 0; --i)
                    if (s_Windows[i].rect.Contains(e.mousePosition))
                    {
                        BringWindowToFront(s_Windows[i].id);
                        break;
                    }
            WindowRecord[] frontToBack = s_Windows.ToArray();
            Array.Reverse(frontToBack);
            foreach (WindowRecord w in frontToBack)
            {
                EventType type = e.type;
                bool inside = w.rect.Contains(e.mousePosition);
                RunWindow(w);
                if (e.type == EventType.Used)
                    break;
                // A window's body takes the clicks that land on it.
                if (inside && (type == EventType.MouseDown || type == EventType.MouseUp || type == EventType.ScrollWheel))
                {
                    e.Use();
                    break;
                }
            }
        }
        internal static void EndWindows() {}

        // At the end of the behaviour that the dispatcher asks to process the windows:
        // the repaint draws them back to front above what that behaviour drew.
        internal static void DrawWindows()
        {
            Event e = Event.current;
            if (e == null || e.type != EventType.Repaint)
                return;
            foreach (WindowRecord w in s_Windows.ToArray())
                RunWindow(w);
        }

        static void RunWindow(WindowRecord w)
        {
            Event e = Event.current;
            if (e.type != EventType.Layout && !w.laidOut)
            {
                // A window asked for after this frame's Layout is laid out first.
                EventType type = e.type;
                e.type = EventType.Layout;
                RunWindowBody(w);
                e.type = type;
            }
            RunWindowBody(w);
        }

        static void RunWindowBody(WindowRecord w)
        {
            Event e = Event.current;
            bool layout = e.type == EventType.Layout;
            WindowRecord outer = s_CurrentWindow;
            GUISkin outerSkin = s_Skin;
            if (!GUISkin.IsMissing(w.skin))
                s_Skin = w.skin;
            s_CurrentWindow = w;
            w.nextControl = 0;
            bool front = s_Windows.Count > 0 && s_Windows[s_Windows.Count - 1] == w;
            if (e.type == EventType.Repaint)
                w.style.Draw(w.rect, w.title, false, false, front, false);
            RectOffset pad = w.style.padding;
            GUIClip.Push(w.rect, new Vector2(0f, 0f), new Vector2(0f, 0f), false);
            GUILayoutUtility.LayoutCache outerLayout = GUILayoutUtility.Select(w.layout,
                new Rect(pad.left, pad.top, Math.Max(0f, w.rect.width - pad.horizontal), Math.Max(0f, w.rect.height - pad.vertical)));
            try
            {
                if (w.func != null)
                    w.func(w.id);
                if (layout)
                {
                    GUILayoutUtility.Layout();
                    if (w.autoLayout)
                    {
                        Vector2 need = GUILayoutUtility.RootMinimum();
                        float width = Math.Max(w.rect.width, need.x + pad.horizontal), height = Math.Max(w.rect.height, need.y + pad.vertical);
                        if (width != w.rect.width || height != w.rect.height)
                        {
                            w.rect = new Rect(w.rect.x, w.rect.y, width, height);
                            GUILayoutUtility.SetFirstRootPlace(new Rect(pad.left, pad.top, width - pad.horizontal, height - pad.vertical));
                            GUILayoutUtility.Layout();
                        }
                    }
                    w.laidOut = true;
                }
            }
            finally
            {
                GUILayoutUtility.Restore(outerLayout);
                GUIClip.Pop();
                s_CurrentWindow = outer;
                s_Skin = outerSkin;
            }
        }

        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor, ref Color contentColor);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetEnabled(bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InitializeGUIClipTexture();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InternalRepaintEditorWindow();
    }
}
