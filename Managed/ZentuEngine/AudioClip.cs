using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Sound data a source plays: loaded from the game's files, made by a script
    // with Create, recorded by the Microphone or streamed with a movie.
    public sealed class AudioClip : Object
    {
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int samples { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int channels { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int frequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Interleaved samples from the frame offsetSamples on, as many whole frames as fit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream)
        {
            if (name == null)
                throw new NullReferenceException();
            AudioClip clip = Construct_Internal();
            clip.Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
            return clip;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AudioClip Construct_Internal();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream);
    }
}
