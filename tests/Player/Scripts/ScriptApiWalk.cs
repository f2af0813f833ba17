using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Calls every public member of the engine assembly through reflection with bad arguments
// (null, destroyed and bare objects, -1, the extremes of each number type, NaN,
// infinities, huge strings and arrays) on live, destroyed and bare objects. Each call
// must end in a managed exception or a harmless result; the player must neither die nor
// hang. The member under way goes to the file ZENTU_WALK_PROGRESS names before its calls,
// so that a crash names it. ZENTU_WALK_ROWS caps the argument rows per member (the slower sanitizer
// builds take fewer); every member is still called. ZENTU_WALK_NO_HUGE_COUNTS leaves the
// largest counts out: a managed wrapper that makes an array of the count first has the
// runtime itself map gigabytes, which the thread sanitizer's shadow memory cannot hold.
public class ScriptApiWalk : MonoBehaviour
{
    // Members that end the run, replace the scene under the walk or reach outside the
    // player: not called.
    static readonly Dictionary<string, string> Skipped = new Dictionary<string, string>
    {
        {"Application.Quit", "ends the run (the walk quits by itself at its end)"},
        {"Application.LoadLevel", "replaces the scene the walk runs in"},
        {"Application.LoadLevelAsync", "replaces the scene the walk runs in"},
        {"Application.LoadLevelAdditive", "loads a level into the scene under the walk"},
        {"Application.LoadLevelAdditiveAsync", "loads a level into the scene under the walk"},
        {"Application.OpenURL", "starts the system's browser"},
        {"Application.CaptureScreenshot", "writes a file wherever the name points"},
        {"Debug.Break", "pauses the player"},
        {"WWW.LoadFromCacheOrDownload", "downloads; a live request's results wait for it"},
        {"WWW..ctor", "downloads; a live request's results wait for it"},
    };

    // The types whose live objects the walk does not make: their results wait for an
    // outside party.
    static readonly HashSet<string> NoLiveObject = new HashSet<string> { "WWW", "Ping" };

    // The types whose strings are host names: a bad one must not become a name lookup
    // sent off the machine, so their strings are loopback names and malformed ones.
    static readonly HashSet<string> TakesHostNames = new HashSet<string> { "Network", "MasterServer", "Ping" };

    int rows = 8;
    bool hugeCounts = true;
    System.IO.StreamWriter progress;
    int members, calls, raised;
    Object destroyedObject;
    string hugeString = new string('x', 1 << 20);
    // What the walk made for a member: destroyed, or disposed, after it.
    readonly List<object> made = new List<object>();

    void Start()
    {
        string progressPath = Environment.GetEnvironmentVariable("ZENTU_WALK_PROGRESS");
        if (!string.IsNullOrEmpty(progressPath))
            progress = new System.IO.StreamWriter(progressPath);
        hugeCounts = string.IsNullOrEmpty(Environment.GetEnvironmentVariable("ZENTU_WALK_NO_HUGE_COUNTS"));
        string limit = Environment.GetEnvironmentVariable("ZENTU_WALK_ROWS");
        int parsed;
        if (!string.IsNullOrEmpty(limit) && int.TryParse(limit, out parsed) && parsed > 0)
            rows = parsed;
        GameObject doomed = new GameObject("walk destroyed");
        destroyedObject = doomed;
        Object.DestroyImmediate(doomed);

        Assembly engine = typeof(Object).Assembly;
        var types = new List<Type>(engine.GetTypes());
        types.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        foreach (Type type in types)
            if (type.IsVisible && !type.ContainsGenericParameters && !typeof(Delegate).IsAssignableFrom(type))
                WalkType(type);
        Debug.Log("ScriptApiWalk: done, " + members + " members, " + calls + " calls, " + raised + " raised");
        if (progress != null)
            progress.Close();
        Application.Quit();
    }

    void WalkType(Type type)
    {
        const BindingFlags declared = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly;
        var methods = new List<MethodBase>();
        foreach (MethodInfo method in type.GetMethods(declared))
            methods.Add(method);
        if (!type.IsAbstract)
            foreach (ConstructorInfo constructor in type.GetConstructors(BindingFlags.Public | BindingFlags.Instance))
                methods.Add(constructor);
        methods.Sort((a, b) => string.CompareOrdinal(a.ToString(), b.ToString()));
        foreach (MethodBase method in methods)
        {
            string name = type.Name + "." + method.Name;
            string reason;
            if (Skipped.TryGetValue(name, out reason))
                continue;
            MethodBase callable = Closed(method);
            if (callable == null)
                continue;
            ++members;
            if (progress != null)
            {
                progress.WriteLine("walk: " + type.FullName + " " + method);
                progress.Flush();
            }
            if (callable.IsStatic || callable is ConstructorInfo)
                CallWithRows(callable, null);
            else
                foreach (string kind in new[] { "live", "destroyed", "bare" })
                {
                    object target = Target(type, kind);
                    if (target != null)
                        CallWithRows(callable, target);
                    ReleaseMade();
                }
            ReleaseMade();
        }
    }

