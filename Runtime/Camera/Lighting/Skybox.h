#pragma once
// A camera's own sky material, and the drawing of a sky box around a camera: a unit
// cube at the camera scaled to 10 x far, under a projection whose far plane lies at
// infinity; six faces with a pass each, or one cube with its corner directions as
// texture coordinates.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Camera;
class Material;

class Skybox : public Behaviour
{
  DECLARE_ENGINE_CLASS(Skybox, Behaviour, 45)
  DECLARE_OBJECT_SERIALIZE()
public:
  Skybox(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}

  void SetMaterial(Material* material);
  Material* GetMaterial() const;

private:
  PPtr<Material> m_CustomSkybox;
};

// The face table: six faces of four (x, y, z, u, v) vertices, +z -z +x -x +y -y.
extern const float kSkyboxFaces[6][4][5];

void RenderSkybox(Material* material, const Camera& camera);
// Sets the camera's matrices, clears depth and stencil when asked and draws its skybox;
// nothing without a camera or a skybox material for it.
void ClearWithSkybox(bool clearDepth, Camera* camera);
