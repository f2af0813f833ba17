#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include <array>
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowEvent.h"
#include "PlatformDependent/Win/Input/GUIInputEvents.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/Win/Input/TextInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
  // A byte a key: a key event stores its state with one write (main thread).
  std::array<bool, 256> gHeldVirtualKeys{};
  // The eight side keys of Shift, Ctrl, Alt and the Windows keys, as the last key
  // event's modifiers tell them (WindowModifier bits 0..7).
  std::uint32_t gHeldSideKeys = 0;

  // The WindowModifier bit that tells whether virtualKey is held, 0 for other keys.
  std::uint32_t SideKeyBit(int virtualKey)
  {
    switch (virtualKey)
    {
      case kVK_LShift: return kWindowModLeftShift;
      case kVK_RShift: return kWindowModRightShift;
      case kVK_LControl: return kWindowModLeftControl;
      case kVK_RControl: return kWindowModRightControl;
      case kVK_LMenu: return kWindowModLeftAlt;
      case kVK_RMenu: return kWindowModRightAlt;
      case kVK_LWin: return kWindowModLeftCommand;
      case kVK_RWin: return kWindowModRightCommand;
      default: return 0;
    }
  }

  __attribute__((always_inline)) inline void TrackKeys(const WindowEvent& event)
  {
    if (event.virtualKey > 0 && event.virtualKey < 256)
      gHeldVirtualKeys[size_t(event.virtualKey)] = event.type == WindowEventType::kKeyDown;
    gHeldSideKeys = event.modifiers & 0xFFu;
  }

  // The message's modifier bits of each set of the eight side keys, made at compile time.
  constexpr std::array<std::uint8_t, 256> MakeSideKeyModifiers()
  {
    std::array<std::uint8_t, 256> table{};
    for (std::uint32_t mods = 0; mods < 256; ++mods)
    {
      int bits = 0;
      if (mods & kWindowModShift)
        bits |= kInputShiftHeld;
      if (mods & kWindowModControl)
        bits |= kInputControlHeld;
      if (mods & kWindowModAlt)
        bits |= kInputAltHeld;
      if (mods & kWindowModCommand)
        bits |= kInputWindowsKeyHeld;
      table[mods] = std::uint8_t(bits);
    }
    return table;
  }
  constexpr std::array<std::uint8_t, 256> kSideKeyModifiers = MakeSideKeyModifiers();

  __attribute__((always_inline)) inline int Modifiers(std::uint32_t mods)
  {
    int bits = kSideKeyModifiers[mods & 0xFFu];
    if (gHeldVirtualKeys[kVK_Capital])
      bits |= kInputCapsLockHeld;   // the key held, not the lock
    return bits;
  }

  __attribute__((always_inline)) inline int ButtonsHeld(std::uint32_t buttons)
  {
    int held = 0;
    if (buttons & (1u << kWindowMouseLeft))
      held |= kInputLeftButtonHeld;
    if (buttons & (1u << kWindowMouseRight))
      held |= kInputRightButtonHeld;
    if (buttons & (1u << kWindowMouseMiddle))
      held |= kInputMiddleButtonHeld;
    return held;
  }

  __attribute__((always_inline)) inline bool Dispatch(InputWindowHandle window, const InputMessage& message, InputManager* input)
  {
    bool handled = false;
    InputProcessMessage(window, message, handled, input);
    if (message.kind == kInputRawMouse)
      return handled;   // raw motion makes no GUI event and no IME work
    SendInputEventToGUI(window, message, input);
    if (!handled)
      handled = InputProcessImeMessage(window, message, input);
    return handled;
  }

  bool TypedUnit(InputWindowHandle window, char16_t unit, int modifiers, InputManager* input)
  {
    InputMessage c;
    c.kind = kInputChar;
    c.character = unit;
    c.modifiers = modifiers;
    return Dispatch(window, c, input);
  }
}

bool IsVirtualKeyHeld(int virtualKey)
{
  // A side key's state is its modifier bit, whatever its own key event said.
  if (std::uint32_t bit = SideKeyBit(virtualKey))
    return (gHeldSideKeys & bit) != 0;
  return virtualKey > 0 && virtualKey < 256 && gHeldVirtualKeys[size_t(virtualKey)];
}

void ForgetHeldVirtualKeys()
{
  gHeldVirtualKeys.fill(false);
  gHeldSideKeys = 0;
}

