#pragma once
// A script effect: its read callback rewrites each mixed block of the master
// output while it is added and not bypassed.
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class DSP
{
public:
  Result release();
  Result setBypass(bool bypass);
  Result getBypass(bool* bypass);
  Result setUserData(void* data) { m_Description.userdata = data; return kOK; }
  Result getUserData(void** data) { *data = m_Description.userdata; return kOK; }
  Result remove();

private:
  friend class System;
  DSP() = default;
  System* m_System = nullptr;
  DSPDescription m_Description;
  bool m_Bypass = false;
  bool m_Added = false;
};
}
