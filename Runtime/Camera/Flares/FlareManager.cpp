/*
 * Keeps the slots of flare sources, fades how visible each one is to each registered camera and
 * draws the visible ones. A slot's index is its handle, and every camera's list of values runs
 * parallel to the slots: AddFlare and AddCamera keep the lengths equal, and deleting only clears
 * the used flag. RenderCameraFlares checks for an enabled flare layer, then RenderFlares updates
 * the visibility values before it draws the slots above 0. Flare assets, cameras and the material
 * are held by instance ID instead of by pointer.
 */
#include "Runtime/Camera/Flares/FlareManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
// Additive, over everything drawn so far, tinted by the vertex colour.
const char kFlareShader[] = R"(Shader "Hidden/Internal-Flare" {
  SubShader {
    Tags { "RenderType" = "Overlay" }
    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
    Blend One One
    Pass {
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_FlareTexture] { combine primary * texture }
    }
  }
  Fallback Off
})";
}

const char* GetFlareShaderText()
{
  return kFlareShader;
}

FlareManager& GetFlareManager()
{
  static FlareManager manager;
  return manager;
}

// The cached ID is resolved on each call, so a material that has since been destroyed is made
// anew. The shader is looked up by name first and taken from the built-in resources only when that
// finds nothing.
Material* FlareManager::GetFlareMaterial()
{
  if (Material* material = dynamic_instanceID_cast<Material>(m_Material))
    return material;
  m_Material = 0;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Internal-Flare")) : nullptr;
  if (shader == nullptr && GetBuiltinResourceManager().IsInitialized())
    shader = dynamic_pptr_cast<Shader>(GetBuiltinResourceManager().GetResource(ClassID::Shader, EngineString("Internal-Flare.shader")));
  if (shader == nullptr)
    return nullptr;
  Material* material = Material::CreateWithShader(shader, kHideRemovedComponent);
  m_Material = material != nullptr ? material->GetInstanceID() : 0;
  return material;
}

