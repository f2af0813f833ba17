/*
 * Keeps the cameras in two depth-ordered lists, on screen and into textures, and draws them from
 * player loop steps. InitializeClass installs free functions as steps, and those needing the
 * manager look it up on each call, since it may be absent. While a list is being drawn, AddCamera
 * and RemoveCamera only queue their changes, and ApplyPendingCameraChanges carries them out
 * afterwards. Cameras are held by instance ID, so one destroyed by a script resolves to null
 * instead of leaving a stale pointer.
 */
#include "Runtime/Camera/RenderManager.h"
#include <algorithm>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Camera/ScreenshotSuperSampling.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptRenderObjectHost.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

IMPLEMENT_ENGINE_CLASS(RenderManager, &RenderManager::InitializeClass, &RenderManager::CleanupClass)

namespace
{
  Camera* ResolveCamera(int instanceID)
  {
    return dynamic_instanceID_cast<Camera>(instanceID);
  }

  // Does nothing when the ID is absent, so callers clear it from lists without checking first.
  void EraseAll(std::vector<int>& list, int id)
  {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
  }

  void BeginFrameVisibilityStep()
  {
    if (Scene* scene = GetScenePtr())
      scene->EndVisibilityFrame();
  }

  void UpdateRenderersStep()
  {
    UpdateAllRenderersOnUpdateList();
  }

  // A screen without a window has no size to draw into.
  void SetWindowSize(RenderManager& manager, int width, int height)
  {
    if (width <= 0 || height <= 0)
      return;
    // Setting the rect notifies every on-screen camera, so an unchanged size stops here.
    Rectf window(0, 0, float(width), float(height));
    if (!(manager.GetWindowRect() == window))
      manager.SetWindowRect(window);
  }

  // A screen's own switches arrive at once (OnScreenSizeChanged); the frame picks up
  // any other change of size.
  void SyncWindowRect(RenderManager& manager)
  {
    if (ScreenManager* screen = GetScreenManagerPtr())
      SetWindowSize(manager, screen->GetWidth(), screen->GetHeight());
  }

  void OnScreenSizeChanged(int width, int height)
  {
    if (RenderManager* manager = GetRenderManagerPtr())
      SetWindowSize(*manager, width, height);
  }

  // The size is synced here and not in the screen step, so texture cameras already draw with the
  // new window.
  void RenderTextureCamerasStep()
  {
    if (RenderManager* manager = GetRenderManagerPtr())
    {
      SyncWindowRect(*manager);
      manager->RenderTextureCameras();
    }
  }

  void RenderScreenCamerasStep()
  {
    if (RenderManager* manager = GetRenderManagerPtr())
      manager->RenderScreenCameras();
  }

  void ClearFrameObjectsStep()
  {
    if (Scene* scene = GetScenePtr())
      scene->ClearIntermediateRenderers();
  }

  void AddRenderObjectReceiver(IntrusiveListNode& node)
  {
    if (RenderManager* manager = GetRenderManagerPtr())
      manager->AddOnRenderObjectReceiver(node);
  }
  const ScriptRenderObjectHost kRenderObjectHost = {&AddRenderObjectReceiver};

  struct StepEntry
  {
    PlayerLoopStep step;
    PlayerLoopStepFunction function;
  };
  // One table serves both InitializeClass and CleanupClass, so a step added here is also removed.
  const StepEntry kSteps[] = {
    {kStepBeginFrameVisibility, &BeginFrameVisibilityStep},   {kStepUpdateRenderers, &UpdateRenderersStep},
    {kStepRenderTextureCameras, &RenderTextureCamerasStep},   {kStepRenderScreenCameras, &RenderScreenCamerasStep},
    {kStepClearFrameObjects, &ClearFrameObjectsStep},
  };
}

RenderManager* GetRenderManagerPtr()
{
  Object* manager = GetManagerBySlotIfPresent(kRenderManager);
  if (manager == nullptr || manager->IsStandIn() || manager->GetClassID() != RenderManager::kClassID)
    return nullptr;
  return static_cast<RenderManager*>(manager);
}

// Falls back from the camera to the window, and then to the same 128 by 128 the constructor starts
// with.
Rectf GetRenderPixelRect(const Camera* camera)
{
  if (camera != nullptr)
    return camera->GetPixelRect();
  RenderManager* manager = GetRenderManagerPtr();
  return manager != nullptr ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
}

