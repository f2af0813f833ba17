using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64
    }

    // The GUI event being handled. Its data is held right here, in the order native
    // code reads it (checked when the assembly loads).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        int m_Type;
        int m_Unused;
        Vector2 m_MousePosition;
        Vector2 m_Delta;
        int m_Button;
        int m_Modifiers;
        float m_Pressure;
        int m_ClickCount;
        char m_Character;
        ushort m_KeyCode;
        IntPtr m_CommandName;

        static Event s_Current;
        public static Event current { get { return s_Current; } set { s_Current = value; } }

        public Event() { m_Type = (int)EventType.Ignore; }
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentNullException("other");
            CopyInternal(other, this);
        }
        ~Event()
        {
            if (m_CommandName != IntPtr.Zero)
                m_CommandName = ConvertStringToCString(m_CommandName, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CopyInternal(Event a, Event b);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ConvertCStringToString(IntPtr text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern IntPtr ConvertStringToCString(IntPtr old, string text);

        public EventType type { get { return (EventType)m_Type; } set { m_Type = (int)value; } }
        public EventType rawType { get { return (EventType)m_Type; } }
        public Vector2 mousePosition { get { return m_MousePosition; } set { m_MousePosition = value; } }
        public Vector2 delta { get { return m_Delta; } set { m_Delta = value; } }
        public int button { get { return m_Button; } set { m_Button = value; } }
        public EventModifiers modifiers { get { return (EventModifiers)m_Modifiers; } set { m_Modifiers = (int)value; } }
        public float pressure { get { return m_Pressure; } set { m_Pressure = value; } }
        public int clickCount { get { return m_ClickCount; } set { m_ClickCount = value; } }
        public char character { get { return m_Character; } set { m_Character = value; } }
        public KeyCode keyCode { get { return (KeyCode)m_KeyCode; } set { m_KeyCode = (ushort)value; } }
        public string commandName
        {
            get { return ConvertCStringToString(m_CommandName); }
            set { m_CommandName = ConvertStringToCString(m_CommandName, value); }
        }

        public bool shift { get { return (m_Modifiers & (int)EventModifiers.Shift) != 0; } }
        public bool control { get { return (m_Modifiers & (int)EventModifiers.Control) != 0; } }
        public bool alt { get { return (m_Modifiers & (int)EventModifiers.Alt) != 0; } }
        public bool command { get { return (m_Modifiers & (int)EventModifiers.Command) != 0; } }
        public bool isMouse { get { return m_Type == (int)EventType.MouseDown || m_Type == (int)EventType.MouseUp || m_Type == (int)EventType.MouseMove || m_Type == (int)EventType.MouseDrag; } }
        public bool isKey { get { return m_Type == (int)EventType.KeyDown || m_Type == (int)EventType.KeyUp; } }

        public EventType GetTypeForControl(int controlID) { return type; }

        public void Use() { m_Type = (int)EventType.Used; }

        public override string ToString() { return type + " " + mousePosition; }
    }
}
