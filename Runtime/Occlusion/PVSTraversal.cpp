/*
 * Walks the graph of cells and portals from the camera's cell and lists the static objects it
 * reaches. FindCameraStartCell turns a position into a tile and cell; a CellVisitor then reads
 * cells, objects and portals for both kinds of walk. The raster walk takes portals from a heap,
 * keeps a screen coverage of the openings still queued, and moves from the fine graph to the
 * coarse one when too many cells were visited. The ray walk sends a grid of widening beams through
 * the fine graph. Both take working memory from the arena, and a status other than kQueryOk leaves
 * testedOut null.
 */
#include "Runtime/Occlusion/PVSTraversal.h"
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include "Runtime/Occlusion/PVSKdTree.h"
#include "Runtime/Occlusion/PVSKernelOps.h"
#include "Runtime/Occlusion/PVSQuery.h"
#include "Runtime/Occlusion/PVSRowCodec.h"

namespace Occlusion
{
// Cursor and top are offsets from the aligned base. The bytes lost to rounding the base up come
// off the size, which is then cut to a multiple of 16, so blocks taken from either end are 16-byte
// aligned.
void PVSArena::Init(uint8_t* base, size_t size)
{
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + 15) & ~uintptr_t(15);
  m_Base = reinterpret_cast<uint8_t*>(aligned);
  m_End = (size - size_t(aligned - reinterpret_cast<uintptr_t>(base))) & ~size_t(15);
  m_Cursor = 0;
  m_Top = m_End;
}

// Grows up from the bottom while AllocateTop grows down from the end. Null comes back when the two
// would overlap, and the arena is then left as it was. A request of 20 bytes takes 32, and the
// memory is not cleared.
void* PVSArena::Allocate(size_t bytes)
{
  const size_t rounded = (bytes + 15) & ~size_t(15);
  if (rounded > m_Top - m_Cursor)
    return nullptr;
  void* p = m_Base + m_Cursor;
  m_Cursor += rounded;
  return p;
}

void* PVSArena::AllocateTop(size_t bytes)
{
  const size_t rounded = (bytes + 15) & ~size_t(15);
  if (rounded > m_Top - m_Cursor)
    return nullptr;
  m_Top -= rounded;
  return m_Base + m_Top;
}

namespace
{
uint32_t Word(const uint8_t* owner, uint32_t offset) { return ReadWord(owner + offset); }

void OwnerBounds(const uint8_t* owner, float lo[3], float hi[3])
{
  for (int k = 0; k < 3; ++k)
  {
    lo[k] = ReadFloat(owner + k * 4);
    hi[k] = ReadFloat(owner + 16 + k * 4);
  }
}

int LocateInOwner(const uint8_t* owner, const uint8_t* splits, const float point[3])
{
  PVSKdTree tree;
  tree.nodeCount = Word(owner, kSceneNodeCount);
  tree.codes = owner + Word(owner, kSceneCodes);
  tree.splits = splits;
  float lo[3], hi[3];
  OwnerBounds(owner, lo, hi);
  tree.minimum = lo;
  tree.maximum = hi;
  return tree.Locate(point);
}

// Coordinates quantised in an owner's bounds; clamped before the conversion so that a
// camera far outside (or a flat owner) cannot overflow it.
void QuantiseCamera(const float lo[3], const float hi[3], const float camera[3], int32_t out[3])
{
  for (int k = 0; k < 3; ++k)
  {
    // Bounds 0 to 10 and a camera at 5 give 32767. The limits -1 and 65536 lie just outside the
    // 16-bit plane range, so a camera far beyond the owner still lies beyond every plane. A flat
    // owner with the camera on it gives infinity times zero, which q != q catches.
    const double q = 65535.0 / (double(hi[k]) - double(lo[k])) * (double(camera[k]) - double(lo[k]));
    out[k] = q != q ? 0 : (q < -1.0 ? -1 : (q > 65536.0 ? 65536 : int32_t(q)));
  }
}

void FillLanes(const float lo[3], const float hi[3], DequantisationLanes& lanes)
{
  for (int k = 0; k < 3; ++k)
  {
    lanes.minimum[k] = lo[k];
    lanes.scale[k] = (hi[k] - lo[k]) * 1.5259022e-05f;
  }
}

bool BitSet(const uint32_t* bits, uint32_t i) { return (bits[i / 32] >> (i % 32)) & 1u; }
void SetBit(uint32_t* bits, uint32_t i) { bits[i / 32] |= 1u << (i % 32); }
size_t BitWords(uint32_t bits) { return (size_t(bits) + 31) / 32; }

// The tile number of a tile: the leaf-to-tile entry of its leaf (or the leaf) plus its variant.
uint32_t TileNumberOf(const PVSDataView& data, const uint8_t* tile)
{
  // The top 8 bits are the variant, the low 24 the leaf. With as many tiles as leaves the table is
  // skipped and the leaf number stands for the tile.
  const uint32_t owner = Word(tile, kTileOwner);
  uint32_t leaf = owner & 0xFFFFFFu;
  const uint32_t table = data.SceneWord(kSceneLeafToTile);
  if (table != 0 && data.SceneWord(kSceneTileCount) != data.SceneWord(kSceneLeafCount) && leaf < data.SceneWord(kSceneLeafCount))
    leaf = ReadWord(data.Scene() + table + size_t(leaf) * 4);
  return leaf + (owner >> 24);
}

// A base table holds a running start per tile and then the total, which is why t may equal the
// tile count: tiles of 3, 5 and 2 cells give 0, 3, 8, 10. A missing table or a larger t gives 0.
uint32_t BaseEntry(const PVSDataView& data, uint32_t field, uint32_t t)
{
  const uint32_t table = data.SceneWord(field);
  if (table == 0 || t > data.SceneWord(kSceneTileCount))
    return 0;
  return ReadWord(data.Scene() + table + size_t(t) * 4);
}

uint32_t BaseTotal(const PVSDataView& data, uint32_t field)
{
  return BaseEntry(data, field, data.SceneWord(kSceneTileCount));
}

// Word 0 holds the target tile, its variant, flags and the axis; word 1 the target cell above the
// plane's coordinate. Words 2 and 3 are the opening's extent on the other two axes, low end in the
// upper half. For a portal without geometry that stays in its tile, word 2 is the door's number
// instead.
struct PortalRecord
{
  uint32_t w[4];
  bool HasGeometry() const { return (w[0] & (1u << 27)) == 0; }
  bool CrossesTile() const { return (w[0] & (1u << 26)) != 0; }
  uint32_t TargetTile() const { return w[0] & 0x3FFFFFu; }
  uint32_t TargetVariant() const { return (w[0] >> 22) & 0xFu; }
  uint32_t TargetCell() const { return w[1] >> 16; }
  int Axis() const
  {
    const uint32_t a = w[0] >> 30;
    return a == 0 ? 0 : (a == 1 ? 1 : 2);
  }
};

PortalRecord ReadPortal(const uint8_t* p)
{
  return PortalRecord{{ReadWord(p), ReadWord(p + 4), ReadWord(p + 8), ReadWord(p + 12)}};
}

// tileReference and cell find the record, globalCell indexes the visited bits, and rect is the
// packed screen rectangle, which the raster walk alone uses.
struct HeapEntry
{
  uint32_t tileReference;
  int32_t cell;
  uint32_t globalCell;
  uint32_t rect;
};

uint32_t PackRect(const ScreenRect& r)
{
  return uint32_t(r.x0) | uint32_t(r.y0) << 8 | uint32_t(r.x1) << 16 | uint32_t(r.y1) << 24;
}

ScreenRect UnpackRect(uint32_t r)
{
  return ScreenRect{int(r & 0xFF), int((r >> 8) & 0xFF), int((r >> 16) & 0xFF), int(r >> 24)};
}

// Smallest key on top, with keys and entries moved in step. Depth keys are float bits compared as
// integers, which agrees with float order for values that are not negative.
struct TraversalHeap
{
  uint32_t keys[kHeapCapacity];
  HeapEntry entries[kHeapCapacity];
  int count = 0;

