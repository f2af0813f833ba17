using System;
using System.Runtime.InteropServices;
using System.Threading;
using ZentuEngine;

// Calls made from the native tests; results are read back through fields.
public class InvocationTarget
{
    public float lastFloat;
    public double lastDouble;
    public string lastText;
    public int calls;

    public void TakeFloat(float value) { lastFloat = value; calls++; }
    public void TakeDouble(double value) { lastDouble = value; calls++; }
    public void TakeText(string value) { lastText = value; calls++; }
    public void TakeTwo(int a, int b) { calls++; }
    public int Count() { calls++; return calls; }
    public void Nothing() {}

    public static int Add(int a, int b) { return a + b; }
    public static string Echo(string text) { return text; }
    public static int StaticCount;
    public static void StaticTakeInt(int value) { StaticCount += value; }
}

public class BaseWithMethod
{
    public int Inherited() { return 7; }
    public static int Inherited(int unused) { return 8; }
}

public class DerivedWithoutMethod : BaseWithMethod
{
    public static int Inherited(string unused) { return 9; }
}

public class Thrower
{
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    public static void Fail()
    {
        throw new InvalidOperationException("scripted failure");
    }

    public void FailOnInstance()
    {
        Fail();
    }
}

public class ConstructorCounter
{
    public static int constructed;
    public ConstructorCounter() { constructed++; }
}

public class PluginCaller
{
    [DllImport("TestPlugin")]
    static extern int TestPluginAdd(int a, int b);

    public static int Call(int a, int b) { return TestPluginAdd(a, b); }
}

public class ForegroundThreadStarter
{
    public static void Start()
    {
        Thread thread = new Thread(() => { while (true) Thread.Sleep(20); });
        thread.IsBackground = false;
        thread.Start();
    }
}

public class NativeHelperUser
{
    // Goes through the runtime's native helper library.
    public static int ProcessorCount() { return Environment.ProcessorCount; }
    public static bool FileExists(string path) { return System.IO.File.Exists(path); }
}

public class StringRoundTrip
{
    public static int Length(string text) { return text == null ? -1 : text.Length; }
    public static string Repeat(char c, int count) { return new string(c, count); }
    public static string LoneSurrogate() { return "a\ud800b"; }
    public static string WithNul() { return "a\0b"; }
    public static string WithNulAndWide() { return "a\0b\u00e9"; }
}

public class RaiserCalls
{
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern void RaiseArgument(string message);
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern void RaiseNullReference();
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern void RaiseZentu(string message);

    public static string CatchArgument(string message)
    {
        try { RaiseArgument(message); } catch (ArgumentException e) { return e.Message; }
        return null;
    }

    public static string CatchNullReference()
    {
        try { RaiseNullReference(); } catch (NullReferenceException e) { return "caught:" + e.Message; }
        return null;
    }

    public static string CatchZentu(string message)
    {
        try { RaiseZentu(message); } catch (ZentuException e) { return e.Message; }
        return null;
    }
}

public class TestAsset : ScriptableObject {}

public class WrapperProbe
{
    public static bool IsNull(ZentuEngine.Object o) { return o == null; }
    public static int InstanceID(ZentuEngine.Object o) { return o.GetInstanceID(); }
}
