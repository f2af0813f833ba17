#pragma once
// The component through which the scene is seen: its stored settings, its three
// lazily rebuilt matrices, its pixel rectangles, the conversions between world,
// screen and viewport points, and its culling (the culler and visible list).
// Main thread only.

#include <memory>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

class CameraRenderLoop;
class Cubemap;
class Culler;
class Material;
class RenderTexture;
class Shader;
class Texture;
class Transform;
struct ImageFilter;
struct RenderQueueEntry;

enum CameraClearFlags
{
  kCameraClearSkybox = 1,
  kCameraClearSolidColor = 2,
  kCameraClearDepthOnly = 3,
  kCameraClearDontClear = 4
};

// Clears the rectangle (bottom-left pixels of the current target) by camera clear
// flags: skybox -> depth and stencil when there is a skybox, else everything; depth
// only -> depth and stencil; don't clear -> nothing; any other value -> everything.
// The clear is scissored to the rectangle, so other cameras' pixels stay.
void ClearRectWithFlags(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox, float depth, int stencil);

class Camera : public Behaviour
{
  DECLARE_ENGINE_CLASS(Camera, Behaviour, 20)
  DECLARE_OBJECT_SERIALIZE()
public:
  Camera(MemoryLabel label, CreationKind kind);
  ~Camera() override;

  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void CheckConsistency() override;
  void Awake(AwakeReason reason) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  // Settings.
  int GetClearFlags() const { return int(m_ClearFlags); }
  void SetClearFlags(int flags) { m_ClearFlags = UInt32(flags); }
  const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
  void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
  const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
  void SetNormalizedViewportRect(const Rectf& rect);
  float GetNear() const { return m_NearClip; }
  void SetNear(float v);
  float GetFar() const { return m_FarClip; }
  void SetFar(float v);
  float GetFov() const { return m_FieldOfView; }
  void SetFov(float v);
  bool GetOrthographic() const { return m_Orthographic; }
  void SetOrthographic(bool v);
  float GetOrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float v);
  float GetDepth() const { return m_Depth; }
  // Re-sorts an active camera among the others.
  void SetDepth(float depth);
  UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
  // The stored path (-1: the player setting's).
  int GetRenderingPathSetting() const { return m_RenderingPath; }
  // The path the camera draws with: deferred falls back to forward and forward to
  // vertex lit where the device lacks what they need.
  int GetRenderingPath() const;
  void SetRenderingPath(int path) { m_RenderingPath = path; }
  bool GetHDR() const { return m_HDR; }
  void SetHDR(bool v) { m_HDR = v; }
  // Set and found usable by the last render setup.
  bool IsHDRInUse() const { return m_HDR && m_HDRPossible; }
  // Whether this device can render this camera in HDR now (a render records it too).
  bool IsHDRPossible() const;
  // Whether the device can make render textures of its default HDR format.
  static bool SupportsHDRRenderTextureFormat();
  int GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
  Texture* GetTargetTexture() const;
  void SetTargetTexture(Texture* texture);
  void SetTargetTextureInstanceID(int instanceID);
  float GetAspect() const { return m_Aspect; }
  void SetAspect(float aspect);
  void ResetAspect();
  void WindowSizeHasChanged();
  bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
  void SetUseOcclusionCulling(bool v) { m_OcclusionCulling = v; }
  const float* GetLayerCullDistances() const { return m_LayerFarCullDistances; }
  // False (and nothing changed) unless exactly 32 values are given.
  bool SetLayerCullDistances(const float* values, int count);
  bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
  void SetLayerCullSpherical(bool v) { m_LayerCullSpherical = v; }
  int GetDepthTextureMode() const { return m_DepthTextureMode; }
  void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
  const Vector3f& GetVelocity() const { return m_Velocity; }
  void SetReplacementShader(int shaderInstanceID, const char* tag);
  int GetReplacementShader() const { return m_ReplacementShader; }
  const EngineString& GetReplacementTag() const { return m_ReplacementTag; }
  void CopyFrom(const Camera& other);

  // Matrices.
  const Matrix4x4f& GetWorldToCameraMatrix() const;
  Matrix4x4f GetCameraToWorldMatrix() const;
  const Matrix4x4f& GetProjectionMatrix() const;
  const Matrix4x4f& GetWorldToClipMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
  void ResetWorldToCameraMatrix();
  void SetProjectionMatrix(const Matrix4x4f& matrix);
  void ResetProjectionMatrix();
  bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
  bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
  float GetProjectionNear() const;
  float GetProjectionFar() const;
  Matrix4x4f GetProjectionMatrixWithNear(float zNear) const { return GetProjectionMatrixWithNearFar(zNear, m_FarClip); }
  Matrix4x4f GetProjectionMatrixWithNearFar(float zNear, float zFar) const;
  Vector3f GetPosition() const;

  // Rectangles, bottom-left origin.
  Rectf GetPixelRect() const;
  void SetPixelRect(const Rectf& rect);
  Rectf GetScreenViewportRect() const;
  Rectf GetRenderRect() const;
  bool IsValidToRender() const;

  // Conversions; z is the distance in front of the camera.
  Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
  Vector3f WorldToViewportPoint(const Vector3f& point) const;
  Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr) const;
  Vector3f ViewportToWorldPoint(const Vector3f& point) const;
  Vector3f ScreenToViewportPoint(const Vector3f& point) const;
  Vector3f ViewportToScreenPoint(const Vector3f& point) const;
  Ray ScreenPointToRay(const Vector2f& point) const;
  Ray ViewportPointToRay(const Vector2f& point) const;
  Vector3f ViewportToCameraPoint(const Vector3f& point) const;
  float GetFarPlaneWorldWidth() const;

  // Culling. Scripts run inside (OnPreCull, OnBecameVisible, OnWillRenderObject, the
  // animations culled by renderers): false when they destroyed the camera, which the
  // caller must then not touch.
  bool Cull();
  bool CustomCull(Camera& parameterCamera, bool force, bool useOcclusion);
  void CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion) const;
  void SetupCullingParameters(CullingParameters& parameters, bool useOcclusion, const Plane* planes, int planeCount) const;
  // Planes of the matrix with the near and far planes on the camera axis (unless the
  // world-to-camera matrix was set by script and force is false).
  void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& matrix, float farDistance, float& baseDistance,
                              bool forceCameraAxisPlanes) const;
  void CalculateFarCullDistances(float distances[32], float baseDistance) const;
  VisibleNodes& GetVisibleNodes() { return m_VisibleNodes; }
  const VisibleNodes& GetVisibleNodes() const { return m_VisibleNodes; }
  IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
  Culler* GetCuller() const { return m_Culler.get(); }

  // One full render: nothing for a camera that cannot render (IsValidToRender);
  // target, viewport and matrices, OnPreRender, the clear within the camera's
  // rectangle, the render loop, OnPostRender, flares and OnRenderObject, the image
  // effects and the end-of-render hook; the camera's one-frame renderers are freed.
  // False when a script of the render destroyed the camera: the render stopped there.
  bool Render(int renderFlags) { return Render(renderFlags, nullptr, ""); }
  // With a replacement shader given (explicit): no messages, no image effects, no GUI.
  bool Render(int renderFlags, Shader* replacement, const char* replacementTag);
  // Target and viewport (flag 2), the effects' targets (flag 4), the projection and
  // view matrices and the built-in camera values.
  void SetupRender(int renderFlags);
  // The script's explicit clear (Camera.DoClear): the camera's rectangle by its clear
  // flags with the unconverted background, then the skybox.
  void Clear();
  // The built-in camera values of the shaders (_Time, _ProjectionParams, ...).
  void SetCameraShaderProperties();
  // The skybox material of the camera's enabled Skybox, else the scene's; or null.
  Material* GetSkyboxMaterial() const;
  void RenderSkybox();
  CameraRenderLoop& GetRenderLoop() { return *m_RenderLoop; }
  // Renders the faces set in faceMask (bit i: face i, +X -X +Y -Y +Z -Z) from the
  // camera's position into a cube map render texture; false without one or where
  // the device cannot render to cube maps.
  bool RenderToCubemap(RenderTexture* target, int faceMask);
  // Renders the faces into a flat temporary and reads each into the cube map's face.
  bool RenderToCubemapTexture(Cubemap* cubemap, int faceMask);
  Texture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
  void SetCurrentTargetTexture(Texture* texture) { m_CurrentTargetTexture = texture; }

  // Image effects (CameraImageEffects.cpp): the script host's entries for the
  // behaviours on this game object; whether the scene renders into an effect
  // texture; whether the picture must be grabbed from the screen for the effects.
  void AddImageFilter(const ImageFilter& filter);
  void RemoveImageFilter(const ImageFilter& filter);
  bool UsesImageEffectTexture() const;
  bool NeedsScreenGrabForImageEffects(bool usesImageEffectTexture) const;
  // The render's target and viewport (flag 2), the effects' targets (flag 4), the
  // effects' current target rather than their first (flag 16).
  void SetupRenderTarget(int renderFlags);

  // Depth textures (CameraDepthTextures.cpp), alive during one render.
  void UpdateDepthTextures();
  void ReleaseDepthTextures();
  RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
  RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
  // A deferred camera's leftover or transparent objects added to its depth textures.
  void RenderListIntoDepthTextures(RenderTexture* depth, RenderTexture* depthNormals, const std::vector<RenderQueueEntry>& list,
                                   bool depthIsComplete, bool afterOpaque);

  // The whole stored clear value (old values are converted on awake).
  UInt32 GetRawClearFlags() const { return m_ClearFlags; }
  void ConvertClearFlags();
  // The warnings an HDR camera gets on awake where its buffers cannot be made.
  void CheckHDRSupport() const;
  void MarkTransformDirty();

