/*
 * Turns key, mouse, joystick or window movement into an axis value. Update reads the source chosen
 * by m_Type, leaving the processed result in m_Value and the unprocessed one in m_RawValue. Key
 * axes build on the previous m_Value, so Update has to run once per frame with that frame's time
 * step.
 */
#include "Runtime/Input/InputAxis.h"
#include <algorithm>

bool InputAxis::AnyKeyHeld(const InputState& input) const
{
  return input.GetKey(m_PositiveKey) || input.GetKey(m_NegativeKey) || input.GetKey(m_AltPositiveKey) ||
         input.GetKey(m_AltNegativeKey);
}

bool InputAxis::AnyKeyWentDown(const InputState& input) const
{
  return input.GetKeyDown(m_PositiveKey) || input.GetKeyDown(m_NegativeKey) || input.GetKeyDown(m_AltPositiveKey) ||
         input.GetKeyDown(m_AltNegativeKey);
}

bool InputAxis::AnyKeyWentUp(const InputState& input) const
{
  return input.GetKeyUp(m_PositiveKey) || input.GetKeyUp(m_NegativeKey) || input.GetKeyUp(m_AltPositiveKey) ||
         input.GetKeyUp(m_AltNegativeKey);
}

// Moves the value towards zero without crossing it: 0.05 with gravity 3 and a step of 0.02 would
// reach -0.01 and stops at 0. Zero gravity holds the value.
void InputAxis::ApplyGravity(float dt)
{
  if (m_Gravity == 0)
    return;
  if (m_Value > 0)
  {
    m_Value -= m_Gravity * dt;
    if (m_Value < 0)
      m_Value = 0;
  }
  else if (m_Value < 0)
  {
    m_Value += m_Gravity * dt;
    if (m_Value > 0)
      m_Value = 0;
  }
}

void InputAxis::Update(const InputState& input, float dt)
{
  // The stored value is last frame's reported one; undo its inversion first.
  if (m_Invert)
    m_Value = -m_Value;

  switch (m_Type)
  {
    case kAxisButton:
    {
      // With both directions held, no branch below runs: the raw value is 0 and m_Value stays
      // where it was.
      bool pos = input.GetKey(m_PositiveKey) || input.GetKey(m_AltPositiveKey);
      bool neg = input.GetKey(m_NegativeKey) || input.GetKey(m_AltNegativeKey);
      m_RawValue = 0;
      if (pos && !neg)
      {
        if (m_Snap && m_Value < 0)
          m_Value = 0;
        else
          m_Value += m_Sensitivity * dt;
        // While still on the opposite side, gravity helps the return: from -0.5, with both rates 3
        // and a step of 0.1, the value goes to -0.2 and then 0.1.
        if (m_Value < 0)
          m_Value += m_Gravity * dt;
        m_Value = std::min(m_Value, 1.0f);
        m_RawValue = 1;
      }
      else if (neg && !pos)
      {
        if (m_Snap && m_Value > 0)
          m_Value = 0;
        else
          m_Value -= m_Sensitivity * dt;
        if (m_Value > 0)
          m_Value -= m_Gravity * dt;
        m_Value = std::max(m_Value, -1.0f);
        m_RawValue = -1;
      }
      else if (!pos && !neg)
      {
        ApplyGravity(dt);
      }
      break;
    }
    case kAxisMouseMovement:
    {
      const Vector3f& delta = input.GetMouseDelta();
      float v = m_Axis == 0 ? delta.x : m_Axis == 1 ? delta.y : delta.z;
      m_RawValue = v;
      m_Value = v * m_Sensitivity;
      break;
    }
    case kAxisJoystick:
    {
      float v = input.GetJoystickPosition(m_JoyNum, m_Axis);
      m_RawValue = v;
      // Sensitivity applies before the dead zone, and the rest is stretched to the full range, so
      // there is no jump at the edge: 0.6 with a dead zone of 0.2 gives 0.5.
      float d = v * m_Sensitivity;
      if (d > 1)
        m_Value = 1;
      else if (d < -1)
        m_Value = -1;
      else if (d > -m_Dead && d < m_Dead)
        m_Value = 0;
      else if (m_Dead >= 1)
        m_Value = 0;   // the dead zone covers the whole range; no division by zero
      else if (d > 0)
        m_Value = (d - m_Dead) / (1 - m_Dead);
      else
        m_Value = -((-d - m_Dead) / (1 - m_Dead));
      break;
    }
    case kAxisWindowMovement:
    {
      const Vector2f& delta = input.GetWindowMoveDelta();
      float v = m_Axis == 0 ? delta.x : delta.y;
      m_RawValue = v;
      m_Value = v * m_Sensitivity;
      break;
    }
    default:
      break;
  }

  if (m_Invert)
  {
    m_Value = -m_Value;
    m_RawValue = -m_RawValue;
  }
}

EngineString InputAxis::GetButtonDisplayName(bool negative) const
{
  if (negative)
  {
    if (!m_DescriptiveNegativeName.empty())
      return m_DescriptiveNegativeName;
    EngineString name = m_DescriptiveName.empty() ? m_Name : m_DescriptiveName;
    name += " (-)";
    return name;
  }
  if (m_DescriptiveName.empty())
  {
    EngineString name = m_Name;
    if (m_NegativeKey != 0)
      name += " (+)";
    return name;
  }
  EngineString name = m_DescriptiveName;
  // The suffix is needed only when a negative key exists without a description of its own to tell
  // the two directions apart.
  if (m_NegativeKey != 0 && m_DescriptiveNegativeName.empty())
    name += " (+)";
  return name;
}
