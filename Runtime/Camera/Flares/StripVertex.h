#pragma once
// The vertex of camera-facing effect geometry (flares, halos) in the device's dynamic
// buffer: position, colour, one texture coordinate; channel mask 13, 24 bytes.

#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct StripVertex
{
  Vector3f position;
  ColorRGBA32 color;
  float u, v;
};
static_assert(sizeof(StripVertex) == 24, "position, colour and uv, packed");

// Vertex, colour and first texture coordinate.
constexpr uint32_t kStripVertexChannels = 13;

// The colour word as the device wants it (red and blue swapped for BGRA devices).
ColorRGBA32 ToDeviceVertexColor(ColorRGBA32 color);
