/*
 * Finds the static objects a camera may see, and leaves behind a test for other boxes. Run picks
 * the kernels and RunWith drives the query: visibility rows alone, a traversal alone, or a
 * traversal prefiltered by the row, with a plain frustum pass when none of them finishes.
 * FetchVisibilityRow decodes compressed rows and keeps recent ones in a small ring at the arena's
 * top between row-only queries. With a scratch set, RunWith arms either the depth or the voxel
 * test in it, and TestBoxWithScratch reads that state later, so the query has to come first.
 */
#include "Runtime/Occlusion/PVSQuery.h"
#include <cmath>
#include <cstring>
#include <new>
#include <xmmintrin.h>
#include "Runtime/Occlusion/PVSKernelOps.h"
#include "Runtime/Occlusion/PVSKernels.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

namespace Occlusion
{
static_assert(sizeof(PVSQueryScratch) + 16 <= kQueryScratchSize);

// A full list refuses the value and keeps its count; the callers here ignore the result, so a
// short list is cut off rather than overrun.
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

void VoxelGridTest::VoxelOf(const float point[3], uint32_t out[3]) const
{
  for (int k = 0; k < 3; ++k)
  {
    // A grid from 0 to 8 with 4 voxels has size 2, so 5 falls into voxel 2 and 100 is held at
    // voxel 3. The clamp comes before the cast, since a negative or too large float has no defined
    // uint32_t value; NaN fails the comparison and gives 0.
    const float size = (gridMaximum[k] - gridMinimum[k]) * (1.0f / float(dimensions[k]));
    // A flat grid (or one of dimension 0) has only voxel 0 on that axis.
    const float v = size > 0.0f ? (point[k] - gridMinimum[k]) / size : 0.0f;
    const float last = float(dimensions[k] > 0 ? dimensions[k] - 1 : 0);
    out[k] = uint32_t(v > 0.0f ? (v < last ? v : last) : 0.0f);
  }
}

namespace
{
bool DepthTestBox(const DepthBufferTest& test, const float minimum[3], const float maximum[3], int packed)
{
  if (!test.valid)
    return true;
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(minimum[k]) <= 3.3e35f) || !(std::fabs(maximum[k]) <= 3.3e35f))
      return true;
  const float lo[4] = {minimum[0], minimum[1], minimum[2], 1.0f}, hi[4] = {maximum[0], maximum[1], maximum[2], 1.0f};
  ScreenRect r;
  if (packed)
    ProjectBoxForDepthTest<PackedKernels>(test.camera, r, lo, hi);
  else
    ProjectBoxForDepthTest<ScalarKernels>(test.camera, r, lo, hi);
  if (!test.camera.TestBox(lo, hi))
    return false;
  for (int k = 0; k < 3; ++k)
    if (minimum[k] < test.sceneMinimum[k] || maximum[k] > test.sceneMaximum[k])
      return true;
  // One pixel whose stored key is at or beyond the box's nearest key is enough. RunWith fills the
  // depth with 0xFFFF, so pixels no traversal has written pass for any key. The right and lower
  // limits are exclusive.
  const uint16_t key = DepthKey(test.camera.BoxNearestDepth(minimum, maximum));
  const int x0 = r.x0 > 0 ? r.x0 : 0, y0 = r.y0 > 0 ? r.y0 : 0;
  const int x1 = r.x1 < kGridSize ? r.x1 : kGridSize, y1 = r.y1 < kGridSize ? r.y1 : kGridSize;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test.depth[PixelIndex(x, y)] >= key)
        return true;
  return false;
}

