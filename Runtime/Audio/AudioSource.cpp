/*
 * Plays a clip, or a script filter when no clip is set, on one main channel and further clips on
 * one-shot channels, feeding volume, pitch, position and distance curves to the audio kit. Play
 * creates the channel, tags it with user data, attaches the filter DSPs, applies the parameters
 * and leaves the start to the manager. From then on Update or FixedUpdate refreshes the 3D state
 * and drops finished one-shots. The kit's roll-off callback finds the source again through that
 * user data. Stop takes channels and DSPs away, while the channel groups last until
 * ReleaseChannelGroups.
 */
#include "Runtime/Audio/AudioSource.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

using namespace AudioKit;

IMPLEMENT_ENGINE_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

namespace
{
  void LogKitError(Result result)
  {
    if (result != kOK)
      ErrorString(GetErrorText(result));
  }

  Vector ToKit(const Vector3f& v)
  {
    Vector k;
    k.x = v.x;
    k.y = v.y;
    k.z = v.z;
    return k;
  }

  // The value of a curve at distance / maxDistance, the time kept inside its keys.
  float EvaluateOverDistance(const AnimationCurve& curve, float distance, float maxDistance)
  {
    if (curve.GetKeyCount() <= 1)
      return curve.Evaluate(0);   // no range to clamp into
    float begin, end;
    curve.GetTimeRange(begin, end);
    // Distance 250 of 500 gives time 0.5, while 800 gives 1.6 and is pulled back to the last key,
    // so a curve holds its end value beyond its range.
    float t = maxDistance > 0 ? distance / maxDistance : 0;
    return curve.Evaluate(std::clamp(t, begin, end));
  }
}

template<class T>
void AudioSource::TransferVersion1(T& transfer)
{
  float minVolume = 0, maxVolume = 1, rolloffFactor = 0.1f;
  transfer.Transfer(m_audioClip, "m_audioClip");
  transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
  transfer.Transfer(m_Volume, "m_Volume");
  transfer.Transfer(m_Pitch, "m_Pitch");
  transfer.Transfer(minVolume, "m_MinVolume");
  transfer.Transfer(maxVolume, "m_MaxVolume");
  transfer.Transfer(rolloffFactor, "m_RolloffFactor");
  transfer.Transfer(Loop, "Loop");
  // Needs m_Volume already read, since the curve is scaled by it. MaxDistance is not among the
  // fields read here, so the keys run up to the value the object already holds, 500 on a new one.
  ConvertOldRolloff(rolloffFactor, minVolume, maxVolume);
  rolloffMode = 2;
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Version 1 data is read by TransferVersion1 alone; the return keeps the current layout from
    // being read on top of it.
    if (transfer.IsStoredVersion(1))
    {
      TransferVersion1(transfer);
      return;
    }
  }
  TRANSFER(m_audioClip);
  transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", TransferMetaFlags(0x800));
  // Padding after a run of bools puts the next four-byte field on a four-byte boundary, so a bool
  // added to a run belongs before its AlignTo4.
  transfer.AlignTo4();
  TRANSFER(m_Volume);
  TRANSFER(m_Pitch);
  TRANSFER(Loop);
  TRANSFER(Mute);
  transfer.AlignTo4();
  TRANSFER(Priority);
  TRANSFER(DopplerLevel);
  TRANSFER(MinDistance);
  TRANSFER(MaxDistance);
  TRANSFER(Pan2D);
  TRANSFER(rolloffMode);
  TRANSFER(BypassEffects);
  transfer.AlignTo4();
  TRANSFER(rolloffCustomCurve);
  TRANSFER(panLevelCustomCurve);
  TRANSFER(spreadCustomCurve);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Version 2 curves are in distance units.
    if (transfer.IsStoredVersion(2) && MaxDistance > 0 && std::isfinite(MaxDistance))
    {
      // With MaxDistance 500 a key at 250 moves to 0.5, the scale on which EvaluateOverDistance
      // and GetRolloff look values up. This has to follow the read of MaxDistance. A zero or
      // infinite one is skipped, as its inverse would ruin the key times.
      rolloffCustomCurve.ScaleTime(1.0f / MaxDistance);
      panLevelCustomCurve.ScaleTime(1.0f / MaxDistance);
      spreadCustomCurve.ScaleTime(1.0f / MaxDistance);
    }
  }
}

void AudioSource::InitializeClass()
{
  // The callback is static and is given just a channel, so RolloffCallback has to work out the
  // owner from the channel's user data.
  SetAudioRolloffCallback(&AudioSource::RolloffCallback);
  RegisterMessageHandler(kClassID, kDidAddComponent, &AudioSource::HandleDidAddComponent, ClassID::Component);
}

