/*
 * Culls and draws the scene from one viewpoint and converts points between world, screen and
 * viewport space. Setters change fields and raise dirty flags; the matrix getters rebuild a cached
 * matrix when it is next asked for. A frame runs CustomCull, which fills m_VisibleNodes, and then
 * Render, which sets up the target, clears, draws those nodes and releases the temporary buffers.
 * Both call scripts that may destroy the camera, so a false result means the pass was broken off
 * and the caller must not go on using the camera.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/TerrainCullHost.h"
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/ImageEffects/ReplacementRendering.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Lighting/Skybox.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

IMPLEMENT_ENGINE_CLASS(Camera, &Camera::InitializeClass, &Camera::CleanupClass)

namespace
{
  // Counts the culls and renders in progress. CustomCull and Render each add one and must take it
  // off on every way out; a render started by a script inside another render raises it to 2.
  int g_CameraRenderDepth = 0;
  constinit ServiceSlot<void(Camera&)> g_RenderEndCallback;

  // The registration for ClassID::Camera in InitializeClass is what makes this downcast valid.
  // Only flags are raised here, so a camera moved many times in a frame rebuilds its matrices
  // once, on the next use.
  void OnTransformChangedHandler(Object* receiver, int, MessageArgument&)
  {
    static_cast<Camera*>(receiver)->MarkTransformDirty();
  }

  const char* RenderTextureReferenceTypeName()
  {
    // The static string owns the characters, so the returned pointer stays valid after the call.
    static const EngineString name = MakePPtrTypeName("RenderTexture");
    return name.c_str();
  }

  // The version 1 projection record.
  struct CameraViewportV1
  {
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    float fov = 47.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 100.0f;
  };
}

template<>
struct SerializeTraits<CameraViewportV1>
{
  static const char* GetTypeString(const CameraViewportV1*) { return "Viewport"; }
  template<class TransferFunction>
  static void Transfer(CameraViewportV1& data, TransferFunction& transfer)
  {
    // Names and order are the stored layout, unusual spellings included, and must stay as they are
    // for old data to be found.
    transfer.Transfer(data.nearClip, "nearClip");
    transfer.Transfer(data.farClip, "farClip");
    transfer.Transfer(data.fov, "fov");
    transfer.Transfer(data.aspect, "aspect");
    transfer.Transfer(data.orthographic, "is ortho graphic");
    transfer.AlignTo4();
    transfer.Transfer(data.orthographicSize, "orthgraphic size");
  }
  static constexpr bool kIsPlainData = false;
  // Four floats take 16 bytes, the bool is padded to 4 and the last float takes 4: 16 + 4 + 4 =
  // 24.
  static constexpr size_t kMinimumStreamSize = 24;
  static constexpr size_t kSwapUnit = 0;
};

int GetCameraRenderDepth()
{
  return g_CameraRenderDepth;
}

void AdjustCameraRenderDepth(int delta)
{
  g_CameraRenderDepth += delta;
}

void SetCameraRenderEndCallback(void (*callback)(Camera&))
{
  g_RenderEndCallback.Install(callback);
}

// All matrices start dirty and implicit, so the first getter call derives them from the transform
// and the fields. The last found projection distances start at the default clip distances, which
// gives GetProjectionNear and GetProjectionFar a value to return even if the first custom matrix
// has no usable planes.
Camera::Camera(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_ClearFlags(1), m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f),
    m_NormalizedViewPortRect(0, 0, 1, 1), m_NearClip(0.3f), m_FarClip(1000.0f), m_FieldOfView(60.0f), m_Orthographic(false),
    m_OrthographicSize(100.0f), m_Depth(0.0f), m_CullingMask(0xFFFFFFFFu), m_RenderingPath(-1), m_HDR(false),
    m_VisibleNodes(kMemDynamicArray), m_IntermediateRenderers(kMemDynamicArray), m_Velocity(0, 0, 0), m_LastPosition(0, 0, 0),
    m_LayerCullSpherical(false), m_Aspect(1.0f), m_DirtyWorldToCameraMatrix(true), m_DirtyProjectionMatrix(true),
    m_DirtyWorldToClipMatrix(true), m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true), m_ImplicitAspect(true),
    m_OcclusionCulling(true), m_HDRPossible(false), m_CurrentTargetTexture(nullptr), m_TargetCubeFace(-1), m_ReplacementShader(0),
    m_DepthTextureMode(0), m_LastProjectionNear(0.3f), m_LastProjectionFar(1000.0f)
{
  m_VisibleNodes.reserve(200);
  m_RenderLoop = std::make_unique<CameraRenderLoop>(*this);
  // A distance of 0 means that the layer has no limit of its own and uses the far clip distance;
  // CalculateFarCullDistances relies on this.
  std::memset(m_LayerFarCullDistances, 0, sizeof(m_LayerFarCullDistances));
  m_WorldToCameraMatrix.ResetToIdentity();
  m_ProjectionMatrix.ResetToIdentity();
  m_WorldToClipMatrix.ResetToIdentity();
}

Camera::~Camera()
{
  // Leaves the manager's lists first, so that the manager does not keep a pointer to a camera that
  // is being taken apart.
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->RemoveCamera(this);
  IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
  // Destroyed by a script inside its own render: what the render held goes back to the pool.
  ReleaseDepthTextures();
  m_Culler.reset();
}

void InstallCameraImageEffectHooks(bool install);
void InstallCameraGrabPassServices(bool install);

void Camera::InitializeClass()
{
  // Without this handler a moved camera would keep its old view matrix, since the getters rebuild
  // only what is marked dirty.
  RegisterMessageHandler(ClassID::Camera, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
  InstallCameraImageEffectHooks(true);
  InstallCameraGrabPassServices(true);
}

void Camera::CleanupClass()
{
  // Undone in the reverse order of InitializeClass.
  InstallCameraGrabPassServices(false);
  InstallCameraImageEffectHooks(false);
}

void Camera::Reset()
{
  Super::Reset();
  m_ClearFlags = 1;
  m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
  m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
  m_NearClip = 0.3f;
  m_FarClip = 1000.0f;
  m_FieldOfView = 60.0f;
  m_Orthographic = false;
  m_OrthographicSize = 100.0f;
  m_Depth = 0.0f;
  m_RenderingPath = -1;
  m_HDR = false;
  m_Aspect = 1.0f;
  // The fields above were written directly, not through the setters that raise these flags.
  m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
  Super::CheckConsistency();
  if (m_RenderingPath < -1)
    m_RenderingPath = -1;
  if (m_RenderingPath > 2)
    m_RenderingPath = 2;
  // Near is corrected before far because far is measured from it: a perspective camera with near
  // 0.005 and far 0.001 ends with 0.01 and 0.02. An orthographic camera may keep a near distance
  // of zero or below.
  if (!m_Orthographic && m_NearClip < 0.01f)
    m_NearClip = 0.01f;
  if (m_FarClip < m_NearClip + 0.01f)
    m_FarClip = m_NearClip + 0.01f;
}

void Camera::ReaddToRenderManager()
{
  if (RenderManager* manager = GetRenderManagerPtr())
  {
    manager->RemoveCamera(this);
    manager->AddCamera(this);
  }
}

void Camera::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if ((reason & kAwakeDidLoad) == 0 && IsAddedToManager())
    ReaddToRenderManager();
  // Fields may have been changed without the setters before an awake, so nothing cached is relied
  // on from here.
  m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
  if (m_ImplicitAspect)
    UpdateImplicitAspect();
  ConvertClearFlags();
  if (m_HDR)
    CheckHDRSupport();
}

void Camera::CheckHDRSupport() const
{
  // The path the camera will draw with: a deferred one this device cannot run is forward.
  const int path = GetRenderingPath();
  QualitySettings* quality = GetQualitySettings();
  if (quality != nullptr && quality->GetCurrent().antiAliasing > 0 && path == 1)
    WarningStringWithInstanceID("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.", GetInstanceID());
  // Asked as the render asks it: a device whose HDR buffers are of another format
  // than half floats still draws this camera in HDR.
  if (!SupportsHDRRenderTextureFormat())
    WarningStringWithInstanceID("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", GetInstanceID());
}

void Camera::ConvertClearFlags()
{
  // Values 1 to 4 are kept as they are. Anything else is mapped to a named mode below, and a value
  // that matches no case, such as 7, becomes the skybox.
  if (m_ClearFlags >= 1 && m_ClearFlags <= 4)
    return;
  // Old data with a skybox to show keeps the skybox, whatever its stored bits say.
  GameObject* go = GetGameObjectPtr();
  Skybox* skybox = go != nullptr ? go->QueryComponent<Skybox>() : nullptr;
  RenderSettings* settings = GetRenderSettingsPtr();
  if (skybox != nullptr && skybox->GetEnabled() && settings != nullptr && settings->GetSkyboxMaterial() != nullptr && !m_Orthographic)
    m_ClearFlags = kCameraClearSkybox;
  else if (m_ClearFlags == 0x100)
    m_ClearFlags = kCameraClearDepthOnly;
  else if (m_ClearFlags == 0x4000 || m_ClearFlags == 0x4100)
    m_ClearFlags = kCameraClearSolidColor;
  else if (m_ClearFlags == 0)
    m_ClearFlags = kCameraClearDontClear;
  else
    m_ClearFlags = kCameraClearSkybox;
}

void Camera::AddToUpdateLists()
{
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->AddCamera(this);
  if (m_ImplicitAspect)
    UpdateImplicitAspect();
  // Starts from rest at the present position. Otherwise the first render would take the whole jump
  // from the last remembered position as movement within one frame.
  m_LastPosition = GetPosition();
  m_Velocity = Vector3f(0, 0, 0);
}

void Camera::RemoveFromUpdateLists()
{
  // The camera can be removed before its first cull, so the culler is created on demand here as
  // well as in CustomCull.
  if (!m_Culler)
    m_Culler = std::make_unique<Culler>();
  m_Culler->Flush();
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->RemoveCamera(this);
}

Transform* Camera::GetTransformPtr() const
{
  GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

Vector3f Camera::GetPosition() const
{
  Transform* t = GetTransformPtr();
  return t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
}

// The projection does not depend on the transform, so its flag stays as it is and the next clip
// matrix can reuse the cached projection.
void Camera::MarkTransformDirty()
{
  m_DirtyWorldToCameraMatrix = true;
  m_DirtyWorldToClipMatrix = true;
}

namespace
{
  void MarkProjection(bool& projection, bool& clip)
  {
    projection = true;
    clip = true;
  }
}

// These setters change the field even while a matrix given to SetProjectionMatrix is in force, but
// that matrix stays in use: GetProjectionMatrix rebuilds only while the projection is implicit.
void Camera::SetNear(float v) { m_NearClip = v; MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix); }
void Camera::SetFar(float v) { m_FarClip = v; MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix); }
void Camera::SetFov(float v) { m_FieldOfView = v; MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix); }
void Camera::SetOrthographic(bool v) { m_Orthographic = v; MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix); }
void Camera::SetOrthographicSize(float v) { m_OrthographicSize = v; MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix); }

void Camera::SetAspect(float aspect)
{
  m_Aspect = aspect;
  MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix);
  // From here on window and viewport changes leave the aspect alone, until ResetAspect makes it
  // automatic again.
  m_ImplicitAspect = false;
}

void Camera::UpdateImplicitAspect()
{
  // The ratio comes from the clipped pixel rectangle, not from the whole window: the left half of
  // a 1920 by 1080 window is 960 by 1080 and gives 0.889.
  Rectf r = GetPixelRect();
  m_Aspect = r.width / r.height;
  MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix);
  m_ImplicitAspect = true;
}

void Camera::ResetAspect()
{
  UpdateImplicitAspect();
}

void Camera::WindowSizeHasChanged()
{
  if (m_ImplicitAspect)
    UpdateImplicitAspect();
}

void Camera::SetDepth(float depth)
{
  m_Depth = depth;
  GameObject* go = GetGameObjectPtr();
  if (go != nullptr && go->IsActive() && GetEnabled())
  {
    // Goes out of the lists and back in, so that the manager places the camera by its new depth.
    // As a side effect this flushes the culler and sets the velocity to zero.
    RemoveFromUpdateLists();
    AddToUpdateLists();
  }
}

bool Camera::SetLayerCullDistances(const float* values, int count)
{
  // One distance per layer, 32 in all; any other count is refused and the old distances stay.
  if (values == nullptr || count != 32)
    return false;
  std::memcpy(m_LayerFarCullDistances, values, sizeof(m_LayerFarCullDistances));
  return true;
}

void Camera::SetReplacementShader(int shaderInstanceID, const char* tag)
{
  // Only the instance ID is kept. Render looks the shader up for each draw, so no pointer to it is
  // held between frames.
  m_ReplacementShader = shaderInstanceID;
  m_ReplacementTag = MakeEngineString(tag != nullptr ? tag : "");
}

Texture* Camera::GetTargetTexture() const
{
  return m_TargetTexture.Get();
}

void Camera::SetTargetTexture(Texture* texture)
{
  SetTargetTextureInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

void Camera::SetTargetTextureInstanceID(int instanceID)
{
  // Setting the same target again must stay cheap and must not move the camera in the manager's
  // lists.
  if (instanceID == m_TargetTexture.GetInstanceID())
    return;
  RenderManager* manager = GetRenderManagerPtr();
  // Both facts are taken before the change: the line after them overwrites the old target, and the
  // re-listing takes the camera out of the manager for a moment.
  bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
  bool hadTexture = m_TargetTexture.Get() != nullptr;
  m_TargetTexture.SetInstanceID(instanceID);
  if (IsAddedToManager())
    ReaddToRenderManager();
  // Moving the current camera from one texture to another makes it current again after the
  // re-listing. A change from or to the screen does not.
  if (wasCurrent && hadTexture && m_TargetTexture.Get() != nullptr)
    manager->SetCurrentCamera(this);
}

void Camera::CopyFrom(const Camera& other)
{
  Transform* mine = GetTransformPtr();
  Transform* theirs = other.GetTransformPtr();
  if (mine != nullptr && theirs != nullptr)
  {
    // Position and rotation are copied in world space, so the camera stands in the same place even
    // under a different parent; the scale is copied as a local value.
    mine->SetLocalScale(theirs->GetLocalScale());
    mine->SetPositionAndRotation(theirs->GetPosition(), theirs->GetRotation());
  }
  GameObject* go = GetGameObjectPtr();
  GameObject* otherGo = other.GetGameObjectPtr();
  if (go != nullptr && otherGo != nullptr)
    go->SetLayer(otherGo->GetLayer());
  m_ClearFlags = other.m_ClearFlags;
  m_BackGroundColor = other.m_BackGroundColor;
  m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
  m_CullingMask = other.m_CullingMask;
  m_Velocity = other.m_Velocity;
  m_LastPosition = other.m_LastPosition;
  m_OrthographicSize = other.m_OrthographicSize;
  m_FieldOfView = other.m_FieldOfView;
  m_NearClip = other.m_NearClip;
  m_FarClip = other.m_FarClip;
  m_Aspect = other.m_Aspect;
  m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
  m_ProjectionMatrix = other.m_ProjectionMatrix;
  m_WorldToClipMatrix = other.m_WorldToClipMatrix;
  // Each flag travels with the matrix it describes: a stale matrix copied without its raised flag
  // would be taken as current.
  m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
  m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
  m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
  m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
  m_ImplicitAspect = other.m_ImplicitAspect;
  m_Orthographic = other.m_Orthographic;
  m_CurrentTargetTexture = other.m_CurrentTargetTexture;
  m_ReplacementShader = other.m_ReplacementShader;
  m_ReplacementTag = other.m_ReplacementTag;
  m_DepthTextureMode = other.m_DepthTextureMode;
  // Through the setters, so that the camera is listed where its new target and
  // depth put it (a plain copy would leave it in the old list and place).
  SetTargetTextureInstanceID(other.m_TargetTexture.GetInstanceID());
  // SetDepth re-lists an active camera and zeroes its velocity, so it is skipped when the depth is
  // already equal.
  if (m_Depth != other.m_Depth)
    SetDepth(other.m_Depth);
}

// ---- Matrices ----

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
  // Both conditions matter. A matrix given to SetWorldToCameraMatrix is returned unchanged even
  // when the transform has moved and raised the dirty flag, until ResetWorldToCameraMatrix makes
  // the view implicit again.
  if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
  {
    Matrix4x4f worldToLocal;
    if (Transform* t = GetTransformPtr())
      t->GetWorldToLocalMatrixNoScale(worldToLocal);
    else
      worldToLocal.ResetToIdentity();
    Matrix4x4f flip;
    flip.MakeScale(Vector3f(1.0f, 1.0f, -1.0f));
    // The flip is applied after the move into local space. A point 5 units in front of the
    // transform has local z 5 and camera z -5, so in camera space the view runs along negative z.
    m_WorldToCameraMatrix = flip * worldToLocal;
    m_DirtyWorldToCameraMatrix = false;
  }
  return m_WorldToCameraMatrix;
}

// Keyed on the bits of the matrix itself, so no path that sets it has to drop the inverse.
bool Camera::CachedInverse(const Matrix4x4f& m, InverseCache& cache, Matrix4x4f& out)
{
  // A bitwise comparison: 0.0 and -0.0 count as different, which costs one more inversion but
  // never returns a wrong inverse. A matrix that cannot be inverted is remembered too, so it is
  // not tried again on each call.
  if (!cache.valid || std::memcmp(m.m_Data, cache.source.m_Data, sizeof(m.m_Data)) != 0)
  {
    cache.source = m;
    cache.invertible = InvertGeneralMatrix(m, cache.inverse);
    cache.valid = true;
  }
  // Written even when the inversion failed, so callers must test the result before they use it.
  out = cache.inverse;
  return cache.invertible;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
  Matrix4x4f out;
  // A view matrix without an inverse yields the identity, so callers always receive a usable
  // matrix.
  if (!CachedInverse(GetWorldToCameraMatrix(), m_CameraToWorld, out))
    out.ResetToIdentity();
  return out;
}

Matrix4x4f Camera::GetProjectionMatrixWithNearFar(float zNear, float zFar) const
{
  Matrix4x4f m;
  // The orthographic size is half the height of the view: size 5 with aspect 2 covers -10 to 10
  // across and -5 to 5 up.
  if (m_Orthographic)
    m.MakeOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, zNear, zFar);
  else
    m.MakePerspective(m_FieldOfView, m_Aspect, zNear, zFar);
  return m;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
  if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
  {
    m_ProjectionMatrix = GetProjectionMatrixWithNearFar(m_NearClip, m_FarClip);
    m_DirtyProjectionMatrix = false;
  }
  return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
  if (m_DirtyWorldToClipMatrix)
  {
    // The two getters refresh their own matrices first, so raising the clip flag along with the
    // others is enough; a change that left this flag down would leave an old product in use.
    m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
    m_DirtyWorldToClipMatrix = false;
  }
  return m_WorldToClipMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
  m_WorldToCameraMatrix = matrix;
  m_ImplicitWorldToCameraMatrix = false;
  // The view flag is left alone, since the explicit matrix is returned whatever its state. The
  // combined matrix depends on the view and must be rebuilt.
  m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
  m_ImplicitWorldToCameraMatrix = true;
  // The cached matrix still holds the explicit value, so it has to be marked for rebuilding from
  // the transform.
  m_DirtyWorldToCameraMatrix = true;
  m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
  m_ProjectionMatrix = matrix;
  m_ImplicitProjectionMatrix = false;
  m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
  m_ImplicitProjectionMatrix = true;
  m_DirtyProjectionMatrix = true;
  m_DirtyWorldToClipMatrix = true;
}

namespace
{
  // A sheared or off-centre projection, for example one with a value at row 0, column 2, has such
  // an entry. The near and far getters then return the clip fields and do not read the planes from
  // the matrix.
  bool HasOffDiagonal3x3(const Matrix4x4f& m)
  {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        if (r != c && m.Get(r, c) != 0.0f)
          return true;
    return false;
  }
}

float Camera::GetProjectionNear() const
{
  if (m_ImplicitProjectionMatrix)
    return m_NearClip;
  const Matrix4x4f& m = GetProjectionMatrix();
  if (HasOffDiagonal3x3(m))
    return m_NearClip;
  // The near plane is row 2 plus row 3 of the matrix. For near 1 and far 3, row 2 ends in -2, -3
  // and row 3 in -1, 0, so the sum is z -3 with constant -3, and -(-3) / 3 gives 1.
  Vector3f n(m.Get(2, 0) + m.Get(3, 0), m.Get(2, 1) + m.Get(3, 1), m.Get(2, 2) + m.Get(3, 2));
  float len = Magnitude(n);
  float value = -(m.Get(2, 3) + m.Get(3, 3)) / len;
  // A matrix without a near plane keeps the distance last found.
  if (len > 0.0f && IsFinite(value))
    m_LastProjectionNear = value;
  return m_LastProjectionNear;
}

float Camera::GetProjectionFar() const
{
  if (m_ImplicitProjectionMatrix)
    return m_FarClip;
  const Matrix4x4f& m = GetProjectionMatrix();
  if (HasOffDiagonal3x3(m))
    return m_FarClip;
  // The far plane is row 3 minus row 2. With the same near 1 and far 3 this is z -1 - (-2) = 1
  // with constant 0 - (-3) = 3, and 3 / 1 gives 3. A zero length or a value that is not finite
  // keeps the last distance found.
  Vector3f n(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
  float len = Magnitude(n);
  float value = (m.Get(3, 3) - m.Get(2, 3)) / len;
  if (len > 0.0f && IsFinite(value))
    m_LastProjectionFar = value;
  return m_LastProjectionFar;
}

// ---- Rectangles ----

Rectf Camera::GetTargetRect(bool screenViewport) const
{
  // A target texture decides the size whatever the caller asked for; screenViewport only chooses
  // between the manager's two rectangles.
  if (Texture* texture = m_TargetTexture.Get())
    return Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
  RenderManager* manager = GetRenderManagerPtr();
  // Without a manager there is no window to ask, and a fixed size keeps the aspect and the
  // conversions computable.
  if (manager == nullptr)
    return Rectf(0, 0, 128, 128);
  if (screenViewport)
    return manager->GetCameraScreenRect();
  return manager->GetWindowRect();
}

Rectf Camera::GetPixelRect() const
{
  Rectf target = GetTargetRect(false);
  // Pixel rectangles are relative to the target, so its origin is dropped; GetScreenViewportRect
  // keeps it.
  target.x = target.y = 0.0f;
  const Rectf& v = m_NormalizedViewPortRect;
  Rectf r(v.x * target.width, v.y * target.height, v.width * target.width, v.height * target.height);
  // A normalized rectangle may reach outside 0 to 1. With x 0.5 and width 1 on an 800 pixel wide
  // target, the 800 pixels from 400 on are cut to the 400 that fit.
  r.IntersectWith(target);
  return r;
}

Rectf Camera::GetScreenViewportRect() const
{
  Rectf target = GetTargetRect(true);
  const Rectf& v = m_NormalizedViewPortRect;
  Rectf r(target.x + v.x * target.width, target.y + v.y * target.height, v.width * target.width, v.height * target.height);
  r.IntersectWith(target);
  return r;
}

Rectf Camera::GetRenderRect() const
{
  // While drawing goes to a texture other than the camera's own target, that whole texture is the
  // render area and the normalized viewport does not apply.
  if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != m_TargetTexture.Get())
    return Rectf(0, 0, float(m_CurrentTargetTexture->GetDataWidth()), float(m_CurrentTargetTexture->GetDataHeight()));
  return GetScreenViewportRect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
  m_NormalizedViewPortRect = rect;
  if (m_ImplicitAspect)
    UpdateImplicitAspect();
}

void Camera::SetPixelRect(const Rectf& rect)
{
  Rectf target = GetTargetRect(false);
  float w = target.width, h = target.height;
  // A target without area cannot be divided by. The empty rectangle stored instead makes
  // IsValidToRender refuse the camera.
  if (w > 0.0f && h > 0.0f)
    m_NormalizedViewPortRect = Rectf(rect.x / w, rect.y / h, rect.width / w, rect.height / h);
  else
    m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
  if (m_ImplicitAspect)
    UpdateImplicitAspect();
}

bool Camera::IsValidToRender() const
{
  const Rectf& v = m_NormalizedViewPortRect;
  // The rectangle needs some area and must overlap the 0 to 1 square. One with x -0.5 and width
  // 0.5 only touches the edge, since its right side is at 0, and is refused.
  if (v.width <= 0.00001f || v.height <= 0.00001f)
    return false;
  if (v.x >= 1.0f || v.x + v.width <= 0.0f)
    return false;
  if (v.y >= 1.0f || v.y + v.height <= 0.0f)
    return false;
  if (m_NearClip >= m_FarClip)
    return false;
  if (m_Orthographic)
  {
    if (std::fabs(m_OrthographicSize) < 0.000001f)
      return false;
  }
  else
  {
    // A perspective projection divides by depth, so near must lie in front of the camera; an
    // orthographic one may start at or behind it.
    if (m_NearClip <= 0.0f)
      return false;
    if (std::fabs(m_FieldOfView) < 0.000001f)
      return false;
  }
  return true;
}

// ---- Conversions ----

Rectf Camera::GetDeviceViewport(const Rectf& pixelRect) const
{
  PixelRect r = RoundRectToPixels(pixelRect);
  return Rectf(float(r.x), float(r.y), float(r.width), float(r.height));
}

Vector3f Camera::WorldToScreenPointRect(const Vector3f& point, const Rectf& viewport, bool* ok) const
{
  Vector4f clip = GetWorldToClipMatrix().MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
  // A w of nearly 0 means that the point lies in the plane through the eye, where the division has
  // no result. The returned zero vector looks like a real point, so callers who care must pass ok.
  if (std::fabs(clip.w) <= 0.0000001f)
  {
    if (ok != nullptr)
      *ok = false;
    return Vector3f(0, 0, 0);
  }
  float x = clip.x / clip.w, y = clip.y / clip.w;
  Vector3f out;
  // Maps -1 to 1 onto the viewport: x 0 in a viewport 200 pixels wide that starts at 10 gives 1 *
  // 200 * 0.5 + 10 = 110.
  out.x = (x + 1.0f) * viewport.width * 0.5f + viewport.x;
  out.y = (y + 1.0f) * viewport.height * 0.5f + viewport.y;
  Vector3f forward = GetCameraToWorldMatrix().GetAxisZ();
  // Depth is in world units along the view direction, not the 0 to 1 device depth. The z axis of
  // the camera-to-world matrix points backwards, hence the minus: points in front come out
  // positive.
  out.z = -Dot(forward, point - GetPosition());
  if (ok != nullptr)
    *ok = true;
  return out;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
  return WorldToScreenPointRect(point, GetDeviceViewport(GetPixelRect()), ok);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
  Vector3f s = WorldToScreenPoint(point);
  Rectf r = GetPixelRect();
  return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

Vector3f Camera::ScreenToWorldPointRect(const Vector3f& point, const Rectf& viewport, bool* ok) const
{
  if (ok != nullptr)
    *ok = false;
  Matrix4x4f clipToWorld;
  if (!CachedInverse(GetWorldToClipMatrix(), m_ClipToWorld, clipToWorld))
    return Vector3f(0, 0, 0);
  // The pixel goes back to the -1 to 1 range with a fixed device depth. Any depth inside the view
  // would do, since the point is only used to find the line through the pixel; the wanted distance
  // is applied at the end.
  Vector4f ndc(2.0f * (point.x - viewport.x) / viewport.width - 1.0f, 2.0f * (point.y - viewport.y) / viewport.height - 1.0f, 0.95f, 1.0f);
  Vector4f h = clipToWorld.MultiplyVector4(ndc);
  if (h.w == 0.0f || !IsFinite(h.w))
    return Vector3f(0, 0, 0);
  Vector3f p(h.x / h.w, h.y / h.w, h.z / h.w);
  Vector3f position = GetPosition();
  Vector3f forward = GetCameraToWorldMatrix().GetAxisZ();
  // Depth of that helper point along the view direction. When it is almost 0 the division by t
  // below has no usable result.
  float t = -Dot(forward, p - position);
  if (std::fabs(t) < 0.000001f)
    return Vector3f(0, 0, 0);
  if (ok != nullptr)
    *ok = true;
  // A bottom row of 0, 0, 0, 1 in the inverse means that w does not change with the point, so all
  // view lines are parallel. Testing the matrix and not m_Orthographic also covers a custom
  // projection.
  bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f &&
                      clipToWorld.Get(3, 3) == 1.0f;
  // Parallel lines: the point slides along the view axis. With t 50 and a wanted depth of 10 it
  // moves 40 units back towards the camera.
  if (orthographic)
    return p + forward * (t - point.z);
  // All lines meet at the camera, so the offset is scaled: with t 50 and a wanted depth of 10, a
  // fifth of the way from the camera to the helper point.
  return position + (p - position) * (point.z / t);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok) const
{
  return ScreenToWorldPointRect(point, GetDeviceViewport(GetPixelRect()), ok);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
  return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
  Rectf r = GetPixelRect();
  return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
  Rectf r = GetPixelRect();
  return Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
  bool ok1 = false, ok2 = false;
  // Two points under the same pixel, one unit of depth apart, give the direction. This works for
  // both projections, and the ray starts on the near plane, not at the camera position.
  Vector3f p1 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip), &ok1);
  Vector3f p2 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip + 1.0f), &ok2);
  if (!ok1 || !ok2)
    return Ray(GetPosition(), Vector3f(0, 0, 1));
  return Ray(p1, Normalize(p2 - p1));
}

Ray Camera::ViewportPointToRay(const Vector2f& point) const
{
  // The depth of 0 is not used: ScreenPointToRay takes only x and y.
  Vector3f s = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0f));
  return ScreenPointToRay(Vector2f(s.x, s.y));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
  Matrix4x4f inverse;
  if (!InvertGeneralMatrix(GetProjectionMatrix(), inverse))
    return Vector3f(0, 0, point.z);
  Vector4f h = inverse.MultiplyVector4(Vector4f(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * ((point.z - m_NearClip) / m_FarClip) - 1.0f, 1.0f));
  if (std::fabs(h.w) <= 0.0000001f)
    return Vector3f(0, 0, point.z);
  return Vector3f(h.x / h.w, h.y / h.w, point.z);
}

float Camera::GetFarPlaneWorldWidth() const
{
  Rectf r = GetPixelRect();
  // Measures between two corners on one edge of the view at the far distance, so it follows the
  // aspect and any custom matrix. If the conversions fail, both points are zero and so is the
  // width.
  Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
  Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
  return Magnitude(b - a);
}

// ---- Culling ----

namespace
{
  // After a script call inside a cull or render: a camera the script destroyed ends the
  // pass there, with the render depth as the pass found it.
  bool EndIfDestroyed(int id, const Camera* camera)
  {
    // The ID has to be read before the script call, because afterwards the camera may no longer
    // exist and its members must not be touched. On a true result the depth is already lowered, so
    // the caller just returns.
    if (IsStillAlive(id, camera))
      return false;
    AdjustCameraRenderDepth(-1);
    return true;
  }
}

bool Camera::Cull()
{
  return CustomCull(*this, false, m_OcclusionCulling);
}

bool Camera::CustomCull(Camera& parameterCamera, bool force, bool useOcclusion)
{
  // Emptied before any early exit, so that a following Render cannot draw nodes from an older
  // cull.
  m_VisibleNodes.clear();
  // Nothing to see is not a failure: the result is true with an empty list, and Render makes the
  // same test and draws nothing.
  if (!IsValidToRender())
    return true;
  const int id = GetInstanceID();
  AdjustCameraRenderDepth(1);
  auto destroyed = [&] { return EndIfDestroyed(id, this); };
  MessageArgument none;
  SendEngineMessage(kPreCull, none);
  if (destroyed())
    return false;
  CullingParameters parameters;
  // The view, planes and mask come from parameterCamera, while the visible list, the culler and
  // the one-frame renderers belong to this camera. They differ only when a caller passes another
  // camera.
  parameterCamera.CalculateCullingParameters(parameters, useOcclusion);
  // Terrains queue their visible patches as this camera's one-frame renderers.
  MonoMethod* cullTerrains = GetCommonScriptingClasses().cullAllTerrains;
  // The script class comes first and the native host is asked only when there is none. An empty
  // culling mask skips both, since no terrain layer could be visible.
  if (parameters.cullingMask != 0 && cullTerrains != nullptr)
  {
    int mask = int(parameters.cullingMask);
    void* arguments[] = {&mask};
    InvokeStaticMonoMethod(cullTerrains, arguments);
    if (destroyed())
      return false;
  }
  else if (const TerrainCullHost* host = GetTerrainCullHost(); parameters.cullingMask != 0 && host != nullptr && host->cullTerrains != nullptr)
    host->cullTerrains(*this, int(parameters.cullingMask));
  GameObject* go = GetGameObjectPtr();
  // Tested after the script calls, which may have switched the camera off. A disabled camera that
  // is not forced still returns true, with an empty visible list.
  if ((go != nullptr && go->IsActive() && GetEnabled()) || force)
  {
    if (!m_Culler)
      m_Culler = std::make_unique<Culler>();
    if (!m_Culler->Cull(parameters, &m_IntermediateRenderers, m_VisibleNodes))
    {
      // The destroyed test is not what ends the pass here, so the depth must be lowered by hand.
      AdjustCameraRenderDepth(-1);
      return false;
    }
  }
  AdjustCameraRenderDepth(-1);
  return true;
}

void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& matrix, float farDistance, float& baseDistance,
                                    bool forceCameraAxisPlanes) const
{
  ExtractPlanesFromMatrix(matrix, planes);
  // An explicit view matrix need not agree with the transform, so the planes are taken from the
  // matrix. The base is then what remains of the far plane's constant after the far distance: 1005
  // - 1000 = 5.
  if (!m_ImplicitWorldToCameraMatrix && !forceCameraAxisPlanes)
  {
    baseDistance = planes[kPlaneFrustumFar].distance - farDistance;
    return;
  }
  Vector3f f = -GetCameraToWorldMatrix().GetAxisZ();
  // Near and far are rebuilt from the position and the view axis. For a camera at z 5 looking
  // along z, with near 0.3 and far 1000, the constants are -5.3 and 1005, so points from z 5.3 to
  // z 1005 pass. The base is 5, as on the other path.
  Vector3f c = GetPosition();
  float fc = Dot(f, c);
  planes[kPlaneFrustumNear] = Plane(f, -fc - m_NearClip);
  planes[kPlaneFrustumFar] = Plane(-f, fc + farDistance);
  baseDistance = fc;
}

void Camera::CalculateCullingParameters(CullingParameters& p, bool useOcclusion) const
{
  p.worldToClipMatrix = GetWorldToClipMatrix();
  p.position = GetPosition();
  Plane planes[6];
  float base = 0.0f;
  CalculateFrustumPlanes(planes, p.worldToClipMatrix, m_FarClip, base, false);
  // Must run before the choice of layer culling, because it sets layerCull to none.
  SetupCullingParameters(p, useOcclusion, planes, 6);
  if (m_LayerCullSpherical)
  {
    // Spherical culling measures from the camera itself, so the distances go over as they are,
    // zeros included. The planar case needs them measured along the view axis from the world
    // origin.
    std::memcpy(p.layerFarCullDistances, m_LayerFarCullDistances, sizeof(p.layerFarCullDistances));
    p.layerCull = kLayerCullSpherical;
  }
  else
  {
    CalculateFarCullDistances(p.layerFarCullDistances, base);
    p.layerCull = kLayerCullPlanar;
  }
}

void Camera::SetupCullingParameters(CullingParameters& p, bool useOcclusion, const Plane* planes, int planeCount) const
{
  p.lodPosition = GetPosition();
  p.lodFieldOfView = m_FieldOfView;
  p.orthoSize = m_OrthographicSize;
  p.cameraPixelHeight = int(GetScreenViewportRect().height);
  // Planes beyond the fixed array in the parameters are dropped, which keeps the copy inside it.
  if (planeCount > kMaxCullingPlanes)
    planeCount = kMaxCullingPlanes;
  for (int i = 0; i < planeCount; ++i)
    p.cullingPlanes[i] = planes[i];
  p.cullingPlaneCount = planeCount;
  p.layerCull = kLayerCullNone;
  p.isOrthographic = m_Orthographic;
  p.useOcclusionCulling = useOcclusion;
  p.cullingMask = m_CullingMask.m_Bits;
  p.lodMasks = nullptr;
  p.occlusionScratch = nullptr;
}

void Camera::CalculateFarCullDistances(float distances[32], float baseDistance) const
{
  for (int i = 0; i < 32; ++i)
  {
    float d = m_LayerFarCullDistances[i];
    // Adding the base turns a distance from the camera into a position along the view axis: a
    // limit of 100 with base 5 becomes 105. A layer set to 0 with far 1000 gets 1005, the far
    // plane itself.
    distances[i] = (d != 0.0f ? d : m_FarClip) + baseDistance;
  }
}

// ---- Rendering ----

int Camera::GetRenderingPath() const
{
  // The steps run downwards, so one call can fall twice: path 2 without vertex and fragment
  // programs first becomes 1 and then 0. Path 2 also needs a perspective camera. The stored
  // setting is not changed, so callers must use this result and not m_RenderingPath.
  int path = m_RenderingPath;
  if (path == -1)
  {
    PlayerSettings* settings = GetPlayerSettings();
    path = settings != nullptr ? settings->GetRenderingPath() : 1;
  }
  // The caps have no shader model; vertex and fragment programs stand for model 2.0.
  const bool shaderModel2 = gGraphicsCaps.hasVertexPrograms && gGraphicsCaps.hasFragmentPrograms;
  if (path == 2 && !(!m_Orthographic && shaderModel2 && gGraphicsCaps.hasRenderToTexture && RenderTexture::IsEnabled() &&
                     gGraphicsCaps.supportsRenderTextureFormat[1] && gGraphicsCaps.hasRenderTargetStencil && gGraphicsCaps.hasTwoSidedStencil))
    path = 1;
  if (path == 1 && !shaderModel2)
    path = 0;
  return path;
}

void Camera::SetCameraShaderProperties()
{
  GfxDevice& device = GetGfxDevice();
  BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  // A name that is not among the built-in parameters is passed over without a message.
  auto vec = [&](const char* name, const Vector4f& v) {
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
      values.SetVectorParam(index, v);
  };
  auto mat = [&](const char* name, const Matrix4x4f& m) {
    int index = -1;
    if (FindBuiltinMatrixParam(name, &index))
      values.SetMatrixParam(index, m);
  };
  Transform* t = GetTransformPtr();
  const Vector3f position = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
  vec("_WorldSpaceCameraPos", Vector4f(position.x, position.y, position.z, 0));
  // Taken from the transform without the z flip of GetWorldToCameraMatrix, and not affected by an
  // explicit view matrix. Shaders thus receive a space whose positive z points forward.
  Matrix4x4f worldToCamera = Matrix4x4f::Identity(), cameraToWorld = Matrix4x4f::Identity();
  if (t != nullptr)
  {
    t->GetWorldToLocalMatrixNoScale(worldToCamera);
    t->GetLocalToWorldMatrixNoScale(cameraToWorld);
  }
  mat("_WorldToCamera", worldToCamera);
  mat("_CameraToWorld", cameraToWorld);
  TimeManager* time = GetTimeManagerPtr();
  const float s = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
  const float pi = 3.14159265f;
  // At 40 seconds this gives 2, 40, 80 and 120.
  vec("_Time", Vector4f(s / 20.0f, s, 2 * s, 3 * s));
  vec("_SinTime", Vector4f(std::sin(s / 8), std::sin(s / 4), std::sin(s / 2), std::sin(s)));
  vec("_CosTime", Vector4f(std::cos(s / 8), std::cos(s / 4), std::cos(s / 2), std::cos(s)));
  // Wrapped at pi, so the values stay small however long the level has been running.
  vec("_PiTime", Vector4f(std::fmod(s, pi), std::fmod(2 * s, pi), std::fmod(3 * s, pi), std::fmod(4 * s, pi)));
  // Read from the projection in force, so a custom matrix gives shaders its own planes and not the
  // clip fields.
  const float n = GetProjectionNear(), f = GetProjectionFar();
  vec("_ProjectionParams", Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, 1.0f / f));
  const Rectf pixels = GetPixelRect();
  vec("_ScreenParams", Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));
  // With z as depth from 0 to 1, 1 / (x * z + y) is the distance as a part of far. For near 1 and
  // far 100, x is -99 and y 100: depth 0 gives 0.01 and depth 1 gives 1. The last two values are
  // the same, divided by far.
  vec("_ZBufferParams", Vector4f(1.0f - f / n, f / n, (1.0f - f / n) / f, (f / n) / f));
  // In linear space the middle grey is converted with the sRGB curve: 0.5 becomes about 0.214.
  const float grey = GetActiveColorSpace() == 1 ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
  vec("zentu_ColorSpaceGrey", Vector4f(grey, grey, grey, 0.5f));
}

Material* Camera::GetSkyboxMaterial() const
{
  GameObject* go = GetGameObjectPtr();
  // The camera's own Skybox component wins if it is enabled and has a material; in every other
  // case the scene's setting is used.
  if (Skybox* skybox = go != nullptr ? go->QueryComponent<Skybox>() : nullptr)
    if (skybox->GetEnabled())
      if (Material* material = skybox->GetMaterial())
        return material;
  RenderSettings* settings = GetRenderSettingsPtr();
  return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox()
{
  if (m_ClearFlags != kCameraClearSkybox)
    return;
  // The leading :: picks the free function. Without it the name would mean this method.
  if (Material* material = GetSkyboxMaterial())
    ::RenderSkybox(material, *this);
}

bool Camera::RenderToCubemap(RenderTexture* target, int faceMask)
{
  if (target == nullptr || !target->GetIsCubemap())
  {
    ErrorString("Render texture must be a cubemap");
    return false;
  }
  if (!gGraphicsCaps.hasCubeMaps || !gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.hasRenderToCubemap || gGraphicsCaps.noRenderToCubemap)
    return false;
  RenderCubemapFaces(target, nullptr, faceMask);
  return true;
}

bool Camera::RenderToCubemapTexture(Cubemap* cubemap, int faceMask)
{
  if (cubemap == nullptr)
  {
    ErrorString("Cubemap is null");
    return false;
  }
  if (cubemap->GetTextureFormat() != kTexFormatARGB32 && cubemap->GetTextureFormat() != kTexFormatRGB24)
  {
    ErrorString("Unsupported cubemap format - needs to be ARGB32 or RGB24");
    return false;
  }
  if (!gGraphicsCaps.hasCubeMaps || !gGraphicsCaps.hasRenderToTexture)
    return false;
  // There is no manager frame around this call to bring the renderers up to date, and the faces
  // below cull at once.
  UpdateAllRenderersOnUpdateList();
  const int size = cubemap->GetDataWidth();
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  // One flat buffer serves all faces, each being read back before the next is drawn. It belongs to
  // the pool and must be returned after use.
  RenderTexture* buffer = pool != nullptr ? pool->GetTempBuffer(size, size, 1, kRTFormatARGB32, false, true, 0) : nullptr;
  if (buffer == nullptr)
  {
    ErrorString("Error while rendering to cubemap - failed to get temporary render texture");
    return false;
  }
  RenderCubemapFaces(buffer, cubemap, faceMask);
  pool->ReleaseTempBuffer(buffer);
  cubemap->SetStoredColorSpace(1);
  // Done once after all faces are in, since rebuilding after each face would repeat the work.
  cubemap->RebuildMipsAndUpload();
  return true;
}

// The six face views from the camera's position. With `readInto` every face is drawn
// into the one flat `target` and read back into that face of the cube map; otherwise
// `target` is a cube render texture and each face is drawn into its own face.
void Camera::RenderCubemapFaces(RenderTexture* target, Cubemap* readInto, int faceMask)
{
  // The face views: rows of the rotation per face; the camera's own rotation does not enter.
  static const float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState matrices;
  matrices.Save();
  const int savedTarget = m_TargetTexture.GetInstanceID();
  // Fields that the faces change are saved here and put back after the loop. The raw aspect and
  // its automatic flag are both needed, as either alone would lose the user's choice.
  const float savedFov = m_FieldOfView, savedAspect = m_Aspect;
  const int savedPath = m_RenderingPath;
  const bool savedImplicitAspect = m_ImplicitAspect;
  SetTargetTextureInstanceID(target->GetInstanceID());
  m_FieldOfView = 90.0f;
  m_Aspect = 1.0f;
  // Keeps a window or viewport change during the faces from replacing the aspect of 1. Six views
  // of 90 degrees with aspect 1 meet exactly at their edges.
  m_ImplicitAspect = false;
  if (GetRenderingPath() == 2)
    m_RenderingPath = 1;
  // The field of view and aspect were written directly, so the cached projection must be marked
  // here, and once more when they are put back.
  MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix);
  Matrix4x4f translation;
  translation.MakeTranslation(-GetPosition());
  if (readInto != nullptr)
  {
    // The face views are plain rotations, while the camera's usual view also mirrors z. Triangles
    // therefore turn the other way on screen, and the back-face mode is switched for the length of
    // the faces.
    RenderTexture::SetActive(target, -1);
    device.SetUserBackfaceMode(true);
  }
  const int size = readInto != nullptr ? readInto->GetDataWidth() : 0;
  for (int face = 0; face < 6; ++face)
  {
    // One bit per face: a mask of 5 draws faces 0 and 2.
    if ((faceMask & (1 << face)) == 0)
      continue;
    if (readInto == nullptr)
    {
      m_TargetCubeFace = face;
      RenderTexture::SetActive(target, face);
      device.SetUserBackfaceMode(true);
    }
    // The third row is the opposite of the view direction. For face 0 it is -1, 0, 0, so a point
    // one unit along positive x gets camera z -1 and lies in front.
    Matrix4x4f rotation = Matrix4x4f::Identity();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        rotation.Get(r, c) = kFaceRows[face][r][c];
    // The translation acts first and puts the camera at the origin; the rotation then turns the
    // world to the face. The setter also marks the clip matrix, so each face is culled with its
    // own planes.
    SetWorldToCameraMatrix(rotation * translation);
    // A script that destroyed the camera leaves only the device state to put back.
    if (!CustomCull(*this, true, m_OcclusionCulling) || !Render(1 | 2))
    {
      RenderTexture::SetActive(nullptr);
      matrices.Restore();
      device.SetUserBackfaceMode(false);
      return;
    }
    // Must happen before the next face is drawn, because it overwrites the same buffer.
    if (readInto != nullptr)
      readInto->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
  }
  m_FieldOfView = savedFov;
  m_Aspect = savedAspect;
  m_RenderingPath = savedPath;
  m_ImplicitAspect = savedImplicitAspect;
  m_TargetCubeFace = -1;
  // Each face made the view explicit; this ties it to the transform again.
  ResetWorldToCameraMatrix();
  MarkProjection(m_DirtyProjectionMatrix, m_DirtyWorldToClipMatrix);
  SetTargetTextureInstanceID(savedTarget);
  RenderTexture::SetActive(nullptr);
  matrices.Restore();
  device.SetUserBackfaceMode(false);
}

void ClearRectWithFlags(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox, float depth, int stencil)
{
  // Clears everything unless a case below says less. A skybox mode without a skybox material
  // therefore also clears the colour, since nothing would be drawn over the old image.
  int clear = kGfxClearAll;
  if (clearFlags == kCameraClearSkybox && hasSkybox)
    clear = kGfxClearDepth | kGfxClearStencil;
  else if (clearFlags == kCameraClearDepthOnly)
    clear = kGfxClearDepth | kGfxClearStencil;
  else if (clearFlags == kCameraClearDontClear)
    clear = 0;
  if (clear == 0 || !HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  PixelRect r = RoundRectToPixels(rect);
  FlipRectForDevice(device, r);
  const float c[4] = {color.r, color.g, color.b, color.a};
  // The scissor limits the clear to the camera's own area, so that cameras sharing a target keep
  // each other's pixels. It is switched off again so that later drawing is not cut.
  device.SetScissorRect(r.x, r.y, r.width, r.height);
  device.Clear(clear, c, depth, stencil);
  device.DisableScissor();
}

void Camera::SetupRender(int renderFlags)
{
  // The target comes first; the projection, view and shader values that follow describe drawing
  // into it.
  SetupRenderTarget(renderFlags);
  if (!HasGfxDevice())
    return;
  GfxDevice& gfx = GetGfxDevice();
  gfx.SetProjectionMatrix(GetProjectionMatrix(), true);
  gfx.SetViewMatrix(GetWorldToCameraMatrix());
  SetCameraShaderProperties();
}

void Camera::Clear()
{
  const bool skybox = GetSkyboxMaterial() != nullptr;
  // Runs before the skybox, which fills the colour that this clear leaves alone in skybox mode.
  ClearRectWithFlags(int(m_ClearFlags), GetRenderRect(), m_BackGroundColor, skybox, 1.0f, 0);
  if (m_ClearFlags == kCameraClearSkybox && skybox && HasGfxDevice())
    RenderSkybox();
}

// Draws what the last cull left in m_VisibleNodes, so CustomCull has to run first. An explicit
// shader also switches off the script messages, the flares, the image effects and the end
// callback; the camera's own replacement shader switches off only the flares and script drawing.
bool Camera::Render(int renderFlags, Shader* replacement, const char* replacementTag)
{
  // A camera with no area, an empty depth range or no field of view draws nothing
  // (and above all clears nothing).
  if (!IsValidToRender())
    return true;
  // Every script call below may destroy the camera: the render then stops at once.
  const int id = GetInstanceID();
  auto destroyed = [&] { return EndIfDestroyed(id, this); };
  // Without an explicit shader the camera's own replacement shader, if any, draws.
  const bool explicitShader = replacement != nullptr;
  EngineString tag = MakeEngineString(replacementTag != nullptr ? replacementTag : "");
  if (!explicitShader)
  {
    replacement = dynamic_instanceID_cast<Shader>(m_ReplacementShader);
    tag = m_ReplacementTag;
  }
  // From here on each way out must lower the depth once: through destroyed() after script calls,
  // by hand on the other exits.
  AdjustCameraRenderDepth(1);
  Transform* t = GetTransformPtr();
  Vector3f position = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
  TimeManager* time = GetTimeManagerPtr();
  // A frame of no length moves nothing: no division by a zero delta time.
  const float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
  // Movement since the last render times the inverse frame time: 0.5 units in a frame of 0.02
  // seconds gives 0.5 * 50 = 25 units per second.
  m_Velocity = std::isfinite(invDelta) ? (position - m_LastPosition) * invDelta : Vector3f(0, 0, 0);
  m_LastPosition = position;

  RenderManager* manager = GetRenderManagerPtr();
  const bool device = HasGfxDevice();
  if (manager != nullptr)
    manager->SetCurrentCamera(this);
  if (device)
    UpdateDepthTextures();
  // Follows the depth textures, so that the target and matrices bound for the rest of the render
  // are those of this camera.
  if (device)
    SetupRender(renderFlags | (explicitShader ? 0 : 4));
  MessageArgument none;
  if (!explicitShader)
  {
    // Sent before the clear and the scene, so changes a script makes to the background or clear
    // mode still count for this frame.
    SendEngineMessage(kPreRender, none);
    if (destroyed())
      return false;
  }
  if (device)
  {
    const bool linear = GetActiveColorSpace() == 1;
    const ColorRGBAf background = linear ? GammaToLinearSpaceColor(m_BackGroundColor) : m_BackGroundColor;
    // Replacement drawing shows no skybox. Passing false makes the clear fill the colour as well,
    // where the skybox mode would otherwise leave the old image.
    const bool skybox = replacement == nullptr && GetSkyboxMaterial() != nullptr;
    // The clear writes in the target's colour space: an sRGB texture's own flag, else the
    // back buffer's (linear space).
    RenderTexture* active = RenderTexture::GetActive();
    GfxDevice& gfx = GetGfxDevice();
    // Switched on for the clear alone and off again right after it.
    gfx.SetSRGBWrite(active != nullptr ? active->GetSRGBReadWrite() : linear);
    ClearRectWithFlags(int(m_ClearFlags), GetRenderRect(), background, skybox, 1.0f, 0);
    gfx.SetSRGBWrite(false);
  }
  // A renderer destroyed by a script above is a voided record by now.
  if (device)
  {
    if (replacement != nullptr)
      RenderVisibleListWithReplacement(m_VisibleNodes, replacement, tag.c_str());
    else if (!m_RenderLoop->Run(GetRenderingPath(), m_VisibleNodes, false))
    {
      // A broken-off scene still returns its grab textures, which the normal path does further
      // down.
      ReleaseGrabTextures();
      AdjustCameraRenderDepth(-1);
      return false;
    }
    // The screen copies of this camera's grab passes go back to the pool.
    ReleaseGrabTextures();
    GetGfxDevice().SetNormalizationMode(0, false);
  }
  if (!explicitShader)
  {
    SendEngineMessage(kPostRender, none);
    if (destroyed())
      return false;
  }
  // A render asked for by a script runs its post-scene steps even on a disabled camera.
  const bool postScene = (renderFlags & 1) != 0 || GetEnabled();
  if (device && postScene && replacement == nullptr)
  {
    // Lens flares over the scene, then the scripts' own drawing, before the final image effects.
    RenderCameraFlares(*this);
    if (manager != nullptr)
    {
      manager->InvokeOnRenderObjectCallbacks();
      if (destroyed())
        return false;
    }
  }
  // The cast gives null when the camera has no target or a target of another texture class. Only
  // an explicit shader is excluded here, so image effects also run over the camera's own
  // replacement drawing.
  if (device && postScene && !explicitShader && !m_RenderLoop->RunImageEffects(dynamic_cast<RenderTexture*>(GetTargetTexture()), false))
  {
    AdjustCameraRenderDepth(-1);
    return false;
  }
  // Compared with the target in GetRenderRect. Once they are equal, the rectangle comes from the
  // viewport again.
  m_CurrentTargetTexture = GetTargetTexture();
  if (postScene && !explicitShader)
    if (void (*callback)(Camera&) = g_RenderEndCallback.Get())
      callback(*this);
  AdjustCameraRenderDepth(-1);
  // The one-frame renderers queued during the cull have been drawn now. They must not outlive the
  // frame, or the next cull would find them twice.
  IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
  m_RenderLoop->ReleaseTemporaryTextures();
  // Released after the image effects and the end callback, so both can still use the depth
  // textures.
  ReleaseDepthTextures();
  return true;
}

void CameraRenderState::Save()
{
  GfxDevice& device = GetGfxDevice();
  device.GetViewport(viewport);
  RenderTexture* active = RenderTexture::GetActive();
  // Instance IDs are stored, not pointers, because scripts may destroy the texture or the camera
  // before Restore runs.
  renderTexture = active != nullptr ? active->GetInstanceID() : 0;
  RenderManager* manager = GetRenderManagerPtr();
  Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  camera = current != nullptr ? current->GetInstanceID() : 0;
  view = device.GetViewMatrix();
  world = device.GetWorldMatrix();
  projection = device.GetProjectionMatrix();
}

void CameraRenderState::Restore() const
{
  Camera* saved = dynamic_instanceID_cast<Camera>(camera);
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->SetCurrentCamera(saved);
  // Brings back the camera's own target and shader values first. The saved texture, viewport and
  // matrices are set after it, as it would overwrite them.
  if (saved != nullptr)
    saved->SetupRender(0);
  RenderTexture::SetActive(dynamic_instanceID_cast<RenderTexture>(renderTexture), -1);
  GfxDevice& device = GetGfxDevice();
  device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  // Setting the view resets the world matrix: view first.
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection, false);
}

void RenderCameraNow(Camera& camera, int renderFlags, Shader* replacement, const char* replacementTag)
{
  // Bit 0 asks for the steps after the scene, so a disabled camera still gets its flares and image
  // effects.
  renderFlags |= 1;
  UpdateAllRenderersOnUpdateList();
  // A caller that passes flag 8 takes over the device state as the render leaves it. Without a
  // device there is nothing to save.
  const bool restore = (renderFlags & 8) == 0 && HasGfxDevice();
  CameraRenderState state;
  if (restore)
    state.Save();
  if (RenderManager* manager = GetRenderManagerPtr())
    manager->SetCurrentCamera(&camera);
  // An automatic aspect follows the current window.
  camera.WindowSizeHasChanged();
  // A script that destroys the camera ends the render; the saved state is restored.
  if (camera.CustomCull(camera, true, camera.GetUseOcclusionCulling()))
    camera.Render(renderFlags, replacement, replacementTag);
  if (restore)
    state.Restore();
}

// ---- Stored form ----

template<class TransferFunction>
void Camera::TransferVersion1(TransferFunction& transfer)
{
  // The order is that of the old record, with the viewport rectangle before the background colour;
  // the current form has them the other way round.
  transfer.Transfer(m_ClearFlags, "m_ClearFlags");
  transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
  transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
  // The record starts with its own defaults, such as near 0.1 and field of view 47, so a value the
  // data lacks becomes that default and not the camera's present one. The stored aspect is read
  // but not kept.
  CameraViewportV1 viewport;
  transfer.Transfer(viewport, "m_Viewport");
  m_NearClip = viewport.nearClip;
  m_FarClip = viewport.farClip;
  m_FieldOfView = viewport.fov;
  m_Orthographic = viewport.orthographic;
  m_OrthographicSize = viewport.orthographicSize;
  transfer.Transfer(m_Depth, "m_Depth");
  transfer.Transfer(m_CullingMask, "m_CullingMask");
}

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Old data is read completely by TransferVersion1. The return keeps the current fields from
    // being looked up in it, so the target texture and HDR flag keep their values.
    if (transfer.IsStoredVersion(1))
    {
      TransferVersion1(transfer);
      return;
    }
  }
  // A reference visitor needs no plain values; after the base class, the target texture is the one
  // field it is shown.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", TransferMetaFlags(0x800));
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", TransferMetaFlags(0x800));
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", TransferMetaFlags(0x800));
    transfer.Transfer(m_Orthographic, "orthographic");
    // The bool takes one byte, so the stream is padded to keep the float after it on a multiple of
    // 4.
    transfer.AlignTo4();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
  }
  transfer.TransferWithTypeString(m_TargetTexture, "m_TargetTexture", RenderTextureReferenceTypeName());
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(m_HDR, "m_HDR");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)
