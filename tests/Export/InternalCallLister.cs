// Prints every internal call an assembly declares, one "Namespace.Class::Method<TAB>n<TAB>r"
// a line, sorted and without repeats, where n is the parameter count the native function
// takes (the instance counted for an instance method) and r is "struct" when the call is
// public on a public type and returns a struct, else "-"; overloads share one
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
                    names.Add(type.FullName.Replace('+', '/') + "::" + method.Name + "\t" + count + "\t" +
                              (method.IsPublic && type.IsVisible && ReturnsStruct(method) ? "struct" : "-"));
                }
        }
        foreach (string name in names)
            Console.WriteLine(name);
        return 0;
    }

    // A struct result: reached through reflection, the runtime's invoke wrapper expects it
    // at a hidden address the native function does not write.
    static bool ReturnsStruct(MethodBase method)
    {
        var info = method as MethodInfo;
        if (info == null)
            return false;
        Type result = info.ReturnType;
        return result.IsValueType && !result.IsPrimitive && !result.IsEnum && result != typeof(void);
    }
}
