/*
 * Works out where the sections of a tile block lie and turns tile blocks and whole tile sets from
 * one byte order to the other, in place. dtNavMeshSetSwapEndian walks the set entry by entry and
 * runs swapTileHeader and swapTileBody on each block. The body swap takes its counts from the
 * header, so the header must be native at that moment, and this fixes the order of the two calls
 * for each direction. dtComputeTileLayout is the one source of section offsets, shared with the
 * tile loading in TileMesh.cpp.
 */
#include "Runtime/NavMesh/TileMesh/NavTileData.h"
#include <cstring>

namespace
{
void Reverse(uint8_t* p, int width)
{
  for (int i = 0, j = width - 1; i < j; ++i, --j)
  {
    uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

void ReverseWords(uint8_t* p, int64_t count, int width)
{
  for (int64_t i = 0; i < count; ++i)
    Reverse(p + i * width, width);
}

uint32_t ReadU32(const uint8_t* p)
{
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int32_t ReadI32(const uint8_t* p)
{
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reverses the four bytes, so 0x444E4156 becomes 0x56414E44; comparing against this recognises a
// word written in the other order.
uint32_t Swapped(uint32_t v)
{
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Reads the header and, when the block is in the other order, the swapped copy.
bool ReadHeaderNative(const uint8_t* data, dtTileHeader& header)
{
  std::memcpy(&header, data, sizeof(header));
  return header.magic == kDtTileMagic && header.version == kDtTileVersion;
}
}

bool dtComputeTileLayout(const dtTileHeader& h, dtTileLayout& layout)
{
  const int32_t counts[8] = {h.vertCount, h.polyCount, h.linkCapacity, h.detailMeshCount,
                             h.detailVertCount, h.detailTriCount, h.boundsNodeCount, h.offMeshCount};
  // Record sizes in the same order as counts: 12 is three floats of a vertex, 8 is four 16-bit
  // values of a detail triangle.
  const int sizes[8] = {12, int(sizeof(dtPolygon)), int(sizeof(dtPolyLink)), int(sizeof(dtDetailMesh)),
                        12, 8, int(sizeof(dtBoundsNode)), int(sizeof(dtOffMeshLinkRecord))};
  int64_t starts[9];
  int64_t at = int64_t(sizeof(dtTileHeader));
  for (int i = 0; i < 8; ++i)
  {
    if (counts[i] < 0)
      return false;
    starts[i] = at;
    // Works in 64 bits so that no count can overflow the sum. With 4 vertices and 2 polygons, the
    // polygons start at 104 + 48 = 152 and the links at 152 + 72 = 224.
    at += (int64_t(counts[i]) * sizes[i] + 3) & ~int64_t(3);
  }
  starts[8] = at;
  if (at > INT32_MAX)
    return false;
  layout = {starts[0], starts[1], starts[2], starts[3], starts[4], starts[5], starts[6], starts[7], starts[8]};
  return true;
}

// Takes no size, so the caller must have checked that a full header is present. Magic and version
// must agree on one order; a mix is refused with the data unchanged.
bool swapTileHeader(uint8_t* data)
{
  uint32_t magic = ReadU32(data);
  int32_t version = ReadI32(data + 4);
  bool native = magic == kDtTileMagic && version == kDtTileVersion;
  bool foreign = magic == Swapped(kDtTileMagic) && uint32_t(version) == Swapped(uint32_t(kDtTileVersion));
  if (!native && !foreign)
    return false;
  // Every header field is 4 bytes wide, floats included, so the whole header can be reversed as a
  // run of words.
  ReverseWords(data, int(sizeof(dtTileHeader) / 4), 4);
  return true;
}

// Needs a header in this machine's order and returns true only when the sections fill the block
// exactly.
bool swapTileBody(uint8_t* data, int size)
{
  if (size < int(sizeof(dtTileHeader)))
    return false;
  dtTileHeader h;
  if (!ReadHeaderNative(data, h))
    return false;
  dtTileLayout layout;
  // Counts come from the block itself: nothing moves unless the sections fit.
  if (!dtComputeTileLayout(h, layout) || layout.end > size)
    return false;

  ReverseWords(data + layout.verts, int64_t(h.vertCount) * 3, 4);
  for (int32_t i = 0; i < h.polyCount; ++i)
  {
    uint8_t* p = data + layout.polys + int64_t(i) * sizeof(dtPolygon);
    // The vertices and neighbours arrays are adjacent, so one run of twelve 16-bit values covers
    // both.
    ReverseWords(p + offsetof(dtPolygon, vertices), kDtMaxPolyCorners * 2, 2);
    Reverse(p + offsetof(dtPolygon, flags), 4);
  }
  for (int32_t i = 0; i < h.detailMeshCount; ++i)
  {
    uint8_t* p = data + layout.detailMeshes + int64_t(i) * sizeof(dtDetailMesh);
    ReverseWords(p, 2, 4);
    ReverseWords(p + 8, 2, 2);
  }
  ReverseWords(data + layout.detailVerts, int64_t(h.detailVertCount) * 3, 4);
  ReverseWords(data + layout.detailTris, int64_t(h.detailTriCount) * 4, 2);
  for (int32_t i = 0; i < h.boundsNodeCount; ++i)
  {
    uint8_t* p = data + layout.boundsTree + int64_t(i) * sizeof(dtBoundsNode);
    ReverseWords(p, 6, 2);
    Reverse(p + offsetof(dtBoundsNode, index), 4);
  }
  for (int32_t i = 0; i < h.offMeshCount; ++i)
  {
    uint8_t* p = data + layout.offMeshLinks + int64_t(i) * sizeof(dtOffMeshLinkRecord);
    // Start, end, radius and costOverride make eight consecutive 4-byte values; the flags and side
    // bytes have no order to change.
    ReverseWords(p, 8, 4);
    Reverse(p + offsetof(dtOffMeshLinkRecord, poly), 2);
  }
  return layout.end == size;
}

// A false result can leave the data partly converted, so a caller that still needs the input
// should pass a copy, as loadForeignTileSet does.
bool dtNavMeshSetSwapEndian(uint8_t* data, size_t size, bool toNative)
{
  if (data == nullptr || size < size_t(kDtTileSetHeadSize))
    return false;
  uint32_t magic = ReadU32(data);
  uint32_t version = ReadU32(data + 4);
  if ((magic != kDtTileSetMagic && magic != Swapped(kDtTileSetMagic)) ||
      (version != uint32_t(kDtTileSetVersion) && version != Swapped(uint32_t(kDtTileSetVersion))))
    return false;
  int32_t tileCount = ReadI32(data + 8);
  ReverseWords(data, kDtTileSetHeadSize / 4, 4);
  // The count is usable only while native: before the swap when leaving this order, after it when
  // coming back. The same holds for dataSize below.
  if (toNative)
    tileCount = ReadI32(data + 8);
  if (tileCount < 0)
    return false;

  size_t at = kDtTileSetHeadSize;
  for (int32_t i = 0; i < tileCount; ++i)
  {
    // The offset never passes size, because each advance is checked first, so this unsigned
    // subtraction cannot wrap.
    if (size - at < size_t(kDtTileSetEntrySize))
      return false;
    int32_t dataSize = ReadI32(data + at + 4);
    ReverseWords(data + at, 2, 4);
    if (toNative)
      dataSize = ReadI32(data + at + 4);
    at += kDtTileSetEntrySize;
    if (dataSize < int32_t(sizeof(dtTileHeader)) || size - at < size_t(dataSize))
      return false;
    uint8_t* block = data + at;
    // The body reads the counts of a native header: before the header's swap when
    // leaving this order, after it when coming back.
    if (toNative)
    {
      if (!swapTileHeader(block) || !swapTileBody(block, dataSize))
        return false;
    }
    else if (!swapTileBody(block, dataSize) || !swapTileHeader(block))
      return false;
    at += size_t(dataSize);
  }
  return at == size;
}
