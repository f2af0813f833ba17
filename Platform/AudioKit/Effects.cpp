/*
 * Implements the built-in effects and the reverb core behind the SFX reverb. A parameter change is
 * clamped, stored and marked dirty; the filter and the reverb then work out their coefficients at
 * the start of the next block, while the others read their values directly in each block. Each
 * effect rewrites interleaved samples in place and, apart from distortion, carries delay lines or
 * filter history from one block to the next. A changed rate, channel count or delay length can
 * therefore clear a tail that is still sounding.
 */
#include "Platform/AudioKit/Effects.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
  const int kMaxEffectChannels = 8;
  const float kPi = 3.14159265358979f;

  // 2000 millibels are 20 dB, a factor of 10, so -2000 gives 0.1. From -10000 down the result is
  // exactly 0 rather than 0.00001, which makes the lowest setting true silence.
  float MillibelsToGain(float mB) { return mB <= -10000 ? 0.0f : std::pow(10.0f, mB / 2000.0f); }

  // ---- Low and high pass ----
  const EffectParameter kLowPassParameters[] = {{10, 22000, 5000}, {1, 10, 1}};
  // Each row is minimum, maximum, initial value; here the cutoff in Hz, then Q.
  const EffectParameter kHighPassParameters[] = {{10, 22000, 5000}, {1, 10, 1}};

  // Both sides in one pass, direct form I, each side's history in a pair the
  // compiler keeps in one register.
  __attribute__((noinline))
  void FilterStereo(const BiquadCoefficients& coefficients, float* samples, unsigned int frames, float* left, float* right)
  {
    const float b0 = coefficients.b0, b1 = coefficients.b1, b2 = coefficients.b2, a1 = coefficients.a1, a2 = coefficients.a2;
    // Each side's four floats are x1, x2, y1, y2, the same layout as a row of m_State, so the
    // stereo path and the general path can continue each other's history.
    float x1[2] = {left[0], right[0]}, x2[2] = {left[1], right[1]};
    float y1[2] = {left[2], right[2]}, y2[2] = {left[3], right[3]};
    for (std::size_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c)
      {
        float x = samples[i * 2 + c];
        float y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
        x2[c] = x1[c];
        x1[c] = x;
        y2[c] = y1[c];
        y1[c] = y;
        samples[i * 2 + c] = y;
      }
    // Denormals would slow every later block.
    float* sides[2] = {left, right};
    for (int c = 0; c < 2; ++c)
    {
      const float state[4] = {x1[c], x2[c], y1[c], y2[c]};
      for (int j = 0; j < 4; ++j)
        sides[c][j] = std::fabs(state[j]) < 1e-20f ? 0.0f : state[j];
    }
  }

  // A second-order low or high pass with its own history for each channel. The two kinds differ
  // only in their coefficients.
  class BiquadEffect : public Effect
  {
  public:
    explicit BiquadEffect(bool highPass) : Effect(highPass ? kHighPassParameters : kLowPassParameters, 2), m_HighPass(highPass) {}
    void Reset() override { std::memset(m_State, 0, sizeof(m_State)); }
    void Process(float* samples, unsigned int frames, int channels, int rate) override
    {
      // The trigonometry runs only after a change. The history is kept, so a moving cutoff carries
      // on from the present signal instead of restarting from silence.
      if (m_Dirty || rate != m_Rate)
      {
        m_Coefficients = MakeRBJFilter(m_HighPass, P(0), P(1), rate);
        m_Rate = rate;
        m_Dirty = false;
      }
      const BiquadCoefficients k = m_Coefficients;
      if (channels == 2)
      {
        FilterStereo(k, samples, frames, m_State[0], m_State[1]);
        return;
      }
      // History exists for eight channels; further channels pass through unfiltered.
      const int n = std::min(channels, kMaxEffectChannels);
      for (int c = 0; c < n; ++c)
      {
        float x1 = m_State[c][0], x2 = m_State[c][1], y1 = m_State[c][2], y2 = m_State[c][3];
        float* s = samples + c;
        for (unsigned int i = 0; i < frames; ++i, s += channels)
        {
          float x = *s;
          float y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a2 * y2 - k.a1 * y1;
          x2 = x1; x1 = x; y2 = y1; y1 = y;
          *s = y;
        }
        // Denormals would slow every later block.
        const float state[4] = {x1, x2, y1, y2};
        for (int j = 0; j < 4; ++j)
          m_State[c][j] = std::fabs(state[j]) < 1e-20f ? 0.0f : state[j];
      }
    }

  private:
    bool m_HighPass;
    int m_Rate = 0;
    BiquadCoefficients m_Coefficients;
    float m_State[kMaxEffectChannels][4] = {};   // x1, x2, y1, y2
  };

  // ---- Echo: 0 delay ms, 1 decay ratio, 2 max channels (unused), 3 dry, 4 wet ----
  const EffectParameter kEchoParameters[] = {{10, 5000, 500}, {0, 1, 0.5f}, {0, 16, 0}, {0, 1, 1}, {0, 1, 1}};

  // A feedback echo on a ring exactly one delay long: the slot at m_Pos holds the frame from one
  // delay ago, which is read and then replaced.
  class EchoEffect : public Effect
  {
  public:
    EchoEffect() : Effect(kEchoParameters, 5) {}
    void Reset() override { std::fill(m_Line.begin(), m_Line.end(), 0.0f); m_Pos = 0; }
    void Process(float* samples, unsigned int frames, int channels, int rate) override
    {
      // Rounded to the nearest frame: 500 ms at 48000 Hz gives 24000. The minimum of 1 keeps the
      // ring from being empty.
      unsigned int delay = std::max(1u, unsigned(P(0) * 0.001f * float(rate) + 0.5f));
      // A new delay or channel count changes the ring's layout, so the old echoes are dropped.
      if (delay != m_Delay || channels != m_Channels)
      {
        m_Delay = delay;
        m_Channels = channels;
        m_Line.assign(std::size_t(delay) * channels, 0.0f);
        m_Pos = 0;
      }
      const float decay = P(1), dry = P(3), wet = P(4);
      for (unsigned int i = 0; i < frames; ++i)
      {
        float* s = samples + std::size_t(i) * channels;
        float* line = &m_Line[std::size_t(m_Pos) * channels];
        for (int c = 0; c < channels; ++c)
        {
          float delayed = line[c];
          // Must come before s[c] is overwritten, as the ring takes the unmixed input. With decay
          // 0.5 and dry and wet at 1, a single sample of 1 comes out as 1, then 0.5 one delay
          // later, then 0.25.
          line[c] = (s[c] + delayed) * decay;
          s[c] = s[c] * dry + delayed * wet;
        }
        if (++m_Pos == m_Delay)
          m_Pos = 0;
      }
    }

  private:
    std::vector<float> m_Line;
    unsigned int m_Delay = 0, m_Pos = 0;
    int m_Channels = 0;
  };

  // ---- Distortion: 0 level ----
  const EffectParameter kDistortionParameters[] = {{0, 1, 0.5f}};

  // A waveshaper without memory: each sample depends only on itself and the level.
  class DistortionEffect : public Effect
  {
  public:
    DistortionEffect() : Effect(kDistortionParameters, 1) {}
    void Process(float* samples, unsigned int frames, int channels, int) override
    {
      // The cap keeps the divisor below from reaching 0; at the top setting k is about 1998.
      float level = std::min(P(0), 0.999f);
      float k = 2 * level / (1 - level);
      std::size_t n = std::size_t(frames) * channels;
      for (std::size_t i = 0; i < n; ++i)
      {
        float x = samples[i];
        // Lifts quiet samples while 0, 1 and -1 stay where they are. At level 0.5, k is 2 and an
        // input of 0.5 becomes 1.5 / 2 = 0.75.
        samples[i] = (1 + k) * x / (1 + k * std::fabs(x));
      }
    }
  };

  // ---- Chorus: 0 dry, 1-3 wet taps, 4 delay ms, 5 rate Hz, 6 depth, 7 feedback ----
  const EffectParameter kChorusParameters[] = {{0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f},
                                               {0.1f, 100, 40}, {0, 20, 0.8f}, {0, 1, 0.03f}, {0, 1, 0}};

  // Three taps read one delay line at slowly swinging distances, a quarter of a cycle apart, and
  // are mixed with the dry signal. All channels share the same tap distances.
  class ChorusEffect : public Effect
  {
  public:
    ChorusEffect() : Effect(kChorusParameters, 8) {}
    void Reset() override { std::fill(m_Line.begin(), m_Line.end(), 0.0f); m_Phase = 0; }
    void Process(float* samples, unsigned int frames, int channels, int rate) override
    {
      // Room for the longest delay at full depth.
      unsigned int length = unsigned(0.21f * float(rate)) + 4;
      // A delay of 100 ms at depth 1 swings up to 200 ms, which fits in the line's 210 ms. The
      // delay parameter can thus change without a resize that would clear the line.
      if (length != m_Length || channels != m_Channels)
      {
        m_Length = length;
        m_Channels = channels;
        m_Line.assign(std::size_t(length) * channels, 0.0f);
        m_Pos = 0;
      }
      const float dry = P(0), delay = P(4) * 0.001f * float(rate), depth = P(6), feedback = P(7);
      const float wet[3] = {P(1), P(2), P(3)};
      const float phaseStep = P(5) / float(rate);
      for (unsigned int i = 0; i < frames; ++i)
      {
        float* s = samples + std::size_t(i) * channels;
        float taps[3];
        for (int t = 0; t < 3; ++t)
        {
          // m_Phase counts cycles, not radians. With 40 ms and depth 0.03 the delay moves between
          // 38.8 and 41.2 ms.
          float d = delay * (1 + depth * std::sin(2 * kPi * (m_Phase + 0.25f * float(t))));
          // At least one frame back, because the slot at m_Pos is written only after the taps have
          // been read and still holds the oldest frame.
          taps[t] = std::clamp(d, 1.0f, float(m_Length - 2));
        }
        for (int c = 0; c < channels; ++c)
        {
          float out = s[c] * dry, first = 0;
          for (int t = 0; t < 3; ++t)
          {
            float back = float(m_Pos) - taps[t];
            if (back < 0)
              back += float(m_Length);
            unsigned int a = unsigned(back);
            float frac = back - float(a);
            unsigned int b = a + 1 == m_Length ? 0 : a + 1;
            // Linear interpolation lets the delay glide between whole frames: at position 10.25
            // the result is 0.75 of frame 10 plus 0.25 of frame 11.
            float v = m_Line[std::size_t(a) * channels + c] * (1 - frac) + m_Line[std::size_t(b) * channels + c] * frac;
            if (t == 0)
              first = v;
            out += v * wet[t];
          }
          // Only the first tap feeds back, whatever its wet level. The input is stored before s[c]
          // is replaced by the mix.
          m_Line[std::size_t(m_Pos) * channels + c] = s[c] + first * feedback;
          s[c] = out;
        }
        if (++m_Pos == m_Length)
          m_Pos = 0;
        m_Phase += phaseStep;
        // Wrapping keeps the phase small, so the float does not lose precision over a long run.
        if (m_Phase >= 1)
          m_Phase -= 1;
      }
    }

  private:
    std::vector<float> m_Line;
    unsigned int m_Length = 0, m_Pos = 0;
    int m_Channels = 0;
    float m_Phase = 0;
  };

  // ---- SFX reverb, parameters in the kit's order ----
  const EffectParameter kSFXReverbParameters[] = {
    {-10000, 0, 0},          // 0 dry level
    {-10000, 0, -10000},     // 1 room
    {-10000, 0, 0},          // 2 room HF
    {0.1f, 20, 1},           // 3 decay time
    {0.1f, 2, 0.5f},         // 4 decay HF ratio
    {-10000, 1000, -10000},  // 5 reflections level
    {0, 0.3f, 0.02f},        // 6 reflections delay
    {-10000, 2000, 0},       // 7 reverb level
    {0, 0.1f, 0.04f},        // 8 reverb delay
    {0, 100, 100},           // 9 diffusion
    {0, 100, 100},           // 10 density
    {20, 20000, 5000},       // 11 HF reference
    {-10000, 0, 0},          // 12 room LF
    {20, 1000, 250},         // 13 LF reference
  };

  // Wraps ReverbCore as an insert effect: this class scales the dry signal and the core adds the
  // reverb on top.
  class SFXReverbEffect : public Effect
  {
  public:
    SFXReverbEffect() : Effect(kSFXReverbParameters, 14) {}
    void Reset() override { m_Core.Reset(); }
    void Process(float* samples, unsigned int frames, int channels, int rate) override
    {
      if (m_Dirty || rate != m_Rate)
      {
        ReverbSettings s;
        s.room = P(1);
        s.roomHF = P(2);
        s.decayTime = P(3);
        s.decayHFRatio = P(4);
        s.reflections = P(5);
        s.reflectionsDelay = P(6);
        s.reverb = P(7);
        s.reverbDelay = P(8);
        s.diffusion = P(9);
        s.density = P(10);
        s.hfReference = P(11);
        s.roomLF = P(12);
        s.lfReference = P(13);
        m_Core.Configure(s, rate);
        m_Rate = rate;
        m_Dirty = false;
      }
      std::size_t n = std::size_t(frames) * channels;
      // The core needs the input at full level, but samples is about to be scaled by the dry gain.
      // Without the copy, a dry level of -10000 would silence the reverb too.
      m_Input.assign(samples, samples + n);
      float dry = MillibelsToGain(P(0));
      for (std::size_t i = 0; i < n; ++i)
        samples[i] *= dry;
      m_Core.Process(m_Input.data(), samples, frames, channels, 1.0f);
    }

  private:
    ReverbCore m_Core;
    std::vector<float> m_Input;
    int m_Rate = 0;
  };
}

