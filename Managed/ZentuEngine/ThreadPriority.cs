using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4
    }
}
