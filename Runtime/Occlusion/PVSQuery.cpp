#include "Runtime/Occlusion/PVSQuery.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Occlusion/PVSKdTree.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

namespace Occlusion
{
static_assert(sizeof(PVSQueryScratch) + 16 <= kQueryScratchSize);

PVSCameraSetup::PVSCameraSetup()
{
  for (int i = 0; i < 16; ++i)
    matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  std::memset(extraPlanes, 0, sizeof(extraPlanes));
}

void PVSCameraSetup::SetExtraPlanes(const float (*planes)[4], int count)
{
  extraPlaneCount = count < 0 ? 0 : (count > kMaxExtraPlanes ? kMaxExtraPlanes : count);
  for (int i = 0; i < extraPlaneCount; ++i)
    for (int k = 0; k < 4; ++k)
      extraPlanes[i][k] = planes[i][k];
}

void PVSCameraSetup::SetMatrix(const float m[16], const float p[3])
{
  std::memcpy(matrix, m, sizeof(matrix));
  std::memcpy(position, p, sizeof(position));
}

bool PVSBuiltSetup::Build(const PVSCameraSetup& setup)
{
  float rows[4][4];
  bool finite = true;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      rows[r][c] = setup.matrix[c * 4 + r];
      finite = finite && std::isfinite(rows[r][c]);
    }
  // Near, far, left, right, bottom, top.
  static const int kRow[6] = {2, 2, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i)
  {
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    for (int k = 0; k < 4; ++k)
      planes[i][k] = rows[3][k] + sign * rows[kRow[i]][k];
  }
  planeCount = 6;
  for (int i = 0; i < setup.extraPlaneCount && i < kMaxExtraPlanes; ++i, ++planeCount)
    for (int k = 0; k < 4; ++k)
    {
      planes[planeCount][k] = setup.extraPlanes[i][k];
      finite = finite && std::isfinite(setup.extraPlanes[i][k]);
    }
  for (int k = 0; k < 3; ++k)
  {
    position[k] = setup.position[k];
    finite = finite && std::isfinite(position[k]);
  }
  return finite;
}

bool PVSBuiltSetup::TestBox(const float minimum[4], const float maximum[4]) const
{
  for (int i = 0; i < planeCount; ++i)
  {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
      sum += planes[i][k] * (planes[i][k] > 0.0f ? maximum[k] : minimum[k]);
    if (!(sum > 0.0f))
      return false;
  }
  return true;
}

bool PVSVisibleList::Append(int value)
{
  if (count >= capacity)
    return false;
  items[count++] = value;
  return true;
}

PVSQueryScratch* PVSQueryScratch::FromMemory(void* memory)
{
  const uintptr_t p = (reinterpret_cast<uintptr_t>(memory) + 15) & ~uintptr_t(15);
  return reinterpret_cast<PVSQueryScratch*>(p);
}

void PVSQueryScratch::Init(void* memory)
{
  PVSQueryScratch* scratch = new (FromMemory(memory)) PVSQueryScratch;
  scratch->coarseCells = nullptr;
  scratch->voxelTestArmed = 0;
  scratch->depthTestArmed = 0;
}

bool TestBoxWithScratch(const void* memory, const float minimum[3], const float maximum[3])
{
  const PVSQueryScratch* scratch = PVSQueryScratch::FromMemory(const_cast<void*>(memory));
  // The depth buffer is left all at the farthest depth, so the camera's planes decide.
  if (!scratch->depthTestArmed)
    return true;
  const float lo[4] = {minimum[0], minimum[1], minimum[2], 1.0f};
  const float hi[4] = {maximum[0], maximum[1], maximum[2], 1.0f};
  return scratch->camera.TestBox(lo, hi);
}

namespace
{
// The tree of a scene or tile: its node count and codes at offsets 12 and 28, its
// bounds at 0 and 16.
int LocateInOwner(const uint8_t* owner, const uint8_t* splits, const float point[3])
{
  PVSKdTree tree;
  tree.nodeCount = ReadWord(owner + kSceneNodeCount);
  tree.codes = owner + ReadWord(owner + kSceneCodes);
  tree.splits = splits;
  float lo[3], hi[3];
  for (int k = 0; k < 3; ++k)
  {
    lo[k] = ReadFloat(owner + k * 4);
    hi[k] = ReadFloat(owner + 16 + k * 4);
  }
  tree.minimum = lo;
  tree.maximum = hi;
  return tree.Locate(point);
}
}

int PVSQuery::LocateTopLevelLeaf(const float point[3]) const
{
  return LocateInOwner(m_Data.Scene(), nullptr, point);
}

int PVSQuery::LocateTileLeaf(const uint8_t* tile, const float point[3]) const
{
  const bool stored = (ReadWord(tile + kTileFlagsAndSize) & kTileStoredSplits) != 0;
  return LocateInOwner(tile, stored ? tile + ReadWord(tile + 60) : nullptr, point);
}

PVSQuery::PVSQuery(const uint8_t* blob) : m_Data(blob)
{
  size_t largest = 0;
  for (uint32_t t = 0; t < m_Data.SceneWord(kSceneTileCount); ++t)
  {
    const uint32_t table = ReadWord(blob + 12);
    const uint32_t offset = table != 0 ? ReadWord(blob + table + size_t(t) * 4) : 0;
    if (offset != 0 && (ReadWord(blob + offset + kTileFlagsAndSize) & kTileCompressed))
      largest = std::max(largest, size_t((ReadWord(blob + offset + kTileViewCells) >> 16) + 31) / 32);
  }
  m_DecodedRow.assign(largest + 1, 0u);
}

