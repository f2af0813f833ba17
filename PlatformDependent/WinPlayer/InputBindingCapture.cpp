/*
 * Runs a prompt that turns the next input into a binding. The prompt's events are written into the
 * input manager by SetKey, the optional poll adds joystick state, and Run then reads both back
 * through the same manager. The first turn of its loop only records where the joystick axes rest;
 * later turns look for a moved axis or a held key. Keys still held through the prompt are released
 * before Run reports success.
 */
#include "PlatformDependent/WinPlayer/InputBindingCapture.h"

#include "PlatformDependent/Win/Input/VirtualKeyMap.h"
#include "PlatformDependent/WinPlayer/InputBindingPrefs.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <algorithm>

namespace
{
const int kPromptDialogWidth = 139;
const int kPromptDialogHeight = 33;
const int kPromptTextId = 1018;
const int kEscapeKeyCode = 27;
const int kWaitMs = 20;
const int kLastButtonKeyCode = 329;       // keys and mouse buttons end here
const int kFirstJoystickKeyCode = 350;    // buttons of numbered joysticks start here

// The lowest code wins when several are held, so a keyboard key beats a numbered joystick's
// button. Codes 330 to 349 are passed over, and 0 means nothing is held.
int FirstHeldKey(InputManager& input)
{
  for (int code = 1; code < kKeyCodeCount; ++code)
  {
    if (code > kLastButtonKeyCode && code < kFirstJoystickKeyCode)
      continue;
    if (input.GetKey(code))
      return code;
  }
  return 0;
}
}

int PromptVirtualKeyToKeyCode(int virtualKey)
{
  switch (virtualKey)
  {
  case 16: return 304;   // left shift
  case 17: return 306;   // left ctrl
  case 18: return 308;   // left alt
  default: return VirtualKeyToKeyCode(virtualKey);
  }
}

InputBindingCapture::InputBindingCapture(DialogToolkit& toolkit, DialogWindow& owner, InputManager& input,
                                         void (*poll)())
    : m_Toolkit(toolkit), m_Owner(owner), m_Input(input), m_Poll(poll)
{
}

InputBindingCapture::~InputBindingCapture()
{
  ReleaseKeys();
}

// Keys without an engine code arrive as 0 and are dropped. A repeated key-down sets the state
// again but adds no second entry, so m_HeldKeys holds a code at most once.
void InputBindingCapture::SetKey(int keyCode, bool down)
{
  if (keyCode <= 0 || keyCode >= kKeyCodeCount)
    return;
  m_Input.SetKeyState(keyCode, down);
  auto held = std::find(m_HeldKeys.begin(), m_HeldKeys.end(), keyCode);
  if (down && held == m_HeldKeys.end())
    m_HeldKeys.push_back(keyCode);
  else if (!down && held != m_HeldKeys.end())
    m_HeldKeys.erase(held);
}

void InputBindingCapture::ReleaseKeys()
{
  // The game must not start with the key that answered the prompt held down.
  for (int code : m_HeldKeys)
    m_Input.SetKeyState(code, false);
  m_HeldKeys.clear();
}

void InputBindingCapture::OnDialogEvent(const DialogEvent& event)
{
  switch (event.kind)
  {
  case kDialogEventKeyDown: SetKey(PromptVirtualKeyToKeyCode(event.virtualKey), true); break;
  case kDialogEventKeyUp: SetKey(PromptVirtualKeyToKeyCode(event.virtualKey), false); break;
  case kDialogEventMouseDown: SetKey(kMouseButtonKeyCode + event.button, true); break;
  case kDialogEventMouseUp: SetKey(kMouseButtonKeyCode + event.button, false); break;
  case kDialogEventClose: m_Closed = true; break;
  default: break;
  }
}

bool InputBindingCapture::Run(const EngineString& prompt, bool joystickAxis, BindingCaptureResult& result)
{
  result = BindingCaptureResult();
  std::unique_ptr<DialogWindow> window = m_Toolkit.CreateDialog(
      "Input Configuration", DialogUnitsToPixels({0, 0, kPromptDialogWidth, 0}).width,
      DialogUnitsToPixels({0, 0, 0, kPromptDialogHeight}).height, &m_Owner);
  if (window == nullptr)
    return false;
  window->AddControl(kPromptTextId, kDialogLabel, 0, DialogUnitsToPixels({7, 7, 125, 19}), "???");
  window->SetText(kPromptTextId, prompt.c_str());
  window->CenterOnOwner();
  window->ShowModeless(*this);
  // Disabled only once the prompt exists: the failure return above leaves the owner usable, and
  // both ways out of the loop, a close or a result, reach the enabling call below.
  m_Owner.SetEnabled(false);

  m_Closed = false;
  bool first = true;
  JoystickAxisValues baseline;
  for (;;)
  {
    m_Toolkit.PumpEvents(first ? 0 : kWaitMs);
    if (m_Closed)
      break;
    if (m_Poll != nullptr)
      m_Poll();
    if (first)
    {
      // Later readings are compared with this copy, so a stick or trigger that rests away from
      // zero does not count as moved.
      baseline = CopyJoystickAxisValues(m_Input);
      first = false;
      continue;
    }
    if (joystickAxis)
    {
      int joystick = 0;
      int axis = 0;
      if (FindMovedJoystickAxis(baseline, CopyJoystickAxisValues(m_Input), joystick, axis))
      {
        result.found = true;
        result.joystick = joystick;
        result.axis = axis;
        break;
      }
      if (m_Input.GetKey(kEscapeKeyCode) || m_Input.GetKey(kMouseButtonKeyCode))
        break;
      // Other keys must not end an axis wait, so the key search below is skipped.
      continue;
    }
    int code = FirstHeldKey(m_Input);
    if (code != 0)
    {
      result.found = true;
      result.keyCode = code;
      break;
    }
  }
  m_Owner.SetEnabled(true);
  ReleaseKeys();
  window.reset();
  return true;
}
