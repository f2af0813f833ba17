using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
    // Calls the native side makes when it cannot match an argument to a parameter
    // itself: reflection converts.
    internal class SetupCoroutine
    {
        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance, null, behaviour, args, null, null, null);
        }

        static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return klass.InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static, null, null, args, null, null, null);
        }
    }

    internal class AttributeHelperEngine
    {
        static Type[] GetRequiredComponents(Type klass)
        {
            ArrayList types = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attrs = klass.GetCustomAttributes(typeof(RequireComponent), false);
                foreach (RequireComponent attr in attrs)
                {
                    if (types == null)
                        types = new ArrayList();
                    if (attr.m_Type0 != null) types.Add(attr.m_Type0);
                    if (attr.m_Type1 != null) types.Add(attr.m_Type1);
                    if (attr.m_Type2 != null) types.Add(attr.m_Type2);
                }
                klass = klass.BaseType;
            }
            if (types == null)
                return null;
            return (Type[])types.ToArray(typeof(Type));
        }

        static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(ExecuteInEditMode), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }

    // Stack traces as the log shows them: "Class:Method(Args) (at file:line)".
    public class StackTraceUtility
    {
        static string projectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder.Replace('\\', '/');
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return ExtractFormattedStackTrace(trace);
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception");

            StringBuilder trace = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string traceText = "";
            while (exception != null)
            {
                if (traceText.Length == 0)
                    traceText = ExtractFormattedStackTrace(new StackTrace(exception, true));
                else
                    traceText = ExtractFormattedStackTrace(new StackTrace(exception, true)) + "Rethrow as " + message + "\n" + traceText;
                string text = exception.GetType().Name;
                string exceptionMessage = exception.Message == null ? "" : exception.Message.Trim();
                if (exceptionMessage.Length != 0)
                    text += ": " + exceptionMessage;
                message = text;
                exception = exception.InnerException;
            }
            trace.Append(traceText);
            stackTrace = trace.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder result = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i].Trim();
                if (line.Length == 0)
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("ZentuEngine.SetupCoroutine"))
                    continue;
                result.Append(line);
                result.Append('\n');
            }
            return result.ToString();
        }

        static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder sb = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type classType = method.DeclaringType;
                if (classType == null)
                    continue;
                string ns = classType.Namespace;
                if (ns != null && ns.Length != 0)
                {
                    sb.Append(ns);
                    sb.Append(".");
                }
                sb.Append(classType.Name);
                sb.Append(":");
                sb.Append(method.Name);
                sb.Append("(");
                ParameterInfo[] parameters = method.GetParameters();
                for (int j = 0; j < parameters.Length; j++)
                {
                    if (j != 0)
                        sb.Append(", ");
                    sb.Append(parameters[j].ParameterType.Name);
                }
                sb.Append(")");

                string file = frame.GetFileName();
                if (file != null && frame.GetFileLineNumber() > 0)
                {
                    file = file.Replace('\\', '/');
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    sb.Append(" (at ");
                    sb.Append(file);
                    sb.Append(":");
                    sb.Append(frame.GetFileLineNumber().ToString());
                    sb.Append(")");
                }
                sb.Append("\n");
            }
            return sb.ToString();
        }
    }

    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }

    public sealed class Debug
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string message, Object context);

        public static void Log(object message) { Internal_Log(0, message != null ? message.ToString() : "Null", null); }
        public static void Log(object message, Object context) { Internal_Log(0, message != null ? message.ToString() : "Null", context); }
        public static void LogWarning(object message) { Internal_Log(1, message != null ? message.ToString() : "Null", null); }
        public static void LogWarning(object message, Object context) { Internal_Log(1, message != null ? message.ToString() : "Null", context); }
        public static void LogError(object message) { Internal_Log(2, message != null ? message.ToString() : "Null", null); }
        public static void LogError(object message, Object context) { Internal_Log(2, message != null ? message.ToString() : "Null", context); }
    }

    // Run once after the engine assembly is loaded, before any script.
    internal class ClassLibraryInitializer
    {
        static void Init() {}
    }
}
