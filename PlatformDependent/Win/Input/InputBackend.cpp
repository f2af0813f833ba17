/*
 * Collects key, mouse and joystick input between frames and hands it to the InputManager. Window
 * messages and derived back ends fill the queues and joystick states; Poll refreshes the cursor
 * and joysticks, delivers each queue in order of arrival and then empties it. SetActive drops
 * queued keys and motion and releases held keys, and Poll delivers no queued input while inactive.
 * The base versions of the joystick hooks do nothing.
 */
#include "PlatformDependent/Win/Input/InputBackend.h"
#include "PlatformDependent/Win/Input/InputPosition.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowBackend.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{

  InputKeyHeldQuery s_KeyHeld = IsVirtualKeyHeld;

  // Code 0 names no key: setting it would hold "any key" down for good.
  bool IsDeliverable(int code) { return code > 0; }
}

void InputBackend::SetKeyHeldQuery(InputKeyHeldQuery query)
{
  // Null puts the default query back, so s_KeyHeld can be called unchecked.
  s_KeyHeld = query != nullptr ? query : IsVirtualKeyHeld;
}

InputBackend::InputBackend()
{
  InitializeKeyNameTables();
  mouseButtonEvents.reserve(256);
  keyEvents.reserve(256);
  // Looked up once here, so Poll builds no strings for button events.
  for (int b = 0; b < kJoystickStateButtons; ++b)
    anyJoystickButtonCodes[b] = KeyNameToKeyCode(FormatToString("joystick button %d", b));
}

bool InputBackend::Init(InputWindowHandle w)
{
  Shutdown();
  window = w;
  return true;
}

void InputBackend::Shutdown()
{
  window = nullptr;
}

bool InputBackend::GetJoystickNames(std::vector<EngineString>& names)
{
  names.clear();
  return true;
}

bool InputBackend::SetWindow(bool, InputWindowHandle w)
{
  window = w;
  return true;
}

int InputBackend::OnRawInput(const InputMessage&)
{
  return 0;
}

int InputBackend::OnDeviceChange(const std::string&, bool)
{
  return 0;
}

bool InputBackend::UpdateJoysticks()
{
  return true;
}

bool InputBackend::UpdateCursorPosition()
{
  InputManager* input = GetInputManagerPtr();
  if (input == nullptr || window == nullptr)
    return true;
  // A pointer the system cannot place right now (no display, another desktop) leaves
  // the stored position as it was, without a message.
  int x = 0, y = 0;
  if (!window->GetCursorPosition(x, y))
    return false;
  input->SetMousePosition(ClientToInputPosition(float(x), float(y)));
  return true;
}

bool InputBackend::Poll(bool discard)
{
  // Runs before the active check, so the pointer is followed even while inactive.
  if (!discard)
    UpdateCursorPosition();
  if (!active)
    return true;
  // Joysticks are read even when discarding, so that their waiting changes are dropped below and
  // not delivered later. A failure leaves the queues untouched for the next Poll.
  if (!UpdateJoysticks())
    return false;

  InputManager* input = GetInputManagerPtr();
  if (!discard && input != nullptr)
  {
    InputState& state = input->GetInputState();
    // Queued motion of (10, 10) is handed on as (5, -5); the wheel is not scaled.
    input->SetMouseDelta(mouseDeltaX * 0.5f, mouseDeltaY * -0.5f, mouseWheel);
    for (const InputKeyEvent& e : mouseButtonEvents)
      state.SetKey(kMouseButtonKeyCode + e.keyCode, e.down);
    // When a text field eats key presses, key events are skipped here but still cleared below, so
    // they do not arrive late.
    if (!(input->GetEatKeyPressOnTextFieldFocus() && input->GetTextFieldInput()))
      for (const InputKeyEvent& e : keyEvents)
        state.SetKey(e.keyCode, e.down);
    for (const auto& entry : joysticks)
    {
      const JoystickState& joystick = *entry.second;
      for (int a = 0; a < kJoystickStateAxes; ++a)
        input->SetJoystickPosition(entry.first + 1, a, joystick.axes[a]);
      for (const JoystickButtonEvent& e : joystick.buttonEvents)
      {
        // A device may number more buttons than the code tables hold; those events are skipped.
        if (e.button < 0 || e.button >= kJoystickStateButtons)
          continue;
        // A change can set two keys, the one for any joystick and the one for this joystick.
        if (IsDeliverable(anyJoystickButtonCodes[e.button]))
          state.SetKey(anyJoystickButtonCodes[e.button], e.down);
        if (IsDeliverable(joystick.buttonCodes[e.button]))
          state.SetKey(joystick.buttonCodes[e.button], e.down);
      }
    }
  }

  mouseDeltaX = mouseDeltaY = mouseWheel = 0;
  mouseButtonEvents.clear();
  keyEvents.clear();
  for (auto& entry : joysticks)
    entry.second->buttonEvents.clear();
  return true;
}

bool InputBackend::SetActive(bool isActive)
{
  active = isActive;
  mouseDeltaX = mouseDeltaY = mouseWheel = 0;
  // Key state is taken afresh both ways: a key released while another window had the
  // keyboard must not come back held, nor a change queued meanwhile as a press.
  mouseButtonEvents.clear();
  keyEvents.clear();
  InputManager* input = GetInputManagerPtr();
  InputState* state = input != nullptr ? &input->GetInputState() : nullptr;
  // Covers the codes below the mouse buttons; a release is sent only for a key that is held.
  if (state != nullptr)
    for (int k = 0; k < kMouseButtonKeyCode; ++k)
      if (state->GetKey(k))
        state->SetKey(k, false);
  if (isActive)
    return true;

  if (input != nullptr)
  {
    input->SetMouseDelta(0, 0, 0);
    for (int i = 0; i < 7; ++i)
      state->SetKey(kMouseButtonKeyCode + i, false);
  }
  for (auto& entry : joysticks)
  {
    JoystickState& joystick = *entry.second;
    joystick.buttonEvents.clear();
    // Zeroed even without an input manager, or the next active Poll could hand on the old
    // deflection.
    for (float& axis : joystick.axes)
      axis = 0.0f;
    if (input == nullptr)
      continue;
    for (int a = 0; a < kJoystickStateAxes; ++a)
      input->SetJoystickPosition(entry.first + 1, a, 0.0f);
    for (int b = 0; b < kJoystickStateButtons; ++b)
    {
      if (IsDeliverable(anyJoystickButtonCodes[b]))
        state->SetKey(anyJoystickButtonCodes[b], false);
      if (IsDeliverable(joystick.buttonCodes[b]))
        state->SetKey(joystick.buttonCodes[b], false);
    }
  }
  return true;
}

int InputBackend::OnSidedKey(int vk, bool extended, bool down)
{
  int code = 0;
  switch (vk)
  {
    // Left held and right just released queues 304 down and 303 up, whatever the down argument
    // says.
    case kVK_Shift:
      // One message for either shift key: both physical keys are read as they are now.
      keyEvents.push_back({304, s_KeyHeld(kVK_LShift)});
      keyEvents.push_back({303, s_KeyHeld(kVK_RShift)});
      return 0;
    // The extended flag tells the twin keys apart: for Control, 305 if set and 306 if not.
    case kVK_Return: code = extended ? 271 : 13; break;
    case kVK_Control: code = extended ? 305 : 306; break;
    case kVK_Menu: code = extended ? 307 : 308; break;
    default: code = VirtualKeyToKeyCode(vk); break;
  }
  if (code != 0)
    keyEvents.push_back({code, down});
  return 0;
}
