// Baked light probe data read by the direct reader, checked, and walked from points
// the input gives: [start cell][point count][points: 3 floats each][LightProbes data].
// The walk must end, read only inside the asset and leave zeros for damaged data.
#include <cmath>
#include <cstring>
#include "FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"

namespace
{
LightProbes* NewProbes()
{
  return static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
}

void AppendFloat(FuzzBytes& out, float value)
{
  // Copying the four bytes keeps the exact bit pattern, which the fuzz target reverses with Word
  // and memcpy.
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  AppendWord(out, bits);
}

// One inner cell over four probes and an outer cell on each face, meeting each other.
FuzzBytes SeedAsset(int outerKind)
{
  const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
  std::vector<Tetrahedron> cells(5);
  cells[0].indices[0] = 0; cells[0].indices[1] = 1; cells[0].indices[2] = 2; cells[0].indices[3] = 3;
  // Offsets from probe 3 to weights: the inverse of the columns p0-p3, p1-p3, p2-p3.
  const float inverse[3][3] = {{-1.0f / 3, 2.0f / 3, -1.0f / 3}, {-1.0f / 3, -1.0f / 3, 2.0f / 3}, {-1.0f / 3, -1.0f / 3, -1.0f / 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cells[0].matrix.Get(r, c) = inverse[r][c];
  // Outer cell f + 1 holds the three probes other than f. Its side neighbours are the other three
  // outer cells: f = 1 gives probes 0, 2, 3 and neighbours 3, 4, 1, never its own index 2.
  for (int f = 0; f < 4; ++f)
  {
    Tetrahedron& outer = cells[size_t(f + 1)];
    int k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != f)
        outer.indices[k++] = i;
    // A negative value here, -1 or -2 from WriteSeeds, takes the place of a fourth probe index.
    outer.indices[3] = outerKind;
    for (int i = 0; i < 3; ++i)
      outer.neighbors[i] = 1 + (f + i + 1) % 4;
    outer.neighbors[3] = 0;
    cells[0].neighbors[f] = f + 1;
    // Filler between -0.5 and 0.5 that varies by cell and element: e = 2, f = 0 gives 14 % 5 = 4,
    // so 0.5.
    for (int e = 0; e < 12; ++e)
      outer.matrix.m_Data[e] = 0.25f * float((e * 7 + f) % 5) - 0.5f;
  }
  std::vector<LightProbeCoefficients> sets(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 27; ++j)
      sets[size_t(i)].sh[j] = float(i + j) * 0.1f;
  LightProbes* probes = NewProbes();
  probes->SetData(std::vector<Vector3f>(p, p + 4), sets, cells,
                  {Vector3f(-1, -1, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)});
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  probes->TransferDirectBinaryWrite(writer);
  writer.GetCachedWriter().CompleteWriting();
  DeleteObject(probes);
  return FuzzBytes(buffer.begin(), buffer.end());
}

void WriteSeeds(FuzzSeeds& seeds)
{
  for (int kind : {-1, -2})
  {
    // Start byte 0 decodes to cell -1, and 3 is the point count. The nine floats below must stay
    // three per point, or the asset would be read from the wrong offset.
    FuzzBytes seed = {0, 3};
    for (float f : {0.2f, 0.2f, 0.2f, 3.0f, -1.0f, 0.5f, -2.0f, -2.0f, -2.0f})
      AppendFloat(seed, f);
    const FuzzBytes asset = SeedAsset(kind);
    seed.insert(seed.end(), asset.begin(), asset.end());
    seeds.Add(seed);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  // Byte 0 means -1 and byte 255 means 254, so the start can lie far beyond the last cell; it is
  // passed on unclamped.
  const int start = int(input.Byte()) - 1;
  // Gives 0 to 8 points; a byte of 200 gives 2.
  const int pointCount = input.Byte() % 9;
  std::vector<Vector3f> points;
  for (int i = 0; i < pointCount; ++i)
  {
    Vector3f p;
    for (int k = 0; k < 3; ++k)
    {
      // Any bit pattern is let through, so NaN and infinite coordinates reach the walk. Input that
      // ends early yields zeros.
      const uint32_t bits = input.Word();
      std::memcpy(&p[k], &bits, 4);
    }
    points.push_back(p);
  }
  const FuzzBytes rest = input.Rest();
  MemoryStreamBuffer bytes;
  bytes.resize_uninitialized(rest.size());
  // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (!rest.empty())
    std::memcpy(bytes.data(), rest.data(), rest.size());
  LightProbes* probes = NewProbes();
  {
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    probes->TransferDirectBinaryRead(reader);
    reader.GetCachedReader().EndRead();
  }
  probes->Awake(kAwakeDidLoad);
  for (const Vector3f& p : points)
  {
    // Left uninitialized, so the zero check below depends on the call writing all 27 values.
    float coefficients[27];
    Vector4f weights;
    float t = 0;
    // The call can change cell, so each point begins again from the input's start and not from the
    // previous point's result.
    int cell = start;
    probes->GetInterpolatedLightProbe(p, nullptr, coefficients, cell, weights, t);
    // -1 is an accepted result. With the seeds' five cells, -1 to 4 pass and 5 traps.
    if (cell < -1 || cell >= probes->GetCellCount())
      __builtin_trap();
    // NaN compares unequal to zero and traps too.
    if (!probes->IsDataUsable())
      for (float c : coefficients)
        if (c != 0.0f)
          __builtin_trap();
  }
  // Runs even when the input gave no points; the result is dropped, as only the reading matters.
  probes->GetCoefficientFloats();
  DeleteObject(probes);
  return 0;
}
