/*
 * Holds two replaceable query functions and forwards each question to the installed one, answering
 * false or null when there is none.
 */
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"

#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
constinit ServiceSlot<GameObjectLocalBoundsQuery> g_BoundsQuery;
constinit ServiceSlot<GameObjectFilterMeshQuery> g_FilterMeshQuery;
}

GameObjectLocalBoundsQuery* SetGameObjectLocalBoundsQuery(GameObjectLocalBoundsQuery* query) { return g_BoundsQuery.Install(query); }

bool QueryGameObjectLocalBounds(GameObject& gameObject, AABB& out)
{
  // Read once into a local, so the pointer tested is the pointer called.
  GameObjectLocalBoundsQuery* query = g_BoundsQuery.Get();
  // Without a query out is left untouched, so callers must check the result before they use it.
  return query != nullptr && query(gameObject, out);
}

GameObjectFilterMeshQuery* SetGameObjectFilterMeshQuery(GameObjectFilterMeshQuery* query) { return g_FilterMeshQuery.Install(query); }

Mesh* QueryGameObjectFilterMesh(GameObject& gameObject)
{
  GameObjectFilterMeshQuery* query = g_FilterMeshQuery.Get();
  return query != nullptr ? query(gameObject) : nullptr;
}
