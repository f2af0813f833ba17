#pragma once
// One sound of the kit: a sample (decoded PCM in its own format, which lock and
// unlock expose), a compressed sample (the encoded bytes, decoded by each
// channel that plays them), or a stream (one decoder, played by one channel at
// a time; playing it again restarts it). User sounds are filled by their read
// callback; a record sound is a zeroed sample the recorder writes into.

#include <memory>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
class Channel;
class System;

class Sound
{
public:
  Result release();
  Result getFormat(int* type, int* format, int* channels, int* bits);
  Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
  Result setDefaults(float frequency, float volume, float pan, int priority);
  Result getMode(Mode* mode);
  // Only the loop bits change.
  Result setMode(Mode mode);
  Result getLength(unsigned int* length, int timeUnit);
  // A sample's bytes [offset, offset + length); what passes the end comes from
  // the start in the second region (never more than the sound holds).
  Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
  Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
  Result setUserData(void* data) { m_UserData = data; return kOK; }
  Result getUserData(void** data) { *data = m_UserData; return kOK; }
  Result getMemoryInfo(unsigned int* bytes);
  Result getSystemObject(System** system) { *system = m_System; return kOK; }
  Result getName(char* name, int length);

  enum Kind { kSample, kCompressed, kStream };
  Kind GetKind() const { return m_Kind; }
  const DecodedInfo& GetInfo() const { return m_Info; }
  std::uint64_t GetFrameBytes() const { return std::uint64_t(BytesPerSample(m_Info.format)) * m_Info.channels; }

private:
  friend class System;
  friend class Channel;
  Sound() = default;
  friend struct std::default_delete<Sound>;
  ~Sound() = default;

  System* m_System = nullptr;
  Kind m_Kind = kSample;
  Mode m_Mode = 0;
  DecodedInfo m_Info;
  float m_DefaultFrequency = 0;
  float m_DefaultVolume = 1;
  float m_DefaultPan = 0;
  int m_DefaultPriority = 128;
  std::vector<std::uint8_t> m_Data;      // sample PCM, or a compressed sample's file bytes
  std::unique_ptr<Decoder> m_Decoder;    // streams
  Channel* m_StreamChannel = nullptr;
  PCMReadCallback m_PCMRead = nullptr;
  PCMSetPosCallback m_PCMSetPos = nullptr;
  void* m_UserData = nullptr;
  std::string m_Name;
  bool m_Locked = false;
};
}
