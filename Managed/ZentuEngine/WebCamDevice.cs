using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One camera as WebCamTexture.devices lists it; the native side fills both fields.
    [StructLayout(LayoutKind.Sequential)]
    public struct WebCamDevice
    {
        string m_Name;
        int m_Flags;

        public string name { get { return m_Name; } }
        public bool isFrontFacing { get { return (m_Flags & 1) == 1; } }
    }
}
