using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The nested clip areas of the running OnGUI: groups, scroll views and windows.
    internal sealed class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            Event e = Event.current;
            INTERNAL_CALL_Push(e, e != null ? (int)e.type : (int)EventType.Ignore, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }
        internal static void Pop() { Event e = Event.current; Pop(e, e != null ? (int)e.type : (int)EventType.Ignore); }
        internal static void Begin() { Event e = Event.current; Begin(e, e != null ? (int)e.type : (int)EventType.Ignore); }
        internal static void Reapply() { Event e = Event.current; Reapply(e, e != null ? (int)e.type : (int)EventType.Ignore); }
        internal static void SetMatrix(Matrix4x4 m) { Event e = Event.current; INTERNAL_CALL_SetMatrix(e, e != null ? (int)e.type : (int)EventType.Ignore, ref m); }

        public static Vector2 Unclip(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2_icall(ref pos); return pos; }
        public static Vector2 Clip(Vector2 pos) { INTERNAL_CALL_Clip_Vector2_icall(ref pos); return pos; }
        public static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect_icall(ref rect); return rect; }
        public static Rect Clip(Rect rect) { INTERNAL_CALL_Clip_Rect_icall(ref rect); return rect; }
        internal static void SetGUIClipRect(Rect rect) { INTERNAL_CALL_SetGUIClipRect(ref rect); }
        internal static void SetAbsoluteGUIScroll(Vector2 scroll) { INTERNAL_CALL_SetAbsoluteGUIScroll(ref scroll); }
        internal static Vector2 absoluteMousePosition
        {
            get { Vector2 value; INTERNAL_GetAbsoluteMousePosition(out value); return value; }
            set { INTERNAL_CALL_SetAbsoluteMousePosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Push(Event e, int eventType, ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Pop(Event e, int eventType);
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2_icall(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2_icall(ref Vector2 pos);
        public static extern Rect topmostRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect_icall(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Rect_icall(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Reapply(Event e, int eventType);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Matrix4x4 GetMatrix();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Event e, int eventType, ref Matrix4x4 m);
        public static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGUIClipRect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Begin(Event e, int eventType);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetAbsoluteGUIScroll(ref Vector2 scroll);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetAbsoluteMousePosition(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void End(int eventType);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void EndThroughException();
    }
}
