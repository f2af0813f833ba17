#pragma once
// A crowd member's corridor: the polygons from the one it stands on to the one of
// its target. Moving either end walks the surface and splices the polygons walked
// over into the list, so small moves never need a new search.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"

class dtTileMesh;
class dtTileMeshQuery;
struct dtAreaFilter;

constexpr uint8_t kCorridorValid = 1;
constexpr uint8_t kCorridorPartial = 2;

// Splices of a walk or a shortcut into a path of `count` of `capacity` ids; each
// returns the new count, never above capacity.
int dtSpliceMovedStart(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount);
int dtSpliceMovedEnd(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount);
int dtSpliceShortcut(dtPolyId* path, int count, int capacity, const dtPolyId* list, int listCount);

class dtRouteCorridor
{
public:
  static constexpr int kMaxWalk = 16;
  static constexpr int kMaxShortcut = 32;
  static constexpr int kReplanIterations = 8;

  dtRouteCorridor();
  ~dtRouteCorridor();
  dtRouteCorridor(const dtRouteCorridor&) = delete;
  dtRouteCorridor& operator=(const dtRouteCorridor&) = delete;
  // Moves take the path buffer along (the crowd relocates its members when it grows).
  dtRouteCorridor(dtRouteCorridor&& other) noexcept;
  dtRouteCorridor& operator=(dtRouteCorridor&& other) noexcept;

  bool init(const dtTileMesh* mesh, int capacity);
  // Frees the buffer: pathCount and capacity 0 (a later init allocates anew).
  void releaseBuffer();
  void reset(dtPolyId poly, const float* pos);
  // False (and nothing changes) when count is not 0..capacity.
  bool assign(const float* target, const dtPolyId* path, int count, bool partial);
  void arrive();
  void setValid(bool valid);
  void markStale(bool stale);

  void moveStart(const float* pos, const dtTileMeshQuery& query, const dtAreaFilter& filter);
  void moveEnd(const float* pos, const dtTileMeshQuery& query, const dtAreaFilter& filter);
  int turnPoints(float* points, uint8_t* flags, dtPolyId* polys, int max, const dtTileMeshQuery& query,
                 const dtAreaFilter& filter) const;
  void shortcut(const float* next, float range, const dtTileMeshQuery& query, const dtAreaFilter& filter);
  bool localReplan(dtTileMeshQuery& query, const dtAreaFilter& filter);
  bool crossLink(dtPolyId link, dtPolyId* refs, float* start, float* end, const dtTileMeshQuery& query);

  const float* position() const { return m_Position; }
  const float* target() const { return m_Target; }
  const dtPolyId* path() const { return m_Path; }
  int pathCount() const { return m_PathCount; }
  int capacity() const { return m_Capacity; }
  uint8_t flags() const { return m_Flags; }
  bool valid() const { return (m_Flags & kCorridorValid) != 0; }
  uint32_t meshVersion() const { return m_MeshVersion; }
  dtPolyId firstPoly() const { return m_PathCount > 0 ? m_Path[0] : 0; }
  dtPolyId lastPoly() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
  // Overwrites the position alone (the path is not moved).
  void setPosition(const float* pos);

private:
  uint32_t currentMeshVersion() const;
  // The link's polygons are gone from the path but its end points are unknown:
  // the member cannot follow this corridor any more.
  void abandonAfterDroppedLink();

  float m_Position[3];
  float m_Target[3];
  const dtTileMesh* m_Mesh;
  dtPolyId* m_Path;
  int32_t m_PathCount;
  int32_t m_Capacity;
  uint8_t m_Flags;
  uint32_t m_MeshVersion;
};
