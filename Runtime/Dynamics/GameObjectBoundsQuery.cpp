#include "Runtime/Dynamics/GameObjectBoundsQuery.h"

#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
constinit ServiceSlot<GameObjectLocalBoundsQuery> g_BoundsQuery;
}

GameObjectLocalBoundsQuery* SetGameObjectLocalBoundsQuery(GameObjectLocalBoundsQuery* query) { return g_BoundsQuery.Install(query); }

bool QueryGameObjectLocalBounds(GameObject& gameObject, AABB& out)
{
  GameObjectLocalBoundsQuery* query = g_BoundsQuery.Get();
  return query != nullptr && query(gameObject, out);
}
