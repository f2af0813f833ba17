using System;
using System.Reflection;

// The probe classes' one dispatcher: a test names a probe, a private static method of the
// probe class, and gets back the text it returned, or how it failed.
public static class ProbeDispatch
{
    // How a probe's exception is reported: some tests compare the message, some only its type.
    public const string TypeOnly = null;

    public static string Run(Type probes, string probe, string separator, params object[] arguments)
    {
        MethodInfo method = probes.GetMethod(probe, BindingFlags.NonPublic | BindingFlags.Static);
        if (method == null)
            return "no probe " + probe;
        try
        {
            return (string)method.Invoke(null, arguments);
        }
        catch (TargetInvocationException e)
        {
            Exception raised = e.InnerException;
            return separator == TypeOnly ? raised.GetType().Name : raised.GetType().Name + separator + raised.Message;
        }
    }

    // What an action raised, as "Type:message", or whenNone.
    public static string Raised(Action action, string whenNone)
    {
        try
        {
            action();
            return whenNone;
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }
}