    // A generic method closed over its constraints (the engine's Object without one).
    static MethodBase Closed(MethodBase method)
    {
        var info = method as MethodInfo;
        if (info == null || !info.IsGenericMethodDefinition)
            return method;
        Type[] parameters = info.GetGenericArguments();
        var closedOver = new Type[parameters.Length];
        for (int i = 0; i < parameters.Length; ++i)
        {
            Type[] constraints = parameters[i].GetGenericParameterConstraints();
            closedOver[i] = constraints.Length > 0 ? constraints[0] : typeof(Object);
        }
        try
        {
            return info.MakeGenericMethod(closedOver);
        }
        catch (ArgumentException)
        {
            return null;
        }
    }

    void CallWithRows(MethodBase method, object target)
    {
        ParameterInfo[] parameters = method.GetParameters();
        var tables = new object[parameters.Length][];
        int count = 1;
        for (int i = 0; i < parameters.Length; ++i)
        {
            Type type = parameters[i].ParameterType;
            Type value = type.IsByRef ? type.GetElementType() : type;
            tables[i] = value == typeof(string) && TakesHostNames.Contains(method.DeclaringType.Name)
                ? new object[] { null, "", hugeString, "\0", "127.0.0.1", "localhost:70000" }
                : BadValues(value);
            count = Math.Max(count, tables[i].Length);
        }
        count = Math.Min(count, rows);
        for (int row = 0; row < count; ++row)
        {
            var arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
                arguments[i] = tables[i][row % tables[i].Length];
            // A bare target is made again for each row: a call may have bound it.
            Call(method, target, arguments);
        }
    }

    void Call(MethodBase method, object target, object[] arguments)
    {
        ++calls;
        try
        {
            object result = method is ConstructorInfo ? ((ConstructorInfo)method).Invoke(arguments) : method.Invoke(target, arguments);
            if (result != null && method is ConstructorInfo)
                made.Add(result);
        }
        catch (Exception)
        {
            // Any managed exception is the script's own: the walk goes on.
            ++raised;
        }
    }

    // A record that holds native memory until disposed is disposed, as a script would.
    void ReleaseMade()
    {
        foreach (object o in made)
        {
            Object engineObject = o as Object;
            if (engineObject != null)
            {
                Object.DestroyImmediate(engineObject);
                continue;
            }
            MethodInfo dispose = o is Object ? null : o.GetType().GetMethod("Dispose", Type.EmptyTypes);
            if (dispose != null)
                Call(dispose, o, new object[0]);
        }
        made.Clear();
    }

    // The object an instance member is called on: made for the member, destroyed again,
    // or a bare managed object no engine object stands behind.
    object Target(Type type, string kind)
    {
        Type concrete = Concrete(type);
        if (concrete == null)
            return null;
        if (kind == "bare")
            return concrete.IsValueType ? Activator.CreateInstance(concrete) : FormatterServices.GetUninitializedObject(concrete);
        if (NoLiveObject.Contains(concrete.Name))
            return null;
        object live = Live(concrete);
        if (kind == "live" || live == null)
            return live;
        Object engineObject = live as Object;
        if (engineObject == null)
            return null;
        Component component = engineObject as Component;
        Object.DestroyImmediate(component != null ? component.gameObject : engineObject);
        return live;
    }

    // The type itself, or for an abstract one the first concrete public type derived from it.
    static Type Concrete(Type type)
    {
        if (!type.IsAbstract)
            return type;
        if (type == typeof(MonoBehaviour) || type == typeof(Behaviour))
            return typeof(ScriptApiWalkTarget);
        if (type.IsInterface || (type.IsAbstract && type.IsSealed))
            return null;
        var candidates = new List<Type>();
        foreach (Type t in type.Assembly.GetTypes())
            if (t.IsVisible && !t.IsAbstract && type.IsAssignableFrom(t) && !t.ContainsGenericParameters)
                candidates.Add(t);
        candidates.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        return candidates.Count > 0 ? candidates[0] : null;
    }

