using System;
using System.Collections.Generic;

namespace ZentuEngine
{
    // A size rule for one laid-out control.
    public sealed class GUILayoutOption
    {
        internal enum Type { FixedWidth, FixedHeight, MinWidth, MinHeight, ExpandWidth, ExpandHeight }
        internal Type type;
        internal float value;
        internal GUILayoutOption(Type type, float value) { this.type = type; this.value = value; }
    }

    // The laid-out controls: each asks GUILayoutUtility for the next place in the group
    // it is in, so that the same calls in the same order give the same places in every event.
    public class GUILayout
    {
        public static GUILayoutOption Width(float width) { return new GUILayoutOption(GUILayoutOption.Type.FixedWidth, width); }
        public static GUILayoutOption Height(float height) { return new GUILayoutOption(GUILayoutOption.Type.FixedHeight, height); }
        public static GUILayoutOption MinWidth(float width) { return new GUILayoutOption(GUILayoutOption.Type.MinWidth, width); }
        public static GUILayoutOption MinHeight(float height) { return new GUILayoutOption(GUILayoutOption.Type.MinHeight, height); }
        public static GUILayoutOption ExpandWidth(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.ExpandWidth, expand ? 1f : 0f); }
        public static GUILayoutOption ExpandHeight(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.ExpandHeight, expand ? 1f : 0f); }

        public static void Label(string text, params GUILayoutOption[] options) { Label(GUIContent.Temp(text), GUI.skin.label, options); }
        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static void Box(string text, params GUILayoutOption[] options) { Box(GUIContent.Temp(text), GUI.skin.box, options); }
        public static void Box(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static bool Button(string text, params GUILayoutOption[] options) { return Button(GUIContent.Temp(text), GUI.skin.button, options); }
        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static bool Toggle(bool value, string text, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(text), GUI.skin.toggle, options); }
        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style); }
        public static string TextField(string text, params GUILayoutOption[] options) { return TextField(text, -1, GUI.skin.textField, options); }
        public static string TextField(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.TextField(GUILayoutUtility.GetRect(GUIContent.Temp(text != null && text.Length > 0 ? text : " "), style, options), text, maxLength, style);
        }
        public static float HorizontalSlider(float value, float leftValue, float rightValue, params GUILayoutOption[] options)
        {
            GUIStyle slider = GUI.skin.horizontalSlider;
            Rect place = GUILayoutUtility.GetRect(new GUIContent(""), slider, options);
            return GUI.HorizontalSlider(place, value, leftValue, rightValue, slider, GUI.skin.horizontalSliderThumb);
        }
        public static void Space(float pixels) { GUILayoutUtility.Space(pixels); }
        public static void FlexibleSpace() {}

        public static void BeginHorizontal(params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(true); }
        public static void EndHorizontal() { GUILayoutUtility.EndGroup(); }
        public static void BeginVertical(params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(false); }
        public static void EndVertical() { GUILayoutUtility.EndGroup(); }

        public static void BeginArea(Rect screenRect) { GUI.BeginGroup(screenRect); GUILayoutUtility.BeginArea(screenRect.width); }
        public static void BeginArea(Rect screenRect, string text) { GUI.BeginGroup(screenRect, GUIContent.Temp(text), GUI.skin.box); GUILayoutUtility.BeginArea(screenRect.width); }
        public static void EndArea() { GUILayoutUtility.EndArea(); GUI.EndGroup(); }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text)
        {
            return GUI.Window(id, screenRect, delegate(int windowID)
            {
                GUIStyle style = GUI.skin.window;
                GUILayoutUtility.BeginArea(screenRect.width - style.padding.horizontal, style.padding.left, style.padding.top, 0f);
                try { func(windowID); }
                finally { GUILayoutUtility.EndArea(); }
            }, GUIContent.Temp(text), GUI.skin.window);
        }
    }

    public class GUILayoutUtility
    {
        sealed class Group
        {
            public bool horizontal;
            public float x, y;          // where the next control goes
            public float left, top;     // the group's origin
            public float width;         // 0: as wide as its widest control
            public float right;         // padding kept on the right
            public float extentX, extentY;
        }

        static readonly Stack<Group> s_Groups = new Stack<Group>();

        internal static void Begin()
        {
            s_Groups.Clear();
            s_Groups.Push(new Group());
        }

        static Group Top
        {
            get
            {
                if (s_Groups.Count == 0)
                    Begin();
                return s_Groups.Peek();
            }
        }

        internal static void BeginArea(float width) { BeginArea(width, 0f, 0f, 0f); }
        internal static void BeginArea(float width, float left, float top, float right)
        {
            Group g = new Group();
            g.left = g.x = left;
            g.top = g.y = top;
            g.width = width;
            g.right = right;
            s_Groups.Push(g);
        }

        internal static void EndArea()
        {
            if (s_Groups.Count > 1)
                s_Groups.Pop();
        }

        internal static void BeginGroup(bool horizontal)
        {
            Group parent = Top;
            Group g = new Group();
            g.horizontal = horizontal;
            g.left = g.x = parent.x;
            g.top = g.y = parent.y;
            g.width = parent.horizontal ? 0f : AvailableWidth(parent);
            s_Groups.Push(g);
        }

        internal static void EndGroup()
        {
            if (s_Groups.Count <= 1)
                return;
            Group g = s_Groups.Pop();
            Advance(Top, g.left, g.top, g.extentX - g.left, g.extentY - g.top);
        }

        static float AvailableWidth(Group g)
        {
            return g.width > 0f ? Math.Max(0f, g.left + g.width - g.right - g.x) : 0f;
        }

        static void Advance(Group g, float x, float y, float width, float height)
        {
            if (g.horizontal)
                g.x = x + width;
            else
                g.y = y + height;
            g.extentX = Math.Max(g.extentX, x + width);
            g.extentY = Math.Max(g.extentY, y + height);
        }

        internal static void Space(float pixels)
        {
            Group g = Top;
            Advance(g, g.x, g.y, g.horizontal ? pixels : 0f, g.horizontal ? 0f : pixels);
        }

        // The next place in the current group for a control of that content and style.
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            Group g = Top;
            Vector2 size = style.CalcSize(content);
            bool expandWidth = style.stretchWidth && !g.horizontal && style.fixedWidth == 0f;
            float minWidth = 0f, minHeight = 0f;
            if (options != null)
                foreach (GUILayoutOption option in options)
                    switch (option.type)
                    {
                        case GUILayoutOption.Type.FixedWidth: size.x = option.value; expandWidth = false; break;
                        case GUILayoutOption.Type.FixedHeight: size.y = option.value; break;
                        case GUILayoutOption.Type.MinWidth: minWidth = option.value; break;
                        case GUILayoutOption.Type.MinHeight: minHeight = option.value; break;
                        case GUILayoutOption.Type.ExpandWidth: expandWidth = option.value != 0f && !g.horizontal; break;
                        case GUILayoutOption.Type.ExpandHeight: break;
                    }
            RectOffset margin = style.margin;
            float x = g.x + margin.left, y = g.y + margin.top;
            if (expandWidth && g.width > 0f)
                size.x = Math.Max(size.x, g.left + g.width - g.right - x - margin.right);
            size.x = Math.Max(size.x, minWidth);
            size.y = Math.Max(size.y, minHeight);
            Advance(g, g.x, g.y, margin.left + size.x + margin.right, margin.top + size.y + margin.bottom);
            return new Rect(x, y, size.x, size.y);
        }
    }
}