AudioSource::AudioSource(MemoryLabel label, CreationKind kind) : AudioBehaviour(label, kind)
{
  // These are the same curves that CheckConsistency puts back when it finds one empty.
  SetCurveToConstant(panLevelCustomCurve, 1);
  SetCurveToConstant(spreadCustomCurve, 0);
  rolloffCustomCurve.AddKey(Keyframe(0, 1));
  rolloffCustomCurve.AddKey(Keyframe(1, 0));
}

AudioSource::~AudioSource()
{
  // Frees the channels without going through Stop, which would walk the GameObject's components. A
  // channel is stopped before its OneShot is deleted, because its user data points at that struct.
  for (OneShot* shot : m_OneShots)
  {
    if (shot->channel != nullptr)
      shot->channel->stop();
    delete shot;
  }
  m_OneShots.clear();
  if (m_Channel != nullptr)
    m_Channel->stop();
  ReleaseMainChannel();
  ReleaseChannelGroups();
  m_PlayNode.RemoveFromList();
  m_ScheduleNode.RemoveFromList();
}

void AudioSource::HandleDidAddComponent(Object* receiver, int, MessageArgument&)
{
  // Attaching the whole chain again picks up the new component if it is a filter, and leaves the
  // DSPs added in component order.
  static_cast<AudioSource*>(receiver)->AttachFilters();
}

AudioClip* AudioSource::GetAudioClip() const { return m_audioClip.Get(); }

// ---- Lifecycle ----

void AudioSource::CheckConsistency()
{
  Super::CheckConsistency();
  m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
  Priority = std::clamp(Priority, 0, 255);
  m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
  DopplerLevel = std::clamp(DopplerLevel, 0.0f, 5.0f);
  MinDistance = std::max(MinDistance, 0.0f);
  MaxDistance = std::max(MaxDistance, MinDistance + 1e-6f);
  // A single key stands for a constant and is clamped to 0..1. Curves with more keys are left as
  // they are; for the roll-off, GetRolloff clamps the result instead.
  if (rolloffCustomCurve.GetKeyCount() == 0)
  {
    rolloffCustomCurve.AddKey(Keyframe(0, 1));
    rolloffCustomCurve.AddKey(Keyframe(1, 0));
  }
  else if (rolloffCustomCurve.GetKeyCount() == 1)
    rolloffCustomCurve.GetKey(0).value = std::clamp(rolloffCustomCurve.GetKey(0).value, 0.0f, 1.0f);
  if (panLevelCustomCurve.GetKeyCount() == 0)
    SetCurveToConstant(panLevelCustomCurve, 1);
  else if (panLevelCustomCurve.GetKeyCount() == 1)
    panLevelCustomCurve.GetKey(0).value = std::clamp(panLevelCustomCurve.GetKey(0).value, 0.0f, 1.0f);
  if (spreadCustomCurve.GetKeyCount() == 0)
    SetCurveToConstant(spreadCustomCurve, 0);
  else if (spreadCustomCurve.GetKeyCount() == 1)
    spreadCustomCurve.GetKey(0).value = std::clamp(spreadCustomCurve.GetKey(0).value, 0.0f, 1.0f);
}

void AudioSource::Reset()
{
  Super::Reset();
  Priority = 128;
  DopplerLevel = 1;
  MinDistance = 1;
  MaxDistance = 500;
  Pan2D = 0;
  m_Pitch = 1;
  m_Volume = 1;
  rolloffMode = 0;
  Loop = Mute = BypassEffects = false;
  m_PlayOnAwake = true;
  // Emptied so that CheckConsistency, called below, fills in the default curves.
  rolloffCustomCurve.RemoveKeys();
  panLevelCustomCurve.RemoveKeys();
  spreadCustomCurve.RemoveKeys();
  CheckConsistency();
}

void AudioSource::Awake(AwakeReason reason)
{
  GameObject* gameObject = GetGameObjectPtr();
  bool active = gameObject != nullptr && gameObject->IsActive();
  // The groups come first so that ApplyParameters finds them when it assigns channels.
  if (active)
    EnsureChannelGroups();
  ApplyParameters();
  // Update3D can derive velocity from the change since m_LastPosition. Starting at the real place
  // avoids a false jump: a source loaded at x = 100 would otherwise seem to cover 100 units in its
  // first step, which is 5000 units per second at 50 steps per second.
  if (active && (reason & (kAwakeDidLoad | kAwakeInstantiateOrCreate | kAwakeActivation)) != 0)
    if (Transform* transform = ComponentTransform(*this))
      m_LastPosition = transform->GetPosition();
  AudioBehaviour::Awake(reason);
}

void AudioSource::AddToUpdateLists()
{
  // The IsPlaying test keeps a running sound from starting over, since Play stops an unpaused
  // channel before it begins again.
  if (m_PlayOnAwake && !IsPlaying())
    Play(0);
}

