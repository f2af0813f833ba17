/*
 * Lays the tree pictures out in strips at construction, then keeps them in step with the viewer.
 * UpdateImposters compares the viewer's pitch and yaw with those of the last draw; if they differ
 * enough, it turns the hidden camera, clears the whole texture once and has RenderImposter draw
 * strip after strip. Strip i belongs to render prototype i, so both lists must keep the same
 * order. The stored angles feed the redraw test and GetBillboardParams, and infinity in them
 * forces a redraw.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"
#include "Runtime/Utilities/EngineString.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kTenthDegree = 0.0017453292f;
constexpr int kImposterHeight = 256;
constexpr int kMaxWidth = 2048;

// An aspect of 0.5 gets 128 texels; from 1 upwards the strip stays at 256. RenderImposter caps the
// camera's aspect at 1 in the same way, and the two must agree or the trees come out stretched.
float StripWidth(float aspect)
{
  return 256.0f * std::min(aspect, 1.0f);
}
}

// The shortest signed turn from a to b, between -pi and pi: from 6.2 to 0.1 the raw -6.1 becomes
// about 0.18. An infinite input gives NaN, hence the finite tests in NeedsRender.
float DeltaAngleRad(float a, float b)
{
  float d = b - a;
  d -= std::floor(d / 6.2831855f) * 6.2831855f;
  if (d > 3.1415927f)
    d -= 6.2831855f;
  return d;
}

int ImposterRenderTexture::ComputeTextureWidth(const std::vector<float>& aspects, std::vector<Rectf>* areas)
{
  float total = 0;
  for (float a : aspects)
    total += StripWidth(a) + 1;
  // Each strip counts one texel extra. Aspects 0.5 and 1 make 129 + 257 = 386, which is 130 above
  // 256 and 126 below 512, so 512 wins; a tie also goes up. No aspects give 0, and the constructor
  // then stays disabled.
  const int b = int(total + 0.5f);
  int c = 1;
  while (c < b)
    c *= 2;
  int width = (b - c / 2 < c - b) ? c / 2 : c;
  width = std::min(width, kMaxWidth);
  if (areas != nullptr)
  {
    areas->clear();
    const float t = width > 0 ? 1.0f / float(width) : 0.0f;
    float s = 0;
    for (float a : aspects)
    {
      // Strips are shares of the total, so they scale with whatever width was chosen. One texel is
      // cut from both sides, which leaves a gap of two between neighbours.
      const float strip = total > 0 ? StripWidth(a) / total : 0.0f;
      areas->push_back(Rectf(s + t, 0, strip - 2 * t, 1));
      s += strip;
    }
  }
  return width;
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
  : m_Database(&database), m_Camera(nullptr), m_CameraObjectID(0), m_Texture(nullptr), m_TextureID(0), m_Enabled(false), m_LastPitch(kInfinity), m_LastYaw(kInfinity),
    m_ImposterHeight(kImposterHeight), m_MaxWidth(kMaxWidth), m_CameraToWorld(Matrix4x4f::Identity()), m_RenderCount(0)
{
  if (!RenderTexture::IsEnabled() || !gGraphicsCaps.hasVertexPrograms)
    return;
  std::vector<float> aspects;
  for (const TreeDatabase::Prototype* p : database.GetRenderPrototypes())
    aspects.push_back(p->treeAspectRatio);
  const int width = ComputeTextureWidth(aspects, &m_ImposterAreas);
  if (width <= 0)
    return;
  // Set before the camera exists: if its creation fails the texture stays, and UpdateImposters has
  // to test m_Camera as well.
  m_Enabled = true;
  m_Texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID::RenderTexture, 0, kMemTerrain, kCreateObjectDefault));
  m_Texture->Reset();
  m_Texture->SetHideFlags(kDontUnload);
  m_Texture->SetWidth(width);
  m_Texture->SetHeight(m_ImposterHeight);
  m_Texture->SetColorFormat(0);
  m_Texture->SetDepthFormat(1);
  m_Texture->SetIsCubemap(false);
  m_Texture->SetName("Tree Imposter Texture");
  m_Texture->SetUseMipMap(true);
  m_Texture->SetMipMapBias(-1);
  m_Texture->Awake(kAwakeInstantiateOrCreate);
  m_TextureID = m_Texture->GetInstanceID();

  GameObject* go = CreateGameObjectWithHideFlags(EngineString("Imposter Camera"), true, kHideRemovedComponent, "Camera", nullptr);
  m_Camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
  m_CameraObjectID = InstanceIDOf(go);
  if (m_Camera == nullptr)
    return;
  m_Camera->SetTargetTexture(m_Texture);
  m_Camera->SetClearFlags(2);
  m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0));
  m_Camera->SetOrthographic(true);
  // With no layer to cull in, rendering this camera only clears and sets up the view;
  // RenderImposter draws the meshes itself.
  m_Camera->SetCullingMask(0);
  m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
  // Looked up by ID, since the camera object may already have been destroyed elsewhere.
  if (GameObject* go = dynamic_instanceID_cast<GameObject>(m_CameraObjectID))
    DestroyGameObjectHierarchy(*go);
  DeleteIfAlive(m_Texture, m_TextureID);
}

void ImposterRenderTexture::Invalidate()
{
  m_LastPitch = kInfinity;
  m_LastYaw = kInfinity;
}

bool ImposterRenderTexture::NeedsRender(float pitch, float yaw) const
{
  const bool created = m_Texture != nullptr && m_Texture->IsCreated();
  // Measured from the last draw, not the last frame, so slow turns add up: at 0.04 degree a frame
  // the third frame redraws. A NaN angle fails the comparison and redraws too.
  return !(created && std::isfinite(m_LastPitch) && std::fabs(DeltaAngleRad(m_LastPitch, pitch)) < kTenthDegree && std::isfinite(m_LastYaw) &&
           std::fabs(DeltaAngleRad(m_LastYaw, yaw)) < kTenthDegree);
}

void ImposterRenderTexture::UpdateImposters(Camera& camera)
{
  if (!m_Enabled || m_Camera == nullptr)
    return;
  Transform* viewer = ComponentTransform(camera);
  Transform* own = ComponentTransform(m_Camera);
  if (viewer == nullptr || own == nullptr)
    return;
  Vector3f euler;
  QuaternionToEulerRad(euler, viewer->GetRotation());
  const float pitch = euler.x, yaw = euler.y;
  if (!NeedsRender(pitch, yaw))
    return;
  m_LastPitch = pitch;
  m_LastYaw = yaw;
  // The viewer's roll is dropped, so the trees stand upright in their strips.
  own->SetLocalEulerAngles(Vector3f(pitch * 57.295776f, yaw * 57.295776f, 0));
  m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();
  RenderManager* manager = GetRenderManagerPtr();
  Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  // The last batch left the viewport on its final strip; without the full rectangle only that
  // strip would be cleared.
  m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
  m_Camera->SetClearFlags(2);
  RenderCameraNow(*m_Camera, 10, nullptr, "");
  // The target stays on the texture across the strips (nothing restored between them),
  // so its mips are rebuilt once, when the batch leaves it.
  for (size_t i = 0; i < m_ImposterAreas.size() && i < m_Database->GetRenderPrototypes().size(); ++i)
    RenderImposter(m_ImposterAreas[i], int(i));
  ++m_RenderCount;
  // RenderCameraNow was run on the hidden camera, so the camera that was current before is set up
  // again for the caller.
  if (current != nullptr)
    current->SetupRender(0);
  else if (manager != nullptr)
    manager->SetCurrentCamera(nullptr);
}

void ImposterRenderTexture::RenderImposter(const Rectf& area, int index)
{
  const TreeDatabase::Prototype& p = *m_Database->GetRenderPrototypes()[size_t(index)];
  if (p.billboardMaterials.empty())
    return;
  Mesh* mesh = dynamic_instanceID_cast<Mesh>(p.mesh);
  Transform* own = ComponentTransform(m_Camera);
  if (mesh == nullptr || own == nullptr)
    return;
  // The mesh is drawn at the origin, so the camera backs away from the tree's middle. Width 4,
  // height 10 and visible height 10 aim at y = 5 from 28 units away.
  own->SetPosition(Vector3f(0, p.treeVisibleHeight - p.treeHeight * 0.5f, 0) + own->TransformDirection(Vector3f(0, 0, -1)) * (2 * (p.treeWidth + p.treeHeight)));
  m_Camera->SetClearFlags(4);
  m_Camera->SetNormalizedViewportRect(area);
  m_Camera->SetAspect(std::min(p.treeAspectRatio, 1.0f));
  // Half the view's height. A tree 8 wide and 4 high, of aspect 2, gets size 4 and aspect 1: an 8
  // x 8 view that holds its whole width.
  m_Camera->SetOrthographicSize(std::max(p.treeWidth, p.treeHeight) * 0.5f);
  RenderCameraNow(*m_Camera, 10, nullptr, "");
  static FastPropertyName color("_Color"), halfOverCutoff("_HalfOverCutoff"), bend("_TerrainEngineBendTree");
  for (size_t i = 0; i < p.billboardMaterials.size(); ++i)
  {
    Material* material = p.billboardMaterials[i];
    // Material i draws submesh i, and its colour and cutoff are read at the same index, so those
    // arrays must be as long as the materials.
    if (material == nullptr || i >= mesh->GetSubMeshCount())
      continue;
    material->SetColor(color.index, p.colors[i]);
    material->SetFloat(halfOverCutoff.index, p.cutoffFactors[i]);
    material->SetMatrix(bend.index, Matrix4x4f::Identity());
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
      if (!IsPassAllowedByQuality(pass, *material))
        continue;
      const ShaderChannelAssigns* channels = material->SetPass(pass, 0, true);
      if (channels != nullptr)
        DrawMeshNowMatrix(channels->ToDeviceChannels(), *mesh, Matrix4x4f::Identity(), int(i), 0);
    }
  }
}

// Needs the finite pitch that a draw stores. out1 is 0 for a level view and 1 straight down.
void ImposterRenderTexture::GetBillboardParams(float* out1, float* out2) const
{
  float deg = m_LastPitch * 0.5f / 3.1415927f * 360.0f;
  // Euler angles may come as 0 to 360: 350 becomes -10, a view slightly upwards.
  if (deg > 90)
    deg -= 360;
  *out1 = 1 - std::cos(deg / 360.0f * 6.2831855f);
  const float b = std::fabs(deg);
  float fade = 0;
  if (!(b < 40))
  {
    // A smoothstep from 40 to 90 degrees up or down: 65 gives t = 0.5 and 0.5, while 45 gives
    // 0.028, which the floor raises to 0.1.
    const float t = std::clamp((b - 40) / 50, 0.0f, 1.0f);
    fade = 3 * t * t - 2 * t * t * t;
  }
  *out2 = std::max(fade, 0.1f);
}
