// Prints every internal call an assembly declares, one "Namespace.Class::Method" a
// line, sorted and without repeats (overloads share one registration).
using System;
using System.Collections.Generic;
using System.Reflection;

static class InternalCallLister
{
    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: InternalCallLister.exe <assembly.dll>");
            return 2;
        }
        const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                 BindingFlags.Static | BindingFlags.DeclaredOnly;
        var names = new SortedSet<string>(StringComparer.Ordinal);
        foreach (Type type in Assembly.LoadFrom(args[0]).GetTypes())
        {
            var methods = new List<MethodBase>(type.GetMethods(all));
            methods.AddRange(type.GetConstructors(all));
            foreach (MethodBase method in methods)
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                    names.Add(type.FullName.Replace('+', '/') + "::" + method.Name);
        }
        foreach (string name in names)
            Console.WriteLine(name);
        return 0;
    }
}
