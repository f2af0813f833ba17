#pragma once
// Shared pieces of the graphics device tests: a null device installed as the current
// one for a test (the previous device and capability record put back after), a
// null device that records immediate-mode and VBO draws, and log capture.

#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Support/LogCapture.h"

using GfxLogCapture = LogCapture;

// Records what reaches the back end.
class RecordingGfxDevice : public NullGfxDevice
{
public:
  struct Vertex { float x, y, z; };
  std::vector<Vertex> vertices;
  std::vector<int> begins;
  int ends = 0;
  int invalidations = 0;
  int normalization = -1;
  bool oddNegative = false;

  void ImmediateBegin(int type) override { begins.push_back(type); }
  void ImmediateVertex(float x, float y, float z) override { vertices.push_back({x, y, z}); }
  void ImmediateEnd() override
  {
    ++ends;
    m_Stats.AddDraw(GfxPrimitiveType(begins.empty() ? 0 : begins.back()), int(vertices.size()));
  }
  void InvalidateState() override { ++invalidations; }
  void SetNormalizationMode(int mode, bool odd) override { normalization = mode; oddNegative = odd; }
};

// A VBO that keeps the indices of its last custom-indexed draw.
class RecordingVBO : public NullVBO
{
public:
  std::vector<uint16_t> indices;
  GfxPrimitiveType topology = kPrimitiveTriangles;
  uint32_t rangeBegin = 0, rangeEnd = 0, vertexCount = 0;

  void DrawCustomIndexed(const ChannelAssignments&, const uint16_t* data, uint32_t count, GfxPrimitiveType type, uint32_t begin, uint32_t end,
                         uint32_t vertices, uint32_t, uint32_t, uint32_t) override
  {
    indices.assign(data, data + count);
    topology = type;
    rangeBegin = begin;
    rangeEnd = end;
    vertexCount = vertices;
  }
};

// Installs a device as the current one for the test's life.
template<class Device = NullGfxDevice>
class ScopedCurrentDevice
{
public:
  ScopedCurrentDevice() : m_PreviousDevice(GetGfxDevicePointer()), m_PreviousCaps(gGraphicsCaps)
  {
    FillNullGraphicsCaps();
    SetGfxDevice(&m_Device);
  }
  ~ScopedCurrentDevice()
  {
    SetGfxDevice(m_PreviousDevice);
    gGraphicsCaps = m_PreviousCaps;
  }
  Device& device() { return m_Device; }

private:
  GfxDevice* m_PreviousDevice;
  GraphicsCaps m_PreviousCaps;
  Device m_Device;
};
