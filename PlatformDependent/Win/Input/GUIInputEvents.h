#pragma once
// GUI events made from the window's input messages, one message at a time, and handed
// to the GUI manager in message order.
#include "PlatformDependent/Win/Input/InputMessages.h"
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

  inline void MouseFields(InputEvent& e, const InputMessage& m)
  {
    switch (m.kind)
    {
      case kInputMouseMove:
        e.type = InputEvent::kMouseMove;
        e.button = 0;
        if (m.buttonsHeld & kInputLeftButtonHeld)
          e.type = InputEvent::kMouseDrag;
        if (m.buttonsHeld & kInputRightButtonHeld)
        {
          e.type = InputEvent::kMouseDrag;
          e.button = 1;
        }
        if (m.buttonsHeld & kInputMiddleButtonHeld)
        {
          e.type = InputEvent::kMouseDrag;
          e.button |= 2;
        }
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

// The same with the input manager already looked up (may be null). Inline: the window
// layer makes one for every message, and there the message's kind is known.
__attribute__((always_inline)) inline void MakeGUIEvent(InputEvent& e, const InputMessage& m, const InputManager* input)
{
  e.type = InputEvent::kIgnore;
  e.mousePosition = e.delta = Vector2f(0, 0);
  e.button = e.modifiers = e.clickCount = 0;
  e.pressure = 0;
  e.character = 0;
  e.keyCode = 0;
  e.commandName.clear();
  bool keyEvent = false, mouseEvent = false;
  switch (m.kind)
  {
    case kInputKeyDown:
    case kInputSysKeyDown:
      e.type = InputEvent::kKeyDown;
      keyEvent = true;
      break;
    case kInputKeyUp:
    case kInputSysKeyUp:
      e.type = InputEvent::kKeyUp;
      keyEvent = true;
      break;
    case kInputChar:
      e.type = m.charTransition ? InputEvent::kIgnore : InputEvent::kKeyDown;
      keyEvent = !m.charTransition;
      break;
    case kInputMouseMove:
    case kInputMouseDown:
    case kInputMouseUp:
    case kInputMouseDoubleClick:
    case kInputMouseWheel:
    case kInputMouseHorizontalWheel:
      GUIInputEventsDetail::MouseFields(e, m);
      mouseEvent = e.type != InputEvent::kIgnore;
      break;
    default:
      break;
  }
  if (e.type == InputEvent::kIgnore)
    return;

  e.modifiers = m.modifiers & (kInputShiftHeld | kInputControlHeld | kInputAltHeld | kInputWindowsKeyHeld | kInputCapsLockHeld);

  Vector2f p = input != nullptr ? input->GetMousePosition() : Vector2f(0, 0);
  const ScreenManager* screen = GetScreenManagerPtr();
  float h = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
  e.mousePosition = Vector2f(p.x, h - p.y);
  if (mouseEvent)
  {
    e.pressure = 1;
    if (m.kind != kInputMouseWheel && m.kind != kInputMouseHorizontalWheel)
    {
      e.delta = e.mousePosition - gLastGUIMousePosition;
      gLastGUIMousePosition = e.mousePosition;
      bool still = e.delta.x == 0 && e.delta.y == 0;
      if (still && (e.type == InputEvent::kMouseMove || e.type == InputEvent::kMouseDrag))
        e.type = InputEvent::kIgnore;
    }
    return;
  }

  if (!keyEvent)
    return;
  if (m.kind == kInputChar)
  {
    e.character = m.character;
    if (e.character == 127 || (e.character < 32 && e.character != 9 && e.character != 10 && e.character != 13))
      e.type = InputEvent::kIgnore;
  }
  else
  {
    int vk = m.virtualKey;
    if (vk == kVK_Control)
      vk = m.extended ? kVK_RControl : kVK_LControl;
    else if (vk == kVK_Menu)
      vk = m.extended ? kVK_RMenu : kVK_LMenu;
    e.keyCode = std::uint16_t(VirtualKeyToKeyCode(vk));
    if (e.keyCode == 0)
      e.type = InputEvent::kIgnore;
    if (GUIInputEventsDetail::IsFunctionKey(vk))
      e.modifiers |= InputEvent::kFunctionKey;
  }
  if (e.keyCode == 8)
    e.modifiers |= InputEvent::kFunctionKey;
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
