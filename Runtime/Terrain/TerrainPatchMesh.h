#pragma once
// The index lists of a terrain patch (17 x 17 vertices, v(i, j) = i * 17 + j): all 16
// edge masks (bit 1 edge i = 0, 2 edge i = 16, 4 edge j = 16, 8 edge j = 0; a clear bit
// stitches that edge to a coarser neighbour using only its even vertices), each built
// before main (the start-up registry) and turned into one strip for the life of the process.

#include <cstdint>
#include <vector>

struct PatchIndexStrip
{
  std::vector<uint16_t> indices;
  bool strip = true;   // false: the strip builder failed and this is the triangle list
};

// 512 - 8 * (stitched edges) triangles covering the patch once.
std::vector<uint32_t> BuildPatchTriangles(int mask);
// One strip of the list, or the list itself (logged) when no single strip can be made.
PatchIndexStrip BuildPatchIndexStrip(const std::vector<uint32_t>& triangles, int mask);
// The built entry of mask & 15.
const PatchIndexStrip& GetPatchIndexStrip(int mask);
