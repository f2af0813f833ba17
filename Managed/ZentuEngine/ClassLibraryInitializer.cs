using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
    // Run once after the engine assembly is loaded, before any script.
    internal class ClassLibraryInitializer
    {
        static void Init() {}
    }
}
