using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class Resources
    {
        // Every loaded object of the type, hidden ones included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}
