#pragma once
// What the user is doing right now: held keys and buttons, the ones that went
// down or up this frame, mouse, joystick axes, typed text and the IME state.
// Written by the input back ends, read by the axes, the script API and the GUI.
// Main thread only.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitVector.h"
#include "Runtime/Utilities/EngineString.h"

enum
{
  kJoystickRowCount = 12,     // row 0: all joysticks combined; rows 1..11: one each
  kJoystickAxisCount = 20
};

typedef std::vector<float, STLAllocator<float, kMemDefault> > JoystickRow;
typedef std::vector<JoystickRow, STLAllocator<JoystickRow, kMemDefault> > JoystickRows;

class InputState
{
public:
  InputState();

  // One transition of a key or button. Codes outside 0..kKeyCodeCount-1 (from
  // a damaged binding, say) are ignored and read as up.
  // Inline: the back end hands over every key change of a frame through it.
  void SetKey(int code, bool down)
  {
    if (!IsKeyCode(code))
      return;
    bool wasDown = m_IsDown.Test(code);
    if (down == wasDown)
      return;
    if (down)
      m_WentDown.Set(code);
    else
      m_WentUp.Set(code);
    m_IsDown.Set(code, down);
  }

  static bool IsKeyCode(int code) { return unsigned(code) < unsigned(kKeyCodeCount); }
  bool GetKey(int code) const { return IsKeyCode(code) && (m_IsDown.Test(code) || m_WentDown.Test(code)); }
  bool GetKeyDown(int code) const { return IsKeyCode(code) && m_WentDown.Test(code); }
  bool GetKeyUp(int code) const { return IsKeyCode(code) && m_WentUp.Test(code); }
  bool GetAnyKey() const;
  bool GetAnyKeyDown() const;
  // The lowest code that went down, skipping the any-joystick buttons 330..349.
  bool GetFirstKeyDown(int& code) const;

  void SetJoystickPosition(int row, int axis, float value);
  float GetJoystickPosition(int row, int axis) const;
  // Row 0 takes, per axis, the value of largest magnitude over rows 1.. (the
  // lower row wins ties).
  void CombineJoysticks();

  // The frame's went-down and went-up, deltas and typed text end.
  void EndFrame();
  // Releases every key, button and joystick axis and the deltas.
  void ReleaseAll();

  const Vector2f& GetMousePosition() const { return m_MousePosition; }
  void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
  const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
  void SetMouseDelta(float x, float y, float wheel) { m_MouseDelta = Vector3f(x, y, wheel); }
  const Vector2f& GetWindowMoveDelta() const { return m_WindowMoveDelta; }
  void SetWindowMoveDelta(const Vector2f& delta) { m_WindowMoveDelta = delta; }

  const EngineString& GetInputString() const { return m_InputString; }
  void AppendInputString(const EngineString& text) { m_InputString += text; }
  const EngineString& GetCompositionString() const { return m_CompositionString; }
  void SetCompositionString(const EngineString& text) { m_CompositionString = text; }
  const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
  void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

  bool GetTextFieldInput() const { return m_TextFieldInput; }
  void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
  bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
  void SetEatKeyPressOnTextFieldFocus(bool value) { m_EatKeyPressOnTextFieldFocus = value; }
  int GetIMECompositionMode() const { return m_IMECompositionMode; }
  void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
  bool GetIMEIsSelected() const { return m_IMEIsSelected; }
  void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
  // 0 follows the text field focus, 1 always on, anything else off.
  // Asked on every window message: inline.
  bool ShouldEnableIME() const { return m_IMECompositionMode == 0 ? m_TextFieldInput : m_IMECompositionMode == 1; }

  bool GetShouldQuit() const { return m_ShouldQuit; }
  void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

private:
  BitVector m_IsDown;
  BitVector m_WentDown;
  BitVector m_WentUp;
  Vector3f m_MouseDelta;
  Vector2f m_MousePosition;
  Vector2f m_WindowMoveDelta;
  JoystickRows m_Joysticks;
  EngineString m_InputString;
  EngineString m_CompositionString;
  Vector2f m_CompositionCursorPos;
  bool m_TextFieldInput;
  bool m_EatKeyPressOnTextFieldFocus;
  int m_IMECompositionMode;
  bool m_IMEIsSelected;
  bool m_ShouldQuit;
};

// Readings of sensors a desktop lacks, as the script API reports them.
struct CompassState
{
  float magneticHeading = 0;
  float trueHeading = 0;
  Vector3f rawVector = Vector3f(0, 0, 0);
  double timestamp = 0;
};
const CompassState& GetCompassState();
