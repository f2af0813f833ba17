// The script side of MovieTexture: play, stop, pause, its sound, looping, readiness, duration.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
  // Drives a movie texture from script by resolving the wrapper to a native MovieTexture and
  // forwarding one call to it. MovieOrRaise is the shared gate: a wrapper with no native object,
  // or with one of another class, raises a null reference exception, so the functions after it use
  // the pointer directly. Playback state lives in the native object.
  MovieTexture* MovieOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // The null test must come first, since the class ID is read from the object. Classes derived
    // from MovieTexture pass as well, and this test is what makes the static_cast below valid.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), MovieTexture::kClassID))
      RaiseNullReferenceException();
    return static_cast<MovieTexture*>(object);
  }

  void PlayCall(MonoObject* self) { MovieOrRaise(self)->Play(); }
  void StopCall(MonoObject* self) { MovieOrRaise(self)->Stop(); }
  void PauseCall(MonoObject* self) { MovieOrRaise(self)->Pause(); }
  bool GetIsPlayingCall(MonoObject* self) { return MovieOrRaise(self)->IsPlaying(); }
  // The sound is an engine object in its own right, so it goes back to the script as a wrapper and
  // not as a plain value.
  MonoObject* GetAudioClipCall(MonoObject* self) { return GetOrCreateScriptWrapper(MovieOrRaise(self)->GetMovieAudioClip()); }
  bool GetLoopCall(MonoObject* self) { return MovieOrRaise(self)->GetLoop(); }
  void SetLoopCall(MonoObject* self, bool loop) { MovieOrRaise(self)->SetLoop(loop); }
  bool GetIsReadyToPlayCall(MonoObject* self) { return MovieOrRaise(self)->IsReadyToPlay(); }
  // Scripts receive the duration as a float, whatever type the native getter returns.
  float GetDurationCall(MonoObject* self) { return float(MovieOrRaise(self)->GetDuration()); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::INTERNAL_CALL_Play", &PlayCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::INTERNAL_CALL_Stop", &StopCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::INTERNAL_CALL_Pause", &PauseCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::get_audioClip", &GetAudioClipCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::get_loop", &GetLoopCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::set_loop", &SetLoopCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::get_isPlaying", &GetIsPlayingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::get_isReadyToPlay", &GetIsReadyToPlayCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MovieTexture::get_duration", &GetDurationCall);
