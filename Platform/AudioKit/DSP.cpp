/*
 * Runs one effect in place on a block of interleaved samples, through the built-in effect if there
 * is one and otherwise through the script's read callback. Parameter calls take the system's lock,
 * which the mixer also holds while processing, so a value never changes in the middle of a block.
 */
#include "Platform/AudioKit/DSP.h"
#include <cstring>
#include "Platform/AudioKit/Effects.h"
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
DSP::DSP() = default;
DSP::~DSP() = default;

Result DSP::release()
{
  // Chains hold bare pointers, so the DSP leaves its chain before it is deleted. The guard refers
  // to the system's mutex, not to this object, and can still unlock after the delete.
  m_System->RemoveDSP(this);
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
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

Result DSP::getNumParameters(int* count)
{
  *count = m_Effect != nullptr ? m_Effect->GetParameterCount() : 0;
  return kOK;
}

Result DSP::setParameter(int index, float value)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (m_Effect == nullptr || !m_Effect->SetParameter(index, value))
    return kErrInvalidParam;
  return kOK;
}

Result DSP::getParameter(int index, float* value)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (m_Effect == nullptr || !m_Effect->GetParameter(index, value))
    return kErrInvalidParam;
  return kOK;
}

void DSP::Process(float* samples, unsigned int frames, int channels, int rate)
{
  if (m_Bypass)
    return;
  if (m_Effect != nullptr)
  {
    m_Effect->Process(samples, frames, channels, rate);
    return;
  }
  if (m_Description.read == nullptr)
    return;
  // The callback reads the block as it came and writes the output in place.
  std::size_t n = std::size_t(frames) * channels;
  // The scratch block only grows, so blocks of a steady size allocate once.
  if (m_ScratchSize < n)
  {
    m_Scratch.reset(new float[n]);
    m_ScratchSize = n;
  }
  std::memcpy(m_Scratch.get(), samples, n * sizeof(float));
  m_Description.read(this, m_Scratch.get(), samples, frames, channels, channels);
}
}