void AudioSource::RemoveFromUpdateLists()
{
  Stop();
}

void AudioSource::Deactivate(DeactivationKind kind)
{
  // On a level unload nothing is torn down here; the destructor stops the channels and releases
  // the groups.
  if (kind == kLevelUnloadDeactivate)
    return;
  AudioBehaviour::Deactivate(kind);
  ReleaseChannelGroups();
}

// ---- Groups and filters ----

ChannelGroup* AudioSource::WantedParent() const
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr)
    return nullptr;
  return m_IgnoreListenerVolume ? manager->GetIgnoreVolumeGroup() : manager->GetMasterGroup();
}

void AudioSource::EnsureChannelGroups()
{
  // May be called repeatedly: an existing group is kept, and one whose creation failed stays null
  // and is tried again next time.
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr || manager->GetSystem() == nullptr)
    return;
  System* system = manager->GetSystem();
  if (m_DryGroup == nullptr)
  {
    Result result = system->createChannelGroup("Dry Group", &m_DryGroup);
    if (result != kOK)
    {
      LogKitError(result);
      m_DryGroup = nullptr;
    }
  }
  if (m_WetGroup == nullptr)
  {
    Result result = system->createChannelGroup("Wet Group", &m_WetGroup);
    if (result != kOK)
    {
      LogKitError(result);
      m_WetGroup = nullptr;
    }
  }
  ChannelGroup* parent = WantedParent();
  if (m_DryGroup == nullptr || parent == nullptr)
    return;
  // Asking for the current parent first avoids moving the groups on calls where nothing has
  // changed.
  ChannelGroup* current = nullptr;
  m_DryGroup->getParentGroup(&current);
  if (current != parent)
  {
    LogKitError(parent->addGroup(m_DryGroup));
    if (m_WetGroup != nullptr)
      LogKitError(parent->addGroup(m_WetGroup));
  }
}

void AudioSource::ReleaseChannelGroups()
{
  if (m_DryGroup != nullptr)
    m_DryGroup->release();
  if (m_WetGroup != nullptr)
    m_WetGroup->release();
  // Null makes EnsureChannelGroups build new groups later, and makes AssignChannelGroup and
  // AttachFilters do nothing until then.
  m_DryGroup = m_WetGroup = nullptr;
}

void AudioSource::AssignChannelGroup(Channel* channel)
{
  if (channel == nullptr)
    return;
  // Bypassing effects is a matter of routing: the filters' DSPs sit on the wet group, so a channel
  // in the dry group does not pass through them. The comparison below matters because
  // ApplyParameters comes here on nearly every setter call.
  ChannelGroup* wanted = BypassEffects ? m_DryGroup : m_WetGroup;
  if (wanted == nullptr)
    return;
  ChannelGroup* current = nullptr;
  if (channel->getChannelGroup(&current) == kOK && current != wanted)
    LogKitError(channel->setChannelGroup(wanted));
}

bool AudioSource::CollectFilterDSPs(bool create, std::vector<DSP*>& out)
{
  // DSPs are gathered in component order, and Play uses the first as its sound generator when
  // there is no clip. The create flag decides whether a script's filter may be made on the spot or
  // is merely looked up.
  out.clear();
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr)
    return false;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
  {
    Component* component = gameObject->GetComponentAtIndex(i);
    DSP* dsp = nullptr;
    if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
      dsp = filter->GetDSP();
    else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
      dsp = create ? GetOrCreateAudioCustomFilter(*behaviour) : GetAudioCustomFilterDSP(*behaviour);
    if (dsp != nullptr)
      out.push_back(dsp);
  }
  return !out.empty();
}

void AudioSource::AttachFilters()
{
  if (m_WetGroup == nullptr)
    return;
  std::vector<DSP*> dsps;
  CollectFilterDSPs(true, dsps);
  for (DSP* dsp : dsps)
  {
    // This DSP generates the sound of m_Channel and is not an effect; removing it here would cut
    // it off from the channel it plays on.
    if (dsp == m_PlayedFilterDSP)
      continue;
    // Taking a DSP out before adding it lets this run repeatedly without the chain holding it
    // twice.
    LogKitError(dsp->remove());
    LogKitError(m_WetGroup->addDSP(dsp));
  }
}

void AudioSource::ReleaseFilters()
{
  // Stop detaches the DSPs, so they are out of the chain before they are released below.
  Stop();
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject != nullptr)
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
      Component* component = gameObject->GetComponentAtIndex(i);
      if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
        filter->ReleaseDSP();
      else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
        if (AudioCustomFilter* custom = dynamic_cast<AudioCustomFilter*>(behaviour->GetAudioFilter()))
          custom->Release();
    }
  ReleaseChannelGroups();
}

// ---- Playing ----

