using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The begin and end of a behaviour's OnGUI: the engine calls SetBeginGUIArguments
    // and BeginGUI before it and EndGUI (or EndGUIFromException) after it.
    public class GUIUtility
    {
        // The control that has keyboard focus (0: none). Kept here: the engine only calls
        // these two (a mouse down nobody used clears it).
        static int s_KeyboardControl;

        static int Internal_GetKeyboardControl() { return s_KeyboardControl; }

        static void Internal_SetKeyboardControl(int value) { s_KeyboardControl = value; }

        public static int keyboardControl
        {
            get { return Internal_GetKeyboardControl(); }
            set { Internal_SetKeyboardControl(value); }
        }

        static int s_Depth;
        static int s_OwnerID;
        static bool s_UseLayout;
        static IDList s_IDs;

        // How many OnGUI calls are between their begin and end (0 outside the GUI).
        public static int guiDepth { get { return s_Depth; } }
        // The instance ID of the behaviour whose OnGUI runs.
        public static int currentOwnerID { get { return s_OwnerID; } }

        public static int GetControlID(FocusType focus) { return s_IDs != null ? s_IDs.Next() : 0; }

        public static void ExitGUI() { throw new ExitGUIException(); }

        internal static void SetBeginGUIArguments(Event evt, int skinMode, int instanceID, bool useLayout, IDList idList)
        {
            Event.current = evt;
            s_OwnerID = instanceID;
            s_UseLayout = useLayout;
            s_IDs = idList;
        }

        internal static void BeginGUI()
        {
            s_Depth++;
            if (s_IDs != null && Event.current != null && Event.current.type == EventType.Layout)
                s_IDs.Reset();
            if (s_IDs != null)
                s_IDs.Rewind();
        }

        internal static void EndGUI(int layoutType, int c)
        {
            s_Depth--;
            s_IDs = null;
            s_OwnerID = 0;
        }

        // True when the GUI code itself asked to leave (the exception is not logged).
        internal static bool EndGUIFromException(Exception exception)
        {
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
    }
}
