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
        static readonly int s_TextAreaHint = "TextArea".GetHashCode();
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
            // Scroll views left open by an OnGUI that ended through an exception.
            if (GUIUtility.guiDepth == 1)
                s_ScrollViews.Clear();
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
        // One line of text: a click gives it keyboard focus and places the cursor; typed
        // characters go in at the cursor, over the selection.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_TextFieldHint, FocusType.Keyboard, position);
            return DoTextField(position, id, text, false, maxLength, style);
        }

        public static string TextArea(Rect position, string text) { return TextArea(position, text, -1, skin.textArea); }
        public static string TextArea(Rect position, string text, int maxLength) { return TextArea(position, text, maxLength, skin.textArea); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return TextArea(position, text, -1, style); }
        // Several lines: the return key starts a new line, tab inserts a tab, and the
        // arrows move over laid-out (wrapped) lines.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_TextAreaHint, FocusType.Keyboard, position);
            return DoTextField(position, id, text, true, maxLength, style);
        }

        static readonly Dictionary<int, TextEditor> s_Editors = new Dictionary<int, TextEditor>();

        // The editing state of a text control, made when it is first focused.
        static TextEditor EditorFor(int id, string text, bool multiline, Rect position, GUIStyle style)
        {
            TextEditor editor;
            if (!s_Editors.TryGetValue(id, out editor))
            {
                // Only the focused control's state matters; those of controls long gone are dropped.
                if (s_Editors.Count >= 16)
                    s_Editors.Clear();
                editor = new TextEditor();
                editor.controlID = id;
                s_Editors[id] = editor;
            }
            editor.content.text = text;
            editor.multiline = multiline;
            editor.position = position;
            editor.style = style;
            editor.Clamp();
            return editor;
        }

        internal static string DoTextField(Rect position, int id, string text, bool multiline, int maxLength, GUIStyle style)
        {
            if (text == null)
                text = "";
            Event e = Event.current;
            bool focused = GUIUtility.keyboardControl == id;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (s_Enabled && position.Contains(e.mousePosition))
                    {
                        TextEditor editor = EditorFor(id, text, multiline, position, style);
                        GUIUtility.hotControl = id;
                        GUIUtility.TakeTextFocus(id);
                        editor.MoveCursorToPosition(e.mousePosition, focused && e.shift);
                        if (e.clickCount >= 2)
                            editor.SelectAll();
                        e.Use();
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                    {
                        EditorFor(id, text, multiline, position, style).MoveCursorToPosition(e.mousePosition, true);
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
                {
                    if (!focused || !s_Enabled)
                        break;
                    TextEditor editor = EditorFor(id, text, multiline, position, style);
                    char c = e.character;
                    bool room = maxLength < 0 || text.Length < maxLength || editor.hasSelection;
                    if (editor.HandleKeyEvent(e))
                        e.Use();
                    else if (c == '\n' || c == '\t')
                    {
                        // A one-line field leaves these to the game (return to submit, tab to move on).
                        if (!multiline)
                            break;
                        if (room)
                            editor.Insert(c);
                        e.Use();
                    }
                    else if (c >= ' ' && c != '\x7f')
                    {
                        if (room)
                            editor.Insert(c);
                        e.Use();
                    }
                    string edited = editor.content.text;
                    if (maxLength >= 0 && edited.Length > maxLength)
                    {
                        edited = edited.Substring(0, maxLength);
                        editor.content.text = edited;
                        editor.Clamp();
                    }
                    if (edited != text)
                    {
                        text = edited;
                        changed = true;
                    }
                    break;
                }
                case EventType.Repaint:
                    if (focused)
                    {
                        GUIUtility.textFieldInput = true;
                        TextEditor editor = EditorFor(id, text, multiline, position, style);
                        style.DrawWithTextSelection(position, GUIContent.Temp(text), id, editor.pos, editor.selectPos);
                    }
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
            return BeginScrollView(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }

        // What EndScrollView undoes: whether the pointer was moved away from the content
        // because the press landed outside the visible part.
        struct ScrollViewFrame
        {
            public bool movedPointer;
            public Vector2 pointer;
        }
        static readonly Stack<ScrollViewFrame> s_ScrollViews = new Stack<ScrollViewFrame>();
        static readonly int s_ScrollViewHint = "ScrollView".GetHashCode();
        static readonly int s_ScrollbarHint = "Scrollbar".GetHashCode();

        internal static float ScrollbarThickness(GUIStyle style, bool horizontal)
        {
            if (style == null)
                style = GUIStyle.none;
            float size = horizontal ? style.fixedHeight : style.fixedWidth;
            return (size > 0f ? size : 15f) + (horizontal ? style.margin.vertical : style.margin.horizontal);
        }

        // Which bars a view of that content in that place shows: a bar takes room from
        // the other axis, so one bar may bring the other.
        internal static void ScrollBarsNeeded(Rect position, Rect viewRect, bool alwaysH, bool alwaysV, float hThickness, float vThickness,
            out bool needH, out bool needV)
        {
            needH = alwaysH || viewRect.width > position.width;
            needV = alwaysV || viewRect.height > position.height - (needH ? hThickness : 0f);
            if (needV && !needH)
                needH = viewRect.width > position.width - vThickness;
        }

        // The content, viewRect in size, is drawn in position less the bars, moved by
        // scrollPosition; the wheel and the bars change scrollPosition.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            // The bars take their IDs whether they show or not, so that the controls
            // inside keep theirs when a bar comes or goes.
            int id = GUIUtility.GetControlID(s_ScrollViewHint, FocusType.Passive);
            int hID = GUIUtility.GetControlID(s_ScrollbarHint, FocusType.Passive);
            int vID = GUIUtility.GetControlID(s_ScrollbarHint, FocusType.Passive);
            Event e = Event.current;
            if (horizontalScrollbar == null) horizontalScrollbar = GUIStyle.none;
            if (verticalScrollbar == null) verticalScrollbar = GUIStyle.none;
            float hThickness = ScrollbarThickness(horizontalScrollbar, true), vThickness = ScrollbarThickness(verticalScrollbar, false);
            bool needH, needV;
            ScrollBarsNeeded(position, viewRect, alwaysShowHorizontal, alwaysShowVertical, hThickness, vThickness, out needH, out needV);
            Rect clip = new Rect(position.x, position.y, Math.Max(0f, position.width - (needV ? vThickness : 0f)),
                Math.Max(0f, position.height - (needH ? hThickness : 0f)));
            float maxX = Math.Max(0f, viewRect.width - clip.width), maxY = Math.Max(0f, viewRect.height - clip.height);
            // The Layout event of a laid-out view does not know the view's size yet.
            if (e.type != EventType.Layout)
            {
                scrollPosition.x = Math.Min(maxX, Math.Max(0f, scrollPosition.x));
                scrollPosition.y = Math.Min(maxY, Math.Max(0f, scrollPosition.y));
            }

            if (e.type == EventType.ScrollWheel && position.Contains(e.mousePosition))
            {
                // Lines of 20 pixels; a wheel over a view that cannot move that way is left to others.
                Vector2 before = scrollPosition;
                scrollPosition.x = Math.Min(maxX, Math.Max(0f, scrollPosition.x + e.delta.x * 20f));
                scrollPosition.y = Math.Min(maxY, Math.Max(0f, scrollPosition.y + e.delta.y * 20f));
                if (scrollPosition.x != before.x || scrollPosition.y != before.y)
                    e.Use();
            }
            if (e.type == EventType.Repaint && background != null && background != GUIStyle.none)
                background.Draw(position, GUIContent.none, id);
            if (needH)
            {
                Rect bar = new Rect(position.x + horizontalScrollbar.margin.left, clip.yMax + horizontalScrollbar.margin.top,
                    Math.Max(0f, clip.width - horizontalScrollbar.margin.horizontal), hThickness - horizontalScrollbar.margin.vertical);
                scrollPosition.x = DoScrollbar(hID, bar, scrollPosition.x, clip.width, 0f, Math.Max(viewRect.width, clip.width), horizontalScrollbar, true);
            }
            if (needV)
            {
                Rect bar = new Rect(clip.xMax + verticalScrollbar.margin.left, position.y + verticalScrollbar.margin.top,
                    vThickness - verticalScrollbar.margin.horizontal, Math.Max(0f, clip.height - verticalScrollbar.margin.vertical));
                scrollPosition.y = DoScrollbar(vID, bar, scrollPosition.y, clip.height, 0f, Math.Max(viewRect.height, clip.height), verticalScrollbar, false);
            }

            ScrollViewFrame frame = new ScrollViewFrame();
            // A press or wheel outside the visible part is not for the content scrolled under it.
            if ((e.type == EventType.MouseDown || e.type == EventType.ScrollWheel) && !clip.Contains(e.mousePosition))
            {
                frame.movedPointer = true;
                frame.pointer = e.mousePosition;
            }
            GUIClip.Push(clip, new Vector2(-scrollPosition.x - viewRect.x, -scrollPosition.y - viewRect.y), new Vector2(0f, 0f), false);
            if (frame.movedPointer)
                e.mousePosition = new Vector2(-1e6f, -1e6f);
            s_ScrollViews.Push(frame);
            return scrollPosition;
        }

        public static void EndScrollView()
        {
            GUIClip.Pop();
            if (s_ScrollViews.Count == 0)
                return;
            ScrollViewFrame frame = s_ScrollViews.Pop();
            if (frame.movedPointer && Event.current != null && Event.current.type != EventType.Used)
                Event.current.mousePosition = frame.pointer;
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return HorizontalScrollbar(position, value, size, leftValue, rightValue, skin.horizontalScrollbar);
        }
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return DoScrollbar(GUIUtility.GetControlID(s_ScrollbarHint, FocusType.Passive), position, value, size, leftValue, rightValue, style, true);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return VerticalScrollbar(position, value, size, topValue, bottomValue, skin.verticalScrollbar);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return DoScrollbar(GUIUtility.GetControlID(s_ScrollbarHint, FocusType.Passive), position, value, size, topValue, bottomValue, style, false);
        }

        // The thumb of a bar style is the skin's style named after it with "thumb".
        static GUIStyle ThumbOf(GUIStyle bar, bool horizontal)
        {
            GUIStyle thumb = !string.IsNullOrEmpty(bar.name) ? skin.FindStyle(bar.name + "thumb") : null;
            if (thumb == null)
                thumb = horizontal ? skin.horizontalScrollbarThumb : skin.verticalScrollbarThumb;
            return thumb ?? GUIStyle.none;
        }

        // Where the thumb of a bar is grabbed, from the thumb's start, while it is dragged.
        static float s_ThumbGrab;

        // A bar over the range [low, high] whose thumb covers size of it and starts at
        // value: the thumb is dragged, a press on the track beside it moves one page.
        static float DoScrollbar(int id, Rect position, float value, float size, float low, float high, GUIStyle style, bool horizontal)
        {
            float range = high - low;
            float limit = Math.Max(low, high - size);
            value = Math.Min(limit, Math.Max(low, value));
            float trackStart = horizontal ? position.x + style.padding.left : position.y + style.padding.top;
            float track = Math.Max(0f, horizontal ? position.width - style.padding.horizontal : position.height - style.padding.vertical);
            float thumbLength = range > 0f ? Math.Min(track, Math.Max(Math.Min(10f, track), track * size / range)) : track;
            float travel = track - thumbLength;
            float thumbStart = trackStart + (limit > low ? (value - low) / (limit - low) * travel : 0f);
            Event e = Event.current;
            float pointer = horizontal ? e.mousePosition.x : e.mousePosition.y;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (!s_Enabled || !position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    e.Use();
                    if (pointer >= thumbStart && pointer < thumbStart + thumbLength)
                        s_ThumbGrab = pointer - thumbStart;
                    else
                    {
                        // A page towards the press; the thumb then follows the drag from its middle.
                        float paged = Math.Min(limit, Math.Max(low, value + (pointer < thumbStart ? -size : size)));
                        if (paged != value)
                            changed = true;
                        s_ThumbGrab = thumbLength * 0.5f;
                        return paged;
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl != id)
                        break;
                    e.Use();
                    if (travel > 0f)
                    {
                        float dragged = low + (pointer - s_ThumbGrab - trackStart) / travel * (limit - low);
                        dragged = Math.Min(limit, Math.Max(low, dragged));
                        if (dragged != value)
                            changed = true;
                        return dragged;
                    }
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                    }
                    break;
                case EventType.Repaint:
                    style.Draw(position, GUIContent.none, id);
                    Rect thumb = horizontal ? new Rect(thumbStart, position.y + style.padding.top, thumbLength, position.height - style.padding.vertical)
                                            : new Rect(position.x + style.padding.left, thumbStart, position.width - style.padding.horizontal, thumbLength);
                    ThumbOf(style, horizontal).Draw(thumb, GUIContent.none, id);
                    break;
            }
            return value;
        }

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