void AudioSource::Play(UInt64 delay)
{
  AudioManager* manager = GetAudioManagerPtr();
  if (!GetEnabled() || !IsActive())
    WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
  if (manager == nullptr || manager->GetSystem() == nullptr)
    return;
  EnsureChannelGroups();
  AudioClip* clip = GetAudioClip();
  // A clip that is not ready ends the call before a sound already playing is touched.
  if (clip != nullptr && !clip->IsReadyToPlay())
    return;
  if (m_Channel != nullptr)
  {
    bool paused = false;
    // A paused channel resumes where it stood and the delay is ignored. Otherwise, also when the
    // kit no longer answers for the channel, Stop clears the way for a fresh start, which ends the
    // one-shots too.
    if (m_Channel->getPaused(&paused) == kOK && paused)
    {
      ApplyParameters();
      m_Channel->setPaused(false);
      m_Paused = false;
      manager->AddPlayingSource(this);
      return;
    }
    Stop();
  }
  if (clip != nullptr)
    m_Channel = clip->CreateChannel(this);
  else
  {
    // Without a clip the first filter DSP on the GameObject becomes the sound generator. Its user
    // data must hold an AudioCustomFilter, as the cast below is unchecked; null is taken to mean a
    // filter that cannot play by itself.
    std::vector<DSP*> dsps;
    if (CollectFilterDSPs(true, dsps))
    {
      void* user = nullptr;
      dsps.front()->getUserData(&user);
      if (user == nullptr)
      {
        GameObject* gameObject = GetGameObjectPtr();
        WarningString(FormatToString("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                     gameObject != nullptr ? gameObject->GetName() : ""));
      }
      else
      {
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
        filter->SetPlayingSource(this);
        // Recorded before AttachFilters runs, which would otherwise move this DSP onto the wet
        // group.
        m_PlayedFilterDSP = dsps.front();
        m_PlayedFilterDSP->remove();
        Result result = manager->GetSystem()->playDSP(kChannelFree, m_PlayedFilterDSP, true, &m_Channel);
        if (result != kOK)
        {
          LogKitError(result);
          m_Channel = nullptr;
        }
        else
          m_Channel->setMode(kMode3D);
      }
    }
  }
  if (m_Channel == nullptr)
    return;
  AttachFilters();
  // Stored as an AudioSourceLink pointer because GetSourceFromChannel casts back from exactly that
  // type. AudioSource has two base classes, so its own address may differ from that of its
  // AudioSourceLink part.
  m_Channel->setUserData(static_cast<AudioSourceLink*>(this));
  AssignChannelGroup(m_Channel);
  ApplyParameters();
  Update3D(m_Channel);
  // A movie's sound follows the movie: its pause, stop and loop reach this channel.
  if (clip != nullptr)
    if (MovieAudioSource* movie = clip->GetMovieSource())
    {
      movie->SetAudioChannel(m_Channel);
      m_MovieClipID = clip->GetInstanceID();
    }
  // Starts at the position stored while no channel could take it. Stop does not clear that value,
  // so later plays start there as well.
  m_Channel->setPosition(m_StoredTimeSamples, kTimeUnitPCM);
  manager->ScheduleSourceStart(this, delay);
  m_Paused = false;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
  AudioManager* manager = GetAudioManagerPtr();
  if (!GetEnabled() || !IsActive())
    WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
  if (manager == nullptr || manager->GetSystem() == nullptr || clip == nullptr)
    return;
  EnsureChannelGroups();
  OneShot* shot = new OneShot{clip->CreateChannel(nullptr), clip, volumeScale, this};
  AttachFilters();
  if (shot->channel == nullptr)
  {
    delete shot;
    return;
  }
  // The lowest bit tells a OneShot pointer from the main channel's AudioSourceLink pointer. It is
  // free for this because a struct holding pointers is aligned to more than one byte;
  // GetSourceFromChannel strips it before use.
  shot->channel->setUserData(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(shot) | 1));
  Vector position;
  if (Transform* transform = ComponentTransform(*this))
    position = ToKit(transform->GetPosition());
  shot->channel->set3DAttributes(&position, nullptr);
  // The shot must be in the list before ApplyParameters, which reaches one-shots through
  // m_OneShots. Unpausing comes after that, so the sound begins with its place, volume and group
  // set. Unlike Play, this does not go through ScheduleSourceStart.
  m_OneShots.push_back(shot);
  ApplyParameters();
  shot->channel->setPaused(false);
  manager->AddPlayingSource(this);
}

void AudioSource::Stop()
{
  // The channel is stopped first because ReleaseMainChannel merely forgets it and does not silence
  // it.
  if (m_Channel != nullptr)
    m_Channel->stop();
  ReleaseMainChannel();
  for (OneShot* shot : m_OneShots)
  {
    shot->channel->stop();
    delete shot;
  }
  m_OneShots.clear();
  if (m_PlayedFilterDSP != nullptr)
  {
    m_PlayedFilterDSP->remove();
    void* user = nullptr;
    // Undoes the SetPlayingSource call made in Play, so the filter no longer refers to this
    // source.
    m_PlayedFilterDSP->getUserData(&user);
    if (user != nullptr)
      static_cast<AudioCustomFilter*>(user)->SetPlayingSource(nullptr);
    m_PlayedFilterDSP = nullptr;
  }
  std::vector<DSP*> dsps;
  GameObject* gameObject = GetGameObjectPtr();
  // The wet group carries none of these DSPs until AttachFilters runs again, as it does in Play
  // and PlayOneShot. Scripts are asked only for a DSP they already have, since stopping has no use
  // for a new one.
  if (gameObject != nullptr)
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
      Component* component = gameObject->GetComponentAtIndex(i);
      DSP* dsp = nullptr;
      if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
        dsp = filter->GetDSP();
      else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
        dsp = GetAudioCustomFilterDSP(*behaviour);
      if (dsp != nullptr)
        LogKitError(dsp->remove());
    }
  // With no manager to take the source off its lists, the nodes are unlinked directly.
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveSource(this);
  else
  {
    m_PlayNode.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
  }
}

