using System;
using System.Runtime.CompilerServices;

namespace ZentuEngineInternal
{
    public sealed class Reproduction
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CaptureScreenshot();
    }
}
