using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public sealed class WaitForFixedUpdate : YieldInstruction {}
}
