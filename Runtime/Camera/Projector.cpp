/*
 * Draws a material's passes again over each renderer that lies in both the projector's frustum and
 * the camera's. AddToManager registers the object at a queue; Render then builds the matrices,
 * culls the scene with the projector's planes and passes its state to a callback that draws each
 * receiver on the spot. The rest keeps the settings: defaults, field renames, and a Transfer that
 * also reads the older stored layout.
 */
#include "Runtime/Camera/Projector.h"
#include <type_traits>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

IMPLEMENT_ENGINE_CLASS(Projector, &Projector::InitializeClass, &Projector::CleanupClass)

namespace
{
// What older data stored instead of the six projection fields.
struct ProjectorViewportV1
{
  // A field absent from the stored viewport keeps the value given here, which is not always
  // Reset's: far is 1000 against 100, the field of view 47 against 60.
  float nearClip = 0.1f;
  float farClip = 1000.0f;
  float fov = 47.0f;
  float aspect = 1.0f;
  bool orthographic = false;
  float orthographicSize = 100.0f;
  static const char* GetTypeString() { return "Viewport"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(nearClip, "nearClip");
    transfer.Transfer(farClip, "farClip");
    transfer.Transfer(fov, "fov");
    transfer.Transfer(aspect, "aspect");
    // Stored fields are matched by these exact names, odd spelling and spaces included, so
    // changing one would lose that value on load.
    transfer.Transfer(orthographic, "is ortho graphic");
    transfer.Transfer(orthographicSize, "orthgraphic size");
  }
};

// Lives on Render's stack for one CullScene call and reaches the callback as userData. The camera
// member keeps the camera's own planes, while the scene is culled with a copy that holds the
// projector's.
struct ProjectorRenderData
{
  Material* material;
  Shader* shader;
  int passCount;
  CullingParameters camera;
  Matrix4x4f projector, distance, clip;
  int names[3];
};

// Called for nodes that passed the projector's planes, so only the camera's frustum and layer
// distances are left to test here. False means the node was rejected, true that it was processed,
// even if no pass could be set.
bool ProjectorReceiverCullCallback(void* userData, SceneNode& node, const AABB& box)
{
  ProjectorRenderData& data = *static_cast<ProjectorRenderData*>(userData);
  if (!TestAABBAgainstFrustum(box, data.camera.cullingPlanes))
    return false;
  if (IsLayerDistanceCulled(node.layer, box, data.camera))
    return false;
  BaseRenderer* renderer = node.renderer;
  if (renderer == nullptr)
    return false;
  // A moved renderer may still hold its old matrix; refreshing first keeps the projection and the
  // mesh on the same world matrix.
  if (renderer->IsTransformOrBoundsDirty())
    renderer->RefreshTransformInfo();
  const TransformInfo& info = renderer->GetTransformInfo();
  // The matrices expect world points, so the receiver's world matrix is multiplied in on the right
  // and the shader can feed them object-space vertices. Parameters marked -1 are skipped.
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const Matrix4x4f* matrices[3] = {&data.projector, &data.distance, &data.clip};
  for (int i = 0; i < 3; ++i)
    if (data.names[i] >= 0)
      values.SetMatrixParam(data.names[i], *matrices[i] * info.worldMatrix);
  GetGfxDevice().SetWorldMatrixAndType(info.worldMatrix, info.transformType);
  const int slots = renderer->GetMaterialCount();
  for (int pass = 0; pass < data.passCount; ++pass)
  {
    const ShaderChannelAssigns* channels = data.material->SetPassWithShader(pass, data.shader, 0);
    if (channels == nullptr)
      continue;
    for (int j = 0; j < slots; ++j)
    {
      Material* slot = renderer->GetMaterial(j).Get();
      if (slot != nullptr)
      {
        Shader* shader = slot->GetShader();
        IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // Only a slot whose shader asks to be ignored is left out; an empty slot or one without a
        // shader is still drawn with the projector's pass.
        if (runtime != nullptr && runtime->GetIgnoreProjector())
          continue;
      }
      renderer->Render(renderer->GetSubsetIndex(j), channels->ToDeviceChannels());
    }
  }
  return true;
}
}

