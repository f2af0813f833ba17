using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class ImageEffectOpaque : Attribute {}
}
