#include "Runtime/Application/PlayerLoop.h"
#include <cmath>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/FrameRateLimiter.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char kLogFile[] = "Runtime/Misc/Player";
constexpr LogSite kRecursiveLoopSite = {kLogFile, 1230};
constexpr LogSite kDeviceLostSite = {kLogFile, 1593};

bool g_InsidePlayerLoop = false;
bool g_FirstFrame = true;
// The first frame was shown at once: the next frame's start has nothing new to show.
bool g_FirstFrameShown = false;
int g_PlayerFrameCount = 0;

// Clears the in-loop flag however the frame is left.
struct InsideLoopScope
{
  InsideLoopScope() { g_InsidePlayerLoop = true; }
  ~InsideLoopScope() { g_InsidePlayerLoop = false; }
  InsideLoopScope(const InsideLoopScope&) = delete;
  InsideLoopScope& operator=(const InsideLoopScope&) = delete;
};

void RunDelayedCalls(int modeMask)
{
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->Update(modeMask);
}

bool Ask(bool (*query)(), bool answerWithout)
{
  return query != nullptr ? query() : answerWithout;
}

void RenderCameras()
{
  RunPlayerLoopStep(kStepRenderTextureCameras);
  RunPlayerLoopStep(kStepRenderScreenCameras);
  RunPlayerLoopStep(kStepGUIRepaint);
}
}

int GetPlayerFrameCount()
{
  return g_PlayerFrameCount;
}

bool IsInsidePlayerLoop()
{
  return g_InsidePlayerLoop;
}

void ResetPlayerLoopForTests()
{
  g_FirstFrame = true;
  g_FirstFrameShown = false;
  g_PlayerFrameCount = 0;
}

void BeginDeviceFrame()
{
  if (HasGfxDevice())
    GetGfxDevice().BeginFrame();
}

void EndDeviceFrame()
{
  if (HasGfxDevice())
    GetGfxDevice().EndFrame();
}

void PresentDeviceFrame()
{
  if (HasGfxDevice())
    GetGfxDevice().PresentFrame();
}

void PresentPreviousFrame(bool batchMode)
{
  if (!batchMode && Ask(GetPlayerLoopHooks().isWindowVisible, false))
    PresentDeviceFrame();
  if (HasGfxDevice())
    GetGfxDevice().ResetFrameStats();
}

void UpdateCursorInsideWindow()
{
  bool inside = Ask(GetPlayerLoopHooks().isCursorInsideWindow, false);
  if (ScreenManager* screen = GetScreenManagerPtr())
    screen->SetCursorInsideWindow(inside);
}

