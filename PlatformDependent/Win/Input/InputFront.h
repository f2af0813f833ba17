#pragma once
// The player's one entry point for keyboard, mouse and joystick input: it holds at most
// one back end, chosen at start-up from the "Input" preference, routes window input to
// it and polls it once per frame into the InputManager. Main thread only.
#include <memory>
#include <vector>
#include "PlatformDependent/Win/Input/InputBackend.h"
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "PlatformDependent/Win/Input/InputPosition.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/EngineString.h"

class InputBackend;
class InputManager;

// The running back end, null when none (for tests and the benchmark). Inline: every
// key and move asks for it.
extern std::unique_ptr<InputBackend> gInputBackend;
inline InputBackend* GetInputBackend() { return gInputBackend.get(); }
class JoystickDevices;

// Where joysticks come from (the player installs SDL's, tests a headless set); may be
// null. Takes effect for back ends made afterwards.
void SetInputJoystickDevices(JoystickDevices* devices);
JoystickDevices* GetInputJoystickDevices();

// Mouse capture of the window for a drag that leaves it; null does nothing.
typedef void (*InputCaptureHook)(InputWindowHandle window, bool capture);
void SetInputCaptureHook(InputCaptureHook hook);

void InputInit(InputWindowHandle window);
bool InputIsInitialized();
void InputSetWindow(InputWindowHandle window);
void InputSetFullscreen(bool fullscreen, InputWindowHandle window);
void InputSetActive(bool active);
void InputPoll();
// What ResetAllInput does while input runs (InputInit installs it as the hook).
void InputResetAll();
// Returns 0 (or the back end's answer); handled is set only for the mouse wheel.
int InputProcessMessage(InputWindowHandle window, const InputMessage& message, bool& handled);
// The same with the input manager already looked up (may be null): the window layer
// looks it up once an event. The rest of the messages, out of line.
int InputProcessOtherMessage(InputWindowHandle window, const InputMessage& message, bool& handled, InputManager* input);
// Inline for raw motion, keys and moves, most of what the window layer sends.
__attribute__((always_inline)) inline int InputProcessMessage(InputWindowHandle window, const InputMessage& message, bool& handled, InputManager* input)
{
  switch (message.kind)
  {
    case kInputRawMouse:
    {
      InputBackend* backend = GetInputBackend();
      return backend != nullptr ? backend->OnRawInput(message) : 0;
    }
    case kInputKeyDown:
    case kInputKeyUp:
    case kInputSysKeyDown:
    case kInputSysKeyUp:
    {
      InputBackend* backend = GetInputBackend();
      return backend != nullptr ? backend->OnKeyMessage(message) : 0;
    }
    case kInputMouseMove:
      if (input != nullptr)
        input->SetMousePosition(ClientToInputPosition(float(message.x), float(message.y)));
      return 0;
    default:
      return InputProcessOtherMessage(window, message, handled, input);
  }
}
void InputGetJoystickNames(std::vector<EngineString>& names);
void InputShutdown();


// One UTF-16 unit of typed or committed text into the input string; the two halves of a
// surrogate pair are joined first, so characters outside the BMP arrive whole.
void AppendCharToInputString(char16_t unit);

void AcquireMouseCapture(InputWindowHandle window);
void ReleaseMouseCapture();
int GetMouseCaptureCount();
