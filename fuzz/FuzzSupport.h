#pragma once
// Shared by the fuzz targets. Each target is one file in this folder named
// <Something>Fuzzer.cpp (the build picks them up by that pattern); it defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
//   ENGINE_FUZZ_SEEDS(WriteSeeds)   // void WriteSeeds(FuzzSeeds& seeds)
//
// Run with "--write-seeds=DIR" a target writes its seed inputs into DIR and exits;
// .ci/run does that, replays the seeds and fuzzes each target for a bounded time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> FuzzBytes;

class FuzzSeeds
{
public:
  void Add(const FuzzBytes& bytes) { m_Seeds.push_back(bytes); }
  void Add(const std::string& text) { m_Seeds.emplace_back(text.begin(), text.end()); }
  const std::vector<FuzzBytes>& All() const { return m_Seeds; }

private:
  std::vector<FuzzBytes> m_Seeds;
};

typedef void (*FuzzSeedWriter)(FuzzSeeds& seeds);

// Handles "--write-seeds=DIR" (writes and exits); otherwise sets up what every
// target needs once: engine classes, conversions, a quiet log.
int FuzzInitialize(int* argc, char*** argv, FuzzSeedWriter writer);

#define ENGINE_FUZZ_SEEDS(writer) \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzInitialize(argc, argv, writer); }

// Reads the input front to back; past the end every value is 0.
class FuzzInput
{
public:
  FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_At(0) {}
  uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
  uint32_t Word()
  {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= uint32_t(Byte()) << (8 * i);
    return value;
  }
  // Up to count bytes (fewer at the end).
  FuzzBytes Take(size_t count)
  {
    size_t n = count < m_Size - m_At ? count : m_Size - m_At;
    FuzzBytes out(m_Data + m_At, m_Data + m_At + n);
    m_At += n;
    return out;
  }
  FuzzBytes Rest() { return Take(m_Size - m_At); }
  size_t Remaining() const { return m_Size - m_At; }

private:
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_At;
};

// A little-endian word, for seeds.
inline void AppendWord(FuzzBytes& out, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}