int FlareManager::AddFlare()
{
  for (size_t i = 0; i < m_Slots.size(); ++i)
    if (!m_Slots[i].used)
    {
      m_Slots[i].used = true;
      // Without this a new source in a reused slot would start with the fade value of the one
      // deleted before it.
      for (auto& [camera, values] : m_Visibility)
        values[i] = 0.0f;
      return int(i);
    }
  FlareEntry entry;
  entry.color = ColorRGBAf(0, 0, 0, 0);
  entry.position = Vector3f(0, 0, 0);
  entry.flare = 0;
  // With both masks at -1, layerBit & ~ignoreLayers is 0, so UpdateVisibility passes over the slot
  // until UpdateFlare supplies real masks.
  entry.layerBit = -1;
  entry.ignoreLayers = -1;
  entry.brightness = 0.0f;
  entry.directional = false;
  entry.used = true;
  m_Slots.push_back(entry);
  for (auto& [camera, values] : m_Visibility)
    values.push_back(0.0f);
  return int(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                               int layerBit, int ignoreLayers)
{
  if (!IsValidHandle(handle))
    return;
  FlareEntry& entry = m_Slots[size_t(handle)];
  entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
  entry.position = position;
  entry.directional = directional;
  entry.brightness = brightness;
  entry.color = color;
  entry.layerBit = layerBit;
  entry.ignoreLayers = ignoreLayers;
}

// The slot stays in place because erasing it would shift the handles of later sources and break
// the match with the cameras' lists. AddFlare hands it out again.
void FlareManager::DeleteFlare(int handle)
{
  if (IsValidHandle(handle))
    m_Slots[size_t(handle)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
  // Adding a camera that is already registered restarts all its fades from 0.
  m_Visibility[camera.GetInstanceID()].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
  m_Visibility.erase(camera.GetInstanceID());
}

float FlareManager::GetVisibility(const Camera& camera, int handle) const
{
  auto found = m_Visibility.find(camera.GetInstanceID());
  if (found == m_Visibility.end() || handle < 0 || size_t(handle) >= found->second.size())
    return -1.0f;
  return found->second[size_t(handle)];
}

void FlareManager::UpdateVisibility(const Camera& camera)
{
  auto found = m_Visibility.find(camera.GetInstanceID());
  if (found == m_Visibility.end())
    return;
  std::vector<float>& values = found->second;
  TimeManager* time = GetTimeManagerPtr();
  // While playing, a flare fades in at 3 per second and out at half that rate: a delta time of
  // 0.02 gives 0.06 up or 0.03 down per call. Otherwise the step of 3 reaches the target at once
  // in either direction, as both results are clamped to 0 to 1.
  const float step = time != nullptr && IsApplicationPlaying() ? 3.0f * time->GetDeltaTime() : 3.0f;
  PhysicsManager* physics = GetPhysicsManagerPtr();
  const Vector3f origin = camera.GetPosition();
  for (size_t i = 0; i < m_Slots.size(); ++i)
  {
    const FlareEntry& entry = m_Slots[i];
    // A source whose own layer is among the ignored ones is skipped: layerBit 16 with bit 16 set
    // in ignoreLayers leaves 0.
    if (!entry.used || (entry.layerBit & ~entry.ignoreLayers) == 0)
      continue;
    float target = 0.0f;
    if (entry.directional)
    {
      const Vector3f p = camera.WorldToViewportPoint(origin + entry.position);
      if (p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1)
      {
        target = 1.0f;
        // The ray runs against the direction the light shines in, towards the source. There is no
        // distance to stop at, hence the fixed length.
        if (physics != nullptr && physics->RaycastTest(Ray(origin, -entry.position), 10000.0f, ~entry.ignoreLayers))
          target = 0.0f;
      }
    }
    else
    {
      const Vector3f p = camera.WorldToViewportPoint(entry.position);
      if (p.z < camera.GetFar() && p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1)
      {
        target = 1.0f;
        const Vector3f toSource = entry.position - origin;
        const float distance = Magnitude(toSource);
        // The ray ends at the source, so colliders behind it do not block. The distance test comes
        // before the division, which a camera exactly at the source would turn into one by zero.
        if (physics != nullptr && distance > 0.0f && physics->RaycastTest(Ray(origin, toSource / distance), distance, ~entry.ignoreLayers))
          target = 0.0f;
      }
    }
    float& v = values[i];
    if (target > v)
      v = std::min(v + step, 1.0f);
    else if (target < v)
      v = std::max(v - step * 0.5f, 0.0f);
  }
}

void FlareManager::RenderFlares()
{
  RenderManager* renderManager = GetRenderManagerPtr();
  Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
  Material* material = GetFlareMaterial();
  Shader* shader = material != nullptr ? material->GetShader() : nullptr;
  if (camera == nullptr || shader == nullptr)
    return;
  // A directional source has no position, so it is drawn at twice the near distance, in front of
  // the near plane when it lies straight ahead. With near 0.3 and direction (0, -1, 0) the offset
  // is (0, 0.6, 0) before the rotation into camera space.
  const float d = 2.0f * camera->GetNear();
  UpdateVisibility(*camera);
  GfxDevice& device = GetGfxDevice();
  // Draw emits camera-space vertices and needs an identity view matrix; both matrices are put back
  // at the end for whatever is drawn next.
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  device.SetViewMatrix(Matrix4x4f::Identity());
  const Matrix4x4f w = camera->GetWorldToCameraMatrix();
  auto found = m_Visibility.find(camera->GetInstanceID());
  if (found != m_Visibility.end())
  {
    static const FastPropertyName flareTexture("_FlareTexture");
    const std::vector<float>& values = found->second;
    Texture* lastTexture = nullptr;
    const ShaderChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
      const FlareEntry& entry = m_Slots[i];
      if (!entry.used || values[i] <= 0.0f || entry.flare == 0)
        continue;
      Flare* flare = dynamic_instanceID_cast<Flare>(entry.flare);
      if (flare == nullptr)
        continue;
      const Vector3f viewPoint = entry.directional ? w.MultiplyVector3(entry.position * -d) : w.MultiplyPoint3(entry.position);
      Texture* texture = flare->GetTexture();
      if (texture == nullptr)
        continue;
      // Neighbouring slots with the same texture share one pass setup. The texture must be in the
      // global properties before the pass is applied, since the pass takes it from there. If
      // applying fails, channels stays null and the following slots with this texture are skipped
      // too.
      if (texture != lastTexture)
      {
        TexEnvTextureInfo info;
        MakeTexEnvTextureInfo(*texture, info);
        GetGlobalProperties().SetTexture(flareTexture.index, &info);
        channels = material->SetPassWithShader(0, shader, 0);
        lastTexture = texture;
      }
      if (channels == nullptr)
        continue;
      flare->Draw(viewPoint, entry.brightness * values[i], entry.color, channels->ToDeviceChannels());
    }
  }
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}

// RenderFlares draws for the render manager's current camera and not for the argument, so this
// camera must be the current one when the call is made.
void RenderCameraFlares(Camera& camera)
{
  GameObject* go = camera.GetGameObjectPtr();
  FlareLayer* layer = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
  if (layer == nullptr || !layer->GetEnabled())
    return;
  GetFlareManager().RenderFlares();
}