bool RangeLit(const VoxelGridTest& g, const float lo[3], const float hi[3])
{
  uint32_t a[3], b[3];
  g.VoxelOf(lo, a);
  g.VoxelOf(hi, b);
  // Both ends are included. The index runs along x first: with dimensions 4, 3, 2, voxel (1, 2, 1)
  // is 1 + 4 * (2 + 3 * 1) = 21.
  for (uint32_t z = a[2]; z <= b[2]; ++z)
    for (uint32_t y = a[1]; y <= b[1]; ++y)
      for (uint32_t x = a[0]; x <= b[0]; ++x)
      {
        const uint32_t i = x + g.dimensions[0] * (y + g.dimensions[1] * z);
        if (i < kMaxVoxels && ((g.bits[i / 32] >> (i % 32)) & 1u))
          return true;
      }
  return false;
}

bool ClampedRangeLit(const VoxelGridTest& g, const float lo[3], const float hi[3])
{
  float clo[3], chi[3];
  bool inverted = false;
  for (int k = 0; k < 3; ++k)
  {
    clo[k] = lo[k] > g.gridMinimum[k] ? lo[k] : g.gridMinimum[k];
    chi[k] = hi[k] < g.gridMaximum[k] ? hi[k] : g.gridMaximum[k];
    inverted = inverted || clo[k] > chi[k];
  }
  // When the box misses the grid on an axis the clamped corners cross, and a reversed range could
  // visit no voxel. The original corners are used then, and VoxelOf pins them to the border
  // voxels.
  return inverted ? RangeLit(g, lo, hi) : RangeLit(g, clo, chi);
}

bool VoxelTestBox(const VoxelGridTest& g, const float minimum[3], const float maximum[3])
{
  const float lo[4] = {minimum[0], minimum[1], minimum[2], 1.0f}, hi[4] = {maximum[0], maximum[1], maximum[2], 1.0f};
  if (g.frustum && !g.camera.TestBox(lo, hi))
    return false;
  if (g.dimensions[0] == 0)
    return true;
  bool inside = true, overlaps = true;
  for (int k = 0; k < 3; ++k)
  {
    inside = inside && minimum[k] >= g.gridMinimum[k] && maximum[k] <= g.gridMaximum[k];
    overlaps = overlaps && maximum[k] >= g.gridMinimum[k] && minimum[k] <= g.gridMaximum[k];
  }
  // Inside, the voxels touched give the final answer. A box that sticks out can also be seen past
  // the grid, so unlit voxels in the overlap do not settle it.
  if (inside)
    return RangeLit(g, minimum, maximum);
  if (overlaps && ClampedRangeLit(g, minimum, maximum))
    return true;
  // The box seen from the camera through each face of the grid.
  for (int face = 0; face < 6; ++face)
  {
    const int h = face % 3, u = (h + 1) % 3, v = (h + 2) % 3;
    const float coordinate = face < 3 ? g.gridMinimum[h] : g.gridMaximum[h];
    const float normal = face < 3 ? 1.0f : -1.0f;
    float rlo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, rhi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
    bool outside = false;
    for (int c = 0; c < 8; ++c)
    {
      const float corner[3] = {(c & 1) ? maximum[0] : minimum[0], (c & 2) ? maximum[1] : minimum[1], (c & 4) ? maximum[2] : minimum[2]};
      // Corners on the inner side of this face are skipped. For a minimum face at 0, a corner at
      // -2 gives -2 and counts; for a maximum face at 10, a corner at 12 gives -1 * 2 and counts
      // as well.
      if (!(normal * (corner[h] - coordinate) < 0.0f))
        continue;
      outside = true;
      float hit[3] = {0, 0, 0};
      const float d = corner[h] - g.position[h];
      if (d != 0.0f)
      {
        // The line from the camera to the corner crosses the face at t: camera at 2, face at 0 and
        // corner at -2 give (0 - 2) / (-4) = 0.5, halfway.
        const float t = (coordinate - g.position[h]) / d;
        for (int k = 0; k < 3; ++k)
          hit[k] = g.position[k] + (corner[k] - g.position[k]) * t;
      }
      for (int k : {u, v})
      {
        rlo[k] = hit[k] < rlo[k] ? hit[k] : rlo[k];
        rhi[k] = hit[k] > rhi[k] ? hit[k] : rhi[k];
      }
    }
    if (!outside)
      continue;
    // The footprint of the crossings must meet the face's own rectangle. It is then flattened onto
    // the face, so the voxel layer behind that face is what gets tested.
    if (rlo[u] <= g.gridMaximum[u] && rhi[u] >= g.gridMinimum[u] && rlo[v] <= g.gridMaximum[v] && rhi[v] >= g.gridMinimum[v])
    {
      rlo[h] = rhi[h] = coordinate;
      if (ClampedRangeLit(g, rlo, rhi))
        return true;
    }
  }
  return false;
}
}

