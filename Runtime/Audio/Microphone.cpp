// The audio manager's microphones: record drivers listed under unique names,
// recordings into a kit sound wrapped in a run-time clip named "Microphone".
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace AudioKit;

namespace
{
  // Checked before drivers are listed and before a recording starts. Stopping a recording and
  // asking for its state or position do not need the permission.
  bool HasMicrophoneAccess()
  {
    return GetUserAuthorizationManager().HasUserAuthorization(kUserAuthorizationMicrophone);
  }
}

// Rebuilds the name-to-driver-index map along with the returned list. The map is cleared before
// any check, so a refused permission or a failed driver count leaves both empty rather than
// keeping old names.
std::vector<EngineString> AudioManager::GetMicrophoneDevices()
{
  m_MicrophoneDevices.clear();
  std::vector<EngineString> names;
  int count = 0;
  if (m_System == nullptr || !HasMicrophoneAccess() || m_System->getRecordNumDrivers(&count) != kOK)
    return names;
  for (int i = 0; i < count; ++i)
  {
    // The buffer is zero-filled and the kit is told 255 of its 256 bytes, so the last byte stays
    // zero and the name is terminated even at full length.
    char buffer[256] = {};
    m_System->getRecordDriverInfo(i, buffer, 255, nullptr);
    EngineString name = buffer;
    // The suffix is added to the driver's own name, not to the previous attempt. Three drivers all
    // called "Mic" become "Mic", "Mic 1" and "Mic 2", and each maps to its own index.
    for (int n = 0; m_MicrophoneDevices.find(name) != m_MicrophoneDevices.end();)
    {
      ++n;
      name = EngineString(buffer) + FormatToString(" %i", n);
    }
    names.push_back(name);
    m_MicrophoneDevices[name] = i;
  }
  return names;
}

// Uses the map of the last listing and lists the drivers itself only while that map is empty. An
// unknown name gives 0, which is also the index of the first driver.
int AudioManager::GetMicrophoneDeviceIDFromName(const EngineString& name)
{
  if (m_MicrophoneDevices.empty())
    GetMicrophoneDevices();
  auto found = m_MicrophoneDevices.find(name);
  return found != m_MicrophoneDevices.end() ? found->second : 0;
}

// Makes an empty mono user sound big enough for the whole recording; null means the failure was
// logged. The caller owns the sound until a clip takes it. Length and rate must be positive, as
// StartRecording checks before calling.
Sound* AudioManager::CreateRecordSound(int deviceID, int lengthSec, int frequency)
{
  int caps = 0;
  Result result = m_System->getRecordDriverCaps(deviceID, &caps, nullptr, nullptr);
  if (result != kOK)
  {
    LogFMODResult("Failed to get record driver caps", result);
    return nullptr;
  }
  // The first supported format in this order wins, so 16-bit is taken even when the driver also
  // offers float. A driver that reports none of them gets 16-bit too.
  int format = kFormatPCM16, size = 2;
  if (caps & kCapsOutputFormatPCM16) { format = kFormatPCM16; size = 2; }
  else if (caps & kCapsOutputFormatPCM8) { format = kFormatPCM8; size = 1; }
  else if (caps & kCapsOutputFormatPCM24) { format = kFormatPCM24; size = 3; }
  else if (caps & kCapsOutputFormatPCM32) { format = kFormatPCM32; size = 4; }
  else if (caps & kCapsOutputFormatPCMFloat) { format = kFormatPCMFloat; size = 4; }
  // 64-bit: a length and rate whose product does not fit are refused, never wrapped.
  UInt64 bytes = UInt64(lengthSec) * UInt64(size) * UInt64(frequency);
  // Ten seconds of 16-bit sound at 44100 Hz need 10 * 2 * 44100 = 882000 bytes. With positive int
  // arguments and at most 4 bytes a sample the 64-bit product itself cannot overflow.
  if (bytes > 0xFFFFFFFEu)
  {
    LogFMODResult("Failed to create sound clip for recording", kErrInvalidParam);
    return nullptr;
  }
  CreateSoundExInfo exinfo;
  exinfo.length = unsigned(bytes);
  exinfo.numchannels = 1;
  exinfo.format = format;
  exinfo.defaultfrequency = frequency;
  Sound* sound = nullptr;
  result = m_System->createSound(nullptr, kMode2D | kModeSoftware | kModeOpenUser, &exinfo, &sound);
  if (result != kOK)
  {
    LogFMODResult("Failed to create sound clip for recording", result);
    return nullptr;
  }
  return sound;
}

// Returns the instance ID of the new clip, or 0 when nothing was started. Recording runs before
// the clip exists, so each later failure has to undo the steps already taken.
int AudioManager::StartRecording(int deviceID, bool loop, int lengthSec, int frequency)
{
  if (m_System == nullptr || !HasMicrophoneAccess())
    return 0;
  if (lengthSec <= 0)
  {
    ErrorString("Length of the recording must be greater than zero (0)");
    return 0;
  }
  if (frequency <= 0)
  {
    ErrorString("Frequency must be greater than zero (0)");
    return 0;
  }
  Sound* sound = CreateRecordSound(deviceID, lengthSec, frequency);
  if (sound == nullptr)
    return 0;
  Result result = m_System->recordStart(deviceID, sound, loop);
  if (result != kOK)
  {
    sound->release();
    LogFMODResult("Starting Microphone failed", result);
    return 0;
  }
  Object* made = CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault);
  if (made == nullptr || made->IsStandIn())
  {
    // Recording stops before the release, since the driver would otherwise still be writing into
    // the sound.
    m_System->recordStop(deviceID);
    sound->release();
    return 0;
  }
  AudioClip* clip = static_cast<AudioClip*>(made);
  // The clip needs its ID here because that ID is the return value by which the caller finds it.
  AssignRuntimeInstanceID(clip);
  clip->Reset();
  clip->InitRecordClip(sound);
  clip->SetName("Microphone");
  MarkDontDestroyOnLoad(clip);
  return clip->GetInstanceID();
}

// True says only that an audio system exists; the result of the stop itself is not passed on.
bool AudioManager::EndRecording(int deviceID)
{
  if (m_System == nullptr)
    return false;
  m_System->recordStop(deviceID);
  return true;
}

bool AudioManager::IsRecording(int deviceID)
{
  bool recording = false;
  if (m_System != nullptr)
    m_System->isRecording(deviceID, &recording);
  return recording;
}

UInt32 AudioManager::GetRecordPosition(int deviceID)
{
  unsigned int position = 0;
  if (m_System != nullptr)
    m_System->getRecordPosition(deviceID, &position);
  return position;
}

// Without an audio system the two outputs are not written, so the caller should set them
// beforehand.
void AudioManager::GetRecordDriverCaps(int deviceID, int* minFrequency, int* maxFrequency)
{
  if (m_System == nullptr)
    return;
  int caps = 0;
  Result result = m_System->getRecordDriverCaps(deviceID, &caps, minFrequency, maxFrequency);
  if (result != kOK)
    LogFMODResult("Failed to get record driver caps", result);
}
