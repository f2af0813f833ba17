#pragma once
// Static batching of a scene's renderers: their meshes joined into combined meshes in a
// root's space, one submesh per (renderer, material), and each renderer pointed at its
// combined mesh with its subsets and the root, so that runs of them draw as one.

#include <vector>

class Mesh;
class MeshRenderer;
class Transform;

// Renderers without a mesh, without materials or already batched are left alone. A
// combined mesh holds at most 65536 vertices; more renderers start another one. A null
// root batches in world space. Returns the combined meshes made (hidden, owned by the
// caller's scene: destroy them with it).
std::vector<Mesh*> CombineRenderersForStaticBatching(const std::vector<MeshRenderer*>& renderers, Transform* root);
