// Prints every internal call an assembly declares, one "Namespace.Class::Method<TAB>n" a
// line, sorted and without repeats, where n is the parameter count the native function
// takes (the instance counted for an instance method); overloads share one
// registration, so a name with two counts gets two lines.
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
                {
                    int count = method.GetParameters().Length + (method.IsStatic ? 0 : 1);
                    names.Add(type.FullName.Replace('+', '/') + "::" + method.Name + "\t" + count);
                }
        }
        foreach (string name in names)
            Console.WriteLine(name);
        return 0;
    }
}
