#pragma once
// Precomputed visibility data: one 16-byte aligned block read in place by the
// queries. Everything in it comes from a file, so the loader checks the structure
// (offsets, counts, tree codes, tables) once and the readers rely on those checks.

#include <cstddef>
#include <cstdint>

namespace Occlusion
{
constexpr uint32_t kPVSMagic = 0xD600;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kSceneSize = 224;
constexpr uint32_t kTileSize = 96;
constexpr uint32_t kObjectBoundsSize = 32;
constexpr int kMaxTreeDepth = 40;

enum PVSDataStatus
{
  kPVSOk = 0,
  kPVSNull = 1,
  kPVSBadMagicOrSize = 2,
  kPVSOlderLayout = 3,
  kPVSTooNew = 4,
  kPVSByteSwapped = 5,
  kPVSMisaligned = 6,
};

// Tile flags (bits 0-7 of tile offset 36).
enum PVSTileFlags : uint32_t
{
  kTileRowsHaveObjects = 0x01,
  kTileRowsHaveCoarseCells = 0x02,
  kTileCompressed = 0x04,
  kTileStoredSplits = 0x08,
  kTileRowsHaveVoxels = 0x10,
};

// Scene field offsets.
enum PVSSceneField : uint32_t
{
  kSceneNodeCount = 12,
  kSceneCodes = 28,
  kSceneLeafCount = 36,
  kSceneTileCount = 40,
  kSceneStaticCount = 44,
  kScenePortalCount = 48,
  kSceneAlwaysTestedCount = 56,
  kSceneCoarseBase = 60,
  kSceneFineBase = 64,
  kSceneLeafToTile = 68,
  kSceneObjectBounds = 72,
  kSceneAlwaysTested = 76,
  kSceneDataRevision = 92,
};

// Tile field offsets.
enum PVSTileField : uint32_t
{
  kTileNodeCount = 12,
  kTileCodes = 28,
  kTileOwner = 32,
  kTileFlagsAndSize = 36,
  kTileCellCounts = 40,
  kTileViewCells = 68,
  kTileViewCellMap = 72,
  kTileRows = 76,
};

inline uint32_t ReadWord(const uint8_t* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float ReadFloat(const uint8_t* p);

int GetPVSDataStatus(const uint8_t* blob);
// Reverses the bytes of each of the first bytes / 4 words.
void SwapPVSDataEndian(uint8_t* blob, size_t bytes);
// Swaps a big-endian blob in place when its declared size fits, then gives its status.
int ValidatePVSData(uint8_t* blob, size_t length);
// Whether every offset, count and table of a blob of status 0 lies inside it and
// agrees with the rest; readers index the data only after this.
bool CheckPVSDataStructure(const uint8_t* blob);

struct PVSAllocator
{
  void* (*allocate)(size_t bytes, void* user);
  void (*release)(void* memory, void* user);
  void* user;
};

// An aligned private copy of usable data, or null.
uint8_t* LoadPVSData(const uint8_t* bytes, size_t length, const PVSAllocator* allocator = nullptr);
void FreePVSData(uint8_t* blob, const PVSAllocator* allocator = nullptr);

// In-place accessors of a checked blob.
class PVSDataView
{
public:
  explicit PVSDataView(const uint8_t* blob) : m_Blob(blob) {}
  const uint8_t* Blob() const { return m_Blob; }
  uint32_t TotalSize() const { return ReadWord(m_Blob + 4); }
  const uint8_t* Scene() const { return m_Blob + ReadWord(m_Blob + 8); }
  uint32_t SceneWord(uint32_t offset) const { return ReadWord(Scene() + offset); }
  int GetStaticObjectCount() const { return int(SceneWord(kSceneStaticCount)); }
  int GetPortalCount() const { return int(SceneWord(kScenePortalCount)); }
  size_t GetPortalStateBytes() const { return size_t((GetPortalCount() + 31) / 32) * 4; }
  int GetStaticObjectSourceIndex(int i) const;
  int GetPortalSourceIndex(int j) const;
  bool HasObjectBounds() const { return SceneWord(kSceneObjectBounds) != 0; }
  // Minimum x, y, z, w then maximum x, y, z, w of static object i (bounds present).
  void GetObjectBounds(int i, float out[8]) const;
  // The tile of a top-level leaf or tile number, or null.
  const uint8_t* FindTile(uint32_t leaf) const;

private:
  const uint8_t* m_Blob;
};
}
