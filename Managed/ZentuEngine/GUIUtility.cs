using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The begin and end of a behaviour's OnGUI: the engine calls SetBeginGUIArguments
    // and BeginGUI before it and EndGUI (or EndGUIFromException) after it. Control IDs,
    // the hot control and keyboard focus.
    public class GUIUtility
    {
        // The control that has keyboard focus (0: none). Kept here: the engine only calls
        // these two (a mouse down nobody used clears it).
        static int s_KeyboardControl;
        static int s_HotControl;

        static int Internal_GetKeyboardControl() { return s_KeyboardControl; }

        static void Internal_SetKeyboardControl(int value) { s_KeyboardControl = value; }

        // Keyboard focus to a control that edits text: the game's own key input is held
        // back from now on (the repaint clears the flag, the focused text control sets it
        // again in every repaint).
        internal static void TakeTextFocus(int id)
        {
            Internal_SetKeyboardControl(id);
            textFieldInput = true;
        }

        public static int keyboardControl
        {
            get { return Internal_GetKeyboardControl(); }
            set { Internal_SetKeyboardControl(value); }
        }

        // The control the mouse is pressed on (0: none).
        public static int hotControl
        {
            get { return s_HotControl; }
            set { s_HotControl = value; }
        }

        static int s_Depth;
        static int s_OwnerID;
        static bool s_UseLayout;
        static IDList s_IDs;
        static int s_SkinMode;

        // How many OnGUI calls are between their begin and end (0 outside the GUI).
        public static int guiDepth { get { return s_Depth; } }
        // The instance ID of the behaviour whose OnGUI runs.
        public static int currentOwnerID { get { return s_OwnerID; } }

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(int hint, FocusType focus)
        {
            if (GUI.InWindow)
                return GUI.NextWindowControlID();
            if (s_IDs == null)
                return 0;
            int id = s_IDs.Next(hint);
            if (focus == FocusType.Keyboard && s_KeyboardControl == 0 && GetKeyboardDirection() != 0)
                s_KeyboardControl = id;
            return id;
        }
        public static int GetControlID(int hint, FocusType focus, Rect position) { return GetControlID(hint, focus); }
        public static int GetControlID(GUIContent contents, FocusType focus) { return GetControlID(contents != null && contents.text != null ? contents.text.GetHashCode() : 0, focus); }

        public static void ExitGUI()
        {
            Internal_ExitGUI();
            throw new ExitGUIException();
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        internal static GUISkin GetDefaultSkin()
        {
            GUISkin loaded = Internal_LoadSkin(s_SkinMode) as GUISkin;
            return !GUISkin.IsMissing(loaded) ? loaded : GUI.defaultSkin;
        }

        internal static void SetBeginGUIArguments(Event evt, int skinMode, int instanceID, bool useLayout, IDList idList)
        {
            Event.current = evt;
            s_SkinMode = skinMode;
            s_OwnerID = instanceID;
            s_UseLayout = useLayout;
            s_IDs = idList;
        }

        internal static void BeginGUI()
        {
            s_Depth++;
            if (s_IDs != null)
                s_IDs.Reset();
            GUI.skin = null;
            GUI.ResetState();
            GUILayoutUtility.Begin(s_OwnerID);
            if (s_Depth == 1)
                GUIClip.Begin();
        }

        // layoutType: the behaviour uses layout (its groups are laid out after the Layout
        // event); doWindows: the windows are drawn at the end of this behaviour's repaint.
        internal static void EndGUI(int layoutType, int doWindows)
        {
            Event e = Event.current;
            if (layoutType != 0 && e != null && e.type == EventType.Layout)
                GUILayoutUtility.Layout();
            if (doWindows != 0)
                GUI.DrawWindows();
            if (s_Depth == 1)
                GUIClip.End(Event.current != null ? (int)Event.current.type : (int)EventType.Ignore);
            s_Depth--;
            s_IDs = null;
            s_OwnerID = 0;
        }

        // True when the GUI code itself asked to leave (the exception is not logged).
        internal static bool EndGUIFromException(Exception exception)
        {
            if (s_Depth == 1)
                GUIClip.EndThroughException();
            s_Depth--;
            s_IDs = null;
            s_OwnerID = 0;
            while (exception != null)
            {
                if (exception is ExitGUIException)
                    return true;
                exception = exception.InnerException;
            }
            return false;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_LoadSkin(int skinNumber);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object GetInGameWindowsIDList();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetHasKeyboardControl(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetKeyboardDirection(int direction);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetKeyboardDirection();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool CurrentScriptHasKeyboardFocus();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool GetMouseUsed();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetMouseUsed(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetKeyboardScriptInstanceID(int instanceID);
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