  bool Push(uint32_t key, const HeapEntry& entry)
  {
    if (count >= kHeapCapacity)
      return false;
    int i = count++;
    while (i > 0)
    {
      const int parent = (i - 1) / 2;
      if (!(key < keys[parent]))
        break;
      keys[i] = keys[parent];
      entries[i] = entries[parent];
      i = parent;
    }
    keys[i] = key;
    entries[i] = entry;
    return true;
  }
  // Needs a heap that is not empty. The last element is taken out and sifted down from the root;
  // when it was the only one, nothing is written back.
  void Pop()
  {
    const uint32_t key = keys[--count];
    const HeapEntry entry = entries[count];
    int i = 0;
    for (;;)
    {
      const int left = 2 * i + 1, right = left + 1;
      if (left >= count)
        break;
      int child = left;
      if (right < count && keys[right] <= keys[left])
        child = right;
      if (!(keys[child] < key))
        break;
      keys[i] = keys[child];
      entries[i] = entries[child];
      i = child;
    }
    if (count > 0)
    {
      keys[i] = key;
      entries[i] = entry;
    }
  }
};

// The cells of one graph (the fine graph of the tiles or the coarse one of the
// scene) as a walk reads them.
class CellVisitor
{
public:
  // A coarse visitor has one owner, the scene, and indexes records by global cell, so all is set
  // up here. A fine one gets its pointers from EnterTile, tile by tile.
  CellVisitor(const PVSTraversalInput& input, uint32_t* visited, bool coarse)
    : m_Input(input), m_Data(input.data), m_Visited(visited), m_Coarse(coarse)
  {
    m_BaseField = coarse ? kSceneCoarseBase : kSceneFineBase;
    m_Total = BaseTotal(m_Data, m_BaseField);
    m_PortalCount = uint32_t(m_Data.GetPortalCount());
    if (coarse)
    {
      const uint8_t* scene = m_Data.Scene();
      m_Records = m_Data.SceneWord(80) != 0 ? scene + m_Data.SceneWord(80) : nullptr;
      m_Portals = scene + m_Data.SceneWord(84);
      m_Objects = scene + m_Data.SceneWord(88);
      m_RecordCount = m_Total;
      SetOwner(scene);
    }
  }

  // A fine walk's tile change; false when the entry's tile is absent.
  bool EnterTile(const HeapEntry& entry)
  {
    if (m_Coarse)
      return true;
    if (entry.tileReference == m_TileReference && m_Tile != nullptr)
      return true;
    m_TileReference = entry.tileReference;
    m_Tile = m_Data.FindTile(entry.tileReference);
    if (m_Tile == nullptr)
      return false;
    m_RecordCount = Word(m_Tile, kTileCellCounts) & 0xFFFFu;
    m_Records = Word(m_Tile, 56) != 0 ? m_Tile + Word(m_Tile, 56) : nullptr;
    m_Portals = m_Tile + Word(m_Tile, 60);
    m_Objects = m_Tile + Word(m_Tile, 64);
    // Plane coordinates are relative to the tile's own bounds, so the lanes and the quantised
    // camera have to change with the tile before MayCross compares them.
    SetOwner(m_Tile);
    return true;
  }