    object Live(Type type)
    {
        try
        {
            if (type == typeof(GameObject))
                return Keep(new GameObject("walk live"));
            if (typeof(Component).IsAssignableFrom(type))
            {
                GameObject go = Keep(new GameObject("walk live")) as GameObject;
                Component component = type == typeof(Transform) ? go.transform : go.AddComponent(type);
                return component != null ? component : go.GetComponent(type);
            }
            if (typeof(ScriptableObject).IsAssignableFrom(type))
                return Keep(ScriptableObject.CreateInstance(type));
            if (type.IsValueType)
                return Activator.CreateInstance(type);
            // The public constructor with the fewest parameters, with plain good values.
            ConstructorInfo best = null;
            foreach (ConstructorInfo c in type.GetConstructors())
                if (best == null || c.GetParameters().Length < best.GetParameters().Length)
                    best = c;
            if (best == null)
                return null;
            ParameterInfo[] parameters = best.GetParameters();
            var arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
                arguments[i] = GoodValue(parameters[i].ParameterType);
            object live = best.Invoke(arguments);
            if (live != null)
                made.Add(live);
            return live;
        }
        catch (Exception)
        {
            return null;
        }
    }

    Object Keep(Object o)
    {
        if (o != null)
            made.Add(o is Component ? ((Component)o).gameObject : o);
        return o;
    }

    static object GoodValue(Type type)
    {
        if (type == typeof(int)) return 4;
        if (type == typeof(float)) return 1.0f;
        if (type == typeof(bool)) return false;
        if (type == typeof(string)) return "walk";
        if (type.IsValueType) return Activator.CreateInstance(type);
        if (type == typeof(Shader)) return Shader.Find("Diffuse");
        return null;
    }

    // The bad values of one parameter type.
    object[] BadValues(Type type)
    {
        if (type == typeof(int)) return hugeCounts ? new object[] { -1, int.MaxValue, int.MinValue, 0 } : new object[] { -1, int.MinValue, 0 };
        if (type == typeof(uint)) return new object[] { uint.MaxValue, 0u };
        if (type == typeof(long)) return new object[] { -1L, long.MaxValue, long.MinValue };
        if (type == typeof(ulong)) return new object[] { ulong.MaxValue, 0UL };
        if (type == typeof(short)) return new object[] { (short)-1, short.MaxValue, short.MinValue };
        if (type == typeof(ushort)) return new object[] { ushort.MaxValue };
        if (type == typeof(byte)) return new object[] { byte.MaxValue, (byte)0 };
        if (type == typeof(sbyte)) return new object[] { sbyte.MinValue, (sbyte)-1 };
        if (type == typeof(char)) return new object[] { '\0', '\uffff', '\ud800' };
        if (type == typeof(bool)) return new object[] { true, false };
        if (type == typeof(float))
            return new object[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity, float.MaxValue, -float.MaxValue, -1.0f, float.Epsilon };
        if (type == typeof(double))
            return new object[] { double.NaN, double.PositiveInfinity, double.NegativeInfinity, double.MaxValue, -double.MaxValue, -1.0 };
        if (type == typeof(string)) return new object[] { null, "", hugeString, "\0", "\ud800", "../../../../../../x" };
        if (type.IsEnum)
            return new object[] { Enum.ToObject(type, -1), Enum.ToObject(type, int.MaxValue), Enum.ToObject(type, int.MinValue) };
        if (type.IsArray)
        {
            Type element = type.GetElementType();
            return new object[] { null, Array.CreateInstance(element, 0), Array.CreateInstance(element, 1 << 16), Array.CreateInstance(element, 1) };
        }
        if (typeof(Object).IsAssignableFrom(type))
        {
            var values = new List<object> { null };
            if (type.IsAssignableFrom(typeof(GameObject)))
                values.Add(destroyedObject);
            Type concrete = Concrete(type);
            if (concrete != null && !concrete.IsValueType)
                values.Add(FormatterServices.GetUninitializedObject(concrete));
            return values.ToArray();
        }
        if (type == typeof(Type)) return new object[] { null, typeof(object), typeof(int), typeof(Component) };
        if (type.IsValueType)
            return new object[] { Activator.CreateInstance(type), Filled(type, float.NaN), Filled(type, float.PositiveInfinity), Filled(type, -float.MaxValue) };
        return new object[] { null };
    }

    // A struct whose number fields all hold the bad value (ints the extreme of their sign).
    static object Filled(Type type, float value)
    {
        object boxed = Activator.CreateInstance(type);
        foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
        {
            if (field.FieldType == typeof(float))
                field.SetValue(boxed, value);
            else if (field.FieldType == typeof(double))
                field.SetValue(boxed, (double)value);
            else if (field.FieldType == typeof(int))
                field.SetValue(boxed, value > 0 ? int.MaxValue : int.MinValue);
        }
        return boxed;
    }
}

// The live MonoBehaviour the walk calls MonoBehaviour's and Behaviour's members on.
public class ScriptApiWalkTarget : MonoBehaviour
{
}