void AudioSource::Pause()
{
  // The flag is set even when there is no channel. One-shots play on; PauseOneShots deals with
  // those.
  m_Paused = true;
  if (m_Channel != nullptr)
    m_Channel->setPaused(true);
}

bool AudioSource::IsPlaying()
{
  if (m_Channel == nullptr)
    return false;
  bool paused = false;
  if (m_Channel->getPaused(&paused) != kOK)
    return false;
  // Play clears m_Paused and Pause sets it. A started source thus counts as playing while its
  // channel answers, even if the channel reports itself paused. Once Pause was called, the
  // channel's own state decides.
  if (!m_Paused)
    return true;
  bool playing = false;
  m_Channel->isPlaying(&playing);
  return playing && !paused;
}

void AudioSource::PauseOneShots()
{
  for (OneShot* shot : m_OneShots)
    shot->channel->setPaused(true);
}

void AudioSource::ResumeOneShots()
{
  for (OneShot* shot : m_OneShots)
    shot->channel->setPaused(false);
}

// ---- Parameters ----

void AudioSource::ApplyTo(Channel* channel, AudioClip* clip, float volumeScale, bool isMain)
{
  // The whole set of values is pushed whichever setter called. Fields are clamped here because
  // setters store them as given: a volume of 3 reads back as 3 but plays as 1.
  channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
  AssignChannelGroup(channel);
  channel->set3DDopplerLevel(std::clamp(DopplerLevel, 0.0f, 5.0f));
  float pitch = m_Pitch;
  // A movie's sound cannot run backwards, whether or not its length is known.
  if (clip != nullptr && clip->GetMovieSource() != nullptr)
    pitch = std::clamp(pitch, 0.0f, 3.0f);
  // Pitch works as a playback rate: a 44100 Hz clip at pitch 0.5 runs at 22050 Hz. Without a rate
  // from the clip the sound's default is used, and if that is missing too the channel's frequency
  // is left alone.
  float frequency = clip != nullptr ? float(clip->GetFrequency()) : 0.0f;
  if (frequency <= 0)
  {
    Sound* sound = nullptr;
    if (channel->getCurrentSound(&sound) == kOK && sound != nullptr)
      sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
  }
  if (frequency > 0)
    channel->setFrequency(frequency * pitch);
  channel->setPriority(std::clamp(Priority, 0, 255));
  float minDistance = std::max(MinDistance, 0.0f);
  channel->set3DMinMaxDistance(minDistance, std::max(MaxDistance, minDistance));
  channel->setPan(std::clamp(Pan2D, -1.0f, 1.0f));
  // The scale multiplies the clamped volume, so 0.5 with a scale of 0.5 plays at 0.25. The scale
  // itself is not clamped.
  channel->setVolume(std::clamp(m_Volume, 0.0f, 1.0f) * volumeScale);
  // One-shots do not loop, whatever Loop says; a looping one would go on playing and
  // UpdateChannels would not drop it.
  channel->setMode(isMain && Loop ? kModeLoopNormal : kModeLoopOff);
  channel->setMute(Mute);
  // Without a clip there is no 2D or 3D choice to make here; Play sets 3D itself for a played
  // filter.
  if (isMain && clip != nullptr)
    channel->setMode(clip->Is3D() ? kMode3D : kMode2D);
}

