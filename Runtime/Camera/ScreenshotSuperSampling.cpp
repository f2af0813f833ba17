/*
 * Gives the screenshot code its access to the window rectangle and the on-screen cameras'
 * projections. For a super-sized shot, the begin hook stores each camera's projection in g_Saved,
 * the offset hook derives every tile's matrix from that stored copy, and the end hook puts the
 * stored state back and empties the list. A camera that begin did not save is left alone by the
 * other two.
 */
#include "Runtime/Camera/ScreenshotSuperSampling.h"
#include <vector>
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
  // By instance ID: the tile renders run scripts, which may destroy a camera.
  struct SavedProjection
  {
    int cameraID;
    bool implicit;
    Matrix4x4f projection;
  };
  std::vector<SavedProjection> g_Saved;

  bool WindowRect(int& x, int& y, int& width, int& height)
  {
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
      return false;
    const Rectf& window = manager->GetWindowRect();
    x = int(window.x);
    y = int(window.y);
    width = int(window.width);
    height = int(window.height);
    return true;
  }

  void BeginSuperSampling(int)
  {
    g_Saved.clear();
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
      return;
    for (int id : manager->GetOnscreenCameras())
      if (Camera* camera = dynamic_instanceID_cast<Camera>(id))
        g_Saved.push_back({id, camera->IsImplicitProjectionMatrix(), camera->GetProjectionMatrix()});
  }

  // Tile (row, column) samples each pixel at ((column + 0.5) / n, (row + 0.5) / n) of
  // it instead of its centre: the picture moves the other way by that much.
  void OffsetCameraProjections(int row, int column, int n)
  {
    // With n = 2 and column 0, dx is 0.5 / 2 - 0.5 = -0.25 pixels. Clip space is 2 units wide
    // after the divide, so for a 100 pixel wide camera offsetX is 0.5 / 100 = 0.005, a quarter
    // pixel the other way.
    const float dx = (column + 0.5f) / float(n) - 0.5f;
    const float dy = (row + 0.5f) / float(n) - 0.5f;
    for (const SavedProjection& saved : g_Saved)
    {
      Camera* camera = dynamic_instanceID_cast<Camera>(saved.cameraID);
      if (camera == nullptr)
        continue;
      const Rectf pixels = camera->GetScreenViewportRect();
      if (pixels.width <= 0.0f || pixels.height <= 0.0f)
        continue;
      const float offsetX = -2.0f * dx / pixels.width;
      const float offsetY = -2.0f * dy / pixels.height;
      Matrix4x4f shifted = saved.projection;
      for (int c = 0; c < 4; ++c)
      {
        // Row 3 yields w, so x and y move by offset * w and the shift is the same at every depth
        // once divided by w. Starting from the saved matrix keeps the tiles' offsets from adding
        // up.
        shifted.Get(0, c) += offsetX * saved.projection.Get(3, c);
        shifted.Get(1, c) += offsetY * saved.projection.Get(3, c);
      }
      camera->SetProjectionMatrix(shifted);
    }
  }

  void EndSuperSampling()
  {
    for (const SavedProjection& saved : g_Saved)
    {
      Camera* camera = dynamic_instanceID_cast<Camera>(saved.cameraID);
      if (camera == nullptr)
        continue;
      // An implicit projection is reset, not set to the saved matrix, so that it does not end up
      // as an explicit one.
      if (saved.implicit)
        camera->ResetProjectionMatrix();
      else
        camera->SetProjectionMatrix(saved.projection);
    }
    g_Saved.clear();
    g_Saved.shrink_to_fit();
  }
}

void InstallScreenshotCameraHooks()
{
  ScreenshotHooks& hooks = GetScreenshotHooks();
  hooks.windowRect = &WindowRect;
  hooks.beginSuperSampling = &BeginSuperSampling;
  hooks.offsetCameraProjections = &OffsetCameraProjections;
  hooks.endSuperSampling = &EndSuperSampling;
}

void UninstallScreenshotCameraHooks()
{
  ScreenshotHooks& hooks = GetScreenshotHooks();
  // Each hook is cleared only while it still points here, so a function installed by other code
  // stays.
  if (hooks.windowRect == &WindowRect)
    hooks.windowRect = nullptr;
  if (hooks.beginSuperSampling == &BeginSuperSampling)
    hooks.beginSuperSampling = nullptr;
  if (hooks.offsetCameraProjections == &OffsetCameraProjections)
    hooks.offsetCameraProjections = nullptr;
  if (hooks.endSuperSampling == &EndSuperSampling)
    hooks.endSuperSampling = nullptr;
  g_Saved.clear();
}
