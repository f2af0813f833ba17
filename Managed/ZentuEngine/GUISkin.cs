using System;
using System.Collections.Generic;

namespace ZentuEngine
{
    // The styles of the GUI controls. The game's skin is read from the built-in resources
    // (its styles' backgrounds are textures there); without them a plain skin made here,
    // with no native part and no backgrounds, is used.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUISkin : ScriptableObject
    {
        Font m_Font;
        GUIStyle m_Box, m_Button, m_Toggle, m_Label, m_TextField, m_TextArea, m_Window;
        GUIStyle m_HorizontalSlider, m_HorizontalSliderThumb, m_VerticalSlider, m_VerticalSliderThumb;
        GUIStyle m_HorizontalScrollbar, m_VerticalScrollbar, m_ScrollView;
        GUIStyle m_HorizontalScrollbarThumb, m_VerticalScrollbarThumb;
        GUIStyle[] m_CustomStyles;
        [NonSerialized] GUISettings m_Settings;
        // Styles by lower-case name, built styles first; made again when a style list changes.
        [NonSerialized] Dictionary<string, GUIStyle> m_Styles;
        [NonSerialized] HashSet<string> m_Reported;
        [NonSerialized] bool m_ManagedOnly;

        public GUISkin() {}
        GUISkin(bool managedOnly) : base(managedOnly) { m_ManagedOnly = managedOnly; }

        // Null or destroyed; the plain skin has no native part and is never destroyed.
        internal static bool IsMissing(GUISkin skin)
        {
            return ReferenceEquals(skin, null) || (!skin.m_ManagedOnly && skin == null);
        }

        // Makes the skin's font, when it has one, the default of styles that name none.
        internal void MakeCurrent()
        {
            if (m_Font != null)
                GUIStyle.SetDefaultFont(m_Font);
        }

        public Font font { get { return m_Font; } set { m_Font = value; GUIStyle.SetDefaultFont(value); } }
        public GUIStyle box { get { return m_Box; } set { m_Box = value; m_Styles = null; } }
        public GUIStyle button { get { return m_Button; } set { m_Button = value; m_Styles = null; } }
        public GUIStyle toggle { get { return m_Toggle; } set { m_Toggle = value; m_Styles = null; } }
        public GUIStyle label { get { return m_Label; } set { m_Label = value; m_Styles = null; } }
        public GUIStyle textField { get { return m_TextField; } set { m_TextField = value; m_Styles = null; } }
        public GUIStyle textArea { get { return m_TextArea; } set { m_TextArea = value; m_Styles = null; } }
        public GUIStyle window { get { return m_Window; } set { m_Window = value; m_Styles = null; } }
        public GUIStyle horizontalSlider { get { return m_HorizontalSlider; } set { m_HorizontalSlider = value; m_Styles = null; } }
        public GUIStyle horizontalSliderThumb { get { return m_HorizontalSliderThumb; } set { m_HorizontalSliderThumb = value; m_Styles = null; } }
        public GUIStyle verticalSlider { get { return m_VerticalSlider; } set { m_VerticalSlider = value; m_Styles = null; } }
        public GUIStyle verticalSliderThumb { get { return m_VerticalSliderThumb; } set { m_VerticalSliderThumb = value; m_Styles = null; } }
        public GUIStyle horizontalScrollbar { get { return m_HorizontalScrollbar; } set { m_HorizontalScrollbar = value; m_Styles = null; } }
        public GUIStyle verticalScrollbar { get { return m_VerticalScrollbar; } set { m_VerticalScrollbar = value; m_Styles = null; } }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; m_Styles = null; } }
        public GUIStyle horizontalScrollbarThumb { get { return m_HorizontalScrollbarThumb; } set { m_HorizontalScrollbarThumb = value; m_Styles = null; } }
        public GUIStyle verticalScrollbarThumb { get { return m_VerticalScrollbarThumb; } set { m_VerticalScrollbarThumb = value; m_Styles = null; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; m_Styles = null; } }

        // The style of that name (any case) among the skin's own and its custom styles;
        // none gives null.
        public GUIStyle FindStyle(string styleName)
        {
            if (styleName == null)
                return null;
            if (m_Styles == null)
                BuildStyleTable();
            GUIStyle style;
            return m_Styles.TryGetValue(styleName.ToLowerInvariant(), out style) ? style : null;
        }

        // The same, but a missing style is reported and drawn as no style at all.
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            // Once a name: controls ask again in every event.
            if (m_Reported == null)
                m_Reported = new HashSet<string>();
            if (m_Reported.Add(styleName ?? ""))
                Debug.LogWarning("GUISkin '" + SkinName() + "' has no style named '" + styleName + "'; the control is drawn without a style");
            return GUIStyle.none;
        }

        string SkinName()
        {
            try { return m_ManagedOnly ? "plain" : name; } catch (Exception) { return ""; }
        }

        void BuildStyleTable()
        {
            Dictionary<string, GUIStyle> table = new Dictionary<string, GUIStyle>();
            GUIStyle[] own = { m_Box, m_Button, m_Toggle, m_Label, m_TextField, m_TextArea, m_Window, m_HorizontalSlider,
                m_HorizontalSliderThumb, m_VerticalSlider, m_VerticalSliderThumb, m_HorizontalScrollbar, m_VerticalScrollbar,
                m_ScrollView, m_HorizontalScrollbarThumb, m_VerticalScrollbarThumb };
            foreach (GUIStyle style in own)
                Add(table, style);
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    Add(table, style);
            m_Styles = table;
        }

        // The first style of a name wins, as a built style does over a custom one.
        static void Add(Dictionary<string, GUIStyle> table, GUIStyle style)
        {
            if (style == null || string.IsNullOrEmpty(style.name))
                return;
            string key = style.name.ToLowerInvariant();
            if (!table.ContainsKey(key))
                table.Add(key, style);
        }
        public GUISettings settings { get { if (m_Settings == null) m_Settings = new GUISettings(); return m_Settings; } }

        static GUIStyle Make(string name, Color text, int pad, TextAnchor alignment, bool wrap)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            foreach (GUIStyleState state in new GUIStyleState[] { style.normal, style.hover, style.active, style.focused, style.onNormal, style.onHover, style.onActive, style.onFocused })
                state.textColor = text;
            style.padding = new RectOffset(pad, pad, pad / 2 + 1, pad / 2 + 1);
            style.margin = new RectOffset(4, 4, 4, 4);
            style.border = new RectOffset(6, 6, 6, 6);
            style.alignment = alignment;
            style.wordWrap = wrap;
            return style;
        }

        internal static GUISkin MakeDefault()
        {
            GUISkin skin = new GUISkin(true);
            Color light = new Color(0.9f, 0.9f, 0.9f, 1f);
            skin.m_Box = Make("box", light, 4, TextAnchor.UpperCenter, false);
            skin.m_Button = Make("button", light, 6, TextAnchor.MiddleCenter, false);
            skin.m_Toggle = Make("toggle", light, 4, TextAnchor.UpperLeft, false);
            skin.m_Toggle.padding = new RectOffset(15, 0, 3, 0);
            skin.m_Label = Make("label", light, 2, TextAnchor.UpperLeft, true);
            skin.m_TextField = Make("textfield", light, 3, TextAnchor.UpperLeft, false);
            skin.m_TextField.clipping = TextClipping.Clip;
            skin.m_TextArea = Make("textarea", light, 3, TextAnchor.UpperLeft, true);
            skin.m_Window = Make("window", light, 8, TextAnchor.UpperCenter, false);
            skin.m_Window.padding = new RectOffset(8, 8, 20, 8);
            skin.m_HorizontalSlider = Make("horizontalslider", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_HorizontalSlider.fixedHeight = 12f;
            skin.m_HorizontalSliderThumb = Make("horizontalsliderthumb", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_HorizontalSliderThumb.fixedWidth = 10f;
            skin.m_HorizontalSliderThumb.fixedHeight = 12f;
            skin.m_VerticalSlider = Make("verticalslider", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_VerticalSlider.fixedWidth = 12f;
            skin.m_VerticalSliderThumb = Make("verticalsliderthumb", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_VerticalSliderThumb.fixedWidth = 12f;
            skin.m_VerticalSliderThumb.fixedHeight = 10f;
            skin.m_HorizontalScrollbar = Make("horizontalscrollbar", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_HorizontalScrollbar.fixedHeight = 15f;
            skin.m_HorizontalScrollbar.margin = new RectOffset(1, 1, 1, 1);
            skin.m_VerticalScrollbar = Make("verticalscrollbar", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_VerticalScrollbar.fixedWidth = 15f;
            skin.m_VerticalScrollbar.margin = new RectOffset(1, 1, 1, 1);
            skin.m_ScrollView = Make("scrollview", light, 0, TextAnchor.UpperLeft, false);
            skin.m_HorizontalScrollbarThumb = Make("horizontalscrollbarthumb", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_HorizontalScrollbarThumb.fixedHeight = 13f;
            skin.m_VerticalScrollbarThumb = Make("verticalscrollbarthumb", light, 0, TextAnchor.MiddleLeft, false);
            skin.m_VerticalScrollbarThumb.fixedWidth = 13f;
            GUIStyle hint = Make("hint", new Color(0.62f, 0.72f, 0.86f, 1f), 2, TextAnchor.UpperLeft, true);
            hint.padding = new RectOffset(2, 2, 1, 1);
            skin.m_CustomStyles = new GUIStyle[] { hint };
            return skin;
        }
    }
}
