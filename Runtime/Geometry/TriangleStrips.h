#pragma once
// Strip conventions: triangle k of a strip is (s[k], s[k+1], s[k+2]) for even k and
// (s[k+1], s[k], s[k+2]) for odd k, so that all share one winding; triangles with two
// equal indices are degenerate and skipped (they join strips or flip the parity).

#include <cstdint>
#include "Runtime/Geometry/GeometryArrays.h"

int CountStripTriangles16(const uint16_t* strip, int count);
void StripToTriangles16(const uint16_t* strip, int count, uint16_t* outTriangles);
void StripToTriangles16To32(const uint16_t* strip, int count, uint32_t* outTriangles);
// Appends the strip's triangles to the list after its old contents.
void AppendStripAsTriangles(const uint16_t* strip, int count, UInt32Array& triangles);
// One strip for indexCount / 3 triangles; false, out unchanged, when no strip can be
// built (no triangles, an edge shared by three triangles, no memory).
bool GenerateSingleStrip(const uint32_t* triangles, uint32_t indexCount, UInt32Array& out);
