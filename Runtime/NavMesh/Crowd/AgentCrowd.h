#pragma once
// The crowd: every navigation agent of a scene as a member slot over one
// dtTileMesh, with its corridor, near walls, neighbours, turn points and
// velocities. The owner adds and removes members, gives them move orders and
// calls step once per frame. Members are addressed by slot index (-1 = none).
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/AreaFilter.h"
#include "Runtime/NavMesh/Crowd/NearWalls.h"
#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"
#include "Runtime/NavMesh/Crowd/RouteCorridor.h"
#include "Runtime/NavMesh/Crowd/VelocityPlanner.h"

class dtTileMesh;
class dtTileMeshQuery;
class dtProximityGrid;

enum dtMemberState : uint8_t
{
  MEMBER_NO_PATH = 0,
  MEMBER_WALKING = 1,
  MEMBER_ON_LINK = 2,
  MEMBER_AT_LINK = 3,
};

enum dtMemberUpdateFlags : uint8_t
{
  MEMBER_SMOOTH_STEER = 1,
  MEMBER_AVOID = 2,
  MEMBER_SEPARATE = 4,
  MEMBER_SHORTCUT = 8,
  MEMBER_LOCAL_REPLAN = 16,
  MEMBER_AUTO_LINK = 32,
};

enum dtMoveOrderState : uint8_t
{
  ORDER_FAILED = 0,
  ORDER_DONE = 1,
  ORDER_PENDING = 2,
  ORDER_SEARCHING = 3,
  ORDER_RETARGET = 4,
};

struct dtMemberParams
{
  float radius;
  float height;
  float maxAcceleration;
  float maxSpeed;
  uint8_t updateFlags;
  uint8_t plannerSlot;
  uint32_t walkableMask;
  void* userData;
};

struct dtNeighbourEntry
{
  int32_t index;   // in the active list of the step
  float distance;  // squared 2D
};

struct dtCrowdMember
{
  static constexpr int kMaxNeighbours = 8;
  static constexpr int kMaxTurnPoints = 4;

  dtRouteCorridor corridor;
  dtNearWalls walls;
  dtMemberParams params;
  dtNeighbourEntry neighbours[kMaxNeighbours];
  int32_t neighbourCount;
  dtPolyId turnPolys[kMaxTurnPoints];
  float turnPoints[kMaxTurnPoints * 3];
  uint8_t turnFlags[kMaxTurnPoints];
  int32_t turnCount;
  float position[3];
  float displacement[3];
  float desiredVelocity[3];
  float velocity[3];
  float plannedVelocity[3];
  float measuredVelocity[3];
  float queryRadius;
  float replanTimer;
  float stepSpeed;
  uint8_t state;
  uint8_t active;
  uint8_t halted;
  uint8_t snapVelocity;
  uint8_t orderPending;
};

struct dtLinkTraversal
{
  float approachStart[3];
  float linkStart[3];
  float linkEnd[3];
  dtPolyId linkPoly;
  float elapsed;
  float length;
  uint8_t active;
};

struct dtMoveOrder
{
  static constexpr int kMaxGoalPath = 32;

  uint8_t state;
  int32_t memberIndex;
  dtPolyId goalPoly;
  float goal[3];
  uint32_t requestHandle;
  dtPolyId retargetPoly;
  float retarget[3];
  dtPolyId goalPath[kMaxGoalPath];
  int32_t goalPathCount;
};

struct dtCrowdTrace
{
  int32_t memberIndex;
  float shortcutStart[3];
  float shortcutEnd[3];
  dtSampleLog* sampleLog;
};

// Timers around the phases of a step; the default does nothing.
class dtCrowdProfiler
{
public:
  virtual ~dtCrowdProfiler() {}
  bool timersOn = false;
  virtual void startTimer(int label) { (void)label; }
  virtual void stopTimer(int label) { (void)label; }
};

class dtAgentCrowd
{
public:
  static constexpr int kMaxPath = 256;
  static constexpr int kMaxPlannerSlots = 8;
  // The proximity grid's 16-bit item links hold 4 items per member.
  static constexpr int kMaxCapacity = 16383;
  // A crowd released to capacity 0 grows to this when a member joins.
  static constexpr int kMinGrowth = 4;

  dtAgentCrowd();
  ~dtAgentCrowd();
  dtAgentCrowd(const dtAgentCrowd&) = delete;
  dtAgentCrowd& operator=(const dtAgentCrowd&) = delete;

  bool init(int capacity, float maxMemberRadius, dtTileMesh* mesh, int searchBudget);
  void release();
  bool reserve(int newCapacity);

