using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum RuntimePlatform
    {
        OSXEditor = 0,
        OSXPlayer = 1,
        WindowsPlayer = 2,
        OSXWebPlayer = 3,
        OSXDashboardPlayer = 4,
        WindowsWebPlayer = 5,
        WiiPlayer = 6,
        WindowsEditor = 7
    }
}
