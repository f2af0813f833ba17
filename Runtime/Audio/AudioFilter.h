#pragma once
// The base of the six components that wrap one built-in effect of the kit
// each. A filter on a source's GameObject processes that source (its DSP sits
// in the source's wet group); on the listener's GameObject it processes all
// sound (the master group). The owner that collects the DSP places it. The
// DSP is made on demand, bypassed while the component is disabled, and given
// every parameter by Update (on awake, on enabling and after each setter; the
// effect clamps what it is given as well).

#include "Platform/AudioKit/System.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeMacros.h"

class AudioFilter : public Behaviour
{
  DECLARE_ENGINE_CLASS(AudioFilter, Behaviour, 181)
public:
  AudioFilter(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
  ~AudioFilter() override;

  void Awake(AwakeReason reason) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  // Pushes every parameter to the DSP; nothing without one.
  void Update() override;

  // Null without a system.
  AudioKit::DSP* GetDSP();
  AudioKit::DSP* GetExistingDSP() const { return m_DSP; }
  void ReleaseDSP();
  int GetDSPType() const { return m_DSPType; }

protected:
  struct Parameter
  {
    int index;
    float value;
  };
  // The parameters in the order they are sent.
  virtual int GetParameters(Parameter*) { return 0; }
  int m_DSPType = 0;

private:
  AudioKit::DSP* m_DSP = nullptr;
};
