using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Distortion of its GameObject's sound.
    public sealed class AudioDistortionFilter : Behaviour
    {
        public extern float distortionLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
