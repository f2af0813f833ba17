/*
 * Builds the index lists that let a terrain patch meet coarser neighbours without cracks, one for
 * each of the 16 edge masks. A start-up initialiser sends every mask through BuildPatchTriangles
 * and BuildPatchIndexStrip into static storage, and a matching cleanup destroys the entries.
 * GetPatchIndexStrip hands out references into that storage, so it may be called only between the
 * two.
 */
#include "Runtime/Terrain/TerrainPatchMesh.h"

#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include <new>

namespace
{
uint32_t V(int i, int j) { return uint32_t(i * 17 + j); }

void Add(std::vector<uint32_t>& t, uint32_t a, uint32_t b, uint32_t c)
{
  t.push_back(a);
  t.push_back(b);
  t.push_back(c);
}

// The 16 entries, built by their start-up initialiser and destroyed by its release.
alignas(PatchIndexStrip) unsigned char s_StripStorage[16][sizeof(PatchIndexStrip)];

// The storage is raw bytes: an entry exists only from the initialiser's placement new until the
// cleanup, and the mask must already be 0 to 15.
PatchIndexStrip& Strip(int mask)
{
  return *std::launder(reinterpret_cast<PatchIndexStrip*>(s_StripStorage[mask]));
}
}

// Lays down a band for each stitched edge, the corners beside it and a regular grid for the rest,
// all with the same winding. With mask 14 only edge i = 0 is stitched: 18 band triangles, 6 in its
// two corners and 15 * 16 * 2 = 480 in the grid make 504.
std::vector<uint32_t> BuildPatchTriangles(int mask)
{
  mask &= 15;
  const bool s0 = (mask & 1) == 0, s16 = (mask & 2) == 0, sTop = (mask & 4) == 0, sBottom = (mask & 8) == 0;
  std::vector<uint32_t> t;
  t.reserve(512 * 3);
  if (s0)
    for (int k = 1; k <= 6; ++k)
    {
      // Three triangles replace the four of two cells. Vertex (0, 2k + 1) is left out, so the
      // border runs straight between even vertices. k = 1 to 6 covers j = 2 to 14; the corner code
      // fills both ends.
      Add(t, V(1, 2 * k), V(0, 2 * k), V(1, 2 * k + 1));
      Add(t, V(0, 2 * k), V(0, 2 * k + 2), V(1, 2 * k + 1));
      Add(t, V(0, 2 * k + 2), V(1, 2 * k + 2), V(1, 2 * k + 1));
    }
  if (s16)
    for (int k = 1; k <= 6; ++k)
    {
      Add(t, V(15, 2 * k), V(15, 2 * k + 1), V(16, 2 * k));
      Add(t, V(16, 2 * k), V(15, 2 * k + 1), V(16, 2 * k + 2));
      Add(t, V(16, 2 * k + 2), V(15, 2 * k + 1), V(15, 2 * k + 2));
    }
  if (sTop)
    for (int k = 1; k <= 6; ++k)
    {
      Add(t, V(2 * k, 16), V(2 * k + 1, 15), V(2 * k, 15));
      Add(t, V(2 * k + 1, 15), V(2 * k, 16), V(2 * k + 2, 16));
      Add(t, V(2 * k + 2, 16), V(2 * k + 2, 15), V(2 * k + 1, 15));
    }
  if (sBottom)
    for (int k = 1; k <= 6; ++k)
    {
      Add(t, V(2 * k, 0), V(2 * k, 1), V(2 * k + 1, 1));
      Add(t, V(2 * k + 1, 1), V(2 * k + 2, 0), V(2 * k, 0));
      Add(t, V(2 * k + 2, 0), V(2 * k + 1, 1), V(2 * k + 2, 1));
    }
  // Corners, each a fan around its inner vertex, when one of its edges is stitched.
  if (s0 || sTop)
  {
    // Each edge of the corner picks its half on its own, and both halves share the diagonal (0,
    // 16) to (1, 15). A stitched edge's half reaches back to 14, where its band stopped.
    if (s0)
    {
      Add(t, V(0, 14), V(0, 16), V(1, 15));
      Add(t, V(0, 14), V(1, 15), V(1, 14));
    }
    else
      Add(t, V(0, 15), V(0, 16), V(1, 15));
    if (sTop)
    {
      Add(t, V(0, 16), V(2, 16), V(1, 15));
      Add(t, V(1, 15), V(2, 16), V(2, 15));
    }
    else
      Add(t, V(0, 16), V(1, 16), V(1, 15));
  }
  if (sTop || s16)
  {
    if (sTop)
    {
      Add(t, V(14, 15), V(14, 16), V(15, 15));
      Add(t, V(14, 16), V(16, 16), V(15, 15));
    }
    else
      Add(t, V(15, 15), V(15, 16), V(16, 16));
    if (s16)
    {
      Add(t, V(15, 14), V(15, 15), V(16, 14));
      Add(t, V(15, 15), V(16, 16), V(16, 14));
    }
    else
      Add(t, V(15, 15), V(16, 16), V(16, 15));
  }
  if (s0 || sBottom)
  {
    if (s0)
    {
      Add(t, V(0, 0), V(0, 2), V(1, 1));
      Add(t, V(0, 2), V(1, 2), V(1, 1));
    }
    else
      Add(t, V(0, 0), V(0, 1), V(1, 1));
    if (sBottom)
    {
      Add(t, V(0, 0), V(1, 1), V(2, 0));
      Add(t, V(1, 1), V(2, 1), V(2, 0));
    }
    else
      Add(t, V(0, 0), V(1, 1), V(1, 0));
  }
  if (sBottom || s16)
  {
    if (sBottom)
    {
      Add(t, V(14, 0), V(14, 1), V(15, 1));
      Add(t, V(14, 0), V(15, 1), V(16, 0));
    }
    else
      Add(t, V(15, 0), V(15, 1), V(16, 0));
    if (s16)
    {
      Add(t, V(15, 1), V(15, 2), V(16, 2));
      Add(t, V(15, 1), V(16, 2), V(16, 0));
    }
    else
      Add(t, V(15, 1), V(16, 1), V(16, 0));
  }
  // A stitched edge gives up its outer row of cells, which its band and corners already fill. Mask
  // 0 leaves 14 x 14 cells.
  const int i0 = s0 ? 1 : 0, i1 = s16 ? 15 : 16, j0 = sBottom ? 1 : 0, j1 = sTop ? 15 : 16;
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i)
    {
      Add(t, V(i, j), V(i, j + 1), V(i + 1, j + 1));
      Add(t, V(i, j), V(i + 1, j + 1), V(i + 1, j));
    }
  return t;
}