bool PlayerLoop(bool batchMode)
{
  if (g_InsidePlayerLoop)
  {
    ENGINE_LOG_AT(kRecursiveLoopSite, "PlayerLoop called recursively!", kLogModeError, 0);
    return true;
  }
  InsideLoopScope inside;

  RunPlayerLoopStep(kStepSubstanceUpdate);
  if (!batchMode)
    UpdateCursorInsideWindow();
  // The frame rendered last time is shown now; nothing before the first frame, and
  // nothing after it (it was shown as soon as it was drawn).
  if (g_FirstFrameShown)
    g_FirstFrameShown = false;
  else if (!g_FirstFrame)
    PresentPreviousFrame(batchMode);
  BeginDeviceFrame();

  TimeManager* time = GetTimeManagerPtr();
  InputManager* input = GetInputManagerPtr();
  if (time != nullptr)
  {
    double last = time->GetLastFrameLimiterTime();
    WaitForTargetFrameRate(last, GetTargetFrameRate());
    time->SetLastFrameLimiterTime(last);
    time->Update();
  }
  else
    WaitForTargetFrameRate(GetFrameLimiterLastTime(), GetTargetFrameRate());
  UpdateAllWebStreams();
  // A finished level load replaces the level in here.
  GetPreloadManager()->FrameUpdate();
  RunPlayerLoopStep(kStepBeginFrameVisibility);
  GarbageCollectRenderBuffers();
  RunPlayerLoopStep(kStepAgeTextMeshCache);
  if (input != nullptr)
    input->UpdateAxes();
  RunDelayedCalls(kRunStartupFrame);

  // Changes made while time stands still still reach the physics scene.
  if (time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
    RunPlayerLoopStep(kStepPhysicsZeroStep);

  // The time manager bounds the number of steps through the maximum timestep.
  for (int steps = 0; time != nullptr && time->StepFixedTime(); ++steps)
  {
    if (steps == 0)
      RunPlayerLoopStep(kStepPhysicsResetInterpolations);
    RunPlayerLoopStep(kStepAudioFixedUpdate);
    GetFixedUpdateBehaviours().Update();
    RunPlayerLoopStep(kStepAnimationFixedUpdate);
    RunPlayerLoopStep(kStepPhysicsFixedUpdate);
    RunDelayedCalls(kRunFixedFrameRate);
  }

  RunPlayerLoopStep(kStepPhysicsUpdate);
  bool textFieldBefore = input != nullptr && input->GetTextFieldInput();
  RunPlayerLoopStep(kStepGUIDispatchQueuedEvents);
  RunPlayerLoopStep(kStepSendMouseEvents);
  RunPlayerLoopStep(kStepCrowdUpdate);
  GetUpdateBehaviours().Update();
  RunDelayedCalls(kRunDynamicFrameRate);
  RunPlayerLoopStep(kStepAnimationUpdate);
  RunPlayerLoopStep(kStepPhysicsSyncControllerTransforms);
  RunPlayerLoopStep(kStepNetworkUpdate);
  RunPlayerLoopStep(kStepMasterServerUpdate);
  RunPlayerLoopStep(kStepUpdateParticleSystems);
  GetLateUpdateBehaviours().Update();
  RunDelayedCalls(kRunDynamicFrameRate);
  RunPlayerLoopStep(kStepAudioUpdate);
  RunPlayerLoopStep(kStepUpdateParticleEmitters);
  if (IsGfxDeviceValidForFrame())
    RunPlayerLoopStep(kStepPhysicsSkinnedClothUpdate);
  RunPlayerLoopStep(kStepUpdateRenderers);
  if (IsGfxDeviceValidForFrame())
    RunPlayerLoopStep(kStepSkinAll);
  GetPreRenderBehaviours().Update();
  if (IsGfxDeviceValidForFrame())
    RunPlayerLoopStep(kStepUpdateVideoTextures);

  bool deviceValid = IsGfxDeviceValidForFrame();
  if (!batchMode && deviceValid)
  {
    RenderCameras();
    RunDelayedCalls(kEndOfFrame);
    RunPlayerLoopStep(kStepClearFrameObjects);
  }
  else if (!deviceValid)
  {
    ENGINE_LOG_AT(kDeviceLostSite, "Skipped rendering frame because GfxDevice is in invalid state (device lost)", kLogModeLog, 0);
    if (HasGfxDevice())
      GetGfxDevice().HandleInvalidState();
  }
  else
  {
    RunDelayedCalls(kEndOfFrame);
    // Batch mode renders no frame, yet what was queued for this frame must go.
    RunPlayerLoopStep(kStepClearFrameObjects);
  }

  UpdateScreenshot();
  EndDeviceFrame();

  if (g_FirstFrame)
  {
    // The first frame is shown at once, so the window does not wait a frame for its
    // first picture; it is not drawn a second time (scripts get one GUI repaint a
    // frame), so the next frame's start has nothing new to show. Batch mode, which
    // draws no frame, draws this one once after it.
    if (!batchMode && GetPlayerLoopHooks().firstFrameDrawn != nullptr)
      GetPlayerLoopHooks().firstFrameDrawn();
    PresentDeviceFrame();
    if (batchMode)
    {
      BeginDeviceFrame();
      if (IsGfxDeviceValidForFrame())
        RenderCameras();
      EndDeviceFrame();
    }
    else
      g_FirstFrameShown = true;
    g_FirstFrame = false;
  }

  if (ScreenManager* screen = GetScreenManagerPtr())
    screen->UpdateScreenManager();
  if (input != nullptr)
    input->EndFrame();
  ++g_PlayerFrameCount;
  // A text field that took the keyboard this frame: the key that moved the focus
  // must not also act on the game.
  if (input != nullptr && input->GetTextFieldInput() && !textFieldBefore)
    input->ResetInputState();
  GetMemoryManager().FrameMaintenance();
  return true;
}
