/*
 * Declares a query object that turns polygon ids and positions on a tile mesh into polygon paths,
 * corner lists, wall distances and cast results. The path search runs as a sequence:
 * beginPathSearch seeds it, continuePathSearch expands nodes over as many calls as needed, and a
 * finish call copies the path out and clears the state. straightPath then takes such a polygon
 * list and pulls it tight through the portals between neighbours. findClosestEdge and castCircle
 * are const, yet they clear and refill the same node pool and open list, so calling either between
 * slices destroys a path search in progress.
 */
#pragma once
// Searches and geometric queries over one dtTileMesh: point queries, the sliced
// best-first path search and straight paths through its portals. A query is used
// by one thread at a time; its pools and open list are scratch for every operation.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/AreaFilter.h"
#include "Runtime/NavMesh/TileMesh/SearchNodePool.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"

class dtTileMeshQuery;

// Answers ground polygon heights instead of the detail mesh when attached.
class dtHeightSource
{
public:
  // The query is held by address and the empty destructor leaves it alone, so it has to outlive
  // its use here.
  explicit dtHeightSource(const dtTileMeshQuery* query = nullptr) : m_Query(query) {}
  virtual ~dtHeightSource() {}
  virtual dtResult polyHeight(dtPolyId id, const float* pos, float& height) const;

protected:
  const dtTileMeshQuery* m_Query;
};

// Corner flags of a straight path.
constexpr uint8_t kDtCornerStart = 1;
// The corner writer compares the whole flag byte with this value, so the end flag has to be stored
// without other bits.
constexpr uint8_t kDtCornerEnd = 2;
// Marks a turn at a portal that leads into an off-mesh polygon; the corner's id is then that
// polygon.
constexpr uint8_t kDtCornerOffMesh = 4;

class dtTileMeshQuery
{
public:
  dtTileMeshQuery();
  ~dtTileMeshQuery();
  // A member-wise copy would leave two queries working on the same pools and open list.
  dtTileMeshQuery(const dtTileMeshQuery&) = delete;
  dtTileMeshQuery& operator=(const dtTileMeshQuery&) = delete;

  dtResult init(const dtTileMesh* mesh, int maxNodes);
  const dtTileMesh* mesh() const { return m_Mesh; }
  void setHeightSource(const dtHeightSource* source) { m_HeightSource = source; }
  // The nodes of the last search, for tests that check its costs.
  const dtSearchNodePool* nodePool() const { return m_NodePool; }

  bool polyPassesFilter(dtPolyId id, const dtAreaFilter& filter) const;
  uint32_t polyFlags(dtPolyId id) const;
  dtResult queryPolys(const float* center, const float* extents, const dtAreaFilter& filter, dtPolyId* out,
                      int maxCount, int& count) const;
  int polysInTileFiltered(const dtTile* tile, const float* qmin, const float* qmax, const dtAreaFilter& filter,
                          dtPolyId* out, int maxCount) const;
  dtResult locateNearestPoly(const float* center, const float* extents, const dtAreaFilter& filter, dtPolyId& id,
                             float* nearest) const;
  dtResult closestPointOnPolyRim(dtPolyId id, const float* pos, float* closest) const;
  void closestPointOnPolygon(dtPolyId id, const float* pos, float* closest) const;
  dtResult closestPointOnPolyOrLink(dtPolyId id, const float* pos, float* closest) const;
  dtResult polyHeight(dtPolyId id, const float* pos, float& height) const;
  dtResult heightOnDetail(dtPolyId id, const float* pos, float& height) const;
  dtResult heightOnPolyFan(const dtTile* tile, const dtPolygon* poly, const float* pos, float& height) const;

  // Path search, in slices.
  float travelCost(const float* from, const float* to, const dtTile* tile, const dtPolygon* poly,
                   const dtAreaFilter& filter) const;
  // The filter is kept by address until the search is finished, so it has to stay alive across all
  // the slices.
  dtResult beginPathSearch(dtPolyId startId, dtPolyId endId, const float* startPos, const float* endPos,
                           const dtAreaFilter& filter);
  // maxIterations bounds the nodes popped in this call; call again while the returned status is in
  // progress.
  dtResult continuePathSearch(int maxIterations, int* iterationsDone);
  // Also accepts a search that is still in progress and then returns the way to the polygon
  // estimated closest to the goal.
  dtResult finishPathSearch(dtPolyId* path, int maxPath, int& count);
  dtResult finishPartialPathSearch(const dtPolyId* existing, int existingCount, dtPolyId* path, int maxPath,
                                   int& count);

  // Portals and straight paths.
  dtResult portalPoints(dtPolyId fromId, const dtPolygon* fromPoly, const dtTile* fromTile, dtPolyId toId,
                        const dtPolygon* toPoly, const dtTile* toTile, float* left, float* right) const;
  dtResult portalMidpoint(dtPolyId fromId, const dtPolygon* fromPoly, const dtTile* fromTile, dtPolyId toId,
                          const dtPolygon* toPoly, const dtTile* toTile, float* mid) const;
  // corners takes three floats per entry, up to maxCorners entries; flags and ids may be null.
  dtResult straightPath(const float* startPos, const float* endPos, const dtPolyId* path, int pathCount,
                        float* corners, uint8_t* flags, dtPolyId* ids, int maxCorners, int& count) const;

