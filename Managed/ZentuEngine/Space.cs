using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum Space
    {
        World = 0,
        Self = 1
    }
}
