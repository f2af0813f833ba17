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

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);
        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) { INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest); }
        public static void DrawLine(Vector3 start, Vector3 end) { Color white = new Color(1, 1, 1, 1); INTERNAL_CALL_DrawLine(ref start, ref end, ref white, 0.0f, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Break();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DebugBreak();
        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void Log(object message) { Internal_Log(0, message != null ? message.ToString() : "Null", null); }
        public static void Log(object message, Object context) { Internal_Log(0, message != null ? message.ToString() : "Null", context); }
        public static void LogWarning(object message) { Internal_Log(1, message != null ? message.ToString() : "Null", null); }
        public static void LogWarning(object message, Object context) { Internal_Log(1, message != null ? message.ToString() : "Null", context); }
        public static void LogError(object message) { Internal_Log(2, message != null ? message.ToString() : "Null", null); }
        public static void LogError(object message, Object context) { Internal_Log(2, message != null ? message.ToString() : "Null", context); }
    }
}