template<class K>
bool TestBoxWithScratchUsing(const void* memory, const float minimum[3], const float maximum[3])
{
  const PVSQueryScratch* scratch = PVSQueryScratch::FromMemory(const_cast<void*>(memory));
  if (scratch->depthTestArmed)
    return DepthTestBox(scratch->Depth(), minimum, maximum, K::kPacked);
  if (scratch->voxelTestArmed)
    return VoxelTestBox(scratch->Voxels(), minimum, maximum);
  return true;
}

bool TestBoxWithScratch(const void* scratch, const float minimum[3], const float maximum[3])
{
  return UsePackedKernels() ? TestBoxWithScratchUsing<PackedKernels>(scratch, minimum, maximum)
                            : TestBoxWithScratchUsing<ScalarKernels>(scratch, minimum, maximum);
}

PVSQuery::PVSQuery(const uint8_t* blob) : m_Data(blob), m_Block(new uint8_t[kQueryBlockSize - 128])
{
  m_Arena.Init(m_Block.get(), kQueryBlockSize - 128);
}

uint32_t PVSQuery::CachedRowCapacity() const
{
  if (!m_Arena.HasTop())
    return 0;
  return ReadWord(m_Arena.TopRegion()) == 1 ? ReadWord(m_Arena.TopRegion() + 4) : 0;
}