  // Marks the cell visited and loads its lists; false when it was visited before or
  // is not in the data.
  bool VisitCell(const HeapEntry& entry)
  {
    // The range test guards the bit read. The switch to the coarse graph relies on it too, giving
    // entries without a coarse cell the number 0xFFFFFFFF.
    if (entry.globalCell >= m_Total || BitSet(m_Visited, entry.globalCell))
      return false;
    SetBit(m_Visited, entry.globalCell);
    ++m_VisitedCount;
    const uint32_t record = m_Coarse ? entry.globalCell : uint32_t(entry.cell);
    if (m_Records == nullptr || entry.cell < 0 || record >= m_RecordCount)
    {
      m_PortalList = m_ObjectList = 0;
      return true;
    }
    // A list word has the count in its low 12 bits and the first index above them: 0x5003 means
    // three entries from number 5.
    m_PortalList = ReadWord(m_Records + size_t(record) * 12);
    m_ObjectList = ReadWord(m_Records + size_t(record) * 12 + 4);
    return true;
  }

  int VisitedCount() const { return m_VisitedCount; }
  uint32_t ObjectCount() const { return m_ObjectList & 0xFFFu; }
  uint32_t Object(uint32_t k) const { return ReadWord(m_Objects + (size_t(m_ObjectList >> 12) + k) * 4); }
  uint32_t PortalCount() const { return m_PortalList & 0xFFFu; }
  PortalRecord Portal(uint32_t k) const { return ReadPortal(m_Portals + (size_t(m_PortalList >> 12) + k) * 16); }
  const DequantisationLanes& Lanes() const { return m_Lanes; }
  const uint8_t* Tile() const { return m_Tile; }

  // The side, variant, door and visited tests; the target's global cell in *global.
  bool MayCross(const PortalRecord& p, uint32_t* global) const
  {
    if (p.HasGeometry())
    {
      // The portal can be crossed from one side of its plane: with the side bit set, plane 100 and
      // camera 200 are refused, while plane 300 passes. A camera on the plane passes either way,
      // since quantising hides its true side.
      const int32_t plane = int32_t(p.w[1] & 0xFFFFu), camera = m_Camera[p.Axis()];
      const bool sideBit = (p.w[0] >> 29) & 1u;
      if (camera != plane && (plane < camera) == sideBit)
        return false;
    }
    // A crossing portal is refused when its tile is absent or has another variant than the portal
    // names. Inside a tile, a portal without geometry is a door, and without portalState every
    // door with a valid number counts as open.
    if (p.CrossesTile())
    {
      const uint8_t* target = m_Data.FindTile(p.TargetTile());
      if (target == nullptr || (Word(target, kTileOwner) >> 24) != p.TargetVariant())
        return false;
    }
    else if (!p.HasGeometry())
    {
      // A door: its number is checked before its bit is read.
      if (p.w[2] >= m_PortalCount || (m_Input.portalState != nullptr && !BitSet(m_Input.portalState, p.w[2])))
        return false;
    }
    // BaseEntry accepts the tile count as an index and would return the total, so the tile is
    // checked here.
    if (p.TargetTile() >= m_Data.SceneWord(kSceneTileCount))
      return false;
    *global = BaseEntry(m_Data, m_BaseField, p.TargetTile()) + p.TargetCell();
    return *global < m_Total && !BitSet(m_Visited, *global);
  }

  // The box of the cell for the depth buffer.
  void CellBox(const HeapEntry& entry, float lo[4], float hi[4]) const
  {
    lo[3] = hi[3] = 1.0f;
    const uint8_t* tile = m_Coarse ? m_Data.FindTile(entry.tileReference) : m_Tile;
    if (tile == nullptr)
    {
      OwnerBounds(m_Data.Scene(), lo, hi);
      return;
    }
    OwnerBounds(tile, lo, hi);
    if (m_Coarse || m_Data.SceneWord(kSceneDataRevision) < 5)
      return;
    const uint32_t bounds = Word(tile, 80);
    const uint32_t fine = Word(tile, kTileCellCounts) & 0xFFFFu;
    if (bounds == 0 || entry.cell < 0 || uint32_t(entry.cell) >= fine)
    {
      for (int k = 0; k < 3; ++k)
        lo[k] = hi[k] = 0.0f;
      return;
    }
    const uint8_t* p = tile + bounds + size_t(entry.cell) * 12;
    const uint32_t w0 = ReadWord(p), w1 = ReadWord(p + 4), w2 = ReadWord(p + 8);
    // Six 16-bit values, upper half first: the minimum on the three axes, then the maximum, as
    // fractions of the tile's box. In a tile from 0 to 50, the value 13107 is a fifth of the way,
    // so 10.
    const uint32_t v[6] = {w0 >> 16, w0 & 0xFFFFu, w1 >> 16, w1 & 0xFFFFu, w2 >> 16, w2 & 0xFFFFu};
    float tlo[3], thi[3];
    OwnerBounds(tile, tlo, thi);
    const float k = 1.5259022e-05f;
    for (int axis = 0; axis < 3; ++axis)
    {
      lo[axis] = (1.0f - float(v[axis]) * k) * tlo[axis] + float(v[axis]) * k * thi[axis];
      hi[axis] = (1.0f - float(v[axis + 3]) * k) * tlo[axis] + float(v[axis + 3]) * k * thi[axis];
    }
  }

  const int32_t* Camera() const { return m_Camera; }

private:
  void SetOwner(const uint8_t* owner)
  {
    float lo[3], hi[3];
    OwnerBounds(owner, lo, hi);
    FillLanes(lo, hi, m_Lanes);
    QuantiseCamera(lo, hi, m_Input.camera->position, m_Camera);
  }

