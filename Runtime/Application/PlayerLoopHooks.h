#pragma once
// The frame's steps that other subsystems own (the list, with each step's owner and
// what runs with none installed, is Runtime/Application/PlayerLoopSteps.h). Everything
// else in the frame (the device, the time manager, web streams, the preload manager,
// render buffers, input, delayed calls, the behaviour lists, the screenshot, the
// screen manager) sits below the loop and is called directly. Main thread only.
//
// The frame's two questions to the shell answer, with none installed: window
// visible false, cursor inside false.

#include "Runtime/Application/PlayerLoopSteps.h"

enum PlayerLoopStep
{
#define ENGINE_STEP_ENUM(step, owner, withNone) step,
  ENGINE_PLAYER_LOOP_STEPS(ENGINE_STEP_ENUM)
#undef ENGINE_STEP_ENUM
  kPlayerLoopStepCount
};

// Each step's name without its "kStep" ("SubstanceUpdate"), its owner folder and what
// the frame does with none installed.
struct PlayerLoopStepInfo
{
  const char* name;
  const char* owner;
  const char* withNoneInstalled;
};
inline constexpr PlayerLoopStepInfo kPlayerLoopStepInfo[kPlayerLoopStepCount] = {
#define ENGINE_STEP_INFO(step, owner, withNone) {#step + 5, owner, withNone},
  ENGINE_PLAYER_LOOP_STEPS(ENGINE_STEP_INFO)
#undef ENGINE_STEP_INFO
};

typedef void (*PlayerLoopStepFunction)();

struct PlayerLoopHooks
{
  PlayerLoopStepFunction steps[kPlayerLoopStepCount] = {};

  // Null answers: false, false.
  bool (*isWindowVisible)() = nullptr;
  bool (*isCursorInsideWindow)() = nullptr;
  // The first frame is drawn and not yet presented (not in batch mode): the window
  // keeps its picture to be shown with it.
  void (*firstFrameDrawn)() = nullptr;
};

// The installed hooks. Tests copy and restore the whole table.
PlayerLoopHooks& GetPlayerLoopHooks();

inline void SetPlayerLoopStep(PlayerLoopStep step, PlayerLoopStepFunction function) { GetPlayerLoopHooks().steps[step] = function; }

// Runs the step's hook when one is installed.
inline void RunPlayerLoopStep(PlayerLoopStep step)
{
  if (PlayerLoopStepFunction function = GetPlayerLoopHooks().steps[step])
    function();
}

// True without a device; otherwise whether the device can render.
bool IsGfxDeviceValidForFrame();
