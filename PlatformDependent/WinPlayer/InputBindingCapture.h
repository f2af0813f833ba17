#pragma once
// Waits for the input a binding is to take: a small prompt above the configuration
// dialog (which is disabled meanwhile) while keys and buttons are read from the
// prompt's events and joysticks from the input manager, polled once per turn.
// Main thread only; runs its own event loop inside the dialog's.

#include "Platform/Dialog/DialogToolkit.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

class InputManager;

struct BindingCaptureResult
{
  bool found = false;
  int keyCode = 0;
  int joystick = 0;
  int axis = 0;
};

class InputBindingCapture : public DialogEventHandler
{
public:
  // poll (may be null) reads the joysticks into the input manager.
  InputBindingCapture(DialogToolkit& toolkit, DialogWindow& owner, InputManager& input, void (*poll)());
  ~InputBindingCapture() override;
  InputBindingCapture(const InputBindingCapture&) = delete;
  InputBindingCapture& operator=(const InputBindingCapture&) = delete;

  // False when the prompt could not be shown. A joystick-axis wait ends on a moved axis,
  // or with nothing on Escape or the left mouse button; a key wait ends on the first
  // held key, mouse button or joystick button (Escape included). Closing the prompt
  // ends either with nothing.
  bool Run(const EngineString& prompt, bool joystickAxis, BindingCaptureResult& result);

  void OnDialogEvent(const DialogEvent& event) override;

private:
  void SetKey(int keyCode, bool down);
  void ReleaseKeys();

  DialogToolkit& m_Toolkit;
  DialogWindow& m_Owner;
  InputManager& m_Input;
  void (*m_Poll)();
  bool m_Closed = false;
  std::vector<int> m_HeldKeys;   // what the prompt's events pressed, released at the end
};

// The engine key code of a virtual key in a prompt's key event: the bare Shift, Ctrl
// and Alt keys as their left-hand keys; 0 for keys without one.
int PromptVirtualKeyToKeyCode(int virtualKey);