  const PVSTraversalInput& m_Input;
  const PVSDataView& m_Data;
  uint32_t* m_Visited;
  bool m_Coarse;
  uint32_t m_BaseField;
  uint32_t m_Total = 0;
  uint32_t m_PortalCount = 0;
  uint32_t m_TileReference = 0xFFFFFFFFu;
  const uint8_t* m_Tile = nullptr;
  const uint8_t* m_Records = nullptr;
  uint32_t m_RecordCount = 0;
  const uint8_t* m_Portals = nullptr;
  const uint8_t* m_Objects = nullptr;
  uint32_t m_PortalList = 0;
  uint32_t m_ObjectList = 0;
  int m_VisitedCount = 0;
  DequantisationLanes m_Lanes{};
  int32_t m_Camera[3] = {0, 0, 0};
};

// The tested bits of a walk: with a prefilter, what the rows left out counts as tested.
uint32_t* MakeTestedBits(PVSArena& arena, uint32_t statics, const uint32_t* prefilter)
{
  // The extra word keeps the request above zero when there are no statics.
  uint32_t* tested = static_cast<uint32_t*>(arena.Allocate(BitWords(statics) * 4 + 4));
  if (tested == nullptr)
    return nullptr;
  // Inverting also sets bits past the last static in the final word, so the walks compare an
  // object's number with statics before reading its bit.
  for (size_t w = 0; w < BitWords(statics); ++w)
    tested[w] = prefilter != nullptr ? ~prefilter[w] : 0u;
  return tested;
}

template<class K>
struct RasterWalk
{
  const PVSTraversalInput& input;
  PVSVisibleList* list;
  uint32_t* tested;
  uint8_t* coverage;
  uint16_t* depth;
  TraversalHeap& heap;
  uint32_t statics;

  void ListObjects(const CellVisitor& visitor)
  {
    if (list == nullptr)
      return;
    const bool bounds = input.data.HasObjectBounds();
    for (uint32_t k = 0; k < visitor.ObjectCount(); ++k)
    {
      const uint32_t object = visitor.Object(k);
      if (object >= statics || BitSet(tested, object))
        continue;
      // Set before the test, so an object listed by several cells is tested and appended once at
      // most.
      SetBit(tested, object);
      if (!bounds)
      {
        list->Append(int(object));
        continue;
      }
      float box[8];
      input.data.GetObjectBounds(int(object), box);
      ScreenRect rect;
      if (ProjectBoxToScreenRect<K>(*input.camera, rect, box, box + 4) && CoverageTestRect<K>(coverage, rect))
        list->Append(int(object));
    }
  }

  // Returns false when a fine walk stops at the cell limit.
  bool Walk(CellVisitor& visitor, bool fine, int& pending)
  {
    // A group is one heap entry plus the cells reached from it through portals without geometry.
    // They share its rectangle, so its coverage is taken back only when pending, the number of
    // those cells still queued, is zero.
    ScreenRect group{};
    bool haveGroup = false;
    while (heap.count > 0)
    {
      // Copied, since Pop refills slot 0. The entry stays on the heap until the limit check below
      // is past, so that the coarse walk can resume with it.
      const HeapEntry top = heap.entries[0];
      const bool entered = visitor.EnterTile(top);
      if (pending == 0)
      {
        // Checked between groups only, so a stopped walk leaves pending at zero and no
        // half-finished rectangle.
        if (fine && visitor.VisitedCount() > kFineCellLimit)
          return false;
        group = UnpackRect(top.rect);
        haveGroup = true;
      }
      heap.Pop();
      if (pending > 0)
        --pending;
      // An entry refused here still ends its group below, or its rectangle would stay in the
      // coverage.
      if (entered && visitor.VisitCell(top))
      {
        ListObjects(visitor);
        for (uint32_t k = 0; k < visitor.PortalCount(); ++k)
        {
          const PortalRecord p = visitor.Portal(k);
          uint32_t global = 0;
          if (!visitor.MayCross(p, &global))
            continue;
          const HeapEntry next{p.TargetTile(), int32_t(p.TargetCell()), global, 0};
          if (!p.HasGeometry())
          {
            // Key 0 brings these out before the portals with geometry. A full heap leaves pending
            // alone, as the count must match what was really queued.
            if (heap.Push(0, next))
              ++pending;
            continue;
          }
          ScreenRect rect;
          float depthKey = 0.0f;
          // The rectangle goes into the coverage at the push and comes out when the entry's group
          // ends, so each successful add needs exactly one subtract.
          if (!ProjectPortalToScreenRect<K>(*input.camera, rect, depthKey, p.w, visitor.Lanes()) || !CoverageAddRect<K>(coverage, rect))
            continue;
          uint32_t key;
          std::memcpy(&key, &depthKey, 4);
          HeapEntry pushed = next;
          pushed.rect = PackRect(rect);
          // Key 0 is kept for portals without geometry, so a zero depth becomes 1. If the heap is
          // full, the coverage added just above is undone.
          if (!heap.Push(key == 0 ? 1u : key, pushed))
            CoverageSubtractRect<K>(coverage, rect);
        }
        // The farthest depth of the cell's box is written while the group's rectangle is still in
        // the coverage, hence ahead of the subtract below.
        if (depth != nullptr)
        {
          float lo[4], hi[4];
          visitor.CellBox(top, lo, hi);
          ScreenRect rect;
          if (ProjectBoxToScreenRect<K>(*input.camera, rect, lo, hi))
            DepthWriteMaxRect<K>(coverage, rect, depth, DepthKey(input.camera->BoxFarthestDepth(lo, hi)));
        }
      }
      if (pending == 0 && haveGroup)
      {
        CoverageSubtractRect<K>(coverage, group);
        haveGroup = false;
      }
    }
    return true;
  }
};

// The local coarse cell of a tile holding a fine cell, or -1.
int32_t CoarseCellOf(const uint8_t* tile, int32_t fine)
{
  const uint32_t coarse = Word(tile, kTileCellCounts) >> 16;
  const uint32_t table = Word(tile, 44);
  if (coarse == 0 || fine < 0)
    return -1;
  if (table == 0)
    return 0;
  // The table holds the first fine cell of each coarse cell in ascending order, so the last start
  // not above fine wins: starts 0, 4, 9 and fine 6 give 1.
  int32_t found = -1;
  for (uint32_t k = 0; k < coarse; ++k)
    if (ReadWord(tile + table + size_t(k) * 4) <= uint32_t(fine))
      found = int32_t(k);
  return found;
}
}

