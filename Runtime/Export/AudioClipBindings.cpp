// Script access to AudioClip: its format, its samples as floats, and clips made by scripts.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Lets scripts query a clip, copy samples between it and a float array, and build a new clip.
  // Calls on an existing clip resolve its wrapper through Self, and both copy directions share
  // FramesOf, which turns an array length into whole frames or refuses the copy. A clip made by a
  // script takes two calls in order: Construct returns a wrapper for a bare object, then Init
  // gives that object its name, length and format.
  constexpr LogSite kClipSite = {"Runtime/ExportGenerated/StandalonePlayer/BaseClass", 1620};

  AudioClip& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioClip>(self); }

  float GetLength(MonoObject* self) { return Self(self).GetLength(); }
  int GetSamples(MonoObject* self) { return Self(self).GetSampleCount(); }
  int GetChannels(MonoObject* self) { return Self(self).GetChannels(); }
  int GetFrequency(MonoObject* self) { return Self(self).GetFrequency(); }
  bool GetIsReadyToPlay(MonoObject* self) { return Self(self).IsReadyToPlay(); }

  // Whole frames of the array; a clip made with no channels has none to copy.
  bool FramesOf(AudioClip& clip, MonoArray* data, int& frames)
  {
    // Tested before the division below: zero channels would divide by zero, and a negative count
    // would become a huge unsigned divisor.
    if (clip.GetChannels() <= 0)
    {
      ENGINE_LOG_AT(kClipSite, "The AudioClip has no channels: no samples can be copied.", kLogModeError, clip.GetInstanceID());
      return false;
    }
    // The array length counts floats over all channels, so 7 floats for a 2-channel clip give 3
    // frames and the last float is left out.
    frames = int(unsigned(GetMonoArrayLengthOrZero(data)) / unsigned(clip.GetChannels()));
    // An array shorter than one frame is refused too, but without a log entry: 1 float for 2
    // channels gives 0 frames.
    return frames > 0;
  }

  void GetData(MonoObject* self, MonoArray* data, int offsetSamples)
  {
    AudioClip& clip = Self(self);
    int frames = 0;
    if (FramesOf(clip, data, frames))
      clip.GetData(GetMonoArrayElements<float>(data), frames, offsetSamples);
  }

  // Mirrors GetData with the copy reversed; floats past the last whole frame are ignored.
  void SetData(MonoObject* self, MonoArray* data, int offsetSamples)
  {
    AudioClip& clip = Self(self);
    int frames = 0;
    if (FramesOf(clip, data, frames))
      clip.SetData(GetMonoArrayElements<float>(data), frames, offsetSamples);
  }

  MonoObject* Construct()
  {
    // Made bare: no Reset and no Awake, Init_Internal gives it its format.
    Object* clip = CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    return GetOrCreateScriptWrapper(clip);
  }

  // Needs the wrapper Construct returned, since it fills in an existing clip and creates none.
  void Init(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency, bool is3D, bool stream)
  {
    AudioClip& clip = Self(self);
    // The converted name is a temporary, so the character pointer is only good for the duration of
    // this call.
    clip.InitScriptClip(MonoStringToEngineString(name).c_str(), lengthSamples, channels, frequency, is3D, stream);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::get_length", &GetLength);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::get_samples", &GetSamples);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::get_channels", &GetChannels);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::get_frequency", &GetFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::get_isReadyToPlay", &GetIsReadyToPlay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::GetData", &GetData);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::SetData", &SetData);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::Construct_Internal", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioClip::Init_Internal", &Init);
