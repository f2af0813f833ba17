// Script access to recording: devices by name (a null or unknown name is device 0).
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Forwards recording calls from scripts to the audio manager, which holds the recording state.
  // Scripts name a device by string, and DeviceOf turns that name into a device number again on
  // each call, so no number is kept between calls.
  int DeviceOf(MonoString* name) { return GetAudioManager().GetMicrophoneDeviceIDFromName(MonoStringToEngineString(name)); }

  MonoObject* Start(MonoString* deviceName, bool loop, int lengthSec, int frequency)
  {
    int clipID = GetAudioManager().StartRecording(DeviceOf(deviceName), loop, lengthSec, frequency);
    // Clip ID 0 means recording did not start, and the script gets null. Otherwise the ID is
    // looked up to find the clip object to wrap.
    return clipID != 0 ? GetOrCreateScriptWrapper(FindObjectByInstanceID(clipID)) : nullptr;
  }
  void End(MonoString* deviceName) { GetAudioManager().EndRecording(DeviceOf(deviceName)); }
  bool IsRecording(MonoString* deviceName) { return GetAudioManager().IsRecording(DeviceOf(deviceName)); }
  int GetPosition(MonoString* deviceName) { return int(GetAudioManager().GetRecordPosition(DeviceOf(deviceName))); }
  // Both outputs are zeroed first, so the script reads 0 and 0 if the driver query writes nothing.
  void GetDeviceCaps(MonoString* deviceName, int* minFreq, int* maxFreq)
  {
    *minFreq = 0;
    *maxFreq = 0;
    GetAudioManager().GetRecordDriverCaps(DeviceOf(deviceName), minFreq, maxFreq);
  }
  MonoArray* GetDevices()
  {
    std::vector<EngineString> names = GetAudioManager().GetMicrophoneDevices();
    // The names are copied into the list type that CreateMonoStringArray takes.
    return CreateMonoStringArray(EngineStringList(names.begin(), names.end()));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::Start", &Start);
REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::End", &End);
REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::get_devices", &GetDevices);
REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::IsRecording", &IsRecording);
REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::GetPosition", &GetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Microphone::GetDeviceCaps", &GetDeviceCaps);
