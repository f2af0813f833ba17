// Input: 1,000 queued SDL events (keys held and released, relative mouse motion) drained
// by the SDL window layer and delivered into the input state by the front and the
// raw-input back end, beside
// draining the same events with SDL_PollEvent alone. SDL runs on its dummy video driver.
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Platform/Window/WindowEvent.h"
#include "PlatformDependent/Win/Input/InputBackend.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include <mutex>
#include "tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/InputManager.h"

namespace
{
const int kEvents = 1000;

struct SDLEvents
{
  SDLEvents()
  {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  ~SDLEvents()
  {
    if (ok)
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // Key down and up of a few letters, and mouse motion, in turn.
  static void Queue()
  {
    for (int i = 0; i < kEvents; ++i)
    {
      SDL_Event e;
      SDL_zero(e);
      switch (i % 4)
      {
        case 0:
        case 1:
          e.type = i % 4 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
          e.key.keysym.scancode = SDL_Scancode(SDL_SCANCODE_A + (i / 4) % 26);
          e.key.keysym.sym = SDLK_a + (i / 4) % 26;
          e.key.state = i % 4 == 0 ? SDL_PRESSED : SDL_RELEASED;
          break;
        default:
          e.type = SDL_MOUSEMOTION;
          e.motion.x = i % 640;
          e.motion.y = i % 480;
          e.motion.xrel = 3;
          e.motion.yrel = -2;
          break;
      }
      SDL_PushEvent(&e);
    }
  }
  bool ok = false;
};

SDLEvents& Events()
{
  static SDLEvents events;
  return events;
}

void BM_input_Poll1000Events_SDLPollEventOnly(benchmark::State& state)
{
  if (!Events().ok)
  {
    state.SkipWithError("SDL's dummy video driver did not start");
    return;
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (auto _ : state)
  {
    state.PauseTiming();
    SDLEvents::Queue();
    state.ResumeTiming();
    int count = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// The window layer's share: the same events drained and translated, nothing more.
void BM_input_Poll1000Events_WindowLayerOnly(benchmark::State& state)
{
  std::string error;
  std::unique_ptr<WindowBackend> windows = Events().ok ? CreateSDL2WindowBackend(error) : nullptr;
  if (windows == nullptr)
  {
    state.SkipWithError(("SDL's window layer did not start on the dummy video driver: " + error).c_str());
    return;
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (auto _ : state)
  {
    state.PauseTiming();
    SDLEvents::Queue();
    state.ResumeTiming();
    int count = 0;
    WindowEvent e;
    while (windows->PollEvent(e))
      ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_input_Poll1000Events_IntoInputState(benchmark::State& state)
{
  if (!Events().ok)
  {
    state.SkipWithError("SDL's dummy video driver did not start");
    return;
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EnsureEngineClassesRegistered();
  Object* previous = GetManagerBySlot(kInputManager);
  InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  SetManagerInSlot(kInputManager, input);
  // The player's own window layer over SDL: its event translation is part of the path.
  std::string error;
  std::unique_ptr<WindowBackend> windows = CreateSDL2WindowBackend(error);
  std::unique_ptr<PlatformWindow> window = windows ? windows->CreateWindow(WindowCreateParams()) : nullptr;
  if (window == nullptr)
  {
    state.SkipWithError(("no SDL window on the dummy video driver: " + error).c_str());
    SetManagerInSlot(kInputManager, previous);
    DeleteObject(input);
    return;
  }
  InputInit(window.get());
  InputSetActive(true);
  bool gui = state.range(0) != 0;
  if (gui)
    InitGUIManager();   // the GUI events are made and queued as in the player
  for (auto _ : state)
  {
    state.PauseTiming();
    SDLEvents::Queue();
    state.ResumeTiming();
    WindowEvent we;
    while (windows->PollEvent(we))
      InputHandleWindowEvent(window.get(), we);
    InputPoll();
    RunPlayerLoopStep(kStepGUIDispatchQueuedEvents);
    input->EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  if (gui)
    CleanupGUIManager();
  InputShutdown();
  ForgetHeldVirtualKeys();
  SetManagerInSlot(kInputManager, previous);
  DeleteObject(input);
}
}

BENCHMARK(BM_input_Poll1000Events_SDLPollEventOnly);
BENCHMARK(BM_input_Poll1000Events_WindowLayerOnly);
// Argument 1: with the GUI manager (as the player runs); 0: the input state alone.
BENCHMARK(BM_input_Poll1000Events_IntoInputState)->Arg(1)->Arg(0);