int LocateTopLevelLeaf(const PVSDataView& data, const float point[3])
{
  return LocateInOwner(data.Scene(), nullptr, point);
}

int LocateTileLeaf(const uint8_t* tile, const float point[3])
{
  const bool stored = (Word(tile, kTileFlagsAndSize) & kTileStoredSplits) != 0;
  return LocateInOwner(tile, stored ? tile + Word(tile, 60) : nullptr, point);
}

// Finds the cell for a tree leaf, or -1. A leaf can be divided between two cells: then bit 0 of
// its entry is set, and triangles decide between the entry's own cell and the alternative in its
// record.
int GetPortalCell(const uint8_t* tile, uint32_t leaf, const float point[3])
{
  const uint32_t coarse = Word(tile, kTileCellCounts) >> 16;
  const uint32_t offset = Word(tile, 44);
  if (offset == 0 && coarse == 0)
    return -1;
  const uint8_t* table = tile + offset + size_t(coarse) * 4;
  const bool packed = (Word(tile, kTileFlagsAndSize) & kTileCompressed) != 0;
  const uint32_t fine = Word(tile, kTileCellCounts) & 0xFFFFu;
  // One bit more than the cell count needs, for the flag in bit 0. With 5 fine cells the width is
  // 4, cell 4 with the flag is 9, and 15 means no cell.
  const uint32_t width = BitLength(fine) + 1;
  const uint32_t none = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  const size_t words = (size_t(leaf + 1) * width + 31) / 32;
  auto entry = [&](uint32_t i, bool& absent) -> uint32_t {
    if (packed)
    {
      const uint32_t v = ReadPackedEntry(table, words, i, width);
      absent = v == none;
      return v;
    }
    const uint32_t e = ReadWord(table + size_t(i) * 4);
    absent = e == 0xFFFFFFFFu;
    // Brings a plain word to the packed layout: 0x51 becomes 11, which is cell 5 with the flag.
    return uint32_t(int32_t(e) >> 3) | (e & 1u);
  };
  bool absent = false;
  const uint32_t value = entry(leaf, absent);
  if (absent)
    return -1;
  if ((value & 1u) == 0)
    return int(value >> 1);
  // Records exist for flagged leaves only, in leaf order, so the index is the number of flagged
  // leaves before this one. Empty entries are all ones and would count as flagged without the
  // none2 test.
  uint32_t k = 0;
  for (uint32_t i = 0; i < leaf; ++i)
  {
    bool none2 = false;
    const uint32_t v = entry(i, none2);
    k += !none2 && (v & 1u);
  }
  const uint8_t* record = tile + Word(tile, 48) + size_t(k) * 12;
  const uint32_t first = ReadWord(record), count = ReadWord(record + 4), alternative = ReadWord(record + 8);
  for (uint32_t t = 0; t < count; ++t)
  {
    const uint8_t* tri = tile + Word(tile, 52) + (size_t(first) + t) * 36;
    float p[3][3];
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c)
        p[a][c] = ReadFloat(tri + (a * 3 + c) * 4);
    const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // The distance is scaled by the normal's length, which does not change its sign. In front of
    // any one triangle means the alternative cell; on or behind all of them means the entry's own.
    const float d = (point[0] - p[0][0]) * n[0] + (point[1] - p[0][1]) * n[1] + (point[2] - p[0][2]) * n[2];
    if (d > 0.0f)
      return int(alternative);
  }
  return int(value >> 1);
}

// Writes start only on success. A position with no tile or no cell is outside; a tile without cell
// records gives kQueryNothingToDo.
int FindCameraStartCell(const PVSDataView& data, const float position[3], PVSStartCell& start)
{
  const int e = LocateTopLevelLeaf(data, position);
  const uint8_t* tile = e >= 0 ? data.FindTile(uint32_t(e)) : nullptr;
  if (tile == nullptr)
    return kQueryOutside;
  const int leaf = LocateTileLeaf(tile, position);
  const int f = leaf >= 0 ? GetPortalCell(tile, uint32_t(leaf), position) : -1;
  if (f < 0)
    return kQueryOutside;
  if (Word(tile, 56) == 0)
    return kQueryNothingToDo;
  // The reference is the leaf, which FindTile takes, while the global number goes through the tile
  // number, and the two can differ.
  start.tileReference = uint32_t(e);
  start.localCell = f;
  start.globalCell = BaseEntry(data, kSceneFineBase, TileNumberOf(data, tile)) + uint32_t(f);
  return kQueryOk;
}

void SetBitRange(uint32_t* bits, uint32_t first, uint32_t end)
{
  for (uint32_t i = first; i < end; ++i)
    SetBit(bits, i);
}

// Gives 0 for no bit set, 1 for some and 2 for all; an empty range gives 0.
int TestBitRange(const uint32_t* bits, uint32_t first, uint32_t end)
{
  bool any = false, all = true;
  for (uint32_t i = first; i < end; ++i)
  {
    const bool set = BitSet(bits, i);
    any = any || set;
    all = all && set;
  }
  return !any ? 0 : (all ? 2 : 1);
}

bool TestBitRangeAny(const uint32_t* bits, uint32_t first, uint32_t end)
{
  if (first >= end)
    return false;
  // Bits 30 to 34 touch words 0 and 1, masked with 0xC0000000 and 0x7. An end on a word boundary
  // gets no mask, because building one there would give 0 and lose the word.
  uint32_t w = first / 32;
  const uint32_t last = (end - 1) / 32;
  for (; w <= last; ++w)
  {
    uint32_t word = bits[w];
    if (w == first / 32)
      word &= ~0u << (first % 32);
    if (w == last && end % 32 != 0)
      word &= (1u << (end % 32)) - 1;
    if (word != 0)
      return true;
  }
  return false;
}

