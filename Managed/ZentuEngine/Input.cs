using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The player's input as the project's virtual axes and buttons see it this frame.
    public sealed class Input
    {
        static Gyroscope s_MainGyro;
        static readonly Compass s_Compass = new Compass();
        static readonly LocationService s_Location = new LocationService();

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int mainGyroIndex_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyUpInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyUpString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyDownInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyDownString(string name);

        public static bool GetKey(string name) { return GetKeyString(name); }
        public static bool GetKey(KeyCode key) { return GetKeyInt((int)key); }
        public static bool GetKeyUp(string name) { return GetKeyUpString(name); }
        public static bool GetKeyUp(KeyCode key) { return GetKeyUpInt((int)key); }
        public static bool GetKeyDown(string name) { return GetKeyDownString(name); }
        public static bool GetKeyDown(KeyCode key) { return GetKeyDownInt((int)key); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButton(string buttonName);

        public static extern bool isGyroAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonUp(string buttonName);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] GetJoystickNames();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButton(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButtonDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButtonUp(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetInputAxes();

        public static Vector3 mousePosition { get { Vector3 value; INTERNAL_get_mousePosition(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_mousePosition(out Vector3 value);
        public static extern bool anyKey { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool anyKeyDown { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string inputString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector3 acceleration { get { Vector3 value; INTERNAL_get_acceleration(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_acceleration(out Vector3 value);
        public static AccelerationEvent GetAccelerationEvent(int index) { AccelerationEvent value; INTERNAL_CALL_GetAccelerationEvent(index, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetAccelerationEvent(int index, out AccelerationEvent value);
        public static extern int accelerationEventCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Touch GetTouch(int index) { Touch value; INTERNAL_CALL_GetTouch(index, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetTouch(int index, out Touch value);
        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool eatKeyPressOnTextFieldFocus { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool multiTouchEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int deviceOrientation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int imeCompositionMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string compositionString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_compositionCursorPos(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
        public static Vector2 compositionCursorPos
        {
            get { Vector2 v; INTERNAL_get_compositionCursorPos(out v); return v; }
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }

        // Whether the input method is converting (composing text in its own language).
        public static extern bool imeIsSelected
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Gyroscope gyro
        {
            get
            {
                if (s_MainGyro == null)
                    s_MainGyro = new Gyroscope(mainGyroIndex_Internal());
                return s_MainGyro;
            }
        }
        public static Compass compass { get { return s_Compass; } }
        public static LocationService location { get { return s_Location; } }
    }
}