PatchIndexStrip BuildPatchIndexStrip(const std::vector<uint32_t>& triangles, int mask)
{
  PatchIndexStrip entry;
  UInt32Array strip;
  if (GenerateSingleStrip(triangles.data(), uint32_t(triangles.size()), strip))
  {
    entry.strip = true;
    // Narrowing to 16 bits loses nothing, as the highest vertex number is 16 * 17 + 16 = 288.
    entry.indices.assign(strip.begin(), strip.end());
  }
  else
  {
    // Without a strip the patch would vanish: draw the plain list instead.
    ErrorString(FormatToString("Terrain patch strip for edge mask %d could not be built; drawing a triangle list", mask).c_str());
    entry.strip = false;
    entry.indices.assign(triangles.begin(), triangles.end());
  }
  return entry;
}

namespace
{
bool BuildPatchIndexStrips()
{
  for (int mask = 0; mask < 16; ++mask)
    new (s_StripStorage[mask]) PatchIndexStrip(BuildPatchIndexStrip(BuildPatchTriangles(mask), mask));
  return true;
}

void DestroyPatchIndexStrips()
{
  for (int mask = 15; mask >= 0; --mask)
    Strip(mask).~PatchIndexStrip();
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(TerrainPatchStrips, kRuntimeInitializeTerrainPatchStrips, BuildPatchIndexStrips, DestroyPatchIndexStrips);
}

const PatchIndexStrip& GetPatchIndexStrip(int mask)
{
  return Strip(mask & 15);
}
