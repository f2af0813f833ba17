using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Thrown to leave the GUI code of this event at once; not an error.
    public sealed class ExitGUIException : Exception {}
}
