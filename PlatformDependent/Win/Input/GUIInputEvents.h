#pragma once
// GUI events made from the window's input messages, one message at a time, and handed
// to the GUI manager in message order.
#include "PlatformDependent/Win/Input/InputMessages.h"
#include "PlatformDependent/Win/Input/InputPosition.h"
#include "Platform/Window/VirtualKeys.h"
#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Input/InputManager.h"

void MakeGUIEvent(InputEvent& event, const InputMessage& message);
void SendInputEventToGUI(InputWindowHandle window, const InputMessage& message);
// Forgets the position of the last mouse move (tests, and a new window).
void ResetGUIMousePosition();

// Main thread: the position of the last mouse move's GUI event, and the one event made
// over again for each message (no string made and freed a message).
extern Vector2f gLastGUIMousePosition;
extern InputEvent gMadeGUIEvent;

namespace GUIInputEventsDetail
{
  inline bool IsFunctionKey(int vk)
  {
    bool function = vk >= 0x70 || (vk >= 0x21 && vk <= 0x2F);
    return function && !(vk >= 0xBA && vk <= 0xDF);
  }

  inline void MoveFields(InputEvent& e, int buttonsHeld)
  {
    e.type = InputEvent::kMouseMove;
    e.button = 0;
    if (buttonsHeld & kInputLeftButtonHeld)
      e.type = InputEvent::kMouseDrag;
    if (buttonsHeld & kInputRightButtonHeld)
    {
      e.type = InputEvent::kMouseDrag;
      e.button = 1;
    }
    if (buttonsHeld & kInputMiddleButtonHeld)
    {
      e.type = InputEvent::kMouseDrag;
      e.button |= 2;
    }
  }

  inline void MouseFields(InputEvent& e, const InputMessage& m)
  {
    switch (m.kind)
    {
      case kInputMouseMove:
        MoveFields(e, m.buttonsHeld);
        break;
      case kInputMouseDown:
      case kInputMouseUp:
      case kInputMouseDoubleClick:
        if (m.button > 2)
          return;   // side buttons make no GUI event
        e.type = m.kind == kInputMouseUp ? InputEvent::kMouseUp : InputEvent::kMouseDown;
        e.button = m.button;
        e.clickCount = m.kind == kInputMouseDoubleClick ? 2 : 1;
        break;
      case kInputMouseWheel:
        e.type = InputEvent::kScrollWheel;
        e.button = 0;
        e.delta.y = -float(std::int16_t(m.wheelDelta)) / 120.0f * 3.0f;
        break;
      case kInputMouseHorizontalWheel:
        e.type = InputEvent::kScrollWheel;
        e.button = 0;
        e.delta.x = float(std::int16_t(m.wheelDelta)) / 120.0f * 3.0f;
        break;
      default:
        break;
    }
  }
}

namespace GUIInputEventsDetail
{
  // The GUI's mouse position counts from the top: the input position turned over.
  __attribute__((always_inline)) inline Vector2f GUIPosition(const Vector2f& inputPosition, float screenHeight)
  {
    return Vector2f(inputPosition.x, screenHeight - inputPosition.y);
  }

  // The fields no key or mouse event sets here, at their defaults.
  __attribute__((always_inline)) inline void ClearGUIEvent(InputEvent& e)
  {
    e.mousePosition = e.delta = Vector2f(0, 0);
    e.button = e.modifiers = e.clickCount = 0;
    e.pressure = 0;
    e.character = 0;
    e.keyCode = 0;
    e.commandName.clear();
  }

  constexpr int kGUIModifierMask = kInputShiftHeld | kInputControlHeld | kInputAltHeld | kInputWindowsKeyHeld | kInputCapsLockHeld;