int PVSQuery::LookupVisibilityRows(const float position[3], PVSVisibleList* list)
{
  const int a = LocateTopLevelLeaf(position);
  if (a < 0)
    return kQueryOutside;
  const uint8_t* tile = m_Data.FindTile(uint32_t(a));
  if (tile == nullptr)
    return kQueryNoTile;
  const int b = LocateTileLeaf(tile, position);
  if (b < 0)
    return kQueryOutside;
  const uint32_t map = ReadWord(tile + kTileViewCellMap);
  if (map == 0)
    return kQueryNoViewCellMap;
  const uint32_t flags = ReadWord(tile + kTileFlagsAndSize) & 0xFFu;
  const uint32_t viewCells = ReadWord(tile + kTileViewCells) & 0xFFFFu;
  const size_t rowWords = ((ReadWord(tile + kTileViewCells) >> 16) + 31) / 32;
  const uint32_t rows = ReadWord(tile + kTileRows);
  const uint8_t* row = nullptr;
  if (flags & kTileCompressed)
  {
    const uint32_t width = BitLength(viewCells);
    if (width == 0)
      return kQueryNoViewCell;
    const size_t leaves = size_t(b) + 1;
    const uint32_t v = ReadPackedEntry(tile + map, (leaves * width + 31) / 32, uint64_t(b), width);
    if (v >= viewCells)
      return kQueryNoViewCell;
    RowStream stream;
    if (rows == 0 || !stream.Parse(tile + rows, m_Data.TotalSize() - uint64_t(tile + rows - m_Data.Blob()), viewCells) ||
        !stream.DecodeRow(v, uint32_t(rowWords), m_DecodedRow.data(), nullptr))
      return kQueryNoRow;
    row = reinterpret_cast<const uint8_t*>(m_DecodedRow.data());
  }
  else
  {
    const uint32_t v = ReadWord(tile + map + size_t(b) * 4);
    if (v >= viewCells)
      return kQueryNoViewCell;
    if (rows == 0)
      return kQueryNoRow;
    row = tile + rows + size_t(v) * rowWords * 4;
  }
  if (list == nullptr)
    return kQueryOk;
  const uint32_t n = uint32_t(m_Data.GetStaticObjectCount());
  for (uint32_t i = 0; i < n; ++i)
  {
    if ((flags & kTileRowsHaveObjects) && ((ReadWord(row + size_t(i / 32) * 4) >> (i % 32)) & 1u) == 0)
      continue;
    list->Append(int(i));
  }
  return kQueryOk;
}

void PVSQuery::AppendFallback(const PVSBuiltSetup& camera, PVSVisibleList& list) const
{
  const int n = m_Data.GetStaticObjectCount();
  const bool bounds = m_Data.HasObjectBounds();
  for (int i = 0; i < n; ++i)
  {
    float box[8];
    if (bounds)
      m_Data.GetObjectBounds(i, box);
    if (!bounds || camera.TestBox(box, box + 4))
      list.Append(i);
  }
}

void PVSQuery::KeepPassingPlanes(const PVSBuiltSetup& camera, PVSVisibleList& list) const
{
  if (!m_Data.HasObjectBounds())
    return;
  int kept = 0;
  for (int k = 0; k < list.count; ++k)
  {
    float box[8];
    m_Data.GetObjectBounds(list.items[k], box);
    if (camera.TestBox(box, box + 4))
      list.items[kept++] = list.items[k];
  }
  list.count = kept;
}

int PVSQuery::Run(const PVSCameraSetup& setup, uint32_t mode, PVSVisibleList* list)
{
  m_Status = kQueryOk;
  const bool traversal = (mode & (kQueryPortalTraversal | kQueryRaySampled)) != 0;
  PVSBuiltSetup camera;
  const bool finite = camera.Build(setup);
  if (list != nullptr)
    list->count = 0;
  if (list != nullptr && !list->IsPresent())
    list = nullptr;
  if (list == nullptr && m_Scratch == nullptr)
    return m_Status = kQueryNothingToDo;
  if (!finite)
  {
    // No sound planes: every object counts as visible, static and dynamic.
    if (m_Scratch != nullptr)
      PVSQueryScratch::Init(m_Scratch);
    for (int i = 0; list != nullptr && i < m_Data.GetStaticObjectCount(); ++i)
      list->Append(i);
    return m_Status = kQueryOutside;
  }
  if (m_Scratch != nullptr)
  {
    m_Scratch->coarseCells = nullptr;
    const bool depth = (mode & kQueryRows) == 0 || traversal;
    m_Scratch->depthTestArmed = depth ? 1 : 0;
    m_Scratch->voxelTestArmed = depth ? 0 : 1;
    m_Scratch->camera = camera;
  }
  bool finished = false;
  // The portal traversals are not part of this runtime: their modes use the rows
  // when asked for, else the fallback below.
  if (mode & kQueryRows)
  {
    m_Status = LookupVisibilityRows(camera.position, list);
    if (m_Status == kQueryOk && list != nullptr)
    {
      KeepPassingPlanes(camera, *list);
      finished = true;
    }
  }
  else if (traversal)
    m_Status = kQueryNothingToDo;
  if (!finished && list != nullptr)
  {
    list->count = 0;
    AppendFallback(camera, *list);
  }
  return m_Status;
}
}