void AudioSource::ApplyParameters()
{
  AudioClip* clip = GetAudioClip();
  if (m_Channel != nullptr)
    ApplyTo(m_Channel, clip, 1.0f, true);
  for (OneShot* shot : m_OneShots)
    ApplyTo(shot->channel, shot->clip, shot->volumeScale, false);
}

void AudioSource::SetVolume(float volume) { m_Volume = volume; ApplyParameters(); }
void AudioSource::SetPitch(float pitch) { m_Pitch = pitch; ApplyParameters(); }
void AudioSource::SetPriority(int priority) { Priority = priority; ApplyParameters(); }
void AudioSource::SetMute(bool mute) { Mute = mute; ApplyParameters(); }
void AudioSource::SetLoop(bool loop) { Loop = loop; ApplyParameters(); }
void AudioSource::SetPan(float pan) { Pan2D = pan; ApplyParameters(); }
void AudioSource::SetDopplerLevel(float level) { DopplerLevel = level; ApplyParameters(); }
void AudioSource::SetMinDistance(float distance) { MinDistance = distance; ApplyParameters(); }
void AudioSource::SetMaxDistance(float distance) { MaxDistance = distance; ApplyParameters(); }
void AudioSource::SetBypassEffects(bool bypass) { BypassEffects = bypass; ApplyParameters(); }

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
  if (ignore == m_IgnoreListenerVolume)
    return;
  EnsureChannelGroups();
  m_IgnoreListenerVolume = ignore;
  ApplyParameters();
}

void AudioSource::SetPanLevel(float level)
{
  // The level becomes a constant curve and replaces any curve over distance. It is pushed from
  // here because ApplyTo does not send the pan level; later Update3D calls read the same constant
  // back.
  SetCurveToConstant(panLevelCustomCurve, std::clamp(level, 0.0f, 1.0f));
  if (m_Channel != nullptr)
    m_Channel->set3DPanLevel(panLevelCustomCurve.GetKey(0).value);
  for (OneShot* shot : m_OneShots)
    shot->channel->set3DPanLevel(panLevelCustomCurve.GetKey(0).value);
}

// The first key tells the whole story just for a constant curve; with more keys it is the level at
// the nearest one.
float AudioSource::GetPanLevel() const { return panLevelCustomCurve.GetKeyCount() > 0 ? panLevelCustomCurve.GetKey(0).value : 0; }

void AudioSource::SetSpread(float degrees)
{
  // The curve holds a fraction of the full circle: 90 degrees is stored as 0.25, and 400 is cut to
  // 360 and stored as 1. Update3D multiplies by 360 again.
  SetCurveToConstant(spreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f);
  float spread = spreadCustomCurve.GetKey(0).value * 360.0f;
  if (m_Channel != nullptr)
    m_Channel->set3DSpread(spread);
  for (OneShot* shot : m_OneShots)
    shot->channel->set3DSpread(spread);
}

float AudioSource::GetSpread() const { return spreadCustomCurve.GetKeyCount() > 0 ? spreadCustomCurve.GetKey(0).value * 360.0f : 0; }

