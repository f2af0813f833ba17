/*
 * Runs the sound system for the whole player: it opens the output, keeps the lists of listeners,
 * sources and reverb zones, and drives them from the frame and fixed steps. Awake starts the
 * system through InitializeSystem and InitOutput. A change of speaker mode, sample rate or buffer
 * size goes through CloseSystem and RestartSystem, which release and rebuild what hangs on the
 * system. The system object itself survives a close, so settings can be made on it before the next
 * init. A source waits on the scheduled list until the next Update starts its channel and puts it
 * on the playing list.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(AudioManager, &AudioManager::InitializeClass, &AudioManager::CleanupClass)

using namespace AudioKit;

namespace
{
  const int kRigidbodyClassID = 54;
  const int kMaxChannels = 100;

  // The hooks are plain functions without an object, so each looks the manager up when called and
  // does nothing when there is none.
  void UpdateStep()
  {
    if (AudioManager* manager = GetAudioManagerPtr())
      manager->Update();
  }

  void FixedUpdateStep()
  {
    if (AudioManager* manager = GetAudioManagerPtr())
      manager->FixedUpdate();
  }

  void SetAudioPauseHook(bool paused)
  {
    if (AudioManager* manager = GetAudioManagerPtr())
      manager->SetPause(paused);
  }

  template<class T, class F> void ForEachInList(IntrusiveList& list, F f)
  {
    // The visit may unlink the node it is given.
    for (IntrusiveListNode* node = list.First(); node != list.End();)
    {
      // Only the visited node may leave the list during the call: next is already chosen, and
      // unlinking that one would lead the walk astray.
      IntrusiveListNode* next = node->GetNext();
      f(node->GetData<T>());
      node = next;
    }
  }

  template<class F> void ForEachObjectOfClass(int classID, F f)
  {
    ObjectList objects;
    FindObjectsOfClass(classID, &objects, true);
    for (Object* object : objects)
      f(object);
  }
}

AudioManager* GetAudioManagerPtr()
{
  Object* manager = GetManagerBySlot(kAudioManager);
  if (manager == nullptr || manager->IsStandIn() || manager->GetClassID() != AudioManager::kClassID)
    return nullptr;
  return static_cast<AudioManager*>(manager);
}

AudioManager& GetAudioManager()
{
  // There is no null check: use this only where the manager is known to exist, and
  // GetAudioManagerPtr elsewhere.
  return *GetAudioManagerPtr();
}

AudioManager::AudioManager(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind)
{
}

AudioManager::~AudioManager()
{
  // CloseSystem leaves the system object alive for a restart, so the final release happens here,
  // after everything made from it is gone.
  CloseSystem();
  if (m_System != nullptr)
    m_System->release();
  m_System = nullptr;
  m_LastErrorString.clear();
  m_ReverbZones.Clear();
  m_MicrophoneDevices.clear();
  m_PlayingSources.Clear();
  m_PausedSources.Clear();
  m_Listeners.Clear();
  m_ScheduledSources.Clear();
}

void AudioManager::InitializeClass()
{
  SetPlayerLoopStep(kStepAudioUpdate, &UpdateStep);
  SetPlayerLoopStep(kStepAudioFixedUpdate, &FixedUpdateStep);
  GetApplicationHooks().setAudioPause = &SetAudioPauseHook;
}

void AudioManager::CleanupClass()
{
  // A hook is cleared only while it still points at the function set by InitializeClass, so one
  // installed by other code in the meantime stays.
  if (GetPlayerLoopHooks().steps[kStepAudioUpdate] == &UpdateStep)
    SetPlayerLoopStep(kStepAudioUpdate, nullptr);
  if (GetPlayerLoopHooks().steps[kStepAudioFixedUpdate] == &FixedUpdateStep)
    SetPlayerLoopStep(kStepAudioFixedUpdate, nullptr);
  if (GetApplicationHooks().setAudioPause == &SetAudioPauseHook)
    GetApplicationHooks().setAudioPause = nullptr;
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // The fields below are plain values, so a visitor that looks for object references has nothing
  // to find in them.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.Transfer(m_Volume, "m_Volume", TransferMetaFlags(0x800));   // the stored meta flags of this field
  transfer.Transfer(m_RolloffScale, "Rolloff Scale");
  transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
  transfer.Transfer(m_DopplerFactor, "Doppler Factor");
  transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
  transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

void AudioManager::LogFMODResult(const char* message, Result result)
{
  ErrorString(FormatToString("%s. result=%d (%s)", message, result, GetErrorText(result)));
}

bool AudioManager::Fail(const char* message, Result result)
{
  // The text and code are kept for later queries as well as logged; the constant false lets
  // callers write "return Fail(...)".
  m_LastErrorString = GetErrorText(result);
  m_LastErrorCode = result;
  ErrorString(EngineString(message) + GetErrorText(result));
  return false;
}

bool AudioManager::InitOutput()
{
  int drivers = 0;
  Result result = m_System->getNumDrivers(&drivers);
  if (result != kOK)
    return Fail("FMOD failed to getting number of drivers fails ... ", result);
  // With no driver at all the no-sound output is chosen up front, instead of letting init fail
  // first.
  const bool noOutput = drivers == 0;
  if (noOutput)
  {
    result = m_System->setOutput(kOutputNoSound);
    if (result != kOK)
      return Fail("FMOD failed to initialize nosound device... ", result);
  }
  int driver = 0;
  m_System->getDriver(&driver);
  result = m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode);
  if (result != kOK)
    return Fail("FMOD failed to get driver capabilities ... ", result);
  int mode = m_DefaultSpeakerMode;
  // The lower number wins. By the name table in LogOpenedOutput, a request for 6 (7.1) on a driver
  // that reports 2 (stereo) becomes 2. The SRS matrix mode is kept as asked although it has the
  // highest number there.
  if (m_DriverSpeakerMode < mode && mode != kSpeakerModeSRS5_1Matrix)
    mode = m_DriverSpeakerMode;
  m_ActiveSpeakerMode = mode;
  result = m_System->setSpeakerMode(mode);
  // A refused speaker mode is no reason to run without sound, so it is recorded and warned about,
  // and init goes ahead.
  if (result != kOK)
  {
    m_LastErrorString = GetErrorText(result);
    m_LastErrorCode = result;
    WarningString(EngineString("FMOD failed to set speaker mode ... ") + GetErrorText(result));
  }
  result = m_System->init(kMaxChannels, 0, nullptr);
  int output = kOutputAutodetect;
  m_System->getOutput(&output);
  // The fallback is for real outputs only. If a no-sound output itself failed, there is nothing
  // further to fall back to and the general failure below reports it.
  if (result == kErrOutputInit && output != kOutputNoSound && output != kOutputNoSoundNRT)
  {
    // No sound card (or it is taken): the game runs on the no-sound output, where
    // clips keep their data and lengths and sources keep time, only nothing is heard.
    // That warning is the one line about the output; the no-sound output's own
    // "opened" line would only repeat it.
    WarningString(EngineString("The sound output could not be opened; the game runs without sound (") + GetErrorText(result) + ")");
    if (m_System->setOutput(kOutputNoSound) == kOK)
      result = m_System->init(kMaxChannels, 0, nullptr);
    // When setOutput fails, result still holds the error of the first init, so this one test
    // covers both a failed switch and a failed second init.
    if (result != kOK)
      return Fail("FMOD failed to initialize ... ", result);
    return true;
  }
  if (result != kOK)
    return Fail("FMOD failed to initialize ... ", result);
  // Without any output the one line says so; the no-sound output's own "opened" line
  // would only repeat it.
  if (noOutput)
    LogString("No audio output could be opened: the game runs without sound");
  else
    LogOpenedOutput();
  return true;
}

void AudioManager::LogOpenedOutput()
{
  static const char* const kSpeakerModeNames[] = {"raw", "mono", "stereo", "quad", "surround", "5.1", "7.1", "SRS 5.1 matrix"};
  char name[256] = {};
  int driver = 0;
  m_System->getDriver(&driver);
  if (m_System->getDriverInfo(driver, name, int(sizeof(name)), nullptr) != kOK)
    name[0] = 0;
  int rate = 0;
  m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
  int mode = kSpeakerModeStereo;
  m_System->getSpeakerMode(&mode);
  // A mode outside the table is printed as "unknown" instead of indexing past its end.
  const char* modeName = mode >= 0 && mode < int(std::size(kSpeakerModeNames)) ? kSpeakerModeNames[mode] : "unknown";
  LogString(FormatToString("Sound output '%s' opened at %d Hz, speaker mode %s", name, rate, modeName));
}

Result AudioManager::SystemCallback(System* system, int type, void*, void*)
{
  if (type != kSystemCallbackDeviceListChanged)
    return kOK;
  int drivers = 0;
  Result result = system->getNumDrivers(&drivers);
  if (result != kOK)
    return result;
  // Playback moves to the first driver in the new list. With no driver left the selection is not
  // touched and the callback reports success.
  if (drivers > 0)
  {
    result = system->setDriver(0);
    if (result != kOK)
      ErrorString(FormatToString("FMOD failed to initialize default device...(%s)", GetErrorText(result)));
  }
  return result;
}

bool AudioManager::InitializeSystem()
{
  Result result = kOK;
  // After CloseSystem the old object is reused, so a sample rate or buffer size set on it since
  // then takes effect in the init below.
  if (m_System == nullptr)
  {
    result = System_Create(&m_System);
    if (result != kOK)
    {
      m_System = nullptr;
      return Fail("FMOD failed to initialize ... ", result);
    }
  }
  if (!InitOutput())
    return false;
  if ((result = m_System->setStreamBufferSize(64000, kTimeUnitRawBytes)) != kOK)
    return Fail("FMOD failed to initialize ... ", result);
  if ((result = m_System->setCallback(&SystemCallback)) != kOK)
    return Fail("FMOD failed to setup system callbacks ... ", result);
  if ((result = m_System->set3DRolloffCallback(GetAudioRolloffCallback())) != kOK)
    return Fail("FMOD failed to setup channel callbacks ... ", result);
  if ((result = m_System->getMasterChannelGroup(&m_MasterGroup)) != kOK)
    return Fail("FMOD failed to setup channel groups ... ", result);
  if ((result = m_System->createChannelGroup(nullptr, &m_IgnoreVolumeGroup)) != kOK)
    return Fail("FMOD failed to setup channel groups ... ", result);
  m_IgnoreVolumeGroup->setVolume(1.0f);
  // InitOutput may have stored a reduced mode here. Recording the requested one makes Awake and
  // SetSpeakerMode compare request with request; otherwise a 7.1 setting on a stereo driver would
  // restart the system at each Awake.
  m_ActiveSpeakerMode = m_DefaultSpeakerMode;
  unsigned int bufferLength = 0;
  int bufferCount = 0;
  m_System->getDSPBufferSize(&bufferLength, &bufferCount);
  int outputChannels = 0, maxInputChannels = 0;
  m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
  // InitializeSystem runs again on restarts, so buffers from an earlier start are deleted first.
  delete m_ScriptBuffers;
  // The second size covers the wider of output and input: 6 output channels, 2 input channels and
  // blocks of 512 frames give 6 x 512 = 3072 samples.
  m_ScriptBuffers = new AudioScriptBuffers(4096, std::max(outputChannels, maxInputChannels) * int(bufferLength));
  return true;
}

void AudioManager::CloseSystem()
{
  if (m_System != nullptr)
  {
    // The DSPs, reverbs, groups and sounds all come from the system, so they are released before
    // close, while their handles are still valid.
    ForEachObjectOfClass(AudioSource::kClassID, [](Object* source) {
      if (AudioSource* s = dynamic_cast<AudioSource*>(source))
        s->ReleaseFilters();
    });
    ForEachObjectOfClass(AudioListener::kClassID, [](Object* listener) {
      if (AudioListener* l = dynamic_cast<AudioListener*>(listener))
        l->ReleaseFilterDSPs();
    });
    ForEachObjectOfClass(AudioReverbZone::kClassID, [](Object* zone) {
      if (AudioReverbZone* z = dynamic_cast<AudioReverbZone*>(zone))
        z->ReleaseReverb();
    });
    // Filters on GameObjects without a source or listener and script filters.
    ForEachObjectOfClass(AudioFilter::kClassID, [](Object* filter) {
      // ReleaseDSP does nothing when the DSP is already gone, so filters handled by the listener
      // pass above may come round again.
      if (AudioFilter* f = dynamic_cast<AudioFilter*>(filter))
        f->ReleaseDSP();
    });
    ForEachObjectOfClass(MonoBehaviour::kClassID, [](Object* behaviour) {
      if (MonoBehaviour* b = dynamic_cast<MonoBehaviour*>(behaviour))
        if (AudioCustomFilter* custom = dynamic_cast<AudioCustomFilter*>(b->GetAudioFilter()))
          custom->Release();
    });
    // Only sources are unlinked. Listeners and reverb zones keep their places, because
    // RestartSystem walks those two lists to rebuild their DSPs and reverbs.
    ForEachInList<AudioSourceLink>(m_PlayingSources, [](AudioSourceLink* source) { source->m_PlayNode.RemoveFromList(); });
    ForEachInList<AudioSourceLink>(m_PausedSources, [](AudioSourceLink* source) { source->m_PlayNode.RemoveFromList(); });
    m_ScheduledSources.Clear();
    if (m_IgnoreVolumeGroup != nullptr)
      m_IgnoreVolumeGroup->release();
    m_IgnoreVolumeGroup = nullptr;
    // The master group belongs to the system and is merely forgotten here, while the other group
    // was created by InitializeSystem and has to be released.
    m_MasterGroup = nullptr;
    ForEachObjectOfClass(AudioClip::kClassID, [](Object* clip) {
      if (!clip->IsStandIn())
        static_cast<AudioClip*>(clip)->ReleaseSounds();
    });
    m_System->close();
  }
  // This runs without a system too, and harmlessly twice: SetOutputSampleRate closes the system
  // and RestartSystem then closes it again, finding null.
  delete m_ScriptBuffers;
  m_ScriptBuffers = nullptr;
}

void AudioManager::RestartSystem()
{
  CloseSystem();
  InitializeSystem();
  // The order follows the dependencies: clips get their sounds back first, then script filters
  // their DSPs, and only then do sources awake and listeners collect the filters.
  ForEachObjectOfClass(AudioClip::kClassID, [](Object* clip) {
    if (!clip->IsStandIn())
      static_cast<AudioClip*>(clip)->Reload();
  });
  ForEachObjectOfClass(MonoBehaviour::kClassID, [](Object* behaviour) {
    if (MonoBehaviour* b = dynamic_cast<MonoBehaviour*>(behaviour))
      if (AudioCustomFilter* custom = dynamic_cast<AudioCustomFilter*>(b->GetAudioFilter()))
      {
        custom->Init();
        if (custom->GetDSP() != nullptr)
          custom->GetDSP()->setBypass(!b->GetEnabled());
      }
  });
  ForEachObjectOfClass(AudioSource::kClassID, [](Object* source) {
    if (AudioSource* s = dynamic_cast<AudioSource*>(source))
      s->Awake(kAwakeNoReason);
  });
  // Only listed listeners are handled; a disabled one applies its filters when it is enabled.
  ForEachInList<AudioUpdateLink>(m_Listeners, [](AudioUpdateLink* listener) {
    if (AudioListener* l = dynamic_cast<AudioListener*>(listener))
      l->ApplyFilters();
  });
  ForEachInList<AudioUpdateLink>(m_ReverbZones, [](AudioUpdateLink* zone) {
    if (AudioReverbZone* z = dynamic_cast<AudioReverbZone*>(zone))
      z->RecreateReverb();
  });
}

void AudioManager::Awake(AwakeReason reason)
{
  // The frame's audio steps run whatever manager is in the slot.
  InitializeClass();
  // A system whose start failed is kept (its calls then fail one by one); only
  // a missing one is made again.
  if (m_System == nullptr)
  {
    InitializeSystem();
    m_IsPaused = false;
  }
  if (m_System == nullptr)
    return;
  // A successful InitializeSystem leaves the two equal, so the restart is for a setting that
  // changed while the system was running.
  if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
  {
    RestartSystem();
    if (m_System == nullptr)
      return;
  }
  // m_Volume is the stored setting and m_AppliedVolume what the master group has now. SetVolume
  // changes only the latter, so another Awake goes back to the stored volume.
  m_AppliedVolume = m_Volume;
  if (m_MasterGroup != nullptr)
    m_MasterGroup->setVolume(m_Volume);
  // The middle argument is the distance factor; at 1 a world unit counts as one metre.
  m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::SetSpeakerMode(int mode)
{
  m_DefaultSpeakerMode = mode;
  if (mode != m_ActiveSpeakerMode)
    RestartSystem();
}

void AudioManager::SetVolume(float volume)
{
  if (m_System == nullptr || m_MasterGroup == nullptr)
    return;
  m_MasterGroup->setVolume(volume);
  m_AppliedVolume = volume;
}

void AudioManager::SetListenerAttributes(const Vector& position, const Vector& velocity, const Vector& up, const Vector& forward)
{
  if (m_System == nullptr)
    return;
  // The kit wants forward before up, the reverse of this method's own parameters; both are plain
  // vectors, so the compiler would not notice a swap.
  m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

// The playing and the paused list share the source's m_PlayNode, so a source is on at most one of
// them. Scheduling has its own node and can overlap with either.
void AudioManager::AddPlayingSource(AudioSourceLink* source) { m_PlayingSources.PushBack(source->m_PlayNode); }

void AudioManager::ScheduleSourceStart(AudioSourceLink* source, UInt64 delay)
{
  // The delay is counted on the DSP clock, in output samples. Nothing starts here; the source
  // waits for the next Update.
  source->m_ScheduledDelay = delay;
  m_ScheduledSources.PushBack(source->m_ScheduleNode);
}

void AudioManager::RemoveSource(AudioSourceLink* source)
{
  // Unlinking needs no list, so this works whether the source is playing, paused or only
  // scheduled.
  source->m_PlayNode.RemoveFromList();
  source->m_ScheduleNode.RemoveFromList();
}

void AudioManager::AddListener(AudioUpdateLink* listener) { m_Listeners.PushBack(listener->m_UpdateNode); }
void AudioManager::RemoveListener(AudioUpdateLink* listener) { listener->m_UpdateNode.RemoveFromList(); }

AudioUpdateLink* AudioManager::GetFirstListener() const
{
  return m_Listeners.empty() ? nullptr : m_Listeners.front()->GetData<AudioUpdateLink>();
}

void AudioManager::AddReverbZone(AudioUpdateLink* zone) { m_ReverbZones.PushBack(zone->m_UpdateNode); }
void AudioManager::RemoveReverbZone(AudioUpdateLink* zone) { zone->m_UpdateNode.RemoveFromList(); }

int AudioManager::ResolveVelocityUpdateMode(GameObject* gameObject)
{
  if (gameObject == nullptr)
    return kVelocityUpdateModeDynamic;
  // A Rigidbody on the object or on any ancestor means that physics moves it in fixed steps, so
  // its velocity has to be measured there; measured per frame it would swing between zero and too
  // much.
  if (gameObject->FindComponentByClass(kRigidbodyClassID) != nullptr)
    return kVelocityUpdateModeFixed;
  Transform* transform = gameObject->QueryComponent<Transform>();
  for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
  {
    GameObject* owner = parent->GetGameObject();
    if (owner != nullptr && owner->FindComponentByClass(kRigidbodyClassID) != nullptr)
      return kVelocityUpdateModeFixed;
  }
  return kVelocityUpdateModeDynamic;
}

void AudioManager::StartScheduledSources()
{
  // While the mixer is held the clock stands still, so sources queued in the same frame share one
  // "now": equal delays start together and different ones keep their exact distance.
  m_System->lockDSP();
  unsigned int hi = 0, lo = 0;
  m_System->getDSPClock(&hi, &lo);
  // The clock comes in two halves: hi = 1 and lo = 5 make 4294967301.
  const UInt64 now = UInt64(hi) << 32 | lo;
  ForEachInList<AudioSourceLink>(m_ScheduledSources, [&](AudioSourceLink* source) {
    if (Channel* channel = source->GetScheduledChannel())
    {
      if (source->m_ScheduledDelay != 0)
      {
        // At an output rate of 48000 Hz a delay of 48000 starts the sound one second after now.
        // The sum is made in 64 bits, so a carry out of the low half is kept when it is split
        // again.
        UInt64 start = now + source->m_ScheduledDelay;
        channel->setDelay(kDelayDSPClockStart, unsigned(start >> 32), unsigned(start));
      }
      // This has to follow setDelay, or the channel could sound before its start time. A source
      // with its paused flag set keeps its channel paused but still joins the playing list.
      channel->setPaused(source->GetPausedFlag());
    }
    m_PlayingSources.PushBack(source->m_PlayNode);
  });
  m_System->unlockDSP();
  // The walk leaves the schedule nodes linked; without this the same sources would be started
  // again in the next frame.
  m_ScheduledSources.Clear();
}

void AudioManager::Update()
{
  // A system whose start failed is kept but not initialized, so the frame's work is skipped for
  // it.
  if (m_System == nullptr || !m_System->IsInitialized())
    return;
  // Starts come first, so new sources get their AudioUpdate in the same frame. Listeners move
  // before the sources that measure their distance from them, and the kit's own update comes last
  // to act on all the changes.
  StartScheduledSources();
  ForEachInList<AudioUpdateLink>(m_Listeners, [](AudioUpdateLink* listener) { listener->AudioUpdate(); });
  ForEachInList<AudioSourceLink>(m_PlayingSources, [](AudioSourceLink* source) { source->AudioUpdate(); });
  ForEachInList<AudioUpdateLink>(m_ReverbZones, [](AudioUpdateLink* zone) { zone->AudioUpdate(); });
  m_System->update();
}

void AudioManager::FixedUpdate()
{
  if (m_System == nullptr || !m_System->IsInitialized())
    return;
  // A frame may hold several fixed steps or none, so scheduled starts, reverb zones and the kit's
  // update are left to Update.
  ForEachInList<AudioUpdateLink>(m_Listeners, [](AudioUpdateLink* listener) { listener->AudioFixedUpdate(); });
  ForEachInList<AudioSourceLink>(m_PlayingSources, [](AudioSourceLink* source) { source->AudioFixedUpdate(); });
}

void AudioManager::SetPause(bool paused)
{
  m_IsPaused = paused;
  if (paused)
  {
    ForEachInList<AudioSourceLink>(m_PlayingSources, [&](AudioSourceLink* source) {
      // Only sources that report playing move to the paused list, which is the list resumed later;
      // one that was silent before the pause is not started by it. One-shots are paused for either
      // kind.
      if (source->IsPlaying())
      {
        source->Pause();
        m_PausedSources.PushBack(source->m_PlayNode);
      }
      source->PauseOneShots();
    });
  }
  else
  {
    ForEachInList<AudioSourceLink>(m_PausedSources, [](AudioSourceLink* source) { source->Play(0); });
    ForEachInList<AudioSourceLink>(m_PlayingSources, [](AudioSourceLink* source) { source->ResumeOneShots(); });
  }
}

Sound* AudioManager::CreateSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo)
{
  if (m_System == nullptr)
    return nullptr;
  Sound* sound = nullptr;
  Result result = m_System->createSound(nameOrData, mode, exinfo, &sound);
  if (result != kOK)
  {
    // Unlike Fail this only records the error; the null result leaves it to the caller whether to
    // log.
    m_LastErrorString = GetErrorText(result);
    m_LastErrorCode = result;
    return nullptr;
  }
  // Each sound starts out without looping, whatever the mode passed in said.
  sound->setMode(kModeLoopOff);
  return sound;
}

Sound* AudioManager::CreateDownloadSound(WWW* download, bool is3D, int type, int format, int frequency, int channels, bool streamWhileLoading)
{
  if (m_System == nullptr || download == nullptr)
    return nullptr;
  CreateSoundExInfo exinfo;
  exinfo.numchannels = channels;
  exinfo.defaultfrequency = frequency;
  exinfo.format = format;
  exinfo.decodebuffersize = 16384;
  exinfo.suggestedsoundtype = type;
  // The four file callbacks let the kit read from the download as if it were a file.
  exinfo.userdata = download;
  exinfo.useropen = &AudioClip::FileOpen;
  exinfo.userclose = &AudioClip::FileClose;
  exinfo.userread = &AudioClip::FileRead;
  exinfo.userseek = &AudioClip::FileSeek;
  Mode mode = GetDownloadSoundMode(is3D, type, streamWhileLoading);
  // There is no file name, so the download's address travels in its place; the kit does not open
  // it as a path because the open callback is set.
  return CreateSound(reinterpret_cast<const char*>(download), mode, &exinfo);
}

Sound* AudioManager::CreateMovieSound(AudioClip* clip, bool is3D)
{
  if (m_System == nullptr || clip == nullptr)
    return nullptr;
  CreateSoundExInfo exinfo;
  exinfo.numchannels = clip->GetChannels();
  exinfo.defaultfrequency = clip->GetFrequency();
  exinfo.format = kFormatPCM16;
  exinfo.decodebuffersize = 4096;
  exinfo.pcmreadcallback = &AudioClip::MovieReadCallback;
  exinfo.userdata = clip;
  double duration = clip->GetMovieDuration();
  // A negative duration stands for an unknown length and gets the largest length the field can
  // hold.
  if (duration >= 0)
  {
    // 64-bit: a long movie must not wrap into a short sound.
    double bytes = double(clip->GetFrequency()) * duration * clip->GetChannels() * (clip->GetBitsPerSample() / 8) * 2;
    // Converting a double that does not fit into unsigned is undefined in C++, so larger values
    // are capped before the cast.
    exinfo.length = bytes < 4294967295.0 ? unsigned(bytes) : 0xFFFFFFFFu;
  }
  else
    exinfo.length = 0xFFFFFFFFu;
  return CreateSound(nullptr, GetMovieSoundMode(is3D), &exinfo);
}

Channel* AudioManager::PlaySoundPaused(Sound* sound)
{
  if (m_System == nullptr || sound == nullptr)
    return nullptr;
  Channel* channel = nullptr;
  // The channel begins paused, so the caller can set it up before anything is heard;
  // StartScheduledSources lifts the pause for scheduled sources.
  m_System->playSound(kChannelFree, sound, true, &channel);
  return channel;
}

int AudioManager::GetOutputSampleRate()
{
  int rate = 0;
  if (m_System != nullptr)
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
  return rate;
}

void AudioManager::SetOutputSampleRate(int rate)
{
  if (m_System == nullptr)
    return;
  // The software format can be set only while the system is closed. The object still exists after
  // the close, so the current values are read from it and passed back with the new rate, and
  // RestartSystem then initializes with them.
  CloseSystem();
  int format = 0, outputChannels = 0, maxInputChannels = 0, resampler = 0, bits = 0;
  m_System->getSoftwareFormat(nullptr, &format, &outputChannels, &maxInputChannels, &resampler, &bits);
  m_System->setSoftwareFormat(rate, format, 0, maxInputChannels, resampler);
  RestartSystem();
}

void AudioManager::GetDSPBufferSize(unsigned int& length, int& count)
{
  // Both results are set first, so a caller gets 0 and 0 when there is no system.
  length = 0;
  count = 0;
  if (m_System != nullptr)
    m_System->getDSPBufferSize(&length, &count);
}

void AudioManager::SetDSPBufferSize(unsigned int length, int count)
{
  if (m_System == nullptr)
    return;
  // The buffer size too must be set between close and init, hence the same order as in
  // SetOutputSampleRate.
  CloseSystem();
  m_System->setDSPBufferSize(length, count);
  RestartSystem();
}