// The table is kept by pointer and must outlive the effect, which the constant tables above do.
Effect::Effect(const EffectParameter* table, int count) : m_Table(table), m_Count(count)
{
  for (int i = 0; i < count; ++i)
    m_Values[i] = table[i].initial;
}

bool Effect::SetParameter(int index, float value)
{
  if (index < 0 || index >= m_Count)
    return false;
  // A NaN is ignored but reported as success. std::clamp would let it through, and it could then
  // stay in the filter history or a feedback line.
  if (std::isnan(value))
    return true;
  m_Values[index] = std::clamp(value, m_Table[index].minimum, m_Table[index].maximum);
  m_Dirty = true;
  ParametersChanged();
  return true;
}

bool Effect::GetParameter(int index, float* value) const
{
  if (index < 0 || index >= m_Count)
    return false;
  *value = m_Values[index];
  return true;
}

// The caller owns the result; a type without a built-in effect gives null.
std::unique_ptr<Effect> MakeEffect(int type)
{
  switch (type)
  {
    case kDSPTypeLowPass: return std::make_unique<BiquadEffect>(false);
    case kDSPTypeHighPass: return std::make_unique<BiquadEffect>(true);
    case kDSPTypeEcho: return std::make_unique<EchoEffect>();
    case kDSPTypeDistortion: return std::make_unique<DistortionEffect>();
    case kDSPTypeChorus: return std::make_unique<ChorusEffect>();
    case kDSPTypeSFXReverb: return std::make_unique<SFXReverbEffect>();
    default: return nullptr;
  }
}