// Carries visited fine cells over to coarse ones, tile by tile. It only sets bits, so the results
// of several calls add up in coarseCells.
void MarkVisibleCoarseCells(const PVSDataView& data, uint32_t* coarseCells, const uint32_t* visitedFine)
{
  const uint32_t tiles = data.SceneWord(kSceneTileCount);
  if (data.SceneWord(kSceneCoarseBase) == 0 || data.SceneWord(kSceneFineBase) == 0)
    return;
  for (uint32_t t = 0; t < tiles; ++t)
  {
    const uint32_t f0 = BaseEntry(data, kSceneFineBase, t), f1 = BaseEntry(data, kSceneFineBase, t + 1);
    const uint32_t c0 = BaseEntry(data, kSceneCoarseBase, t), c1 = BaseEntry(data, kSceneCoarseBase, t + 1);
    const int answer = TestBitRange(visitedFine, f0, f1);
    if (answer == 2)
      SetBitRange(coarseCells, c0, c1);
    else if (answer == 1)
    {
      const uint8_t* tile = data.FindTile(t);
      // With nothing to tell the coarse cells apart, the whole range is marked, which errs towards
      // visible.
      if (c1 - c0 == 1 || tile == nullptr || Word(tile, 44) == 0)
      {
        SetBitRange(coarseCells, c0, c1);
        continue;
      }
      // The tile's own counts are read against its range of the base tables.
      const uint32_t fine = Word(tile, kTileCellCounts) & 0xFFFFu, coarse = Word(tile, kTileCellCounts) >> 16;
      const uint32_t span = f1 - f0;
      for (uint32_t k = 0; k < c1 - c0 && k < coarse; ++k)
      {
        // With starts 0, 4, 9 and 12 fine cells, a visited cell 6 marks coarse cell 1. The clamps
        // to span keep the test within this tile's bits.
        uint32_t s = ReadWord(tile + Word(tile, 44) + size_t(k) * 4);
        uint32_t e = k + 1 < c1 - c0 && k + 1 < coarse ? ReadWord(tile + Word(tile, 44) + size_t(k + 1) * 4) : fine;
        e = e < span ? e : span;
        s = s < e ? s : e;
        if (TestBitRangeAny(visitedFine, f0 + s, f0 + e))
          SetBit(coarseCells, c0 + k);
      }
    }
  }
}

