using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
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
}