// Works in double because 1 - cosw is a small difference of nearly equal numbers at low cutoffs.
// Everything is divided by a0, so the filter loops need no division.
BiquadCoefficients MakeRBJFilter(bool highPass, float cutoff, float q, int rate)
{
  BiquadCoefficients k;
  if (rate <= 0)
    return k;
  // At or past Nyquist the filter would turn unstable.
  double f = std::clamp(double(cutoff), 1.0, 0.49 * rate);
  double w0 = 2 * 3.14159265358979323846 * f / rate;
  double cosw = std::cos(w0), alpha = std::sin(w0) / (2 * std::max(double(q), 0.01));
  double a0 = 1 + alpha;
  // The low pass has gain 1 at 0 Hz and 0 at Nyquist, the high pass the reverse. For 5000 Hz at
  // 48000 Hz, w0 is about 0.654 and the low pass b0 about 0.103 before the division by a0.
  double b0 = highPass ? (1 + cosw) / 2 : (1 - cosw) / 2;
  double b1 = highPass ? -(1 + cosw) : 1 - cosw;
  k.b0 = float(b0 / a0);
  k.b1 = float(b1 / a0);
  k.b2 = float(b0 / a0);
  k.a1 = float(-2 * cosw / a0);
  k.a2 = float((1 - alpha) / a0);
  return k;
}