// Takes rows of four with the translation in the fourth column, and works on a copy, so dst may be
// src. A determinant of zero is not reported: the division yields infinities or NaN, and
// RunRayTraversal looks for those in the spread.
void InvertMatrix4x4(float dst[16], const float src[16])
{
  float m[16];
  std::memcpy(m, src, sizeof(m));
  float out[16];
  if (m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f && m[15] == 1.0f)
  {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C, r = 1.0f / det;
    const float inv[9] = {A * r, -(b * i - c * h) * r, (b * f - c * e) * r, B * r, (a * i - c * g) * r,
                          -(a * f - c * d) * r, C * r, -(a * h - b * g) * r, (a * e - b * d) * r};
    for (int row = 0; row < 3; ++row)
    {
      for (int col = 0; col < 3; ++col)
        out[row * 4 + col] = inv[row * 3 + col];
      out[row * 4 + 3] = -(inv[row * 3] * m[3] + inv[row * 3 + 1] * m[7] + inv[row * 3 + 2] * m[11]);
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
    std::memcpy(dst, out, sizeof(out));
    return;
  }
  // Cofactors (the adjugate), then the determinant from the first row.
  out[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  out[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  out[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  out[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  out[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  out[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  out[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  out[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  out[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  out[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  out[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  out[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  out[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  out[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  out[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  out[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const float det = m[0] * out[0] + m[1] * out[4] + m[2] * out[8] + m[3] * out[12];
  if (det != 1.0f)
    for (float& x : out)
      x *= 1.0f / det;
  std::memcpy(dst, out, sizeof(out));
}

template<class K>
int RunRasterTraversal(const PVSTraversalInput& input, PVSVisibleList* list, const uint32_t* prefilter, uint32_t* coarseCells,
                       uint16_t* depthBuffer, uint32_t** testedOut)
{
  *testedOut = nullptr;
  PVSStartCell start{};
  const int status = FindCameraStartCell(input.data, input.camera->position, start);
  if (status != kQueryOk)
    return status;
  PVSArena& arena = *input.arena;
  struct Context
  {
    alignas(16) uint8_t coverage[kCoverageBytes];
    TraversalHeap heap;
  };
  static_assert(sizeof(Context) <= kTraversalContextSize);
  Context* context = static_cast<Context*>(arena.Allocate(kTraversalContextSize));
  const uint32_t statics = uint32_t(input.data.GetStaticObjectCount());
  const uint32_t fineTotal = BaseTotal(input.data, kSceneFineBase), coarseTotal = BaseTotal(input.data, kSceneCoarseBase);
  const uint32_t visitedBits = fineTotal > coarseTotal ? fineTotal : coarseTotal;
  // Each allocation is tried only after the one before succeeded, so the single test of visited
  // covers all three.
  uint32_t* tested = context != nullptr ? MakeTestedBits(arena, statics, prefilter) : nullptr;
  uint32_t* visited = tested != nullptr ? static_cast<uint32_t*>(arena.Allocate(BitWords(visitedBits) * 4 + 4)) : nullptr;
  if (visited == nullptr)
    return kQueryNothingToDo;  // data too large for the arena: the fallback
  std::memset(visited, 0, BitWords(visitedBits) * 4);
  // A count of one per pixel stands for the start entry's full rectangle, 0 to 127 both ways,
  // which the end of the first group takes out again.
  std::memset(context->coverage, 1, sizeof(context->coverage));
  context->heap.count = 0;
  context->heap.Push(0, HeapEntry{start.tileReference, start.localCell, start.globalCell, PackRect(ScreenRect{0, 0, 127, 127})});
  if (depthBuffer != nullptr)
    std::memset(depthBuffer, 0, kDepthElements * 2);

  RasterWalk<K> walk{input, list, tested, context->coverage, depthBuffer, context->heap, statics};
  int pending = 0;
  CellVisitor fine(input, visited, false);
  const bool finished = walk.Walk(fine, true, pending);
  // Has to run before visited is cleared for the coarse walk.
  if (coarseCells != nullptr)
    MarkVisibleCoarseCells(input.data, coarseCells, visited);
  if (!finished)
  {
    // Without a coarse graph there is nothing to go on with: the fallback lists all.
    if (input.data.SceneWord(80) == 0 || coarseTotal == 0)
      return kQueryNothingToDo;
    std::memset(visited, 0, BitWords(visitedBits) * 4);
    // What is left on the heap moves to the coarse graph in place. Keys and rectangles stay, so
    // heap order and coverage still hold. An entry without a coarse cell is kept too: VisitCell
    // refuses it, but its rectangle has to leave the coverage.
    for (int i = 0; i < context->heap.count; ++i)
    {
      HeapEntry& e = context->heap.entries[i];
      const uint8_t* tile = input.data.FindTile(e.tileReference);
      const int32_t coarse = tile != nullptr ? CoarseCellOf(tile, e.cell) : -1;
      e.cell = coarse;
      e.globalCell = coarse < 0 ? 0xFFFFFFFFu : BaseEntry(input.data, kSceneCoarseBase, TileNumberOf(input.data, tile)) + uint32_t(coarse);
    }
    // The tested bits are not cleared, so objects the fine walk already dealt with are not listed
    // twice.
    CellVisitor coarseVisitor(input, visited, true);
    walk.Walk(coarseVisitor, false, pending);
    if (coarseCells != nullptr)
      for (size_t w = 0; w < BitWords(coarseTotal); ++w)
        coarseCells[w] |= visited[w];
  }
  *testedOut = tested;
  return kQueryOk;
}

namespace
{
template<class K>
struct BeamWalk
{
  const PVSTraversalInput& input;
  PVSVisibleList* list;
  uint32_t* tested;
  float direction[3];
  float spread[3];
  uint32_t statics;
  struct StackEntry
  {
    // How far along the beam the cell was entered; an opening that the beam leaves before this
    // point is refused.
    float t;
    uint32_t tileReference;
    int32_t cell;
    uint32_t globalCell;
    HeapEntry Cell() const { return HeapEntry{tileReference, cell, globalCell, 0}; }
  } stack[kBeamStackCapacity];
  int depth = 0;

  // The beam (grown by its spread with the distance) against a box, from tIn on.
  bool Hits(const float lo[3], const float hi[3], float& tIn) const
  {
    const float* camera = input.camera->position;
    const float dd = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    if (!(dd > 0.0f))
      return true;  // no direction to test along: counts as a hit
    float along = 0.0f;
    for (int k = 0; k < 3; ++k)
      along += direction[k] * ((direction[k] >= 0.0f ? hi[k] : lo[k]) - camera[k]);
    // The beam is widest at the box's farthest corner, so the box is grown by the spread there.
    // From the origin, direction (0, 0, 100) and a box from z 20 to 50 give 5000 / 10000 = 0.5,
    // half the spread on each side. A box wholly behind the camera gets no growth.
    const float s = along / dd > 0.0f ? along / dd : 0.0f;
    float entry = tIn, exit = 3.4028235e38f;
    for (int k = 0; k < 3; ++k)
    {
      const float glo = lo[k] - s * spread[k], ghi = hi[k] + s * spread[k];
      if (direction[k] == 0.0f)
      {
        if (camera[k] < glo || camera[k] > ghi)
          return false;
        continue;
      }
      const float r = 1.0f / direction[k];
      float t0 = (glo - camera[k]) * r, t1 = (ghi - camera[k]) * r;
      if (t0 > t1)
        std::swap(t0, t1);
      entry = t0 > entry ? t0 : entry;
      exit = t1 < exit ? t1 : exit;
    }
    tIn = entry;
    return entry <= exit;
  }

  void Walk(CellVisitor& visitor)
  {
    const bool bounds = input.data.HasObjectBounds();
    while (depth > 0)
    {
      const StackEntry e = stack[--depth];
      if (!visitor.EnterTile(e.Cell()) || !visitor.VisitCell(e.Cell()))
        continue;
      for (uint32_t k = 0; list != nullptr && k < visitor.ObjectCount(); ++k)
      {
        const uint32_t object = visitor.Object(k);
        if (object >= statics || BitSet(tested, object))
          continue;
        if (!bounds)
        {
          SetBit(tested, object);
          list->Append(int(object));
          continue;
        }
        float box[8];
        input.data.GetObjectBounds(int(object), box);
        float t = 0.0f;
        // The bit is set only on a hit, so an object that one beam misses is tried again by
        // others. t starts at 0 because an object may begin nearer than the portal its cell was
        // entered by.
        if (Hits(box, box + 4, t) && input.camera->TestBox(box, box + 4))
        {
          SetBit(tested, object);
          list->Append(int(object));
        }
      }
      for (uint32_t k = 0; k < visitor.PortalCount(); ++k)
      {
        const PortalRecord p = visitor.Portal(k);
        uint32_t global = 0;
        if (!visitor.MayCross(p, &global) || depth >= kBeamStackCapacity)
          continue;
        float t = e.t;
        if (p.HasGeometry())
        {
          const DequantisationLanes& lanes = visitor.Lanes();
          const int a = p.Axis(), a1 = (a + 1) % 3, a2 = (a + 2) % 3;
          float lo[3], hi[3];
          // The opening is flat on its own axis; the other two follow in cyclic order, so a portal
          // on axis 1 has its extents on 2 and 0.
          lo[a] = hi[a] = float(p.w[1] & 0xFFFFu) * lanes.scale[a] + lanes.minimum[a];
          lo[a1] = float(p.w[2] >> 16) * lanes.scale[a1] + lanes.minimum[a1];
          hi[a1] = float(p.w[2] & 0xFFFFu) * lanes.scale[a1] + lanes.minimum[a1];
          lo[a2] = float(p.w[3] >> 16) * lanes.scale[a2] + lanes.minimum[a2];
          hi[a2] = float(p.w[3] & 0xFFFFu) * lanes.scale[a2] + lanes.minimum[a2];
          if (!Hits(lo, hi, t))
            continue;
        }
        stack[depth++] = StackEntry{t, p.TargetTile(), int32_t(p.TargetCell()), global};
      }
    }
  }
};
}

template<class K>
int RunRayTraversal(const PVSTraversalInput& input, PVSVisibleList* list, const uint32_t* prefilter, uint32_t* coarseCells,
                    uint32_t** testedOut)
{
  *testedOut = nullptr;
  PVSStartCell start{};
  const int status = FindCameraStartCell(input.data, input.camera->position, start);
  if (status != kQueryOk)
    return status;
  PVSArena& arena = *input.arena;
  using Walk = BeamWalk<K>;
  static_assert(sizeof(Walk) <= kRayContextSize);
  void* memory = arena.Allocate(kRayContextSize);
  const uint32_t statics = uint32_t(input.data.GetStaticObjectCount());
  const uint32_t fineTotal = BaseTotal(input.data, kSceneFineBase);
  uint32_t* tested = memory != nullptr ? MakeTestedBits(arena, statics, prefilter) : nullptr;
  uint32_t* visited = tested != nullptr ? static_cast<uint32_t*>(arena.Allocate(BitWords(fineTotal) * 4 + 4)) : nullptr;
  if (visited == nullptr)
    return kQueryNothingToDo;
  float inverse[16];
  InvertMatrix4x4(inverse, &input.camera->rows[0][0]);
  auto unproject = [&](float x, float y, float z, float out[3]) {
    float p[4];
    for (int r = 0; r < 4; ++r)
      p[r] = inverse[r * 4] * x + inverse[r * 4 + 1] * y + inverse[r * 4 + 2] * z + inverse[r * 4 + 3];
    for (int k = 0; k < 3; ++k)
      out[k] = p[k] / p[3];
  };
  float centre[3], upRight[3], upLeft[3];
  unproject(0, 0, 1, centre);
  unproject(1, 1, 1, upRight);
  unproject(-1, 1, 1, upLeft);
  Walk* walk = new (memory) Walk{input, list, tested, {0, 0, 0}, {0, 0, 0}, statics, {}, 0};
  bool finite = true;
  for (int k = 0; k < 3; ++k)
  {
    // Neighbouring beams are 2/64 apart in normalised device coordinates, so 1/64 of the way from
    // centre to corner is half a step. Taking the larger diagonal on each axis lets neighbouring
    // beams meet.
    const float d1 = std::fabs((upRight[k] - centre[k]) / 64.0f), d2 = std::fabs((upLeft[k] - centre[k]) / 64.0f);
    walk->spread[k] = d1 > d2 ? d1 : d2;
    finite = finite && std::isfinite(walk->spread[k]);
  }
  // A matrix without a usable inverse gives no beams: the fallback.
  if (!finite)
    return kQueryNothingToDo;
  for (int i = 0; i < kBeamGrid; ++i)
    for (int j = 0; j < kBeamGrid; ++j)
    {
      float target[3];
      // Aims at the middle of a grid square: j = 0 gives x = 0.5 / 64 * 2 - 1 = -0.984375.
      unproject((float(j) + 0.5f) / 64.0f * 2.0f - 1.0f, (float(i) + 0.5f) / 64.0f * 2.0f - 1.0f, 1.0f, target);
      // Left unnormalised, so parameter 1 is the plane z = 1, where the spread was measured; Hits
      // depends on that.
      for (int k = 0; k < 3; ++k)
        walk->direction[k] = target[k] - input.camera->position[k];
      // Cleared for every beam, since each may pass through cells an earlier one visited; this is
      // also why coarse cells are marked beam by beam.
      std::memset(visited, 0, BitWords(fineTotal) * 4);
      walk->depth = 0;
      walk->stack[walk->depth++] = typename Walk::StackEntry{0.0f, start.tileReference, start.localCell, start.globalCell};
      CellVisitor visitor(input, visited, false);
      walk->Walk(visitor);
      if (coarseCells != nullptr)
        MarkVisibleCoarseCells(input.data, coarseCells, visited);
    }
  *testedOut = tested;
  return kQueryOk;
}

// The templates are defined in this source file, so other files can link only to the kernel sets
// instantiated here.
template int RunRasterTraversal<ScalarKernels>(const PVSTraversalInput&, PVSVisibleList*, const uint32_t*, uint32_t*, uint16_t*, uint32_t**);
template int RunRasterTraversal<PackedKernels>(const PVSTraversalInput&, PVSVisibleList*, const uint32_t*, uint32_t*, uint16_t*, uint32_t**);
template int RunRayTraversal<ScalarKernels>(const PVSTraversalInput&, PVSVisibleList*, const uint32_t*, uint32_t*, uint32_t**);
template int RunRayTraversal<PackedKernels>(const PVSTraversalInput&, PVSVisibleList*, const uint32_t*, uint32_t*, uint32_t**);
}
