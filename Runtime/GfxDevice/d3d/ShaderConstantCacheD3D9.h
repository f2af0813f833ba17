#pragma once
// One stage's shader constant registers c0-c255 as the device was told them:
// values written here are queued, neighbouring registers merge into one range,
// and each range is one SetVertexShaderConstantF / SetPixelShaderConstantF call.

#include <cstdint>
#include <vector>

class IDirect3DDevice9;

class ShaderConstantCacheD3D9
{
public:
  enum { kRegisters = 256, kValid = 1, kQueued = 2 };
  struct Range
  {
    int first, end;
  };

  // A single unchanged register that the device holds already is not queued again;
  // several registers are always queued (they are not compared).
  void SetValues(int first, const float* values, int count);
  void CommitVertexConstants(IDirect3DDevice9* device) { Commit(device, false); }
  void CommitPixelConstants(IDirect3DDevice9* device) { Commit(device, true); }
  // Every register unknown again; the queued ranges stay and go out at the next commit.
  // The device holds exactly these values in these registers (nothing queued).
  bool Holds(int first, const float* values, int count) const;
  void Invalidate();

  const std::vector<Range>& GetQueuedRanges() const { return m_Ranges; }
  const float* GetValues(int reg) const { return m_Values[reg]; }

private:
  void Commit(IDirect3DDevice9* device, bool pixel);

  uint8_t m_Flags[kRegisters] = {};
  float m_Values[kRegisters][4] = {};
  std::vector<Range> m_Ranges;
};