// The queue starts at -1 so that destroying a projector that was never registered does not touch
// the manager.
Projector::Projector(MemoryLabel label, CreationKind kind) : Behaviour(label, kind), m_RegisteredQueue(-1)
{
  Reset();
}

Projector::~Projector()
{
  RemoveFromManager();
}

void Projector::InitializeClass()
{
  // Data saved under the first name loads into the field now called by the second.
  RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
  RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::CleanupClass()
{
}

void Projector::Reset()
{
  // The material reference is not reset and keeps its value.
  Super::Reset();
  m_NearClipPlane = 0.1f;
  m_FarClipPlane = 100.0f;
  m_FieldOfView = 60.0f;
  m_AspectRatio = 1.0f;
  m_Orthographic = false;
  m_OrthographicSize = 10.0f;
  m_IgnoreLayers.m_Bits = 0;
}

int Projector::CalculateRenderQueue() const
{
  Material* material = m_Material.Get();
  if (material == nullptr)
    return 2501;
  const int queue = material->GetRenderQueue();
  // Only exactly 2000 is moved: a material at 2450 or 3000 keeps its queue.
  return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
  RenderManager* manager = GetRenderManagerPtr();
  if (manager == nullptr)
    return;
  // Removing first lets a repeated call move the projector to a new queue instead of listing it
  // twice. The queue is read only here, so a material set later counts from the next call.
  manager->RemoveCustomRenderObject(*this);
  m_RegisteredQueue = CalculateRenderQueue();
  manager->AddCustomRenderObject(*this, m_RegisteredQueue);
}

void Projector::RemoveFromManager()
{
  if (m_RegisteredQueue < 0)
    return;
  // Cleared before the manager is looked up, so the projector counts as unregistered even when the
  // manager is already gone.
  m_RegisteredQueue = -1;
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->RemoveCustomRenderObject(*this);
}

void Projector::GetProjectorMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip, Matrix4x4f& frustum) const
{
  Matrix4x4f p;
  // The size is half the height: size 10 with aspect 2 spans -20..20 across and -10..10 up.
  if (m_Orthographic)
    p.MakeOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize, m_OrthographicSize,
                m_NearClipPlane, m_FarClipPlane);
  else
    p.MakePerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
  Matrix4x4f z, v = Matrix4x4f::Identity();
  // The projection looks down -z while the transform's forward is +z, hence the flip. Without a
  // Transform the view stays identity.
  z.MakeScale(Vector3f(1, 1, -1));
  GameObject* go = GetGameObject();
  if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
    t->GetWorldToLocalMatrixNoScale(v);
  Matrix4x4f translate, scale;
  translate.MakeTranslation(Vector3f(0.5f, 0.5f, 0));
  scale.MakeScale(Vector3f(0.5f, 0.5f, 1));
  frustum = p * z * v;
  // Maps clip x and y from -1..1 to texture range 0..1: -1 gives -0.5 + 0.5 = 0, and 1 gives 1.
  // The frustum matrix stays without this step because Render extracts planes from it.
  projector = translate * scale * frustum;
  // The first row picks the forward axis (z of the projector's space).
  Matrix4x4f pick = Matrix4x4f::Identity();
  pick.Get(0, 0) = 0;
  pick.Get(0, 2) = 1;
  Matrix4x4f byFar;
  byFar.MakeScale(Vector3f(1.0f / m_FarClipPlane, 1.0f / m_FarClipPlane, 1.0f / m_FarClipPlane));
  // Puts depth divided by the far plane in x: with far 100, a point 25 ahead gives 0.25.
  distance = pick * byFar * v;
  const float range = 1.0f / (m_FarClipPlane - m_NearClipPlane);
  Matrix4x4f byRange, fromNear;
  byRange.MakeScale(Vector3f(range, range, range));
  fromNear.MakeTranslation(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
  // Puts 0 at the near plane and 1 at the far one in x: near 10, far 110 and depth 60 give (60 -
  // 10) / 100 = 0.5. The shift has to come before the scale.
  clip = pick * byRange * fromNear * v;
}

