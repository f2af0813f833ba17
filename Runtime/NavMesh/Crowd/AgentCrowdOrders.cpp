// dtAgentCrowd: move orders and their searches through the path request queue.
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/Crowd/AgentCrowd.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
bool Finite3(const float* p)
{
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
}

// Finds at most one match, because orderFor searches here before it appends and so keeps one order
// per slot.
dtMoveOrder* dtAgentCrowd::findOrder(int index)
{
  for (int i = 0; i < m_OrderCount; ++i)
    if (m_Orders[i].memberIndex == index)
      return &m_Orders[i];
  return nullptr;
}

// The orders array has one entry per slot, so m_Capacity is the limit. A zeroed order reads as
// ORDER_FAILED for member 0, so the caller must set the state and index.
dtMoveOrder* dtAgentCrowd::appendOrder()
{
  if (m_OrderCount >= m_Capacity)
    return nullptr;
  dtMoveOrder* order = &m_Orders[m_OrderCount++];
  std::memset(order, 0, sizeof(dtMoveOrder));
  return order;
}

// Handle 0 means no request; clearing it makes a second call harmless.
void dtAgentCrowd::cancelRequest(dtMoveOrder& order)
{
  if (order.requestHandle != 0)
    m_Requests.cancel(order.requestHandle);
  order.requestHandle = 0;
}

// A member with an order walks (unless it is on a link) and knows it has one.
void dtAgentCrowd::markOrdered(int index)
{
  dtCrowdMember& m = m_Members[index];
  if (m.state != MEMBER_ON_LINK)
    m.state = MEMBER_WALKING;
  m.orderPending = 1;
}

bool dtAgentCrowd::orderMemberActive(const dtMoveOrder& order) const
{
  return validIndex(order.memberIndex) && m_Members[order.memberIndex].active;
}

// When the array is full, created is true although the result is null, so callers test the pointer
// first.
dtMoveOrder* dtAgentCrowd::orderFor(int index, dtPolyId goalPoly, const float* goal, bool& created)
{
  created = false;
  if (!validIndex(index) || goalPoly == 0 || !Finite3(goal))
    return nullptr;
  if (dtMoveOrder* order = findOrder(index))
    return order;
  created = true;
  return appendOrder();
}

bool dtAgentCrowd::orderMove(int index, dtPolyId goalPoly, const float* goal)
{
  bool created;
  dtMoveOrder* order = orderFor(index, goalPoly, goal, created);
  if (order == nullptr)
    return false;
  // A search still running for the old goal would spend the budget for nothing.
  cancelRequest(*order);
  order->memberIndex = index;
  order->goalPoly = goalPoly;
  std::memcpy(order->goal, goal, 12);
  order->state = ORDER_PENDING;
  // goalPath starts with the goal polygon alone; serviceOrders extends it as retargets move the
  // goal.
  order->goalPath[0] = goalPoly;
  order->goalPathCount = 1;
  markOrdered(index);
  return true;
}

// Moves the goal without starting a new search. The new point is only stored and takes effect in
// serviceOrders. A member without an order gets an ORDER_RETARGET one, which just moves the end of
// its current corridor.
bool dtAgentCrowd::retargetMove(int index, dtPolyId goalPoly, const float* goal)
{
  bool created;
  dtMoveOrder* order = orderFor(index, goalPoly, goal, created);
  if (order == nullptr)
    return false;
  if (created)
  {
    order->state = ORDER_RETARGET;
    order->memberIndex = index;
  }
  order->retargetPoly = goalPoly;
  std::memcpy(order->retarget, goal, 12);
  markOrdered(index);
  return true;
}

// Works in three stages: orders are prepared and their searches queued, the queue runs within the
// search budget, then results are collected and finished orders removed. A search queued in this
// call can thus also finish in it.
void dtAgentCrowd::serviceOrders()
{
  for (int i = 0; i < m_OrderCount; ++i)
  {
    dtMoveOrder& order = m_Orders[i];
    if (!orderMemberActive(order))
    {
      order.state = ORDER_FAILED;
      cancelRequest(order);
      continue;
    }
    dtCrowdMember& m = m_Members[order.memberIndex];
    if (order.retargetPoly != 0)
    {
      refreshFilter(m);
      const dtAreaFilter& filter = m_Filters[order.memberIndex];
      if (order.state == ORDER_RETARGET)
      {
        m.corridor.moveEnd(order.retarget, *m_Query, filter);
        order.state = ORDER_DONE;
        continue;
      }
      float reached[3];
      dtPolyId visited[dtRouteCorridor::kMaxWalk];
      int visitedCount = 0;
      // Slides the old goal towards the new one and records the polygons crossed in goalPath, to
      // be joined to the search result later. If the slide fails, the old goal stays and the
      // retarget is dropped.
      if (dtSucceeded(m_Query->slideAlongSurface(order.goalPath[order.goalPathCount - 1], order.goal, order.retarget,
                                                 filter, reached, visited, dtRouteCorridor::kMaxWalk, visitedCount)))
      {
        order.goalPathCount = dtSpliceMovedEnd(order.goalPath, order.goalPathCount, dtMoveOrder::kMaxGoalPath,
                                               visited, visitedCount);
        std::memcpy(order.goal, reached, 12);
      }
      order.retargetPoly = 0;
      order.retarget[0] = order.retarget[1] = order.retarget[2] = 0.0f;
    }
    if (order.state == ORDER_PENDING)
    {
      refreshFilter(m);
      dtPolyId startPoly = m.corridor.firstPoly();
      float startPos[3];
      std::memcpy(startPos, m.corridor.position(), 12);
      order.requestHandle =
          m_Requests.enqueue(startPoly, order.goalPoly, startPos, order.goal, m_Filters[order.memberIndex]);
      // With handle 0 the order stays ORDER_PENDING and is tried again on the next call.
      if (order.requestHandle != 0)
      {
        // While the search runs the corridor holds just the start polygon. Its last polygon
        // therefore marks where the found path must join.
        m.corridor.assign(startPos, &startPoly, 1, false);
        order.state = ORDER_SEARCHING;
      }
    }
  }

  m_Requests.update(m_SearchBudget);

  for (int i = 0; i < m_OrderCount;)
  {
    dtMoveOrder& order = m_Orders[i];
    if (order.state == ORDER_SEARCHING)
    {
      dtResult status = m_Requests.requestStatus(order.requestHandle);
      if (dtFailed(status))
      {
        order.requestHandle = 0;
        order.state = ORDER_FAILED;
      }
      else if (dtSucceeded(status))
        serviceFinishedSearch(order);
    }
    if (order.state == ORDER_DONE || order.state == ORDER_FAILED)
    {
      if (validIndex(order.memberIndex))
        m_Members[order.memberIndex].orderPending = 0;
      // Removal moves the last order into the gap, and i is not advanced, so the moved order is
      // examined next. Removing order 0 of 3 puts order 2 at index 0 and leaves a count of 2.
      --m_OrderCount;
      if (i != m_OrderCount)
        m_Orders[i] = m_Orders[m_OrderCount];
      continue;
    }
    ++i;
  }
}

