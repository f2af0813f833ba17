using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }
}
