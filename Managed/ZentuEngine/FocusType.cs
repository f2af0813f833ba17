using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2
    }
}