void Projector::Render()
{
  Material* material = m_Material.Get();
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  Scene* scene = GetScenePtr();
  GameObject* go = GetGameObject();
  if (material == nullptr || camera == nullptr || scene == nullptr || go == nullptr)
    return;
  // This tests the projector's own layer against the camera; the ignored layers concern receivers
  // and are applied to the culling mask below.
  if (((camera->GetCullingMask() >> go->GetLayer()) & 1u) == 0)
    return;
  Shader* shader = material->GetShader();
  IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    return;

  ProjectorRenderData data;
  data.material = material;
  data.shader = shader;
  data.passCount = runtime->GetSubShader(0).GetTotalPassCount();
  Matrix4x4f frustum;
  GetProjectorMatrices(data.projector, data.distance, data.clip, frustum);
  const char* names[3] = {"_Projector", "_ProjectorDistance", "_ProjectorClip"};
  for (int i = 0; i < 3; ++i)
    if (!FindBuiltinMatrixParam(names[i], &data.names[i]))
      data.names[i] = -1;
  camera->CalculateCullingParameters(data.camera, camera->GetUseOcclusionCulling());

  GfxDevice& device = GetGfxDevice();
  // The callback sets the world matrix for each receiver, so the device's matrices are saved here
  // and put back after culling.
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  CullingParameters parameters = data.camera;
  ExtractPlanesFromMatrix(frustum, parameters.cullingPlanes);
  // Drops any further planes copied from the camera, leaving just the projector's six.
  parameters.cullingPlaneCount = 6;
  // Ignored layers become cleared mask bits: ignoring 0x4 excludes layer 2. Layer distances are
  // off for this pass because the callback tests them with the camera's parameters.
  parameters.cullingMask = ~m_IgnoreLayers.m_Bits;
  parameters.layerCull = kLayerCullNone;
  scene->CullScene(parameters, &ProjectorReceiverCullCallback, &data, &camera->GetIntermediateRenderers());
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}

template<class TransferFunction>
void Projector::TransferVersion1(TransferFunction& transfer)
{
  ProjectorViewportV1 viewport;
  transfer.Transfer(viewport, "m_Viewport");
  m_NearClipPlane = viewport.nearClip;
  m_FarClipPlane = viewport.farClip;
  m_FieldOfView = viewport.fov;
  m_AspectRatio = viewport.aspect;
  m_Orthographic = viewport.orthographic;
  m_OrthographicSize = viewport.orthographicSize;
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  bool version1 = false;
  // Only SafeBinaryRead is asked for the stored version; every other transfer uses the current
  // layout.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    version1 = !transfer.IsStoredVersion(2);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    if (version1)
      TransferVersion1(transfer);
    else
    {
      transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", TransferMetaFlags(0x800));
      transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", TransferMetaFlags(0x800));
      transfer.Transfer(m_FieldOfView, "m_FieldOfView", TransferMetaFlags(0x800));
      transfer.Transfer(m_AspectRatio, "m_AspectRatio");
      transfer.Transfer(m_Orthographic, "m_Orthographic");
      // The bool takes one byte, so padding is needed before the next float; this call is part of
      // the stored layout.
      transfer.AlignTo4();
      transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    }
  }
  // Reference visitors need this field too, so it stays outside the value-only blocks.
  transfer.TransferWithTypeString(m_Material, "m_Material", GetPPtrMaterialTypeName(), TransferMetaFlags(0x800));
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)