  int addMember(const float* position, const dtMemberParams& params);
  void removeMember(int index);
  dtCrowdMember* member(int index);
  const dtCrowdMember* member(int index) const;
  dtLinkTraversal* linkTraversal(int index);
  dtAreaFilter& memberFilter(const dtCrowdMember& m);
  void setMemberParams(int index, const dtMemberParams& params);
  void setMemberPosition(int index, const float* position);
  void setMemberVelocity(int index, const float* velocity);
  bool orderMove(int index, dtPolyId goalPoly, const float* goal);
  bool retargetMove(int index, dtPolyId goalPoly, const float* goal);
  int collectActive(dtCrowdMember** out, int max);
  void moveMember(int index, const float* target);
  void haltMember(int index);
  void resumeMember(int index);
  void finishLink(int index);
  void dropPath(int index);
  void assignPath(int index, const float* target, const dtPolyId* path, int count, bool partial);
  const float* steerPoint(const dtCrowdMember& m) const;
  void markPathStale(int index);
  const dtPlannerParams* plannerParams(int slot) const;
  void setPlannerParams(int slot, const dtPlannerParams& params);
  void step(float dt, dtCrowdTrace* trace, dtCrowdProfiler* profiler);

  int capacity() const { return m_Capacity; }
  int orderCount() const { return m_OrderCount; }
  const dtMoveOrder* order(int i) const { return i >= 0 && i < m_OrderCount ? &m_Orders[i] : nullptr; }
  int sampleCount() const { return m_SampleCount; }
  int searchBudget() const { return m_SearchBudget; }
  const float* queryExtents() const { return m_QueryExtents; }
  const dtProximityGrid* grid() const { return m_Grid; }
  const dtPathRequestQueue& requests() const { return m_Requests; }
  dtTileMeshQuery* query() { return m_Query; }
  const dtTileMesh* mesh() const { return m_Mesh; }
  // The active list of the last step, in slot order.
  int activeCount() const { return m_ActiveCount; }
  dtCrowdMember* activeMember(int i) { return i >= 0 && i < m_ActiveCount ? m_ActiveList[i] : nullptr; }

private:
  void releaseMemberArrays();
  // The member's order, a new one when it has none; null for bad arguments or a
  // full orders array.
  dtMoveOrder* orderFor(int index, dtPolyId goalPoly, const float* goal, bool& created);
  bool validIndex(int index) const { return index >= 0 && index < m_Capacity; }
  int slotOf(const dtCrowdMember* m) const { return int(m - m_Members); }
  void refreshFilter(dtCrowdMember& m);
  dtMoveOrder* findOrder(int index);
  dtMoveOrder* appendOrder();
  void cancelRequest(dtMoveOrder& order);
  void markOrdered(int index);
  // An order is kept by slot index: one that outlives removeMember serves whoever
  // takes the slot next, and fails only when the slot is still empty.
  bool orderMemberActive(const dtMoveOrder& order) const;
  void serviceOrders();
  void serviceFinishedSearch(dtMoveOrder& order);
  void scheduleReplans(float dt);
  int gatherNeighbours(int self, float range, float height, int max);
  void rebuildWalls(dtCrowdMember& m, float range);
  void computeTurnPoints(int activeIndex, dtCrowdTrace* trace);
  void validatePath(dtCrowdMember& m);
  void triggerLinks(dtCrowdMember& m, int slot);
  void steer(dtCrowdMember& m);
  void planVelocity(dtCrowdMember& m, int activeIndex, dtCrowdTrace* trace, int traced);
  void integrate(dtCrowdMember& m, float dt);
  void resolveCollisions();
  void animateLink(dtCrowdMember& m, int slot, float dt);
  float remainingDistance(const dtCrowdMember& m, float range) const;
  void straightHeading(const dtCrowdMember& m, float* dir) const;
  void smoothHeading(const dtCrowdMember& m, float* dir) const;

  int32_t m_Capacity;
  int32_t m_SearchBudget;
  dtCrowdMember* m_Members;
  dtCrowdMember** m_ActiveList;
  int32_t m_ActiveCount;
  dtLinkTraversal* m_LinkTraversals;
  dtAreaFilter* m_Filters;
  dtPathRequestQueue m_Requests;
  dtPlannerParams m_PlannerParams[kMaxPlannerSlots];
  dtVelocityPlanner* m_Planner;
  dtProximityGrid* m_Grid;
  dtPolyId* m_PathBuffer;
  float m_QueryExtents[3];
  float m_MaxMemberRadius;
  int32_t m_SampleCount;
  float m_StepDt;
  dtMoveOrder* m_Orders;
  int32_t m_OrderCount;
  dtTileMeshQuery* m_Query;
  dtTileMesh* m_Mesh;
};
