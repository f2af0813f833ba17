using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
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
}
