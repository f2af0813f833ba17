using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute {}
}
