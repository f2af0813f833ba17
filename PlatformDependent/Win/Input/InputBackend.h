#pragma once
// The abstract input back end: queues of key and mouse-button changes and mouse motion
// gathered from window messages, and the joysticks' states; once per frame Poll hands
// them to the InputManager. Main thread only.
#include <map>
#include <vector>
#include "Platform/Window/VirtualKeys.h"
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include "PlatformDependent/Win/Input/JoystickState.h"
#include "Runtime/Utilities/EngineString.h"

struct InputKeyEvent
{
  int keyCode;
  bool down;
};

// Whether a physical key is held at this moment (the front answers from what the window
// reported; tests install their own).
typedef bool (*InputKeyHeldQuery)(int virtualKey);

class InputBackend
{
public:
  InputBackend();
  virtual ~InputBackend() {}

  virtual bool Init(InputWindowHandle window);
  virtual void Shutdown();
  virtual bool GetJoystickNames(std::vector<EngineString>& names);
  virtual bool SetActive(bool active);
  virtual bool SetWindow(bool fullscreen, InputWindowHandle window);
  bool Poll(bool discard);
  // Inline for the keys with one code; the shift, enter, control and alt keys out of line.
  int OnKeyMessage(const InputMessage& message)
  {
    return OnKey(message.virtualKey, message.extended, message.kind == kInputKeyDown || message.kind == kInputSysKeyDown);
  }
  int OnKey(int vk, bool extended, bool down)
  {
    if (vk == kVK_Shift || vk == kVK_Return || vk == kVK_Control || vk == kVK_Menu)
      return OnSidedKey(vk, extended, down);
    int code = VirtualKeyToKeyCode(vk);
    if (code != 0)
      keyEvents.push_back({code, down});
    return 0;
  }
  int OnSidedKey(int vk, bool extended, bool down);
  virtual int OnRawInput(const InputMessage& message);
  virtual int OnDeviceChange(const std::string& path, bool arrived);
  virtual bool UpdateJoysticks();
  bool UpdateCursorPosition();

  bool IsActive() const { return active; }
  InputWindowHandle GetWindow() const { return window; }
  const std::map<int, JoystickStateRef>& GetJoysticks() const { return joysticks; }

  static void SetKeyHeldQuery(InputKeyHeldQuery query);

protected:
  void QueueMouseMotion(float x, float y) { mouseDeltaX += x; mouseDeltaY += y; }
  void QueueMouseWheel(float steps) { mouseWheel += steps; }

  float mouseDeltaX = 0, mouseDeltaY = 0, mouseWheel = 0;
  std::vector<InputKeyEvent> mouseButtonEvents;
  std::vector<InputKeyEvent> keyEvents;
  std::map<int, JoystickStateRef> joysticks;
  InputWindowHandle window = nullptr;
  int anyJoystickButtonCodes[kJoystickStateButtons];
  bool active = false;
};
