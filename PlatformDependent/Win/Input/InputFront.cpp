/*
 * Connects the window layer, the input manager and one running back end. InputInit makes the back
 * end by name; until that succeeds, and again after InputShutdown, calls that need a back end do
 * nothing. InputPoll hands joystick changes to the back end and then polls it, while typed
 * characters and mouse buttons go straight to the input manager as their messages arrive. Button
 * presses also share one counted mouse capture.
 */
#include "PlatformDependent/Win/Input/InputFront.h"
#include <memory>
#include "Platform/Joystick/JoystickDevices.h"
#include "PlatformDependent/Win/Input/InputBackendList.h"
#include "PlatformDependent/Win/Input/InputPosition.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "PlatformDependent/Win/Input/RawInputBackend.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <type_traits>
#include "Runtime/Utilities/UTF8.h"

std::unique_ptr<InputBackend> gInputBackend;

namespace
{
  // Front state: main thread only, made empty, emptied again by InputShutdown.
  constinit ServiceSlot<JoystickDevices> gJoystickDevices;
  // The slot hands out a pointer to its type, so it is given the function type itself and Get()
  // returns an InputCaptureHook.
  constinit ServiceSlot<std::remove_pointer_t<InputCaptureHook>> gCaptureHook;
  InputWindowHandle gCaptureWindow = nullptr;
  int gCaptureCount = 0;
  char16_t gPendingHighSurrogate = 0;

  struct BackendMaker
  {
    const char* name;
    std::unique_ptr<InputBackend> (*make)();
  };

  std::unique_ptr<InputBackend> MakeRawInput()
  {
    return std::make_unique<RawInputBackend>(gJoystickDevices.Get());
  }

  const BackendMaker kBackends[] = {{"RawInput", MakeRawInput}};

  void Capture(InputWindowHandle window, bool capture)
  {
    if (InputCaptureHook hook = gCaptureHook.Get())
      hook(window, capture);
  }

  // The capture is taken before a press is recorded and given back after a release is recorded.
  // With two buttons down the count is 2, so letting go of one leaves 1 and the window keeps the
  // capture.
  void MouseButton(InputWindowHandle window, int button, bool down, InputManager* input)
  {
    if (down)
      AcquireMouseCapture(window);
    if (input != nullptr)
      input->GetInputState().SetKey(kMouseButtonKeyCode + button, down);
    if (!down)
      ReleaseMouseCapture();
  }

  void TakeDeviceChanges()
  {
    JoystickDevices* devices = gJoystickDevices.Get();
    if (devices == nullptr || !gInputBackend)
      return;
    std::vector<JoystickDeviceChange> changes;
    devices->TakeDeviceChanges(changes);
    for (const JoystickDeviceChange& change : changes)
      gInputBackend->OnDeviceChange(change.path, change.arrived);
  }
}

void SetInputJoystickDevices(JoystickDevices* devices)
{
  gJoystickDevices.Install(devices);
}

JoystickDevices* GetInputJoystickDevices()
{
  return gJoystickDevices.Get();
}

void SetInputCaptureHook(InputCaptureHook hook)
{
  gCaptureHook.Install(hook);
}

void InputInit(InputWindowHandle window)
{
  if (gInputBackend)
    return;
  // Installed before a back end is found, so it stays in place even when none starts;
  // InputShutdown removes it in that case too.
  GetApplicationHooks().resetAllInput = InputResetAll;
  for (const EngineString& name : ReadInputBackendList())
  {
    for (const BackendMaker& maker : kBackends)
    {
      if (name != maker.name)
        continue;
      std::unique_ptr<InputBackend> backend = maker.make();
      if (!backend)
        break;
      ConsolePrintf("<I> Initializing (%s).\r\n", name.c_str());
      // Published only after Init succeeds. A back end that fails is destroyed here and the outer
      // loop goes on to the next name; for "Other;RawInput", Other matches nothing and RawInput is
      // then tried.
      if (backend->Init(window))
        gInputBackend = std::move(backend);
      break;
    }
    if (gInputBackend)
      break;
  }
  if (!gInputBackend)
    ConsolePrintf("<I> Input initialization failed.\r\n");
}

bool InputIsInitialized()
{
  return gInputBackend != nullptr;
}

void InputSetWindow(InputWindowHandle window)
{
  if (!gInputBackend)
    return;
  gInputBackend->SetWindow(false, window);
  gInputBackend->Poll(true);
  if (InputManager* input = GetInputManagerPtr())
    input->EndFrame();
}