ReverbSettings ReverbSettingsFrom(const ReverbProperties& p)
{
  ReverbSettings s;
  // The levels go through unclamped, here and below, because Configure limits them; the times,
  // ratios and frequencies are limited in both places.
  s.room = float(p.Room);
  s.roomHF = float(p.RoomHF);
  s.roomLF = float(p.RoomLF);
  s.decayTime = std::clamp(p.DecayTime, 0.1f, 20.0f);
  s.decayHFRatio = std::clamp(p.DecayHFRatio, 0.1f, 2.0f);
  s.reflections = float(p.Reflections);
  s.reflectionsDelay = std::clamp(p.ReflectionsDelay, 0.0f, 0.3f);
  s.reverb = float(p.Reverb);
  s.reverbDelay = std::clamp(p.ReverbDelay, 0.0f, 0.1f);
  s.hfReference = std::clamp(p.HFReference, 20.0f, 20000.0f);
  s.lfReference = std::clamp(p.LFReference, 20.0f, 1000.0f);
  s.diffusion = std::clamp(p.Diffusion, 0.0f, 100.0f);
  s.density = std::clamp(p.Density, 0.0f, 100.0f);
  return s;
}

void ReverbCore::Configure(const ReverbSettings& settings, int rate)
{
  // Density sets the line lengths, so a new density or rate reallocates the lines and cuts the
  // tail. Other changes keep the buffers, and the tail rings on with the new gains.
  bool resize = rate != m_Rate || settings.density != m_Settings.density || m_PreDelay.empty();
  m_Settings = settings;
  m_Rate = rate;
  const float fs = float(rate);
  m_RoomGain = MillibelsToGain(std::clamp(settings.room, -10000.0f, 0.0f));
  m_HFGain = MillibelsToGain(std::clamp(settings.roomHF, -10000.0f, 0.0f));
  m_LFGain = MillibelsToGain(std::clamp(settings.roomLF, -10000.0f, 0.0f));
  // One-pole smoothing coefficient for the given corner: 5000 Hz at 48000 Hz gives about 0.48.
  // Staying below 0.45 of the rate keeps the corner under Nyquist.
  m_HFCoeff = 1 - std::exp(-2 * kPi * std::clamp(settings.hfReference, 20.0f, 0.45f * fs) / fs);
  m_LFCoeff = 1 - std::exp(-2 * kPi * std::clamp(settings.lfReference, 20.0f, 0.45f * fs) / fs);
  m_ReflectionsGain = MillibelsToGain(std::clamp(settings.reflections, -10000.0f, 1000.0f));
  // Four lines summed in pairs: keep the late level near the stated one.
  m_ReverbGain = MillibelsToGain(std::clamp(settings.reverb, -10000.0f, 2000.0f)) * 0.35f;
  float reflectionsDelay = std::clamp(settings.reflectionsDelay, 0.0f, 0.3f);
  float reverbDelay = std::clamp(settings.reverbDelay, 0.0f, 0.1f);
  m_EarlyTap = std::max(1u, unsigned(reflectionsDelay * fs));
  // Both taps count from the input, so the late one includes the reflections delay: 0.02 s and
  // 0.04 s at 48000 Hz put them at about 960 and 2880 frames.
  m_LateTap = std::max(1u, unsigned((reflectionsDelay + reverbDelay) * fs));
  if (resize)
  {
    // 0.41 s holds the longest late tap, 0.3 + 0.1 s, so changed delays never need a resize.
    m_PreDelay.assign(std::size_t(0.41f * fs) + 2, 0.0f);
    m_PreDelayPos = 0;
    static const float kBaseLengths[4] = {1433, 1601, 1867, 2053};
    // The base lengths are frames at 48000 Hz and full density. Density 0 shortens them to 60
    // percent, 1433 to 859, and the unequal lengths keep the echoes from falling together.
    float scale = (0.6f + 0.4f * std::clamp(settings.density, 0.0f, 100.0f) / 100.0f) * fs / 48000.0f;
    for (int i = 0; i < 4; ++i)
    {
      m_Lines[i].buffer.assign(std::max<std::size_t>(2, std::size_t(kBaseLengths[i] * scale)), 0.0f);
      m_Lines[i].pos = 0;
      m_Lines[i].state = 0;
    }
    static const float kAllpassLengths[2] = {142, 379};
    for (int i = 0; i < 2; ++i)
    {
      m_Allpass[i].buffer.assign(std::max<std::size_t>(2, std::size_t(kAllpassLengths[i] * fs / 48000.0f)), 0.0f);
      m_Allpass[i].pos = 0;
    }
  }
  float decay = std::clamp(settings.decayTime, 0.1f, 20.0f);
  float hfDecay = decay * std::clamp(settings.decayHFRatio, 0.1f, 2.0f);
  for (Line& line : m_Lines)
  {
    float length = float(line.buffer.size());
    // The loss per pass that adds up to -60 dB after the decay time, so longer lines lose more
    // each time round. With 1433 frames, 1 s and 48000 Hz it is about 0.814.
    line.gain = std::pow(10.0f, -3.0f * length / (decay * fs));
    float hfGain = std::pow(10.0f, -3.0f * length / (hfDecay * fs));
    // r is the extra loss wanted at the top of the spectrum, and this damping gives the one-pole
    // filter exactly that gain at Nyquist. With the numbers above and an HF ratio of 0.5, r is
    // about 0.814 and the damping about 0.103. The cap at 1 keeps the damping from going negative,
    // so ratios above 1 act like 1.
    float r = std::min(1.0f, hfGain / line.gain);
    line.damping = (1 - r) / (1 + r);
  }
  // Diffusion 0 turns the allpasses into plain delays; 100 gives 0.7, still below the 1 at which
  // their feedback would stop dying away.
  m_AllpassGain = 0.7f * std::clamp(settings.diffusion, 0.0f, 100.0f) / 100.0f;
}

