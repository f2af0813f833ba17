using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1
    }

    // How a control is measured and drawn. The fields up to m_FontStyle are read in
    // place by native code into the style's record (checked when the assembly loads);
    // call the setters, which refresh the record.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUIStyle
    {
        [NonSerialized] internal IntPtr m_Ptr;
        string m_Name = "";
        GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
        RectOffset m_Border, m_Padding, m_Margin, m_Overflow;
        Font m_Font;
        int m_ImagePosition;
        int m_Alignment;
        bool m_WordWrap;
        int m_TextClipping;
        Vector2 m_ContentOffset;
        Vector2 m_ClipOffset;
        float m_FixedWidth;
        float m_FixedHeight;
        int m_FontSize;
        int m_FontStyle;
        bool m_StretchWidth = true;
        bool m_StretchHeight;

        static GUIStyle s_None;

        public GUIStyle()
        {
            m_Normal = new GUIStyleState(); m_Hover = new GUIStyleState(); m_Active = new GUIStyleState(); m_Focused = new GUIStyleState();
            m_OnNormal = new GUIStyleState(); m_OnHover = new GUIStyleState(); m_OnActive = new GUIStyleState(); m_OnFocused = new GUIStyleState();
            m_Border = new RectOffset(); m_Padding = new RectOffset(); m_Margin = new RectOffset(); m_Overflow = new RectOffset();
            Init();
            Internal_ApplyToCache();
        }

        public GUIStyle(GUIStyle other) : this()
        {
            m_Name = other.m_Name;
            m_Normal = Copy(other.m_Normal); m_Hover = Copy(other.m_Hover); m_Active = Copy(other.m_Active); m_Focused = Copy(other.m_Focused);
            m_OnNormal = Copy(other.m_OnNormal); m_OnHover = Copy(other.m_OnHover); m_OnActive = Copy(other.m_OnActive); m_OnFocused = Copy(other.m_OnFocused);
            m_Border = Copy(other.m_Border); m_Padding = Copy(other.m_Padding); m_Margin = Copy(other.m_Margin); m_Overflow = Copy(other.m_Overflow);
            m_Font = other.m_Font; m_ImagePosition = other.m_ImagePosition; m_Alignment = other.m_Alignment; m_WordWrap = other.m_WordWrap;
            m_TextClipping = other.m_TextClipping; m_ContentOffset = other.m_ContentOffset; m_ClipOffset = other.m_ClipOffset;
            m_FixedWidth = other.m_FixedWidth; m_FixedHeight = other.m_FixedHeight; m_FontSize = other.m_FontSize; m_FontStyle = other.m_FontStyle;
            m_StretchWidth = other.m_StretchWidth; m_StretchHeight = other.m_StretchHeight;
            Internal_ApplyToCache();
        }

        ~GUIStyle() { Cleanup(); }

        static GUIStyleState Copy(GUIStyleState s) { GUIStyleState c = new GUIStyleState(); if (s != null) { c.background = s.background; c.textColor = s.textColor; } return c; }
        static RectOffset Copy(RectOffset o) { return o != null ? new RectOffset(o.left, o.right, o.top, o.bottom) : new RectOffset(); }

        // A style named in a control call is the current skin's style of that name.
        public static implicit operator GUIStyle(string styleName) { return GUI.skin.GetStyle(styleName); }

        public static GUIStyle none { get { if (s_None == null) s_None = new GUIStyle(); return s_None; } }

        public string name { get { return m_Name; } set { m_Name = value; } }
        public GUIStyleState normal { get { return m_Normal; } set { m_Normal = value; Internal_ApplyToCache(); } }
        public GUIStyleState hover { get { return m_Hover; } set { m_Hover = value; Internal_ApplyToCache(); } }
        public GUIStyleState active { get { return m_Active; } set { m_Active = value; Internal_ApplyToCache(); } }
        public GUIStyleState focused { get { return m_Focused; } set { m_Focused = value; Internal_ApplyToCache(); } }
        public GUIStyleState onNormal { get { return m_OnNormal; } set { m_OnNormal = value; Internal_ApplyToCache(); } }
        public GUIStyleState onHover { get { return m_OnHover; } set { m_OnHover = value; Internal_ApplyToCache(); } }
        public GUIStyleState onActive { get { return m_OnActive; } set { m_OnActive = value; Internal_ApplyToCache(); } }
        public GUIStyleState onFocused { get { return m_OnFocused; } set { m_OnFocused = value; Internal_ApplyToCache(); } }
        public RectOffset border { get { return m_Border; } set { m_Border = value; Internal_ApplyToCache(); } }
        public RectOffset padding { get { return m_Padding; } set { m_Padding = value; Internal_ApplyToCache(); } }
        public RectOffset margin { get { return m_Margin; } set { m_Margin = value; Internal_ApplyToCache(); } }
        public RectOffset overflow { get { return m_Overflow; } set { m_Overflow = value; Internal_ApplyToCache(); } }
        public Font font { get { return m_Font; } set { m_Font = value; Internal_ApplyToCache(); } }
        public ImagePosition imagePosition { get { return (ImagePosition)m_ImagePosition; } set { m_ImagePosition = (int)value; Internal_ApplyToCache(); } }
        public TextAnchor alignment { get { return (TextAnchor)m_Alignment; } set { m_Alignment = (int)value; Internal_ApplyToCache(); } }
        public bool wordWrap { get { return m_WordWrap; } set { m_WordWrap = value; Internal_ApplyToCache(); } }
        public TextClipping clipping { get { return (TextClipping)m_TextClipping; } set { m_TextClipping = (int)value; Internal_ApplyToCache(); } }
        public Vector2 contentOffset { get { return m_ContentOffset; } set { m_ContentOffset = value; Internal_ApplyToCache(); } }
        public Vector2 clipOffset { get { return m_ClipOffset; } set { m_ClipOffset = value; Internal_ApplyToCache(); } }
        public float fixedWidth { get { return m_FixedWidth; } set { m_FixedWidth = value; Internal_ApplyToCache(); } }
        public float fixedHeight { get { return m_FixedHeight; } set { m_FixedHeight = value; Internal_ApplyToCache(); } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; Internal_ApplyToCache(); } }
        public FontStyle fontStyle { get { return (FontStyle)m_FontStyle; } set { m_FontStyle = (int)value; Internal_ApplyToCache(); } }
        public bool stretchWidth { get { return m_StretchWidth; } set { m_StretchWidth = value; } }
        public bool stretchHeight { get { return m_StretchHeight; } set { m_StretchHeight = value; } }
        public float lineHeight { get { return Internal_GetLineHeight(m_Ptr); } }
        public bool isHeightDependantOnWidth { get { return m_FixedHeight == 0f && m_WordWrap && m_ImagePosition != (int)ImagePosition.ImageOnly; } }

        // After changing a state's or an offset's fields in place.
        public void Refresh() { Internal_ApplyToCache(); }

        // Called once a style's fields were read from a file.
        internal void Apply()
        {
            if (m_Ptr == IntPtr.Zero)
                Init();
            Internal_ApplyToCache();
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }
        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.Temp(text), isHover, isActive, on, hasKeyboardFocus);
        }
        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = content.image;
            arguments.style = m_Ptr;
            arguments.position = position;
            Internal_Draw(ref arguments, content.text, isHover, isActive, on, hasKeyboardFocus);
        }
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            bool isHover = position.Contains(Event.current.mousePosition) && (GUIUtility.hotControl == 0 || GUIUtility.hotControl == controlID);
            Draw(position, content, isHover, GUIUtility.hotControl == controlID, on, GUIUtility.keyboardControl == controlID);
        }
        public void Draw(Rect position, GUIContent content, int controlID) { Draw(position, content, controlID, false); }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            Color cursorColor = GUI.skin.settings.cursorColor;
            float offset = (Time.realtimeSinceStartup - Internal_GetCursorFlashOffset()) * GUI.skin.settings.cursorFlashSpeed % 1f;
            if (GUI.skin.settings.cursorFlashSpeed == 0f || offset < 0.5f)
                INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content.text, content.image, character, ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.style = m_Ptr;
            arguments.target = content.image;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = GUI.skin.settings.cursorColor;
            arguments.selectionColor = GUI.skin.settings.selectionColor;
            bool isHover = position.Contains(Event.current.mousePosition);
            Internal_DrawWithTextSelection(ref arguments, content.text, isHover, GUIUtility.hotControl == controlID, false, GUIUtility.keyboardControl == controlID, false);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 value;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content.text, content.image, cursorStringIndex, out value);
            return value;
        }
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content.text, content.image, ref cursorPixelPosition);
        }
        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 value;
            Internal_CalcSize(m_Ptr, content.text, content.image, out value);
            return value;
        }
        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(m_Ptr, content.text, content.image, width); }
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
        }

        public override string ToString() { return "GUIStyle '" + m_Name + "'"; }

        [StructLayout(LayoutKind.Sequential)]
        struct Internal_DrawArguments
        {
            public Texture target;
            public IntPtr style;
            public Rect position;
        }

        [StructLayout(LayoutKind.Sequential)]
        struct Internal_DrawWithTextSelectionArguments
        {
            public IntPtr style;
            public Texture target;
            public Rect position;
            public int firstPos;
            public int lastPos;
            public Color cursorColor;
            public Color selectionColor;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_ApplyToCache();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Draw(ref Internal_DrawArguments arguments, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_AnyTouchesOnScreen();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, string text, Texture image, int pos, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawWithTextSelection(ref Internal_DrawWithTextSelectionArguments arguments, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, string text, Texture image, int cursorStringIndex, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, string text, Texture image, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_CalcHeight(IntPtr target, string text, Texture image, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcMinMaxWidth(IntPtr target, string text, Texture image, out float minWidth, out float maxWidth);
    }
}
