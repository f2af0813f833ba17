using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A texture that plays an Ogg Theora movie, its sound through an audio clip; made
    // from a download with WWW.movie, playable once isReadyToPlay.
    public sealed class MovieTexture : Texture
    {
        public void Play() { INTERNAL_CALL_Play(this); }
        public void Stop() { INTERNAL_CALL_Stop(this); }
        public void Pause() { INTERNAL_CALL_Pause(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(MovieTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(MovieTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(MovieTexture self);

        // The movie's sound, null for a silent movie.
        public extern AudioClip audioClip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Seconds, from the movie's "DURATION" comment; -1 without one.
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
