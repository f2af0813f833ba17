#pragma once
// A script behaviour with an OnAudioFilterRead method as a DSP: the kit's
// mixer calls ReadCallback with each block; the block goes to the script in
// the manager's shared filter array (attaching the mixer thread to the
// scripting runtime for the call) and what the script leaves there is the
// output. An exception is logged and leaves the block as it came. Made on
// demand for an active behaviour, owned by it; deleting it takes the DSP out
// under the mixer's lock and waits for a call under way, so a destroyed
// behaviour is never called.

#include <atomic>
#include "Platform/AudioKit/System.h"
#include "Runtime/Mono/MonoBehaviour.h"

class AudioSource;

class AudioCustomFilter : public MonoBehaviourAudioFilter
{
public:
  explicit AudioCustomFilter(MonoBehaviour& behaviour);
  ~AudioCustomFilter() override;

  void Init();
  void Release();
  AudioKit::DSP* GetDSP() const { return m_DSP; }
  MonoBehaviour& GetBehaviour() const { return m_Behaviour; }
  AudioSource* GetPlayingSource() const { return m_PlayingSource; }
  void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
  bool IsInCallback() const { return m_InCallback.load(); }
  void OnBehaviourEnabled(bool enabled) override;

  static AudioKit::Result ReadCallback(AudioKit::DSP* dsp, const float* in, float* out, unsigned int length, int inChannels, int outChannels);

private:
  MonoDomain* m_Domain = nullptr;
  AudioKit::DSP* m_DSP = nullptr;
  MonoBehaviour& m_Behaviour;
  std::atomic<bool> m_InCallback{false};
  AudioSource* m_PlayingSource = nullptr;
};

// The behaviour's filter DSP, made when the behaviour has none yet, its script
// has OnAudioFilterRead and its GameObject is active; null otherwise.
AudioKit::DSP* GetOrCreateAudioCustomFilter(MonoBehaviour& behaviour);
// An existing filter's DSP only.
AudioKit::DSP* GetAudioCustomFilterDSP(const MonoBehaviour& behaviour);