RenderManager::RenderManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_CurrentCamera(nullptr), m_InsideRenderLoop(false), m_WindowRect(0, 0, 128, 128),
    m_CameraScreenRect(0, 0, 128, 128)
{
  m_CurrentViewport = PixelRect{0, 0, 128, 128};
}

RenderManager::~RenderManager()
{
  // The entries are plain pointers, so clearing drops them without destroying the objects.
  m_CustomRenderObjects.clear();
  m_OnRenderObjectReceivers.Clear();
  m_Cameras.clear();
  m_OffScreenCameras.clear();
  m_CamerasToAdd.clear();
  m_CamerasToRemove.clear();
}

void RenderManager::InitializeClass()
{
  for (const StepEntry& entry : kSteps)
    SetPlayerLoopStep(entry.step, entry.function);
  GetLevelLoadHooks().flushCuller = &FlushAllCullers;
  SetScriptRenderObjectHost(&kRenderObjectHost);
  InstallScreenshotCameraHooks();
  SetScreenSizeListener(&OnScreenSizeChanged);
}

void RenderManager::CleanupClass()
{
  for (const StepEntry& entry : kSteps)
    if (GetPlayerLoopHooks().steps[entry.step] == entry.function)
      SetPlayerLoopStep(entry.step, nullptr);
  if (GetLevelLoadHooks().flushCuller == &FlushAllCullers)
    GetLevelLoadHooks().flushCuller = nullptr;
  SetScriptRenderObjectHost(nullptr);
  UninstallScreenshotCameraHooks();
  SetScreenSizeListener(nullptr);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
  // Walk a moved-out list: each node goes back before its call, so a callee that
  // unlinks itself or another behaviour leaves the walk sound.
  IntrusiveList pending;
  pending.Swap(m_OnRenderObjectReceivers);
  while (IntrusiveListNode* node = pending.front())
  {
    // Moving the node to the other list is what advances the loop, so it has to happen even for a
    // behaviour that is then skipped.
    m_OnRenderObjectReceivers.PushBack(*node);
    MonoBehaviour* behaviour = node->GetData<MonoBehaviour>();
    if (behaviour != nullptr && behaviour->IsBound())
      behaviour->CallMethodIfActive(kRenderObject);
  }
}

