#pragma once
// What skinned cloth needs of the skinned mesh renderer, which lives above this layer:
// the renderer class installs the table at its start-up and removes it at cleanup.
// Without a table no GameObject has a renderer to follow, so no skinned cloth is made
// and the skinned-cloth step skins and uploads nothing. Main thread only.

class Component;
class GameObject;
class Mesh;
class SkinnedCloth;
class Transform;

struct SkinnedClothRendererFunctions
{
  // The GameObject's skinned mesh renderer (null when it has none).
  Component* (*find)(GameObject& gameObject);
  Mesh* (*getMesh)(Component& renderer);
  // The root bone, or the renderer's own Transform when it has none.
  Transform* (*getRootBone)(Component& renderer);
  void (*setCloth)(Component& renderer, SkinnedCloth* cloth);
  SkinnedCloth* (*getCloth)(Component& renderer);
  // Skins every renderer linked to a cloth into its main-memory buffer and feeds the
  // cloth (SkinnedCloth::SetSkinnedVertices).
  void (*skinClothPass)();
  // Hands the simulated buffers to the renderers' device buffers.
  void (*uploadClothResults)();
};

// Returns the table installed before; null uninstalls.
const SkinnedClothRendererFunctions* SetSkinnedClothRendererFunctions(const SkinnedClothRendererFunctions* functions);
const SkinnedClothRendererFunctions* GetSkinnedClothRendererFunctions();
