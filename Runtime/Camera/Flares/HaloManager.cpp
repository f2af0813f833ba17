/*
 * Keeps the halo entries sorted by handle and turns them into one triangle strip for each camera
 * render. A halo's owner gets a handle from AddHalo, fills the entry through UpdateHalo and gives
 * it up with DeleteHalo; RenderHalos only reads the list. Awake must find a render manager before
 * anything is drawn, since registering there is what brings the Render calls. The material is
 * shared by all callers of GetHaloMaterial and is made on first need.
 */
#include "Runtime/Camera/Flares/HaloManager.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"

IMPLEMENT_ENGINE_CLASS(HaloManager, nullptr, nullptr)

namespace
{
// The falloff's coverage weighs the vertex colour, added over the scene.
const char kHaloShader[] = R"(Shader "Hidden/Internal-Halo" {
  SubShader {
    Tags { "RenderType" = "Overlay" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha One
    Pass {
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_HaloFalloff] { combine primary, texture }
    }
  }
  Fallback Off
})";

// Held as an instance ID, not a pointer, so a material destroyed elsewhere resolves to null
// instead of dangling.
int g_HaloMaterial = 0;

// Each byte times t / 256, two bytes at a time.
UInt32 ScaleColorWord(UInt32 c, UInt32 t)
{
  // Two bytes share a word with a free byte above each, so the products cannot carry into each
  // other while t is at most 256. A byte of 200 with t = 128 gives 25600, and the shift by 8
  // leaves 100. The odd bytes are shifted down first, so their products land back in place without
  // a second shift.
  return (((c & 0x00FF00FFu) * t >> 8) & 0x00FF00FFu) | ((((c >> 8) & 0x00FF00FFu) * t) & 0xFF00FF00u);
}
}

const char* GetHaloShaderText()
{
  return kHaloShader;
}

Material* GetHaloMaterial()
{
  if (Material* material = dynamic_instanceID_cast<Material>(g_HaloMaterial))
    return material;
  // The ID was unset or its material is gone, so a new one is looked for; a failed attempt leaves
  // 0 and the next call tries again.
  g_HaloMaterial = 0;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Internal-Halo")) : nullptr;
  if (shader == nullptr)
    shader = dynamic_pptr_cast<Shader>(GetBuiltinResourceManager().GetResource(ClassID::Shader, EngineString("Internal-Halo.shader")));
  if (shader == nullptr)
    return nullptr;
  Material* material = Material::CreateWithShader(shader, kHideRemovedComponent);
  g_HaloMaterial = material != nullptr ? material->GetInstanceID() : 0;
  return material;
}

HaloManager* GetHaloManager()
{
  Object* manager = GetManagerBySlotIfPresent(kHaloManager);
  if (manager == nullptr || manager->IsStandIn() || manager->GetClassID() != HaloManager::kClassID)
    return nullptr;
  return static_cast<HaloManager*>(manager);
}

// The render manager was given a reference to this object, so it has to be taken back before the
// object goes away.
HaloManager::~HaloManager()
{
  if (m_Registered)
    if (RenderManager* manager = GetRenderManagerPtr())
      manager->RemoveCustomRenderObject(*this);
}

void HaloManager::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // The flag keeps a repeated awake from registering twice. Without a render manager it stays
  // false, and a later awake tries again.
  if (!m_Registered)
    if (RenderManager* manager = GetRenderManagerPtr())
    {
      manager->AddCustomRenderObject(*this, 3000);
      m_Registered = true;
    }
  GetHaloMaterial();
}

int HaloManager::AddHalo()
{
  // Black adds nothing under the shader's additive blend, so an entry drawn before its first
  // UpdateHalo leaves no mark.
  HaloEntry entry;
  entry.position = Vector3f(0, 0, 0);
  entry.color = ColorRGBA32(0, 0, 0, 255);
  entry.size = 1.0f;
  // After handles 1, 2 and 5 the next is 6; an empty list starts again at 1, so 0 is never given
  // out.
  entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
  entry.layerBit = 1;
  m_Halos.push_back(entry);
  return entry.handle;
}

