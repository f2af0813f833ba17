#pragma once
// The GameObject's bounds in its own local space as its renderers (or its mesh filter)
// show them, for the colliders that fit themselves to what the object shows when they
// are added (ResetFromContext). The renderers live above this layer: the renderer
// class installs the query at its start-up and removes it at cleanup. Main thread only.

class GameObject;
class AABB;

using GameObjectLocalBoundsQuery = bool(GameObject& gameObject, AABB& out);
// Returns the query installed before.
GameObjectLocalBoundsQuery* SetGameObjectLocalBoundsQuery(GameObjectLocalBoundsQuery* query);
// False without a query or without bounds.
bool QueryGameObjectLocalBounds(GameObject& gameObject, AABB& out);

// The shared mesh of the GameObject's mesh filter, for a mesh collider added beside it.
// Installed by the same renderer start-up as the bounds query.
class Mesh;
using GameObjectFilterMeshQuery = Mesh*(GameObject& gameObject);
GameObjectFilterMeshQuery* SetGameObjectFilterMeshQuery(GameObjectFilterMeshQuery* query);
// Null without a query, a filter or a mesh.
Mesh* QueryGameObjectFilterMesh(GameObject& gameObject);
