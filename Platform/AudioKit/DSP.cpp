#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
Result DSP::release()
{
  m_System->RemoveDSP(this);
  delete this;
  return kOK;
}

Result DSP::remove()
{
  m_System->RemoveDSP(this);
  return kOK;
}

Result DSP::setBypass(bool bypass)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Bypass = bypass;
  return kOK;
}

Result DSP::getBypass(bool* bypass) { *bypass = m_Bypass; return kOK; }
}