// Handles ascend along the list (each new one is the last plus one), so a binary search
// finds the first entry with a handle.
HaloManager::HaloList::iterator HaloManager::FindHalo(int handle)
{
  auto it = std::lower_bound(m_Halos.begin(), m_Halos.end(), handle, [](const HaloEntry& e, int h) { return e.handle < h; });
  return it != m_Halos.end() && it->handle == handle ? it : m_Halos.end();
}

// An unknown handle, 0 included, is ignored. The handle itself never changes here, so the list
// stays sorted.
void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, int layerBit)
{
  auto it = FindHalo(handle);
  if (it == m_Halos.end())
    return;
  it->position = position;
  it->color = color;
  it->size = size;
  it->layerBit = layerBit;
}

void HaloManager::DeleteHalo(int handle)
{
  auto it = FindHalo(handle);
  // Erasing in the middle keeps the others in order, as the binary search in FindHalo needs.
  if (it != m_Halos.end())
    m_Halos.erase(it);
}

void HaloManager::RenderHalos()
{
  Material* material = GetHaloMaterial();
  Shader* shader = material != nullptr ? material->GetShader() : nullptr;
  RenderManager* renderManager = GetRenderManagerPtr();
  Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
  if (m_Halos.empty() || shader == nullptr || camera == nullptr)
    return;
  // The cap is applied before culling: the first 3120 entries are looked at, and those skipped
  // below still count towards it.
  const int m = std::min(int(m_Halos.size()), kMaxHalosDrawn);
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  if (!vbo.GetChunk(kStripVertexChannels, uint32_t(21 * m), 0, kDrawTriangleStrip, &vertexMemory, &indexMemory))
    return;
  const UInt32 cullingMask = camera->GetCullingMask();
  const Matrix4x4f w = camera->GetWorldToCameraMatrix();
  StripVertex* out = static_cast<StripVertex*>(vertexMemory);
  int k = 0;
  for (int i = 0; i < m; ++i)
  {
    const HaloEntry& entry = m_Halos[size_t(i)];
    const float s = entry.size;
    const Vector3f p = w.MultiplyPoint3(entry.position);
    // The camera looks down negative z, so a halo must be at least its size in front. Written as a
    // negated test, it also drops a NaN depth.
    if (!(p.z <= -s) || (cullingMask & UInt32(entry.layerBit)) == 0)
      continue;
    UInt32 word = entry.color.GetUInt32();
    if (p.z > -2.0f * s)
    {
      // Fades out towards the camera: black at s in front, full at 2s.
      const float o = p.z * -255.0f / s - 255.0f + 0.5f;
      word = ScaleColorWord(word, UInt32(o));
    }
    ColorRGBA32 color;
    color.SetUInt32(word);
    color = ToDeviceVertexColor(color);
    // The centre is pulled a third of the size towards the camera, which makes the fan a shallow
    // cone.
    const Vector3f c(p.x, p.y, p.z + 0.333f * s);
    const float rim[8][4] = {{-s, 0, 0, 0.5f}, {-s, -s, 0, 0}, {0, -s, 0.5f, 0}, {s, -s, 1, 0},
                             {s, 0, 1, 0.5f},  {s, s, 1, 1},   {0, s, 0.5f, 1}, {-s, s, 0, 1}};
    const StripVertex centre = {c, color, 0.5f, 0.5f};
    *out++ = centre;
    // Nine steps over eight rim points close the ring. Going back to the centre before each rim
    // point yields eight real triangles with empty ones between; the doubled centres at both ends
    // keep the join to the next halo empty too. That is 1 + 18 + 2 = 21 vertices.
    for (int r = 0; r < 9; ++r)
    {
      const float* q = rim[r % 8];
      *out++ = centre;
      *out++ = {Vector3f(p.x + q[0], p.y + q[1], p.z), color, q[2], q[3]};
    }
    *out++ = centre;
    *out++ = centre;
    ++k;
  }
  // The chunk was sized for m halos but is released with what was written, and it must be released
  // even when every halo was culled.
  vbo.ReleaseChunk(uint32_t(21 * k), 0);
  if (k == 0)
    return;
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  // The vertices are already in camera space, so the view must not transform them again; the
  // device's own matrices are put back after the draw.
  device.SetViewMatrix(Matrix4x4f::Identity());
  if (const ShaderChannelAssigns* channels = material->SetPassWithShader(0, shader, 0))
    vbo.DrawChunk(channels->ToDeviceChannels(), uint32_t(19 * k));
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}