  // Casts and walls.
  dtResult castRay(dtPolyId startId, const float* startPos, const float* endPos, const dtAreaFilter& filter,
                   float& t, float* hitPos, float* hitNormal, dtPolyId* path, int maxPath, int* pathCount) const;
  // Success without a wall in reach leaves hitPos and hitNormal as they were, so preset them if
  // they are read regardless.
  dtResult findClosestEdge(dtPolyId startId, const float* pos, const dtAreaFilter& filter, float* hitPos,
                           float* hitNormal, uint32_t& mask) const;
  // A segment takes six floats, its two end points. With ids null only walls are stored; otherwise
  // stretches that lead to a polygon are listed too, with that polygon's id.
  dtResult polyWallSegments(dtPolyId id, const dtAreaFilter& filter, float* segments, dtPolyId* ids,
                            int maxSegments, int& count) const;

  // Along the surface: slides, the wide, costed and circle casts, the polygons
  // around a point, the distance to the nearest wall and placements clear of walls.
  dtResult slideAlongSurface(dtPolyId startId, const float* startPos, const float* endPos,
                             const dtAreaFilter& filter, float* resultPos, dtPolyId* visited, int maxVisited,
                             int& visitedCount) const;
  dtResult castThickRay(dtPolyId startId, const float* startPos, const float* endPos, const dtAreaFilter& filter,
                        float radius, float& t, float* hitPos, float* hitNormal, dtPolyId* path, int maxPath,
                        int* pathCount) const;
  dtResult castRayWithCost(dtPolyId startId, const float* startPos, const float* endPos,
                           const dtAreaFilter& filter, float& t, float* hitNormal, uint32_t& mask,
                           float& cost) const;
  // t comes back as 1 when the circle completes the sweep without touching a wall.
  dtResult castCircle(dtPolyId startId, const float* startPos, const float* endPos, float radius,
                      const dtAreaFilter& filter, uint32_t& mask, float* hitNormal, float& t) const;
  dtResult localNeighbourhood(dtPolyId startId, const float* centerPos, float radius, const dtAreaFilter& filter,
                              dtPolyId* resultIds, dtPolyId* resultParents, int maxResult, int& count) const;
  dtResult measureWallDistance(dtPolyId startId, const float* centerPos, float maxRadius,
                               const dtAreaFilter& filter, float& hitDist, float* hitPos, float* hitNormal) const;
  dtResult pushClearOfWalls(dtPolyId& id, const float* start, const dtAreaFilter& filter, const float* reference,
                            float* point) const;
  dtResult locateNearestPolyKeepingClear(const float* pos, const float* extents, const dtAreaFilter& filter,
                                         dtPolyId& id, float* point) const;

private:
  void relaxNode(dtPolyId id, float cost, dtSearchNode* parent, int edge) const;
  // A plain function pointer, so a cost function cannot capture; whatever it needs travels through
  // context.
  typedef bool (*EdgeCost)(const void* context, const float* a, const float* b, float& cost);
  dtResult edgeSearch(dtPolyId startId, const dtAreaFilter& filter, uint32_t& mask, EdgeCost cost,
                      const void* context, const dtSearchNode*& hit, const float*& a, const float*& b) const;
  void beginEdgeSearch(dtPolyId startId) const;
  // True covers both a wall and a failed lookup, so test failure before treating the node as a
  // wall.
  bool popEdgeSearch(const dtAreaFilter& filter, dtSearchNode*& node, const dtTile*& tile, const dtPolygon*& poly,
                     uint32_t& mask, dtResult& failure) const;
  dtResult parentEdge(const dtSearchNode* node, const float*& a, const float*& b) const;
  static void edgeNormal(const float* a, const float* b, float* normal);
  void clearSearchState();
  dtResult resolveValid(dtPolyId id, const dtTile*& tile, const dtPolygon*& poly) const;

  const dtTileMesh* m_Mesh;
  const dtHeightSource* m_HeightSource;
  // Gates the slices: continuePathSearch works only while this is in progress, and its detail bits
  // add up until a finish call returns them.
  dtResult m_Status;
  // Points into m_NodePool, so clearing the pool makes it stale. It is the end polygon's node once
  // that is popped, before that the node with the lowest heuristic.
  dtSearchNode* m_BestNode;
  float m_BestNodeHeuristic;
  dtPolyId m_StartId, m_EndId;
  float m_StartPos[3], m_EndPos[3];
  // Borrowed from the caller of beginPathSearch and dropped when the search state is cleared.
  const dtAreaFilter* m_Filter;
  dtSearchNodePool* m_SmallPool;
  // Const methods change the pool's contents through this pointer; constness of the query does not
  // protect a search.
  dtSearchNodePool* m_NodePool;
  dtSearchOpenList* m_OpenList;
};

dtTileMeshQuery* dtCreateTileMeshQuery();
void dtDestroyTileMeshQuery(dtTileMeshQuery* query);