// The result points into the blob, the row cache or the arena. On success useCache stays true just
// for a cached row, which tells the caller whether arena memory has to be released. The plain path
// leaves grid untouched, so the caller's start values have to mean no grid.
const uint32_t* PVSQuery::FetchVisibilityRow(const uint8_t* tile, uint32_t row, uint32_t grid[7], bool& useCache)
{
  const uint32_t flags = ReadWord(tile + kTileFlagsAndSize) & 0xFFu;
  const uint32_t viewCells = ReadWord(tile + kTileViewCells) & 0xFFFFu;
  const uint32_t rowWords = ((ReadWord(tile + kTileViewCells) >> 16) + 31) / 32;
  const uint32_t rows = ReadWord(tile + kTileRows);
  if (rows == 0 || row >= viewCells)
    return nullptr;
  if (!(flags & kTileCompressed))
  {
    useCache = false;
    return reinterpret_cast<const uint32_t*>(tile + rows + size_t(row) * rowWords * 4);
  }
  RowStream stream;
  if (!stream.Parse(tile + rows, m_Data.TotalSize() - uint64_t(tile + rows - m_Data.Blob()), viewCells))
    return nullptr;
  const uint32_t key = ReadWord(tile + kTileOwner);
  if (useCache)
  {
    const uint32_t statics = uint32_t(m_Data.GetStaticObjectCount());
    const uint32_t coarseTable = m_Data.SceneWord(kSceneCoarseBase);
    const uint32_t coarse = coarseTable != 0 ? ReadWord(m_Data.Scene() + coarseTable + size_t(m_Data.SceneWord(kSceneTileCount)) * 4) : 0;
    // Nine header words (tile key, row, seven grid words), then room for the row. 100 coarse cells
    // and 1000 static objects give 4 + 32 + 2000 words, 8180 bytes an entry, and 16376 / 8180 = 2
    // entries. An entry above 16376 bytes leaves no room and the cache is not made.
    const size_t entry = 36 + 4 * ((size_t(coarse) + 31) / 32 + (size_t(statics) + 31) / 32 + 2000);
    if (!m_Arena.HasTop())
    {
      const size_t n = 4 * entry + 8 >= 16384 ? 16376 / entry : 4;
      uint8_t* region = n > 0 ? static_cast<uint8_t*>(m_Arena.AllocateTop(16 + n * entry + 8)) : nullptr;
      if (region != nullptr)
      {
        std::memset(region, 0, 16 + n * entry + 8);
        const uint32_t head[4] = {1, uint32_t(n), 0, uint32_t(entry)};
        std::memcpy(region, head, 16);
        for (size_t i = 0; i < n; ++i)
        {
          // A fresh entry must match no lookup. Row numbers stay below the 16-bit view-cell count,
          // so 0xFFFFFFFF cannot be asked for.
          const uint32_t none = 0xFFFFFFFFu;
          std::memcpy(region + 16 + i * entry + 4, &none, 4);
        }
      }
    }
    uint32_t head[4] = {0, 0, 0, 0};
    if (m_Arena.HasTop())
      std::memcpy(head, m_Arena.TopRegion(), 16);
    // head is mark, entry count, next slot and entry size. It stays zero when no region could be
    // had, and a row too long for an entry takes the uncached path.
    if (head[0] == 1 && head[1] > 0 && size_t(rowWords) * 4 + 36 <= head[3])
    {
      uint8_t* region = m_Arena.TopRegion();
      for (uint32_t back = 1; back <= head[1]; ++back)
      {
        // Newest first: head[2] is the slot to be written next, so with 2 entries and head[2] at 0
        // the search visits slot 1, then slot 0.
        uint32_t* e = reinterpret_cast<uint32_t*>(region + 16 + size_t((head[2] + head[1] - back) % head[1]) * head[3]);
        if (e[0] == key && e[1] == row)
        {
          std::memcpy(grid, e + 2, 28);
          return e + 9;
        }
      }
      // A miss takes the oldest slot. Its row number is withdrawn if decoding fails, so
      // half-written words cannot be found later, and the ring moves on just after success.
      uint32_t* e = reinterpret_cast<uint32_t*>(region + 16 + size_t(head[2]) * head[3]);
      e[0] = key;
      e[1] = row;
      std::memset(e + 9, 0, size_t(rowWords) * 4);
      const size_t mark = m_Arena.Mark();
      uint32_t* mask = stream.HasMask() ? static_cast<uint32_t*>(m_Arena.Allocate(size_t(rowWords) * 4 + 4)) : nullptr;
      const bool decoded = (mask != nullptr || !stream.HasMask()) && stream.DecodeRow(row, rowWords, e + 9, e + 2, mask);
      m_Arena.Release(mark);
      if (!decoded)
      {
        e[1] = 0xFFFFFFFFu;
        m_Status = kQueryNoRow;
        return nullptr;
      }
      std::memcpy(grid, e + 2, 28);
      head[2] = (head[2] + 1) % head[1];
      std::memcpy(region + 8, &head[2], 4);
      return e + 9;
    }
  }
  // The row is allocated before the mark, so releasing the mask keeps it; the caller gives it
  // back.
  uint32_t* out = static_cast<uint32_t*>(m_Arena.Allocate(size_t(rowWords) * 4 + 4));
  if (out == nullptr)
    return nullptr;
  useCache = false;
  const size_t mark = m_Arena.Mark();
  uint32_t* mask = stream.HasMask() ? static_cast<uint32_t*>(m_Arena.Allocate(size_t(rowWords) * 4 + 4)) : nullptr;
  const bool decoded = (mask != nullptr || !stream.HasMask()) && stream.DecodeRow(row, rowWords, out, grid, mask);
  m_Arena.Release(mark);
  if (!decoded)
  {
    m_Status = kQueryNoRow;
    return nullptr;
  }
  return out;
}

