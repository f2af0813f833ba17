#pragma once
// An effect in the kit's network: a built-in effect (createDSPByType, with
// indexed parameters the effect clamps itself) or a script effect whose read
// callback rewrites each block on the mixing thread. It sits in at most one
// chain at a time: a channel group's (it then processes that group's submix)
// or the master output's (everything). A bypassed DSP passes its block on.
#include <memory>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class ChannelGroup;
class Effect;

class DSP
{
public:
  Result release();
  Result setBypass(bool bypass);
  Result getBypass(bool* bypass);
  Result setUserData(void* data) { m_Description.userdata = data; return kOK; }
  Result getUserData(void** data) { *data = m_Description.userdata; return kOK; }
  // Out of whatever chain holds it (nothing when in none).
  Result remove();
  Result getType(int* type) { *type = m_Type; return kOK; }
  Result getNumParameters(int* count);
  Result setParameter(int index, float value);
  Result getParameter(int index, float* value);

  // Under the mixer's lock: processes frames frames in place.
  void Process(float* samples, unsigned int frames, int channels, int rate);
  bool IsActive() const { return !m_Bypass && (m_Effect != nullptr || m_Description.read != nullptr); }

private:
  friend class System;
  friend class ChannelGroup;
  DSP();
  ~DSP();
  System* m_System = nullptr;
  DSPDescription m_Description;
  int m_Type = kDSPTypeUnknown;
  std::unique_ptr<Effect> m_Effect;
  std::unique_ptr<float[]> m_Scratch;
  std::size_t m_ScratchSize = 0;
  bool m_Bypass = false;
  ChannelGroup* m_Owner = nullptr;   // the chain it is in (the master group for the output's)
};
}