private:
  void RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor, const char* property);
  void RenderCubemapFaces(RenderTexture* target, Cubemap* readInto, int faceMask);
  Transform* GetTransformPtr() const;
  void UpdateImplicitAspect();
  Rectf GetTargetRect(bool screenViewport) const;
  Rectf GetDeviceViewport(const Rectf& pixelRect) const;
  Vector3f ScreenToWorldPointRect(const Vector3f& point, const Rectf& viewport, bool* ok) const;
  Vector3f WorldToScreenPointRect(const Vector3f& point, const Rectf& viewport, bool* ok) const;
  void ReaddToRenderManager();
  template<class TransferFunction> void TransferVersion1(TransferFunction& transfer);

  // Stored.
  UInt32 m_ClearFlags;
  ColorRGBAf m_BackGroundColor;
  Rectf m_NormalizedViewPortRect;
  float m_NearClip;
  float m_FarClip;
  float m_FieldOfView;
  bool m_Orthographic;
  float m_OrthographicSize;
  float m_Depth;
  BitField m_CullingMask;
  int m_RenderingPath;
  PPtr<Texture> m_TargetTexture;
  bool m_HDR;

  // Run time.
  VisibleNodes m_VisibleNodes;
  IntermediateRendererList m_IntermediateRenderers;
  Vector3f m_Velocity;
  Vector3f m_LastPosition;
  float m_LayerFarCullDistances[32];
  bool m_LayerCullSpherical;
  float m_Aspect;
  std::unique_ptr<Culler> m_Culler;
  std::unique_ptr<CameraRenderLoop> m_RenderLoop;
  mutable Matrix4x4f m_WorldToCameraMatrix;
  mutable Matrix4x4f m_ProjectionMatrix;
  mutable Matrix4x4f m_WorldToClipMatrix;
  // An inverse last taken and the matrix it was taken of: the renderers ask for the
  // camera's inverses several times a frame.
  struct InverseCache
  {
    Matrix4x4f source, inverse;
    bool valid = false, invertible = false;
  };
  static bool CachedInverse(const Matrix4x4f& m, InverseCache& cache, Matrix4x4f& out);
  mutable InverseCache m_CameraToWorld;
  mutable InverseCache m_ClipToWorld;
  mutable bool m_DirtyWorldToCameraMatrix;
  mutable bool m_DirtyProjectionMatrix;
  mutable bool m_DirtyWorldToClipMatrix;
  bool m_ImplicitWorldToCameraMatrix;
  bool m_ImplicitProjectionMatrix;
  bool m_ImplicitAspect;
  bool m_OcclusionCulling;
  bool m_HDRPossible;
  Texture* m_CurrentTargetTexture;
  int m_TargetCubeFace;
  int m_ReplacementShader;
  EngineString m_ReplacementTag;
  int m_DepthTextureMode;
  RenderTexture* m_DepthTexture = nullptr;
  RenderTexture* m_DepthNormalsTexture = nullptr;
  // Planes last taken from a script-set projection, kept when a new one is degenerate.
  mutable float m_LastProjectionNear;
  mutable float m_LastProjectionFar;
};

// The global camera render nesting depth (raised while culling and rendering).
int GetCameraRenderDepth();
void AdjustCameraRenderDepth(int delta);

// What an immediate render from a script saves and puts back: the device viewport,
// the active render texture and the current camera (by instance ID), and the
// device's view, world and projection matrices.
struct CameraRenderState
{
  void Save();
  // The saved camera becomes current and sets its render up again; then the render
  // texture, the viewport and the matrices return.
  void Restore() const;

  int viewport[4] = {0, 0, 0, 0};
  int renderTexture = 0;
  int camera = 0;
  Matrix4x4f view, world, projection;
};

// Camera.Render (flags 2), RenderDontRestore (flags 10: nothing restored) and
// RenderWithShader (flags 2 with the shader): cull and render now, from a script.
void RenderCameraNow(Camera& camera, int renderFlags, Shader* replacement, const char* replacementTag);