// Silences the tail but keeps the settings and sizes. The ring positions can stay, since a cleared
// ring reads the same from anywhere.
void ReverbCore::Reset()
{
  std::fill(m_PreDelay.begin(), m_PreDelay.end(), 0.0f);
  for (Line& line : m_Lines)
  {
    std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    line.state = 0;
  }
  for (Allpass& a : m_Allpass)
    std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
  m_HFState = m_LFState = 0;
}

// Adds the reverb of in to out and leaves what is already there. The signal runs through the
// shelves and the pre-delay, whose late tap goes through two allpasses into four delay lines that
// feed each other.
void ReverbCore::Process(const float* in, float* out, unsigned int frames, int channels, float level)
{
  // Before the first Configure there are no buffers, and out stays as it was.
  if (m_PreDelay.empty() || channels <= 0)
    return;
  const unsigned int preLength = unsigned(m_PreDelay.size());
  // The level moves evenly across the block from the last one to the new one, since a jump would
  // click.
  const float levelStep = frames > 0 ? (level - m_LastLevel) / float(frames) : 0;
  float gain = m_LastLevel;
  for (unsigned int i = 0; i < frames; ++i)
  {
    const float* s = in + std::size_t(i) * channels;
    // The reverb is fed in mono from the first two channels.
    float x = channels >= 2 ? 0.5f * (s[0] + s[1]) : s[0];
    x *= m_RoomGain;
    // High and low shelves of the room's input.
    m_HFState += m_HFCoeff * (x - m_HFState);
    // The smoothed part passes whole and only the rest is scaled, so an HF gain of 1 returns x
    // unchanged. The low shelf below scales the smoothed part instead.
    x = m_HFState + m_HFGain * (x - m_HFState);
    m_LFState += m_LFCoeff * (x - m_LFState);
    x = m_LFGain * m_LFState + (x - m_LFState);
    m_PreDelay[m_PreDelayPos] = x;
    // Adding preLength before subtracting keeps the unsigned index from wrapping below zero. The
    // frame just written is at distance 0, so a tap of 960 reads the input of 960 frames ago.
    float early = m_PreDelay[(m_PreDelayPos + preLength - std::min(m_EarlyTap, preLength - 1)) % preLength] * m_ReflectionsGain;
    float late = m_PreDelay[(m_PreDelayPos + preLength - std::min(m_LateTap, preLength - 1)) % preLength];
    if (++m_PreDelayPos == preLength)
      m_PreDelayPos = 0;
    for (Allpass& a : m_Allpass)
    {
      // Each allpass smears one echo into a dense series without favouring any steady frequency.
      float delayed = a.buffer[a.pos];
      float v = late + m_AllpassGain * delayed;
      a.buffer[a.pos] = v;
      late = delayed - m_AllpassGain * v;
      if (++a.pos == a.buffer.size())
        a.pos = 0;
    }
    // All four lines are read before any is written, because each one's feedback mixes the outputs
    // of all four.
    float y[4];
    for (int l = 0; l < 4; ++l)
    {
      Line& line = m_Lines[l];
      float v = line.buffer[line.pos];
      line.state = v * (1 - line.damping) + line.state * line.damping;
      y[l] = line.state;
    }
    // An orthogonal (Hadamard) mix keeps the network lossless before the line gains.
    float h[4] = {0.5f * (y[0] + y[1] + y[2] + y[3]), 0.5f * (y[0] - y[1] + y[2] - y[3]),
                  0.5f * (y[0] + y[1] - y[2] - y[3]), 0.5f * (y[0] - y[1] - y[2] + y[3])};
    for (int l = 0; l < 4; ++l)
    {
      Line& line = m_Lines[l];
      float v = late + line.gain * h[l];
      line.buffer[line.pos] = std::fabs(v) < 1e-20f ? 0.0f : v;
      if (++line.pos == line.buffer.size())
        line.pos = 0;
    }
    // Different lines feed each side, which makes the tail wide, while the early reflection is the
    // same on both.
    float left = (y[0] + y[2]) * m_ReverbGain + early;
    float right = (y[1] + y[3]) * m_ReverbGain + early;
    float* o = out + std::size_t(i) * channels;
    // Mono output gets the left sum only; channels past the second get no reverb.
    o[0] += left * gain;
    if (channels >= 2)
      o[1] += right * gain;
    gain += levelStep;
  }
  // Stores the target rather than the summed gain, so rounding in the steps does not build up over
  // blocks.
  m_LastLevel = level;
  // Clears states that have decayed to almost nothing, as denormals slow the arithmetic during
  // silence.
  if (std::fabs(m_HFState) < 1e-20f) m_HFState = 0;
  if (std::fabs(m_LFState) < 1e-20f) m_LFState = 0;
  for (Line& line : m_Lines)
    if (std::fabs(line.state) < 1e-20f)
      line.state = 0;
}
}
