/*
 * Passes the mixer's blocks through a script method. Init creates the DSP with ReadCallback as its
 * reader and the filter as its user data, GetOrCreateAudioCustomFilter makes a filter on demand
 * and hands it to the behaviour, and ReadCallback carries the samples to the script and back. The
 * main thread and the mixer thread share the DSP's user data, which Release clears, and
 * m_InCallback, which is true while ReadCallback works with the filter.
 */
#include "Runtime/Audio/AudioCustomFilter.h"
#include <cstring>
#include <thread>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

using namespace AudioKit;

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour) : m_Behaviour(behaviour) {}

AudioCustomFilter::~AudioCustomFilter()
{
  Release();
}

void AudioCustomFilter::Init()
{
  AudioManager* manager = GetAudioManagerPtr();
  // An existing DSP is kept, so Init can be called again after a restart of the system; without a
  // manager or a system m_DSP stays null.
  if (m_DSP == nullptr && manager != nullptr && manager->GetSystem() != nullptr)
  {
    DSPDescription description;
    std::strncpy(description.name, "script filter", sizeof(description.name) - 1);
    description.read = &ReadCallback;
    description.userdata = this;
    // The new DSP starts bypassed; both callers of Init then set the bypass from the behaviour's
    // enabled flag.
    Result result = manager->GetSystem()->createDSP(&description, &m_DSP);
    if (result != kOK)
    {
      ErrorString(GetErrorText(result));
      m_DSP = nullptr;
    }
    else
      m_DSP->setBypass(true);
  }
  // The mixer thread has to name a domain when it attaches itself in ReadCallback, so the domain
  // is noted here.
  m_Domain = IsScriptingRuntimeBound() ? gMono.mono_domain_get() : nullptr;
}

void AudioCustomFilter::Release()
{
  // With no DSP there is nothing to undo, so a second call, such as the destructor's after
  // CloseSystem, returns at once.
  if (m_DSP == nullptr)
    return;
  if (m_PlayingSource != nullptr)
    m_PlayingSource->Stop();
  m_PlayingSource = nullptr;
  AudioManager* manager = GetAudioManagerPtr();
  System* system = manager != nullptr ? manager->GetSystem() : nullptr;
  // Under the mixer's lock the DSP is out of every chain, so no block can start
  // a call; one that began is waited for.
  if (system != nullptr)
    system->lockDSP();
  m_DSP->remove();
  m_DSP->setUserData(nullptr);
  if (system != nullptr)
    system->unlockDSP();
  while (m_InCallback.load())
    std::this_thread::yield();
  m_DSP->release();
  m_DSP = nullptr;
}

void AudioCustomFilter::OnBehaviourEnabled(bool enabled)
{
  if (m_DSP != nullptr)
    m_DSP->setBypass(!enabled);
}

Result AudioCustomFilter::ReadCallback(DSP* dsp, const float* in, float* out, unsigned int length, int inChannels, int)
{
  void* user = nullptr;
  dsp->getUserData(&user);
  // A disabled behaviour's DSP is bypassed and never called; its enabled flag
  // belongs to the main thread, so it is not read here.
  AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
  if (filter == nullptr)
    return kOK;
  filter->m_InCallback.store(true);
  // A release that took the DSP out before the flag was set has cleared the user data.
  dsp->getUserData(&user);
  if (user == nullptr || !IsScriptingRuntimeBound())
  {
    filter->m_InCallback.store(false);
    return kOK;
  }
  bool attached = false;
  // Only a thread other than the main one is attached, and the local flag ties the detach below to
  // an attach made by this very call.
  if (!CurrentThreadIsMainThread())
    attached = AttachCurrentThreadToMono(filter->m_Domain) != 0;
  if (attached || CurrentThreadIsMainThread())
  {
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBuffers() : nullptr;
    // The samples of all channels lie in one block: 1024 frames of 2 channels are 2048 floats.
    int count = int(length) * inChannels;
    MonoArray* array = buffers != nullptr ? buffers->GetFilterArray(count) : nullptr;
    MonoObject* instance = filter->m_Behaviour.GetInstance();
    MonoMethod* method = filter->m_Behaviour.GetMethod(kAudioFilterRead);
    if (array != nullptr && instance != nullptr && method != nullptr)
    {
      float* samples = GetMonoArrayElements<float>(array);
      std::memcpy(samples, in, std::size_t(count) * sizeof(float));
      int channels = inChannels;
      // Mono takes a reference such as the array as it is, but a value type by its address.
      void* arguments[2] = {array, &channels};
      MonoObject* exception = nullptr;
      gMono.mono_runtime_invoke(method, instance, arguments, &exception);
      // The script edits the array in place; it is copied to the output only when no exception
      // came back, so a half-finished block is not passed on.
      if (exception != nullptr)
        LogManagedException(exception, filter->m_Behaviour.GetInstanceID(), "");
      else
        std::memcpy(out, samples, std::size_t(count) * sizeof(float));
    }
    if (attached)
      DetachCurrentThreadFromMono();
  }
  filter->m_InCallback.store(false);
  return kOK;
}

AudioKit::DSP* GetOrCreateAudioCustomFilter(MonoBehaviour& behaviour)
{
  if (behaviour.GetAudioFilter() == nullptr)
  {
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    // Nothing is stored on this path, so a later call tries again once the GameObject is active.
    if (behaviour.GetMethod(kAudioFilterRead) == nullptr || gameObject == nullptr || !gameObject->IsActive())
      return nullptr;
    AudioCustomFilter* filter = new AudioCustomFilter(behaviour);
    filter->Init();
    if (filter->GetDSP() != nullptr)
      filter->GetDSP()->setBypass(!behaviour.GetEnabled());
    // The filter is stored even when Init made no DSP; calls then return null until another Init,
    // as in AudioManager::RestartSystem, creates one.
    behaviour.SetAudioFilter(filter);
  }
  return GetAudioCustomFilterDSP(behaviour);
}

AudioKit::DSP* GetAudioCustomFilterDSP(const MonoBehaviour& behaviour)
{
  AudioCustomFilter* filter = dynamic_cast<AudioCustomFilter*>(behaviour.GetAudioFilter());
  return filter != nullptr ? filter->GetDSP() : nullptr;
}
