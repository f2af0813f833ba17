using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Recording into a looping or one-shot clip; a null or unknown name is the first device.
    public sealed class Microphone
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip Start(string deviceName, bool loop, int lengthSec, int frequency);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(string deviceName);
        public static extern string[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsRecording(string deviceName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPosition(string deviceName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceCaps(string deviceName, out int minFreq, out int maxFreq);
    }
}
