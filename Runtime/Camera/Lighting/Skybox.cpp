/*
 * Draws a camera's sky as a large cube centred on the camera, and stores the material a Skybox
 * component supplies. ClearWithSkybox sets the camera's matrices, optionally clears depth and
 * stencil, then hands over to RenderSkybox. That function swaps in its own world and projection
 * matrices, draws the cube with the first subshader and puts the matrix state back.
 */
#include "Runtime/Camera/Lighting/Skybox.h"
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/SubShader.h"

IMPLEMENT_ENGINE_CLASS(Skybox, nullptr, nullptr)

const float kSkyboxFaces[6][4][5] = {
  {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
  {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
  {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
  {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
  {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
  {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}}};

void Skybox::SetMaterial(Material* material)
{
  m_CustomSkybox = material;
}

Material* Skybox::GetMaterial() const
{
  return m_CustomSkybox.Get();
}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.TransferWithTypeString(m_CustomSkybox, "m_CustomSkybox", GetPPtrMaterialTypeName(), TransferMetaFlags(0x800));
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

void RenderSkybox(Material* material, const Camera& camera)
{
  if (material == nullptr)
    return;
  Shader* shader = material->GetShader();
  IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  // The checks all come before the matrices are saved, so leaving here has nothing to undo.
  if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    return;
  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState saved;
  // From here on the function has to reach Restore, which is why a face or pass that cannot be
  // drawn uses continue and not return.
  saved.Save();
  const float nearPlane = camera.GetNear() * 0.01f;
  const float farScale = camera.GetFar() * 10.0f;
  Matrix4x4f projection = camera.GetOrthographic() ? Matrix4x4f::Identity() : camera.GetProjectionMatrixWithNear(nearPlane);
  // With a perspective camera, a point at view distance d gets depth 0.999999 - 1.999999 *
  // nearPlane / d. That is -1 at the near plane and stays just below 1 however far away the point
  // is, so the huge cube is never cut by a far plane.
  projection.Get(2, 2) = -0.999999f;
  projection.Get(3, 2) = -1.0f;
  projection.Get(2, 3) = -1.999999f * nearPlane;
  Matrix4x4f world;
  world.MakeScale(Vector3f(farScale, farScale, farScale));
  // Centring the cube on the camera cancels its translation, so the sky turns with the view but
  // shows no parallax.
  world.SetPosition(camera.GetPosition());
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection, camera.GetOrthographic());
  const int passCount = runtime->GetSubShader(0).GetPassCount();
  if (passCount == 6)
  {
    // A quad a face from the dynamic buffer: position and uv0, 20 bytes a vertex.
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int face = 0; face < 6; ++face)
    {
      void* vertices = nullptr;
      void* indices = nullptr;
      // Without buffer space only this face is dropped; the remaining ones are still tried.
      if (!vbo.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 4, 0, kDrawQuads, &vertices, &indices))
        continue;
      // Four vertices of five floats make 80 bytes, so the table row must keep matching the vertex
      // layout requested above.
      std::memcpy(vertices, kSkyboxFaces[face], sizeof(kSkyboxFaces[face]));
      vbo.ReleaseChunk(4, 0);
      // The face number doubles as the pass number, so the order of the shader's passes must
      // follow the face table.
      const ShaderChannelAssigns* channels = material->SetPassWithShader(face, shader, 0);
      if (channels == nullptr)
        continue;
      vbo.DrawChunk(channels->ToDeviceChannels(), 0);
    }
  }
  else
  {
    for (int pass = 0; pass < passCount; ++pass)
    {
      if (material->SetPassWithShader(pass, shader, 0) == nullptr)
        continue;
      device.ImmediateBegin(kPrimitiveQuads);
      // Every pass draws the whole cube, using the corner position as a three-component texture
      // coordinate; the table's u and v go unused.
      for (const auto& face : kSkyboxFaces)
        for (const float* v : face)
        {
          device.ImmediateTexCoordAll(v[0], v[1], v[2]);
          device.ImmediateVertex(v[0], v[1], v[2]);
        }
      device.ImmediateEnd();
    }
  }
  saved.Restore();
}

void ClearWithSkybox(bool clearDepth, Camera* camera)
{
  if (camera == nullptr)
    return;
  Material* material = camera->GetSkyboxMaterial();
  // Depth is not cleared on this path either, so a caller that needs it cleared cannot rely on
  // this call when there is no material.
  if (material == nullptr)
    return;
  GfxDevice& device = GetGfxDevice();
  // The camera matrices must be set before RenderSkybox, which draws with this view matrix and
  // restores the state it finds on entry.
  device.SetProjectionMatrix(camera->GetProjectionMatrix(), camera->GetOrthographic());
  device.SetViewMatrix(camera->GetWorldToCameraMatrix());
  if (clearDepth)
  {
    // Only depth and stencil are flagged, so the colour passed here does not wipe the target.
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
  }
  RenderSkybox(material, *camera);
}
