#include "Runtime/Geometry/VertexWelding.h"
#include "Runtime/Allocator/MemoryManager.h"

static void SetIdentityRemap(UInt16Array& remap, size_t n)
{
  remap.resize(n);
  for (size_t i = 0; i < n; ++i)
    remap[i] = static_cast<uint16_t>(i);
}

static inline uint32_t HashPosition(const Vector3f& p)
{
  uint32_t x = FloatAsUInt32(p.x), y = FloatAsUInt32(p.y), z = FloatAsUInt32(p.z);
  // The sign bits fall out at the mask, so 0 and -0 hash alike.
  uint32_t h = (y * 11u + x - z * 17u) & 0x7FFFFFFFu;
  return (((h >> 10) ^ h) >> 12) ^ h;
}

bool WeldVertices(Vector3fArray& positions, UInt16Array& indices, UInt16Array& remap)
{
  const size_t n = positions.size();
  // A 16-bit index reaches 65536 vertices; an index past the end would read (and
  // later write through the remap) outside the arrays.
  if (n > 65536)
  {
    remap.clear();
    return false;
  }
  for (uint16_t index : indices)
    if (index >= n)
    {
      SetIdentityRemap(remap, n);
      return false;
    }

  uint32_t buckets = 1;
  if (n > 1)
  {
    uint32_t v = static_cast<uint32_t>(n - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    buckets = v + 1;
  }
  // Bucket heads and chain links in one block.
  int32_t* table = static_cast<int32_t*>(ENGINE_MALLOC(kMemGeometry, (buckets + n) * sizeof(int32_t)));
  if (table == nullptr)
  {
    SetIdentityRemap(remap, n);
    return false;
  }
  int32_t* heads = table;
  int32_t* chains = table + buckets;
  for (uint32_t b = 0; b < buckets; ++b)
    heads[b] = -1;
  remap.resize(n);

  int32_t kept = 0;
  for (size_t v = 0; v < n; ++v)
  {
    const Vector3f p = positions[v];
    uint32_t bucket = HashPosition(p) & (buckets - 1);
    int32_t match = -1;
    for (int32_t k = heads[bucket]; k >= 0; k = chains[k])
      if (positions[k] == p)
      {
        match = k;
        break;
      }
    if (match >= 0)
    {
      remap[v] = static_cast<uint16_t>(match);
      continue;
    }
    remap[v] = static_cast<uint16_t>(kept);
    positions[kept] = p;  // kept <= v: compaction in place
    chains[kept] = heads[bucket];
    heads[bucket] = kept;
    ++kept;
  }
  ENGINE_FREE(kMemGeometry, table);

  if (static_cast<size_t>(kept) == n)
    return false;
  positions.resize(kept);
  for (uint16_t& index : indices)
    index = remap[index];
  return true;
}
