using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The player's input as the project's virtual axes and buttons see it this frame.
    public sealed class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButton(string buttonName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonUp(string buttonName);

        public static extern string inputString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Whether the input method is converting (composing text in its own language).
        public static extern bool imeIsSelected
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