namespace
{
  // Keys and moves, most of a stream, each with its steps in order (the back end, the
  // GUI, the input method) and the message's kind known where its switches are.
  __attribute__((noinline)) bool HandleKey(InputWindowHandle window, const WindowEvent& event)
  {
    InputManager* input = GetInputManagerPtr();
    TrackKeys(event);
    bool down = event.type == WindowEventType::kKeyDown;
    // The system keys' messages (Alt held, F10) differ from the others' only in name.
    int modifiers = Modifiers(event.modifiers);
    if (InputBackend* backend = GetInputBackend())
      backend->OnKey(event.virtualKey, event.extended, down);
    if (GUIManager* gui = GetGUIManagerPtr())
    {
      GUIInputEventsDetail::MakeKeyEvent(gMadeGUIEvent, down, event.virtualKey, event.extended, modifiers, GUIInputEventsDetail::InputPositionOf(input), InputScreenHeight());
      gui->QueueInputEvent(gMadeGUIEvent);
    }
    InputFollowImeMode(window, input);
    // Keys that type a control character do so here: the window layer's text carries
    // printable characters only.
    if (down && (event.virtualKey == kVK_Back || event.virtualKey == kVK_Tab || event.virtualKey == kVK_Return))
      return TypedUnit(window, char16_t(event.virtualKey), modifiers, input);
    return false;
  }

  __attribute__((noinline)) bool HandleMove(InputWindowHandle window, const WindowEvent& event)
  {
    InputManager* input = GetInputManagerPtr();
    if (event.deltaX != 0 || event.deltaY != 0)
    {
      if (InputBackend* backend = GetInputBackend())
      {
        InputMessage raw;
        raw.kind = kInputRawMouse;
        raw.rawX = event.deltaX;
        raw.rawY = event.deltaY;
        backend->OnRawInput(raw);
      }
    }
    // The screen's height read once for the input position and the GUI's.
    float height = InputScreenHeight();
    Vector2f position(0, 0);
    if (input != nullptr)
    {
      position = ClientToInputPosition(float(event.x), float(event.y), height);
      input->SetMousePosition(position);
    }
    if (GUIManager* gui = GetGUIManagerPtr())
    {
      GUIInputEventsDetail::MakeMoveEvent(gMadeGUIEvent, ButtonsHeld(event.buttons), Modifiers(event.modifiers), position, height);
      gui->QueueInputEvent(gMadeGUIEvent);
    }
    InputFollowImeMode(window, input);
    return false;
  }

  __attribute__((noinline)) bool HandleOther(InputWindowHandle window, const WindowEvent& event);
}

bool InputHandleWindowEvent(InputWindowHandle window, const WindowEvent& event)
{
  switch (event.type)
  {
    case WindowEventType::kKeyDown:
    case WindowEventType::kKeyUp:
      return HandleKey(window, event);
    case WindowEventType::kMouseMove:
      return HandleMove(window, event);
    default:
      return HandleOther(window, event);
  }
}

namespace
{
bool HandleOther(InputWindowHandle window, const WindowEvent& event)
{
  InputManager* input = GetInputManagerPtr();
  InputMessage m;
  switch (event.type)
  {
    case WindowEventType::kMouseButtonDown:
    case WindowEventType::kMouseButtonUp:
      if (event.button < 0 || event.button >= kWindowMouseButtonCount)
        return false;
      m.kind = event.type == WindowEventType::kMouseButtonUp ? kInputMouseUp
               : event.clickCount == 2                        ? kInputMouseDoubleClick
                                                              : kInputMouseDown;
      m.button = event.button;
      m.x = event.x;
      m.y = event.y;
      m.modifiers = Modifiers(event.modifiers);
      // A press is where the window says it is: the pointer's position as the frame's
      // poll last read it may lag behind the events (no move may come before a press).
      if (input != nullptr)
        input->SetMousePosition(ClientToInputPosition(float(event.x), float(event.y)));
      return Dispatch(window, m, input);
    case WindowEventType::kMouseWheel:
    {
      bool handled = false;
      m.modifiers = Modifiers(event.modifiers);
      if (event.wheelY != 0)
      {
        InputMessage raw = m;
        raw.kind = kInputRawMouse;
        raw.rawHasWheel = true;
        raw.rawWheel = event.wheelY > 0 ? 120 : -120;
        handled |= Dispatch(window, raw, input);
        m.kind = kInputMouseWheel;
        m.wheelDelta = int(event.wheelY * 120.0f);
        handled |= Dispatch(window, m, input);
      }
      if (event.wheelX != 0)
      {
        m.kind = kInputMouseHorizontalWheel;
        m.wheelDelta = int(event.wheelX * 120.0f);
        handled |= Dispatch(window, m, input);
      }
      return handled;
    }
    case WindowEventType::kText:
    {
      // Text typed straight, not through a composition: the input method converts nothing.
      if (input != nullptr)
        input->SetIMEIsSelected(false);
      UTF16Array units;
      if (!UTF8ToUTF16Array(MakeEngineString(event.text), units))
        return false;
      int modifiers = Modifiers(event.modifiers);
      for (char16_t unit : units)
        TypedUnit(window, unit, modifiers, input);
      return false;
    }
    case WindowEventType::kImeComposition:
    case WindowEventType::kImeCommit:
      m.kind = event.type == WindowEventType::kImeCommit ? kInputImeCommit : kInputImeComposition;
      m.text = event.text;
      return Dispatch(window, m, input);
    case WindowEventType::kFocusLost:
    case WindowEventType::kFocusGained:
      // Held keys are known again from the next key events, not from before.
      ForgetHeldVirtualKeys();
      return false;
    default:
      return false;
  }
}
}
