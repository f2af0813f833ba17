// Script access to the sound output: speaker mode, sample rate, mixing buffers.
// The rate and the buffers are set on a closed system, then it restarts.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Shared by the three log calls below, so their errors are reported under one site.
  constexpr LogSite kSettingsSite = {"Runtime/ExportGenerated/StandalonePlayer/BaseClass", 1540};

  int GetDriverCaps() { return GetAudioManager().GetSpeakerModeCaps(); }
  int GetSpeakerMode() { return GetAudioManager().GetSpeakerMode(); }
  // The mode is passed on as it came. Unlike the rate and buffer setters, this one does no closing
  // or restarting itself.
  void SetSpeakerMode(int mode) { GetAudioManager().SetSpeakerMode(mode); }
  int GetOutputSampleRate() { return GetAudioManager().GetOutputSampleRate(); }

  // An unchanged rate returns before anything is closed, so setting 48000 when the output already
  // runs at 48000 does not interrupt the sound.
  void SetOutputSampleRate(int rate)
  {
    AudioManager& manager = GetAudioManager();
    if (manager.GetOutputSampleRate() == rate)
      return;
    manager.CloseSystem();
    // Fetched after the close and tested for null. A null system is turned into kErrUninitialized
    // and so takes the same error path as a refused format.
    AudioKit::System* system = manager.GetSystem();
    AudioKit::Result result = system != nullptr ? system->setSoftwareFormat(rate, 2, 0, 6, 1) : AudioKit::kErrUninitialized;
    if (result != AudioKit::kOK)
      ENGINE_LOG_AT(kSettingsSite, FormatToString("%dHz is an invalid output samplerate for this platform", rate), kLogModeError, 0);
    // Runs after a failure too, because the system has been closed by then whatever the kit
    // answered.
    manager.RestartSystem();
  }

  // There is no test for unchanged values, so each call closes and restarts the system.
  void SetDSPBufferSize(int bufferLength, int numBuffers)
  {
    AudioManager& manager = GetAudioManager();
    manager.CloseSystem();
    AudioKit::System* system = manager.GetSystem();
    // The cast wraps a negative length, so -1 becomes 4294967295 for the kit, while the message
    // below prints the int the script passed.
    AudioKit::Result result = system != nullptr ? system->setDSPBufferSize(unsigned(bufferLength), numBuffers) : AudioKit::kErrUninitialized;
    if (result != AudioKit::kOK)
      ENGINE_LOG_AT(kSettingsSite, FormatToString("DSP ringbuffer of %d samples (x %d) is invalid for this platform", bufferLength, numBuffers), kLogModeError, 0);
    manager.RestartSystem();
  }

  // Zeroed first, so a failed query never hands the script what the stack held.
  void GetDSPBufferSize(int* bufferLength, int* numBuffers)
  {
    *bufferLength = 0;
    *numBuffers = 0;
    // Queries the system as it stands, with no close or restart.
    AudioKit::System* system = GetAudioManager().GetSystem();
    // The kit writes into these locals, and they reach the script only after success.
    unsigned length = 0;
    int count = 0;
    AudioKit::Result result = system != nullptr ? system->getDSPBufferSize(&length, &count) : AudioKit::kErrUninitialized;
    if (result != AudioKit::kOK)
    {
      ENGINE_LOG_AT(kSettingsSite, AudioKit::GetErrorText(result), kLogModeError, 0);
      // Leaves both outputs at zero, so a script can take 0 and 0 as a failed query.
      return;
    }
    *bufferLength = int(length);
    *numBuffers = count;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::get_driverCaps", &GetDriverCaps);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::get_speakerMode", &GetSpeakerMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::set_speakerMode", &SetSpeakerMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::get_outputSampleRate", &GetOutputSampleRate);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::set_outputSampleRate", &SetOutputSampleRate);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::SetDSPBufferSize", &SetDSPBufferSize);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSettings::GetDSPBufferSize", &GetDSPBufferSize);
