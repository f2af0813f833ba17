/*
 * Keeps three bit sets indexed by key code: held, went down and went up. SetKey fills them on a
 * change of state, EndFrame clears the two that last one frame, and ReleaseAll clears all three.
 * Joystick positions arrive in rows 1 and up, and CombineJoysticks folds them into row 0.
 */
#include "Runtime/Input/InputState.h"
#include <cmath>

namespace
{
  bool AnyBitSet(const BitVector& bits)
  {
    // Looks at whole words, so spare bits count too: 570 codes leave some unused in the last word,
    // and these have to stay zero.
    const uint32_t* words = bits.GetWords();
    for (uint64_t i = 0; i < bits.GetWordCount(); ++i)
      if (words[i] != 0)
        return true;
    return false;
  }

  void ClearBits(BitVector& bits)
  {
    if (bits.GetBitCount() != 0)
      bits.SetAll(false);
  }
}

InputState::InputState()
  : m_IsDown(kKeyCodeCount)
  , m_WentDown(kKeyCodeCount)
  , m_WentUp(kKeyCodeCount)
  , m_MouseDelta(0, 0, 0)
  , m_MousePosition(0, 0)
  , m_WindowMoveDelta(0, 0)
  , m_Joysticks(kJoystickRowCount, JoystickRow(kJoystickAxisCount, 0.0f))
  , m_CompositionCursorPos(0, 0)
  , m_TextFieldInput(false)
  , m_EatKeyPressOnTextFieldFocus(true)
  , m_IMECompositionMode(0)
  , m_IMEIsSelected(false)
  , m_ShouldQuit(false)
{
}

bool InputState::GetAnyKey() const
{
  // Including m_WentDown lets a key pressed and released within one frame count as held until
  // EndFrame, just as GetKey does.
  return AnyBitSet(m_IsDown) || AnyBitSet(m_WentDown);
}

bool InputState::GetAnyKeyDown() const
{
  return AnyBitSet(m_WentDown);
}

bool InputState::GetFirstKeyDown(int& code) const
{
  // The any-joystick codes are skipped so the specific joystick's code is found.
  const int kAnyJoystickEnd = kJoystickButtonKeyCode + kJoystickButtonsPerJoystick;
  for (int c = 0; c < kKeyCodeCount; ++c)
  {
    // Jumps from 330 to 350. With 333 and 373 both down, the result is 373, button 3 of joystick
    // 2.
    if (c == kJoystickButtonKeyCode)
      c = kAnyJoystickEnd;
    if (m_WentDown.Test(c))
    {
      code = c;
      return true;
    }
  }
  // The caller's code is left unchanged when nothing went down.
  return false;
}

void InputState::SetJoystickPosition(int row, int axis, float value)
{
  if (row < 0 || size_t(row) >= m_Joysticks.size() || axis < 0 || size_t(axis) >= m_Joysticks[row].size())
    return;
  m_Joysticks[row][axis] = value;
}

float InputState::GetJoystickPosition(int row, int axis) const
{
  if (row < 0 || size_t(row) >= m_Joysticks.size() || axis < 0 || size_t(axis) >= m_Joysticks[row].size())
    return 0.0f;
  return m_Joysticks[row][axis];
}

void InputState::CombineJoysticks()
{
  if (m_Joysticks.empty())
    return;
  JoystickRow& combined = m_Joysticks[0];
  // Without zeroing, a larger value of an earlier frame would win over the present ones. It also
  // means that a position written to row 0 lasts only until the next combine.
  for (float& v : combined)
    v = 0.0f;
  for (size_t j = 1; j < m_Joysticks.size(); ++j)
  {
    const JoystickRow& row = m_Joysticks[j];
    size_t count = row.size() < combined.size() ? row.size() : combined.size();
    for (size_t i = 0; i < count; ++i)
      if (std::fabs(row[i]) > std::fabs(combined[i]))
        combined[i] = row[i];
  }
}

void InputState::EndFrame()
{
  // Held keys and joystick positions stay, as they last until a new event changes them.
  ClearBits(m_WentDown);
  ClearBits(m_WentUp);
  m_MouseDelta = Vector3f(0, 0, 0);
  m_WindowMoveDelta = Vector2f(0, 0);
  m_InputString.clear();
}

void InputState::ReleaseAll()
{
  ClearBits(m_IsDown);
  ClearBits(m_WentDown);
  // Clears went-up instead of setting it, so a key released here is not reported by GetKeyUp.
  // Typed text and the mouse position are kept.
  ClearBits(m_WentUp);
  for (JoystickRow& row : m_Joysticks)
    for (float& v : row)
      v = 0.0f;
  m_MouseDelta = Vector3f(0, 0, 0);
  m_WindowMoveDelta = Vector2f(0, 0);
}

const CompassState& GetCompassState()
{
  static const CompassState s_Compass;
  return s_Compass;
}