int PVSQuery::LookupVisibilityRows(const float position[3], PVSVisibleList* list, uint32_t* prefilter, uint32_t* coarseCells,
                                   VoxelGridTest* voxels, bool useCache)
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
  const uint32_t rowWords = ((ReadWord(tile + kTileViewCells) >> 16) + 31) / 32;
  uint32_t v;
  if (flags & kTileCompressed)
  {
    const uint32_t width = BitLength(viewCells);
    if (width == 0)
      return kQueryNoViewCell;
    // Entries are width bits each, packed without gaps. Leaf 9 at width 7 ends at bit 70, so the
    // read is limited to (70 + 31) / 32 = 3 words.
    v = ReadPackedEntry(tile + map, (size_t(b + 1) * width + 31) / 32, uint64_t(b), width);
  }
  else
    v = ReadWord(tile + map + size_t(b) * 4);
  if (v >= viewCells)
    return kQueryNoViewCell;
  const size_t mark = m_Arena.Mark();
  uint32_t grid[7];
  // Bounds turned inside out with dimensions 0 stand for no grid, kept as bit patterns because
  // grid is a word array. If the row brings no grid they remain, and VoxelTestBox lets the planes
  // alone decide.
  const float far = 3.4028235e38f, near = -3.4028235e38f;
  for (int k = 0; k < 3; ++k)
  {
    std::memcpy(&grid[k], &far, 4);
    std::memcpy(&grid[3 + k], &near, 4);
  }
  grid[6] = 0;
  const int before = m_Status;
  m_Status = kQueryOk;
  const uint32_t* row = FetchVisibilityRow(tile, v, grid, useCache);
  if (row == nullptr || m_Status == kQueryNoRow)
  {
    m_Arena.Release(mark);
    return m_Status = kQueryNoRow;
  }
  m_Status = before;
  const uint32_t n = uint32_t(m_Data.GetStaticObjectCount());
  const uint32_t coarseTable = m_Data.SceneWord(kSceneCoarseBase);
  const uint32_t m = coarseTable != 0 ? ReadWord(m_Data.Scene() + coarseTable + size_t(m_Data.SceneWord(kSceneTileCount)) * 4) : 0;
  // A row holds object bits, coarse-cell bits and voxel bits, each part rounded up to words and
  // present just when its flag is set. With all three, 40 objects and 10 coarse cells, the objects
  // take words 0 and 1, the coarse cells word 2, and voxels start at word 3. A missing part counts
  // as all visible.
  const uint32_t objectWords = (flags & kTileRowsHaveObjects) ? (n + 31) / 32 : 0;
  if (list != nullptr || prefilter != nullptr)
    for (uint32_t i = 0; i < n; ++i)
    {
      if ((flags & kTileRowsHaveObjects) && ((row[i / 32] >> (i % 32)) & 1u) == 0)
        continue;
      if (prefilter != nullptr)
      {
        if ((prefilter[i / 32] >> (i % 32)) & 1u)
          continue;
        prefilter[i / 32] |= 1u << (i % 32);
      }
      if (list != nullptr)
        list->Append(int(i));
    }
  const uint32_t coarseWords = (m + 31) / 32;
  if (coarseCells != nullptr)
    for (uint32_t w = 0; w < coarseWords; ++w)
      coarseCells[w] |= (flags & kTileRowsHaveCoarseCells) && objectWords + w < rowWords ? row[objectWords + w] : 0xFFFFFFFFu;
  if (voxels != nullptr)
  {
    const uint32_t voxelStart = objectWords + ((flags & kTileRowsHaveCoarseCells) ? coarseWords : 0);
    for (int k = 0; k < 3; ++k)
    {
      std::memcpy(&voxels->gridMinimum[k], &grid[k], 4);
      std::memcpy(&voxels->gridMaximum[k], &grid[3 + k], 4);
      voxels->dimensions[k] = (grid[6] >> (8 * k)) & 0xFFu;
    }
    const uint32_t count = voxels->dimensions[0] * voxels->dimensions[1] * voxels->dimensions[2];
    const uint32_t words = (count + 31) / 32;
    // More voxels than the test holds, or a part past the row: no grid (all visible).
    if (count > kMaxVoxels || ((flags & kTileRowsHaveVoxels) && voxelStart + words > rowWords))
      voxels->dimensions[0] = voxels->dimensions[1] = voxels->dimensions[2] = 0;
    else
      for (uint32_t w = 0; w < words; ++w)
        voxels->bits[w] = (flags & kTileRowsHaveVoxels) ? row[voxelStart + w] : 0xFFFFFFFFu;
  }
  // The row's words have been copied out by now. A cached row sits at the arena's top, outside the
  // marked memory, and must stay.
  if ((flags & kTileCompressed) && !useCache)
    m_Arena.Release(mark);
  return kQueryOk;
}

