#pragma once
// Knows every active camera and renders them once per frame: the cameras that
// draw into a texture first, then the on-screen ones, each list in ascending
// depth (equal depths in enabling order). List changes asked for while a loop
// runs wait until it ends (removals first). Also keeps the current camera, the
// window rectangle cameras measure against and the custom render objects the
// loops draw at their queues. Main thread only.

#include <map>
#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Camera;

class CustomRenderObject
{
public:
  virtual ~CustomRenderObject() = default;
  virtual void Render() = 0;
};

class RenderManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(RenderManager, GlobalGameManager, 30)
public:
  RenderManager(MemoryLabel label, CreationKind kind);
  ~RenderManager() override;

  static void InitializeClass();
  static void CleanupClass();

  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  void RenderTextureCameras();
  void RenderScreenCameras();
  bool IsInCameraLoop() const { return m_InsideRenderLoop; }

  Camera* GetCurrentCamera() const { return m_CurrentCamera; }
  void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
  // Instance IDs in the order the loops walk them.
  const std::vector<int>& GetOnscreenCameras() const { return m_Cameras; }
  const std::vector<int>& GetOffscreenCameras() const { return m_OffScreenCameras; }
  // On-screen cameras, then off-screen ones (Camera.allCameras).
  std::vector<Camera*> GetAllCameras() const;

  Rectf GetWindowRect() const { return m_WindowRect; }
  void SetWindowRect(const Rectf& window, const Rectf* cameraRect = nullptr);
  const Rectf& GetCameraScreenRect() const { return m_CameraScreenRect; }
  const PixelRect& GetCurrentViewport() const { return m_CurrentViewport; }
  void SetCurrentViewport(const PixelRect& viewport) { m_CurrentViewport = viewport; }

  void AddCustomRenderObject(CustomRenderObject& object, int renderQueue);
  void RemoveCustomRenderObject(CustomRenderObject& object);
  const std::multimap<int, CustomRenderObject*>& GetCustomRenderObjects() const { return m_CustomRenderObjects; }

  // Script behaviours with OnRenderObject (the node's data is the MonoBehaviour),
  // called after each camera's scene; a callee may unlink itself or others.
  void AddOnRenderObjectReceiver(IntrusiveListNode& node) { m_OnRenderObjectReceivers.PushBack(node); }
  void InvokeOnRenderObjectCallbacks();

private:
  void ApplyPendingCameraChanges();
  void RenderCameraList(const std::vector<int>& list, bool onScreen);

  Camera* m_CurrentCamera;
  std::vector<int> m_Cameras;
  std::vector<int> m_OffScreenCameras;
  std::vector<int> m_CamerasToAdd;
  std::vector<int> m_CamerasToRemove;
  bool m_InsideRenderLoop;
  Rectf m_WindowRect;
  Rectf m_CameraScreenRect;
  PixelRect m_CurrentViewport;
  std::multimap<int, CustomRenderObject*> m_CustomRenderObjects;
  IntrusiveList m_OnRenderObjectReceivers;
};

RenderManager* GetRenderManagerPtr();
// The rect of a camera's pixels, or the window's for null.
Rectf GetRenderPixelRect(const Camera* camera);
// Called at the end of every camera render (the camera's GUI layer draws there).
void SetCameraRenderEndCallback(void (*callback)(Camera&));

class Material;
// The soft-vegetation setting of the current quality level.
bool IsSoftVegetationEnabled();
// A pass of the material's first subshader whose quality flags the current level
// meets: no flags always, the soft-vegetation flag only with soft vegetation on,
// any other flag never.
bool IsPassAllowedByQuality(int passIndex, const Material& material);