// Also serves to move a camera whose depth or target texture has changed: outside the render loop
// it is taken out of both lists before being placed again.
void RenderManager::AddCamera(Camera* camera)
{
  if (camera == nullptr)
    return;
  int id = camera->GetInstanceID();
  if (m_InsideRenderLoop)
  {
    // Cancels an earlier queued removal, as RemoveCamera does for additions, so the last request
    // wins. Queuing an ID twice is harmless, because each replay erases it first.
    EraseAll(m_CamerasToRemove, id);
    m_CamerasToAdd.push_back(id);
    return;
  }
  EraseAll(m_CamerasToAdd, id);
  EraseAll(m_CamerasToRemove, id);
  EraseAll(m_Cameras, id);
  EraseAll(m_OffScreenCameras, id);
  std::vector<int>& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
  auto at = list.begin();
  for (; at != list.end(); ++at)
  {
    Camera* listed = ResolveCamera(*at);
    // Stops at the first strictly greater depth, so equal depths keep the order they were added
    // in. Adding depth 1 to 0, 1, 2 puts it between 1 and 2.
    if (listed != nullptr && listed->GetDepth() > camera->GetDepth())
      break;
  }
  list.insert(at, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
  if (camera == nullptr)
    return;
  int id = camera->GetInstanceID();
  EraseAll(m_CamerasToAdd, id);
  EraseAll(m_CamerasToRemove, id);
  if (m_InsideRenderLoop)
    m_CamerasToRemove.push_back(id);
  else
  {
    EraseAll(m_Cameras, id);
    EraseAll(m_OffScreenCameras, id);
  }
  if (m_CurrentCamera == camera)
    m_CurrentCamera = m_Cameras.empty() ? nullptr : ResolveCamera(m_Cameras.front());
}

// Must run after m_InsideRenderLoop is cleared, or AddCamera and RemoveCamera would just queue
// everything again. Both queues are swapped into locals first, because those two methods edit
// them.
void RenderManager::ApplyPendingCameraChanges()
{
  std::vector<int> removals;
  removals.swap(m_CamerasToRemove);
  for (int id : removals)
    if (Camera* camera = ResolveCamera(id))
      RemoveCamera(camera);
    else
    {
      // A destroyed camera has no object to pass to RemoveCamera, so its ID is erased directly.
      EraseAll(m_Cameras, id);
      EraseAll(m_OffScreenCameras, id);
    }
  std::vector<int> additions;
  additions.swap(m_CamerasToAdd);
  for (int id : additions)
    if (Camera* camera = ResolveCamera(id))
      AddCamera(camera);
}

// The on-screen pass brackets each camera with scene calls, even one that is missing or disabled,
// so begin and apply stay paired.
void RenderManager::RenderCameraList(const std::vector<int>& list, bool onScreen)
{
  Scene* scene = onScreen ? GetScenePtr() : nullptr;
  for (int id : list)
  {
    if (scene != nullptr)
      scene->BeginCameraRender();
    Camera* camera = ResolveCamera(id);
    m_CurrentCamera = camera;
    if (camera != nullptr && camera->GetEnabled())
    {
      // The cull runs scripts that may destroy the camera: it is looked up again.
      camera->Cull();
      camera = ResolveCamera(id);
      // OnPreCull may have switched it off.
      if (camera != nullptr && camera->GetEnabled())
        camera->Render(2);
    }
    if (scene != nullptr)
      scene->ApplyPendingRemovals();
  }
}

void RenderManager::RenderTextureCameras()
{
  m_InsideRenderLoop = true;
  // Drawing into textures may change the viewport, and the screen's own is put back afterwards.
  PixelRect savedViewport = m_CurrentViewport;
  // The list does not change while walked: changes are queued.
  RenderCameraList(m_OffScreenCameras, false);
  m_CurrentViewport = savedViewport;
  m_InsideRenderLoop = false;
  ApplyPendingCameraChanges();
}

void RenderManager::RenderScreenCameras()
{
  m_InsideRenderLoop = true;
  RenderCameraList(m_Cameras, true);
  m_InsideRenderLoop = false;
  ApplyPendingCameraChanges();
}

// On-screen cameras come first. Disabled ones are included, while additions still queued are not.
std::vector<Camera*> RenderManager::GetAllCameras() const
{
  std::vector<Camera*> out;
  for (const std::vector<int>* list : {&m_Cameras, &m_OffScreenCameras})
    for (int id : *list)
      if (Camera* camera = ResolveCamera(id))
        out.push_back(camera);
  return out;
}

void RenderManager::SetWindowRect(const Rectf& window, const Rectf* cameraRect)
{
  m_WindowRect = window;
  m_CameraScreenRect = cameraRect != nullptr ? *cameraRect : window;
  // Only on-screen cameras are told, as the others take their size from a target texture.
  for (int id : m_Cameras)
    if (Camera* camera = ResolveCamera(id))
      camera->WindowSizeHasChanged();
}

void RenderManager::AddCustomRenderObject(CustomRenderObject& object, int renderQueue)
{
  // The address is stored, so the object has to be removed before it is destroyed.
  m_CustomRenderObjects.insert(std::make_pair(renderQueue, &object));
}

void RenderManager::RemoveCustomRenderObject(CustomRenderObject& object)
{
  // The queue is not known here, so all entries are scanned, and an object stored more than once
  // is removed completely.
  for (auto it = m_CustomRenderObjects.begin(); it != m_CustomRenderObjects.end();)
    it = it->second == &object ? m_CustomRenderObjects.erase(it) : std::next(it);
}

bool IsSoftVegetationEnabled()
{
  QualitySettings* quality = GetQualitySettings();
  return quality != nullptr && quality->GetCurrent().softVegetation;
}

bool IsPassAllowedByQuality(int passIndex, const Material& material)
{
  Shader* shader = material.GetShader();
  IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  // Without a usable shader there are no flags to test, so the pass is allowed. The same goes for
  // an index out of range.
  if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    return true;
  const SubShader& subShader = runtime->GetSubShader(0);
  if (passIndex < 0 || passIndex >= subShader.GetPassCount())
    return true;
  // The low half of the light-mode word holds the pass's quality flags.
  const int flags = subShader.GetPass(passIndex)->GetLightModeWord() & 0xFFFF;
  const int met = IsSoftVegetationEnabled() ? 1 : 0;
  // Every flag the pass sets has to be met, and only bit 0 ever can be. Flags of 0 always pass, 1
  // needs soft vegetation, and 3 is refused because at most 1 remains.
  return (met & flags) == flags;
}
