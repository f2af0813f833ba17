#pragma once
// The kit's built-in effects, processing interleaved float blocks in place:
// low pass and high pass (RBJ biquads with cutoff and Q), echo (delay, decay
// per repeat, dry and wet), distortion (a soft clipper), chorus (three
// modulated taps) and the SFX reverb (early reflections and a four-line
// feedback-delay network with high- and low-frequency damping). Every effect
// clamps its own parameters to their ranges, so no caller can ask for a
// negative delay or a huge delay line. Used by DSPs (per group or on the
// master output) and by 3D reverbs.

#include <memory>
#include <vector>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
struct EffectParameter
{
  float minimum, maximum, initial;
};

class Effect
{
public:
  virtual ~Effect() = default;
  int GetParameterCount() const { return m_Count; }
  // Clamped to the parameter's range; NaN keeps the old value. False for an unknown index.
  bool SetParameter(int index, float value);
  bool GetParameter(int index, float* value) const;
  virtual void Process(float* samples, unsigned int frames, int channels, int rate) = 0;
  virtual void Reset() {}

protected:
  Effect(const EffectParameter* table, int count);
  virtual void ParametersChanged() {}
  float P(int index) const { return m_Values[index]; }
  bool m_Dirty = true;

private:
  const EffectParameter* m_Table;
  int m_Count;
  float m_Values[16];
};

// Null for a type the kit has no effect for.
std::unique_ptr<Effect> MakeEffect(int type);

// Biquad coefficients of an RBJ low or high pass (normalised by a0).
struct BiquadCoefficients
{
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
BiquadCoefficients MakeRBJFilter(bool highPass, float cutoff, float q, int rate);

// Reverb settings in the stored units (see ReverbProperties).
struct ReverbSettings
{
  float room = -1000, roomHF = -100, roomLF = 0;
  float decayTime = 1.49f, decayHFRatio = 0.83f;
  float reflections = -2602, reflectionsDelay = 0.007f;
  float reverb = 200, reverbDelay = 0.011f;
  float hfReference = 5000, lfReference = 250;
  float diffusion = 100, density = 100;
};
ReverbSettings ReverbSettingsFrom(const ReverbProperties& properties);

// The wet part of a reverb: reads a stereo (or wider) block and adds the reverb
// times 'level' (ramped from the last call's level) to out.
class ReverbCore
{
public:
  void Configure(const ReverbSettings& settings, int rate);
  void Process(const float* in, float* out, unsigned int frames, int channels, float level);
  void Reset();
  // Seconds the tail takes to fall silent.
  float TailSeconds() const { return m_Settings.decayTime + m_Settings.reflectionsDelay + m_Settings.reverbDelay + 0.1f; }

private:
  ReverbSettings m_Settings;
  int m_Rate = 0;
  float m_RoomGain = 0, m_HFGain = 1, m_LFGain = 1, m_HFCoeff = 0, m_LFCoeff = 0;
  float m_ReflectionsGain = 0, m_ReverbGain = 0;
  float m_LastLevel = 0;
  float m_HFState = 0, m_LFState = 0;
  std::vector<float> m_PreDelay;
  unsigned int m_PreDelayPos = 0, m_EarlyTap = 1, m_LateTap = 1;
  struct Line
  {
    std::vector<float> buffer;
    unsigned int pos = 0;
    float gain = 0, damping = 0, state = 0;
  };
  Line m_Lines[4];
  struct Allpass
  {
    std::vector<float> buffer;
    unsigned int pos = 0;
  };
  Allpass m_Allpass[2];
  float m_AllpassGain = 0;
};
}