void AudioSource::SetAudioClip(AudioClip* clip)
{
  // Compared by instance ID, with 0 for no clip. Setting the same clip again leaves a playing
  // sound alone.
  if (m_audioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
    return;
  Stop();
  m_audioClip = clip;
}

// ---- Time ----

float AudioSource::GetTime()
{
  unsigned int ms = 0;
  // A live channel knows the current position. Without one the stored start is converted: 22050
  // samples at 44100 Hz give 0.5 seconds.
  if (m_Channel != nullptr && m_Channel->getPosition(&ms, kTimeUnitMS) == kOK)
    return float(ms) / 1000.0f;
  AudioClip* clip = GetAudioClip();
  return clip != nullptr && clip->GetFrequency() > 0 ? float(m_StoredTimeSamples) / float(clip->GetFrequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
  // A channel that accepts the position is the only one told; m_StoredTimeSamples is written just
  // when there is no channel or the call fails. Negative times count as 0, and 1.5 seconds is sent
  // as 1500 milliseconds.
  if (m_Channel != nullptr && m_Channel->setPosition(unsigned(std::max(0.0f, seconds) * 1000.0f), kTimeUnitMS) == kOK)
    return;
  AudioClip* clip = GetAudioClip();
  m_StoredTimeSamples = clip != nullptr ? UInt32(std::max(0.0f, float(clip->GetFrequency()) * seconds)) : 0;
}

UInt32 AudioSource::GetTimeSamples()
{
  unsigned int samples = 0;
  if (m_Channel != nullptr && m_Channel->getPosition(&samples, kTimeUnitPCM) == kOK)
    return samples;
  return m_StoredTimeSamples;
}

void AudioSource::SetTimeSamples(UInt32 samples)
{
  if (m_Channel != nullptr && m_Channel->setPosition(samples, kTimeUnitPCM) == kOK)
    return;
  m_StoredTimeSamples = samples;
}

void AudioSource::GetOutputData(float* samples, int count, int channelOffset)
{
  // Without a channel the buffer is not written, so its earlier contents remain.
  if (m_Channel != nullptr)
    m_Channel->getWaveData(samples, count, channelOffset);
}

void AudioSource::GetSpectrumData(float* samples, int count, int channelOffset, int window)
{
  if (m_Channel != nullptr)
    m_Channel->getSpectrum(samples, count, channelOffset, window);
}

// ---- 3D ----

void AudioSource::ResolveVelocityUpdateMode()
{
  // The result replaces auto in the field itself. Update and FixedUpdate both come here first, and
  // their mode tests then let at most one of them move the channels.
  if (m_VelocityUpdateMode == kVelocityUpdateModeAuto)
    m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
}

void AudioSource::Update()
{
  ResolveVelocityUpdateMode();
  if (m_VelocityUpdateMode == kVelocityUpdateModeDynamic)
    UpdateChannels();
}

void AudioSource::FixedUpdate()
{
  ResolveVelocityUpdateMode();
  if (m_VelocityUpdateMode == kVelocityUpdateModeFixed)
    UpdateChannels();
}

bool AudioSource::Update3D(Channel* channel)
{
  bool playing = false;
  // Only an invalid handle makes this return false; a channel that has merely stopped sounding
  // still gets its values, and UpdateChannels tests for that case separately.
  if (channel->isPlaying(&playing) == kErrInvalidHandle)
    return false;
  Transform* transform = ComponentTransform(*this);
  Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
  // The body's own velocity where the GameObject has one, else the position's change.
  Vector3f velocity(0, 0, 0);
  GameObject* go = GetGameObjectPtr();
  if (Rigidbody* body = go != nullptr ? static_cast<Rigidbody*>(go->FindComponentByClass(ClassID::Rigidbody)) : nullptr)
    velocity = body->GetVelocity();
  else
  {
    TimeManager* time = GetTimeManagerPtr();
    float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    velocity = (position - m_LastPosition) * invDelta;
  }
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
    velocity = Vector3f(0, 0, 0);
  // The cone's orientation comes from the Euler angles; the fixed cone of 360, 360, 1
  // makes it inaudible.
  Vector3f euler(0, 0, 0);
  if (transform != nullptr)
    QuaternionToEulerRad(euler, transform->GetRotation());
  Vector orientation = ToKit(NormalizeSafe(euler));
  channel->set3DConeOrientation(&orientation);
  Vector kitPosition = ToKit(position), kitVelocity = ToKit(velocity);
  channel->set3DAttributes(&kitPosition, &kitVelocity);
  AudioManager* manager = GetAudioManagerPtr();
  AudioListener* listener = manager != nullptr ? dynamic_cast<AudioListener*>(manager->GetFirstListener()) : nullptr;
  // Without a listener there is no distance to look up, so pan level, spread and cutoff keep what
  // was last set.
  if (listener != nullptr)
  {
    Vector3f d = position - listener->GetLastPosition();
    float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    channel->set3DPanLevel(EvaluateOverDistance(panLevelCustomCurve, distance, MaxDistance));
    if (GetAudioClip() != nullptr)
      channel->set3DSpread(EvaluateOverDistance(spreadCustomCurve, distance, MaxDistance) * 360.0f);
    GameObject* gameObject = GetGameObjectPtr();
    AudioLowPassFilter* lowPass = gameObject != nullptr ? gameObject->QueryComponent<AudioLowPassFilter>() : nullptr;
    if (lowPass != nullptr && lowPass->lowpassLevelCustomCurve.GetKeyCount() > 1)
    {
      // Curve value 0 gives 22000, 0.5 gives 11005 and 1 gives 10, so a higher level cuts more.
      // With one key or none the filter's own cutoff stays in force.
      lowPass->m_CutoffFrequency = 22000.0f - EvaluateOverDistance(lowPass->lowpassLevelCustomCurve, distance, MaxDistance) * 21990.0f;
      lowPass->Update();
    }
  }
  m_LastPosition = position;
  return true;
}

void AudioSource::UpdateChannels()
{
  if (!GetEnabled() || !IsActive())
    return;
  // Compacts the list in place: kept never passes i, so a live shot goes to a slot already read.
  // With shots A, B and C and B finished, C moves to slot 1 and the list shrinks to two.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_OneShots.size(); ++i)
  {
    OneShot* shot = m_OneShots[i];
    bool playing = false;
    if (shot->channel->isPlaying(&playing) != kOK || !playing || !Update3D(shot->channel))
    {
      shot->channel->stop();
      delete shot;
      continue;
    }
    m_OneShots[kept++] = shot;
  }
  m_OneShots.resize(kept);
  if (m_Channel != nullptr)
  {
    bool paused = false;
    Result result = m_Channel->getPaused(&paused);
    // An invalid handle means the kit has given the channel up, so the pointer is dropped. A
    // paused channel is kept but not moved.
    if (result == kErrInvalidHandle)
      ReleaseMainChannel();
    else if (!paused)
      Update3D(m_Channel);
  }
}

// The kit hands a stopped channel out again: a movie still holding it would pause or
// loop whatever plays on it next.
void AudioSource::ReleaseMainChannel()
{
  if (m_MovieClipID != 0)
  {
    // Looked up by ID because the clip may have been destroyed since Play; the result is then null
    // and there is no movie to tell.
    AudioClip* clip = dynamic_cast<AudioClip*>(FindObjectByInstanceID(m_MovieClipID));
    if (clip != nullptr && m_Channel != nullptr)
      if (MovieAudioSource* movie = clip->GetMovieSource())
        movie->ReleaseAudioChannel(m_Channel);
    m_MovieClipID = 0;
  }
  // Cleared last, since the movie is told by this pointer which channel to let go of.
  m_Channel = nullptr;
}

float AudioSource::GetRolloff(float distance) const
{
  float result = 1;
  switch (rolloffMode)
  {
    case 0:
    {
      // Inverse distance: with MinDistance 1, distance 4 gives 0.25. A scale of 2 stretches just
      // the part beyond MinDistance, (4 - 1) * 2 + 1 = 7, giving about 0.14. Nearer than
      // MinDistance the quotient exceeds 1 and is clamped at the end. The 1e-6 prevents a division
      // by zero.
      AudioManager* manager = GetAudioManagerPtr();
      float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
      if (distance > MinDistance && scale != 1.0f)
        distance = (distance - MinDistance) * scale + MinDistance;
      result = MinDistance / std::max(distance, 1e-6f);
      break;
    }
    case 1:
    {
      // Linear: MinDistance 1 and MaxDistance 501 give 0.5 at distance 251. The setters do not
      // keep the maximum above the minimum, so an empty or reversed range yields full volume.
      float range = MaxDistance - MinDistance;
      result = range > 0 ? (MaxDistance - distance) / range : 1.0f;
      break;
    }
    case 2:
      result = MaxDistance > 0 ? rolloffCustomCurve.Evaluate(distance / MaxDistance) : 1.0f;
      break;
    default:
      break;
  }
  // Tested before the clamp, which would let a NaN through.
  if (!std::isfinite(result))
    return 0;
  return std::clamp(result, 0.0f, 1.0f);
}

AudioSource* AudioSource::GetSourceFromChannel(Channel* channel)
{
  void* user = nullptr;
  if (channel == nullptr || channel->getUserData(&user) != kOK || user == nullptr)
    return nullptr;
  std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(user);
  if (bits & 1)
    return reinterpret_cast<OneShot*>(bits & ~std::uintptr_t(1))->source;
  // The pointer goes back through AudioSourceLink, the type Play stored. The dynamic_cast then
  // gives null for a link that is not an AudioSource.
  return dynamic_cast<AudioSource*>(static_cast<AudioSourceLink*>(user));
}

float AudioSource::RolloffCallback(Channel* channel, float distance)
{
  AudioSource* source = GetSourceFromChannel(channel);
  // A channel that cannot be traced to a source is attenuated to silence.
  return source != nullptr ? source->GetRolloff(distance) : 0.0f;
}

void AudioSource::ConvertOldRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
  auto v = [&](float d) {
    // With factor 0.1, distance 11 gives 1 / 2 = 0.5 at full volume. Distance 0 gives 1 / 0.9,
    // about 1.11, which a maxVolume of 1 cuts to 1. The inner max keeps the bounds in order, as
    // std::clamp requires.
    float denominator = (d - 1) * rolloffFactor + 1;
    float a = denominator > 0 ? 1 / denominator : 1.0f;
    return std::clamp(a * m_Volume, minVolume, std::max(minVolume, maxVolume));
  };
  rolloffCustomCurve.RemoveKeys();
  rolloffCustomCurve.AddKey(Keyframe(0, v(0)));
  // Key distances double, 0.1, 0.2, 0.4 and so on to 409.6 for a MaxDistance of 500, so they lie
  // closest together near the source.
  for (float d = 0.1f; d < MaxDistance; d *= 2)
  {
    // The slopes on each side are measured over a tenth of the distance: at 0.4 they come from the
    // values at 0.36 and 0.44.
    float step = d / 10;
    rolloffCustomCurve.AddKey(Keyframe(d, v(d), (v(d) - v(d - step)) / step, (v(d + step) - v(d)) / step));
  }
  rolloffCustomCurve.AddKey(Keyframe(MaxDistance, v(MaxDistance)));
}