void InputSetFullscreen(bool fullscreen, InputWindowHandle window)
{
  if (gInputBackend)
    gInputBackend->SetWindow(fullscreen, window);
}

void InputSetActive(bool active)
{
  if (!active)
    ForgetHeldVirtualKeys();
  if (gInputBackend)
    gInputBackend->SetActive(active);
}

void InputPoll()
{
  if (GUIManager* gui = GetGUIManagerPtr())
    gui->StampInputTime();
  if (!gInputBackend)
    return;
  // Changes come first so that the poll already works with joysticks just added or removed.
  TakeDeviceChanges();
  gInputBackend->Poll(GetPlayerPauseState() == kPlayerPaused);
}

void InputResetAll()
{
  if (gInputBackend)
    gInputBackend->Poll(true);
  if (InputManager* input = GetInputManagerPtr())
    input->ResetInputState();
}

// U+1F600 arrives as 0xD83D, which is stored, then 0xDE00, which joins it to make one four-byte
// UTF-8 sequence. An ordinary character after a lone first half discards that half.
void AppendCharToInputString(char16_t unit)
{
  InputManager* input = GetInputManagerPtr();
  char16_t units[2];
  size_t count = 0;
  if (unit >= 0xD800 && unit <= 0xDBFF)
  {
    gPendingHighSurrogate = unit;   // waits for its second half
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF)
  {
    if (gPendingHighSurrogate == 0)
      return;   // half a character: nothing to append
    units[count++] = gPendingHighSurrogate;
  }
  gPendingHighSurrogate = 0;
  units[count++] = unit;
  // Checked only here so that the pending half is kept up to date even without an input manager.
  if (input == nullptr)
    return;
  char bytes[8];
  size_t length = 0;
  ConvertUTF16ToUTF8(units, count, bytes, length);
  input->AppendInputString(MakeEngineString(std::string_view(bytes, length)));
}

int InputProcessMessage(InputWindowHandle window, const InputMessage& message, bool& handled)
{
  return InputProcessMessage(window, message, handled, GetInputManagerPtr());
}

int InputProcessOtherMessage(InputWindowHandle window, const InputMessage& message, bool& handled, InputManager* input)
{
  switch (message.kind)
  {
    case kInputChar:
    {
      char16_t c = message.character;
      // Backspace, line feed and carriage return are the control characters let through; a tab (9)
      // is dropped.
      if (c >= 32 || c == 8 || c == 10 || c == 13)
        AppendCharToInputString(c);
      return 0;
    }
    case kInputMouseDown:
    case kInputMouseDoubleClick:
    case kInputMouseUp:
      if (message.button >= 0 && message.button <= 4)
        MouseButton(window, message.button, message.kind != kInputMouseUp, input);
      return 0;
    case kInputMouseWheel:
      handled = true;   // wheel steps come through the raw mouse
      return 0;
    case kInputCaptureChanged:
      gCaptureWindow = nullptr;
      gCaptureCount = 0;
      return 0;
    default:
      return 0;
  }
}

void InputGetJoystickNames(std::vector<EngineString>& names)
{
  if (gInputBackend)
    gInputBackend->GetJoystickNames(names);
}

void InputShutdown()
{
  // A hook put in by someone else is left alone. The joystick source and the capture hook stay
  // installed for a later InputInit.
  if (GetApplicationHooks().resetAllInput == InputResetAll)
    GetApplicationHooks().resetAllInput = nullptr;
  gPendingHighSurrogate = 0;
  gCaptureWindow = nullptr;
  gCaptureCount = 0;
  if (!gInputBackend)
    return;
  gInputBackend->Shutdown();
  gInputBackend.reset();
}

// A repeat for the same window only counts. Another window makes the old one give up its capture
// first, and the count starts again at 1 whatever holds were left on the old one.
void AcquireMouseCapture(InputWindowHandle window)
{
  if (window == gCaptureWindow && gCaptureCount > 0)
  {
    ++gCaptureCount;
    return;
  }
  if (window != gCaptureWindow)
    Capture(gCaptureWindow, false);
  gCaptureWindow = window;
  gCaptureCount = 1;
  Capture(window, true);
}

void ReleaseMouseCapture()
{
  if (--gCaptureCount == 0)
  {
    Capture(gCaptureWindow, false);
    gCaptureWindow = nullptr;
    gCaptureCount = 0;
  }
}

int GetMouseCaptureCount()
{
  return gCaptureCount;
}