  // A key press or release of a virtual key (not a typed character).
  __attribute__((always_inline)) inline void MakeKeyEvent(InputEvent& e, bool down, int virtualKey, bool extended, int modifiers, const Vector2f& inputPosition, float screenHeight)
  {
    ClearGUIEvent(e);
    e.type = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
    e.modifiers = modifiers & kGUIModifierMask;
    e.mousePosition = GUIPosition(inputPosition, screenHeight);
    int vk = virtualKey;
    if (vk == kVK_Control)
      vk = extended ? kVK_RControl : kVK_LControl;
    else if (vk == kVK_Menu)
      vk = extended ? kVK_RMenu : kVK_LMenu;
    e.keyCode = std::uint16_t(VirtualKeyToKeyCode(vk));
    if (e.keyCode == 0)
      e.type = InputEvent::kIgnore;
    if (IsFunctionKey(vk) || e.keyCode == 8)
      e.modifiers |= InputEvent::kFunctionKey;
  }

  // A move, or a drag with buttons held; a move to the same place is ignored.
  __attribute__((always_inline)) inline void MakeMoveEvent(InputEvent& e, int buttonsHeld, int modifiers, const Vector2f& inputPosition, float screenHeight)
  {
    ClearGUIEvent(e);
    MoveFields(e, buttonsHeld);
    e.modifiers = modifiers & kGUIModifierMask;
    e.mousePosition = GUIPosition(inputPosition, screenHeight);
    e.pressure = 1;
    e.delta = e.mousePosition - gLastGUIMousePosition;
    gLastGUIMousePosition = e.mousePosition;
    if (e.delta.x == 0 && e.delta.y == 0)
      e.type = InputEvent::kIgnore;
  }

  __attribute__((always_inline)) inline Vector2f InputPositionOf(const InputManager* input)
  {
    return input != nullptr ? input->GetMousePosition() : Vector2f(0, 0);
  }
}

// The same with the input manager already looked up (may be null). Inline: the window
// layer makes one for every message, and there the message's kind is known.
__attribute__((always_inline)) inline void MakeGUIEvent(InputEvent& e, const InputMessage& m, const InputManager* input)
{
  using namespace GUIInputEventsDetail;
  switch (m.kind)
  {
    case kInputKeyDown:
    case kInputSysKeyDown:
    case kInputKeyUp:
    case kInputSysKeyUp:
      MakeKeyEvent(e, m.kind == kInputKeyDown || m.kind == kInputSysKeyDown, m.virtualKey, m.extended, m.modifiers, InputPositionOf(input), InputScreenHeight());
      return;
    case kInputMouseMove:
      MakeMoveEvent(e, m.buttonsHeld, m.modifiers, InputPositionOf(input), InputScreenHeight());
      return;
    default:
      break;
  }
  e.type = InputEvent::kIgnore;
  ClearGUIEvent(e);
  bool keyEvent = false, mouseEvent = false;
  switch (m.kind)
  {
    case kInputChar:
      e.type = m.charTransition ? InputEvent::kIgnore : InputEvent::kKeyDown;
      keyEvent = !m.charTransition;
      break;
    case kInputMouseDown:
    case kInputMouseUp:
    case kInputMouseDoubleClick:
    case kInputMouseWheel:
    case kInputMouseHorizontalWheel:
      MouseFields(e, m);
      mouseEvent = e.type != InputEvent::kIgnore;
      break;
    default:
      break;
  }
  if (e.type == InputEvent::kIgnore)
    return;

  e.modifiers = m.modifiers & kGUIModifierMask;
  e.mousePosition = GUIPosition(InputPositionOf(input), InputScreenHeight());
  if (mouseEvent)
  {
    e.pressure = 1;
    if (m.kind != kInputMouseWheel && m.kind != kInputMouseHorizontalWheel)
    {
      e.delta = e.mousePosition - gLastGUIMousePosition;
      gLastGUIMousePosition = e.mousePosition;
    }
    return;
  }

  if (!keyEvent)
    return;
  // A typed character.
  e.character = m.character;
  if (e.character == 127 || (e.character < 32 && e.character != 9 && e.character != 10 && e.character != 13))
    e.type = InputEvent::kIgnore;
  if (e.character == 13)
    e.character = 10;
}

__attribute__((always_inline)) inline void SendInputEventToGUI(InputWindowHandle, const InputMessage& message, const InputManager* input)
{
  GUIManager* gui = GetGUIManagerPtr();
  if (gui == nullptr)
    return;
  MakeGUIEvent(gMadeGUIEvent, message, input);
  gui->QueueInputEvent(gMadeGUIEvent);
}