template<class K>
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
  // Compacts in place: kept never passes k, so no entry is overwritten before it is read, and the
  // order is kept.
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
  if (!UsePackedKernels())
    return RunWith<ScalarKernels>(setup, mode, list);
  // The caller's exception masks are kept and every exception is masked meanwhile.
  const unsigned saved = _mm_getcsr();
  m_SavedControl = saved & 0x1F80u;
  _mm_setcsr(saved | 0x1F80u);
  const int status = RunWith<PackedKernels>(setup, mode, list);
  // 0x1F80 covers the six exception-mask bits of MXCSR. Those alone are put back; flags raised
  // during the query stay set.
  _mm_setcsr((_mm_getcsr() & ~0x1F80u) | m_SavedControl);
  return status;
}

template<class K>
int PVSQuery::RunWith(const PVSCameraSetup& setup, uint32_t mode, PVSVisibleList* list)
{
  if (!K::kPacked)
    m_SavedControl = 0;
  m_Status = kQueryOk;
  // Traversal wins over rows: with both asked for, the row becomes a prefilter; without a
  // traversal the list is filled straight from the row.
  const bool traversal = (mode & (kQueryPortalTraversal | kQueryRaySampled)) != 0;
  const bool rowsOnly = (mode & kQueryRows) && !traversal;
  // Cached rows outlive a query only if the next one is row-only as well; other modes get the
  // space for their own allocations.
  if (!rowsOnly)
    m_Arena.DropTop();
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
  const size_t mark = m_Arena.Mark();
  VoxelGridTest* voxels = nullptr;
  uint16_t* depth = nullptr;
  uint32_t* coarseCells = nullptr;
  if (m_Scratch != nullptr)
  {
    m_Scratch->coarseCells = nullptr;
    const bool depthTest = (mode & kQueryRows) == 0 || traversal;
    m_Scratch->depthTestArmed = depthTest ? 1 : 0;
    m_Scratch->voxelTestArmed = depthTest ? 0 : 1;
    if (depthTest)
    {
      DepthBufferTest& test = m_Scratch->Depth();
      test.camera = camera;
      float lo[3], hi[3];
      for (int k = 0; k < 3; ++k)
      {
        test.sceneMinimum[k] = lo[k] = ReadFloat(m_Data.Scene() + k * 4);
        test.sceneMaximum[k] = hi[k] = ReadFloat(m_Data.Scene() + 16 + k * 4);
      }
      test.valid = 1;
      std::memset(test.depth, 0xFF, sizeof(test.depth));
      depth = test.depth;
    }
    else
    {
      voxels = &m_Scratch->Voxels();
      voxels->camera = camera;
      voxels->frustum = 1;
      voxels->dimensions[0] = voxels->dimensions[1] = voxels->dimensions[2] = 0;
      std::memcpy(voxels->position, camera.position, sizeof(voxels->position));
    }
  }
  const uint32_t statics = uint32_t(m_Data.GetStaticObjectCount());
  uint32_t* prefilter = nullptr;
  if (list != nullptr && (mode & kQueryRows) && traversal)
  {
    const uint32_t coarseTable = m_Data.SceneWord(kSceneCoarseBase);
    const uint32_t m = coarseTable != 0 ? ReadWord(m_Data.Scene() + coarseTable + size_t(m_Data.SceneWord(kSceneTileCount)) * 4) : 0;
    const size_t bytes = (size_t(statics + 31) / 32 + size_t(m + 31) / 32) * 4;
    // Without room for the prefilter the lookup fills the list itself; finished is then set and
    // the traversal skipped. The extra 4 bytes keep the request above zero.
    prefilter = static_cast<uint32_t*>(m_Arena.Allocate(bytes + 4));
    if (prefilter != nullptr)
      std::memset(prefilter, 0, bytes);
  }
  bool finished = false;
  if ((mode & kQueryRows) && (list != nullptr || m_Scratch != nullptr || prefilter != nullptr))
  {
    m_Status = LookupVisibilityRows(camera.position, prefilter == nullptr ? list : nullptr, prefilter, coarseCells, voxels, rowsOnly);
    if (m_Status == kQueryOk && prefilter == nullptr && list != nullptr)
    {
      // A row holds for a whole view cell whatever the view direction, so the camera's planes
      // still have to cut it.
      KeepPassingPlanes(camera, *list);
      finished = true;
    }
  }
  if (m_Status == kQueryOk && !finished && traversal)
  {
    const PVSTraversalInput input{m_Data, m_PortalState, &camera, &m_Arena};
    uint32_t* tested = nullptr;
    if (mode & kQueryPortalTraversal)
      m_Status = RunRasterTraversal<K>(input, list, prefilter, coarseCells, depth, &tested);
    else
      m_Status = RunRayTraversal<K>(input, list, prefilter, coarseCells, &tested);
    if (m_Status == kQueryOk && list != nullptr)
    {
      // The objects in no cell, when the walk did not reach them.
      const uint32_t count = m_Data.SceneWord(kSceneAlwaysTestedCount), table = m_Data.SceneWord(kSceneAlwaysTested);
      for (uint32_t i = 0; table != 0 && i < count; ++i)
      {
        // tested marks objects the walk already dealt with; without the check they could be listed
        // twice.
        const uint32_t object = ReadWord(m_Data.Scene() + table + size_t(i) * 4);
        if (object >= statics || (tested != nullptr && ((tested[object / 32] >> (object % 32)) & 1u)))
          continue;
        float box[8];
        if (m_Data.HasObjectBounds())
          m_Data.GetObjectBounds(int(object), box);
        if (!m_Data.HasObjectBounds() || camera.TestBox(box, box + 4))
          list->Append(int(object));
      }
      finished = true;
    }
    else if (m_Status != kQueryOk && depth != nullptr)
      std::memset(depth, 0xFF, kDepthElements * 2);  // no walk finished: every pixel stays farthest
  }
  m_Arena.Release(mark);
  // Reached after a failed lookup or traversal, and also when the mode asks for neither. The list
  // can hold partial results, so it is emptied first; m_Status still carries the reason.
  if (!finished && list != nullptr)
  {
    list->count = 0;
    AppendFallback<K>(camera, *list);
  }
  return m_Status;
}

template int PVSQuery::RunWith<ScalarKernels>(const PVSCameraSetup&, uint32_t, PVSVisibleList*);
template int PVSQuery::RunWith<PackedKernels>(const PVSCameraSetup&, uint32_t, PVSVisibleList*);
template bool TestBoxWithScratchUsing<ScalarKernels>(const void*, const float[3], const float[3]);
template bool TestBoxWithScratchUsing<PackedKernels>(const void*, const float[3], const float[3]);
}
