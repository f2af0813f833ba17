using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // How a style looks in one state: its background and its text colour.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUIStyleState
    {
        Texture2D m_Background;
        Color m_TextColor = new Color(0f, 0f, 0f, 1f);

        public Texture2D background { get { return m_Background; } set { m_Background = value; } }
        public Color textColor { get { return m_TextColor; } set { m_TextColor = value; } }
    }
}
