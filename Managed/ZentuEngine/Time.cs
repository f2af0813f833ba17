using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The game time of the frame being run.
    public sealed class Time
    {
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