// Turns a finished search into the member's corridor, joining three pieces: the polygons walked
// since the search began, the found path and the polygons crossed by retargets. The order ends as
// ORDER_DONE or ORDER_FAILED, and serviceOrders then removes it.
void dtAgentCrowd::serviceFinishedSearch(dtMoveOrder& order)
{
  dtCrowdMember& m = m_Members[order.memberIndex];
  dtRouteCorridor& c = m.corridor;
  // Kept for the partial flag used at the end, when the handle has already been cleared.
  dtResult status = m_Requests.requestStatus(order.requestHandle);
  int n = 0;
  bool valid = dtSucceeded(m_Requests.takeResult(order.requestHandle, m_PathBuffer, &n, kMaxPath)) && n > 0;
  order.requestHandle = 0;
  if (valid && order.goalPathCount > 1)
    n = dtSpliceMovedEnd(m_PathBuffer, n, kMaxPath, order.goalPath, order.goalPathCount);
  // The found path must begin at the corridor's last polygon, or the two cannot be joined.
  if (valid && m_PathBuffer[0] != c.lastPoly())
    valid = false;
  if (!valid)
  {
    order.state = ORDER_FAILED;
    return;
  }
  // Polygons the member walked onto while the search ran go in front.
  int held = c.pathCount();
  if (held > 1)
  {
    // Room is made by cutting the goal end: with 3 polygons held and 256 found, n drops to 254,
    // and the 2 put in front bring it back to 256.
    if (n + held - 1 > kMaxPath)
      n = kMaxPath + 1 - held;
    // The shared polygon is written once: held {A, B, S} and found {S, X, G} become {A, B, S, X,
    // G}.
    std::memmove(m_PathBuffer + held - 1, m_PathBuffer, sizeof(dtPolyId) * size_t(n));
    std::memcpy(m_PathBuffer, c.path(), sizeof(dtPolyId) * size_t(held - 1));
    n += held - 1;
  }
  float target[3];
  // The exact goal is used only if the path ends on its polygon. A path that ends elsewhere, such
  // as a partial or shortened one, aims for the point of its last polygon closest to the goal.
  if (m_PathBuffer[n - 1] == order.goalPoly)
    std::memcpy(target, order.goal, 12);
  else
  {
    float closest[3];
    // The test is for equality, so a status carrying any additional bit also fails the order.
    if (m_Query->closestPointOnPolyOrLink(m_PathBuffer[n - 1], order.goal, closest) != kDtSucceeded)
    {
      order.state = ORDER_FAILED;
      return;
    }
    std::memcpy(target, closest, 12);
    if (m.queryRadius > 0.0f)
    {
      refreshFilter(m);
      const dtAreaFilter& filter = m_Filters[order.memberIndex];
      dtPolyId last = m_PathBuffer[n - 1];
      float pushed[3];
      if (dtSucceeded(m_Query->pushClearOfWalls(last, closest, filter, order.goal, pushed)))
      {
        float reached[3];
        dtPolyId visited[dtRouteCorridor::kMaxWalk];
        int visitedCount = 0;
        // The pushed point may lie on another polygon, so sliding to it yields the polygons
        // crossed, and the path is spliced to end where the target is. If either query fails, the
        // closest point remains the target.
        if (dtSucceeded(m_Query->slideAlongSurface(m_PathBuffer[n - 1], closest, pushed, filter, reached, visited,
                                                   dtRouteCorridor::kMaxWalk, visitedCount)))
        {
          n = dtSpliceMovedEnd(m_PathBuffer, n, kMaxPath, visited, visitedCount);
          std::memcpy(target, reached, 12);
        }
      }
    }
  }
  c.assign(target, m_PathBuffer, n, (status & kDtPartialResult) != 0);
  order.state = ORDER_DONE;
}
