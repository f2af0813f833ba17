/*
 * Owns the axis list and the live input state and answers queries by axis name. Input events
 * change m_State at once, while the axis values change when UpdateAxes runs, so GetAxis returns
 * what the last update left and the button queries look at the present state. Several axes may
 * share a name: value queries then return the one of largest magnitude, and button queries are
 * true if one of them matches.
 */
#include "Runtime/Input/InputManager.h"
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(InputManager, nullptr, nullptr)

namespace
{
  // Compares the sizes first, then the bytes, so "Fire" does not match "Fire1" and case counts.
  bool SameName(const InputAxis& axis, const EngineString& name)
  {
    return axis.GetName().size() == name.size() && axis.GetName().compare(0, name.size(), name.data(), name.size()) == 0;
  }

  // The rows below are filled in by position, so a field moved or added here has to be moved or
  // added in each row. Keys are given by name and turned into codes in MakeDefaultAxes.
  struct DefaultAxis
  {
    const char* name;
    int type;
    int axis;
    const char* negative;
    const char* positive;
    const char* altNegative;
    const char* altPositive;
    float gravity;
    float sensitivity;
    float dead;
    bool snap;
    bool invert;
  };

  // Repeated names give one action several sources. "Fire1" answers to left ctrl or mouse 0
  // through its first row and to joystick button 0 through its second; "Horizontal" is a key axis
  // and a joystick axis.
  const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kAxisButton, 0, "left", "right", "a", "d", 3, 3, 0.001f, true, false},
    {"Vertical", kAxisButton, 0, "down", "up", "s", "w", 3, 3, 0.001f, true, false},
    {"Fire1", kAxisButton, 0, "", "left ctrl", "", "mouse 0", 1000, 1000, 0.001f, false, false},
    {"Fire2", kAxisButton, 0, "", "left alt", "", "mouse 1", 1000, 1000, 0.001f, false, false},
    {"Fire3", kAxisButton, 0, "", "left cmd", "", "mouse 2", 1000, 1000, 0.001f, false, false},
    {"Jump", kAxisButton, 0, "", "space", "", "", 1000, 1000, 0.001f, false, false},
    {"Mouse X", kAxisMouseMovement, 0, "", "", "", "", 0, 0.1f, 0, false, false},
    {"Mouse Y", kAxisMouseMovement, 1, "", "", "", "", 0, 0.1f, 0, false, false},
    {"Mouse ScrollWheel", kAxisMouseMovement, 2, "", "", "", "", 0, 0.1f, 0, false, false},
    {"Window Shake X", kAxisWindowMovement, 0, "", "", "", "", 0, 0.1f, 0, false, false},
    {"Window Shake Y", kAxisWindowMovement, 1, "", "", "", "", 0, 0.1f, 0, false, false},
    {"Horizontal", kAxisJoystick, 0, "", "", "", "", 0, 1, 0.19f, false, false},
    {"Vertical", kAxisJoystick, 1, "", "", "", "", 0, 1, 0.19f, false, true},
    {"Fire1", kAxisButton, 0, "", "joystick button 0", "", "", 1000, 1000, 0.001f, false, false},
    {"Fire2", kAxisButton, 0, "", "joystick button 1", "", "", 1000, 1000, 0.001f, false, false},
    {"Fire3", kAxisButton, 0, "", "joystick button 2", "", "", 1000, 1000, 0.001f, false, false},
    {"Jump", kAxisButton, 0, "", "joystick button 3", "", "", 1000, 1000, 0.001f, false, false},
  };
}

InputManager::InputManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind)
{
  // Has to come before the default axes: with empty tables their key names would all resolve to 0
  // and no default button would react.
  InitializeKeyNameTables();
  MakeDefaultAxes();
}

void InputManager::Reset()
{
  // MakeDefaultAxes appends, so without this a reset would leave the old axes in front of the 17
  // defaults.
  m_Axes.clear();
  m_State.SetCompositionString(EngineString());
  MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
  // Checks no setting of the axes; it drops held input and running values so that nothing from
  // before carries on.
  ResetInputState();
}

void InputManager::MakeDefaultAxes()
{
  for (const DefaultAxis& d : kDefaultAxes)
  {
    InputAxis axis(MakeEngineString(d.name));
    axis.SetType(d.type);
    axis.SetAxis(d.axis);
    // An empty name is not in the table and gives 0, which stands for no key.
    axis.SetKeys(KeyNameToKeyCode(d.negative), KeyNameToKeyCode(d.positive), KeyNameToKeyCode(d.altNegative),
                 KeyNameToKeyCode(d.altPositive));
    axis.SetGravity(d.gravity);
    axis.SetSensitivity(d.sensitivity);
    axis.SetDeadZone(d.dead);
    axis.SetSnap(d.snap);
    axis.SetInvert(d.invert);
    m_Axes.push_back(axis);
  }
}

void InputManager::UpdateAxes()
{
  const TimeManager* time = GetTimeManagerPtr();
  // Without a time manager the axes are still updated, with a delta time of 0.
  UpdateAxes(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::UpdateAxes(float deltaTime)
{
  // Comes before the loop, since row 0 would otherwise still hold the previous frame's mix while
  // the axes update.
  m_State.CombineJoysticks();
  for (InputAxis& axis : m_Axes)
    axis.Update(m_State, deltaTime);
}

float InputManager::GetAxis(const EngineString& name) const
{
  // Magnitudes are compared but the signed value is kept: -0.6 from keys and 0.4 from a stick give
  // -0.6. The comparison is strict, so on a tie the earlier axis wins.
  float best = 0;
  for (const InputAxis& axis : m_Axes)
    if (SameName(axis, name) && std::fabs(axis.GetValue()) > std::fabs(best))
      best = axis.GetValue();
  return best;
}

float InputManager::GetAxisRaw(const EngineString& name) const
{
  // Differs from GetAxis for button axes, whose raw value is a separate field.
  float best = 0;
  for (const InputAxis& axis : m_Axes)
    if (SameName(axis, name) && std::fabs(axis.GetValueRaw()) > std::fabs(best))
      best = axis.GetValueRaw();
  return best;
}

bool InputManager::GetButton(const EngineString& name) const
{
  for (const InputAxis& axis : m_Axes)
    if (SameName(axis, name) && axis.AnyKeyHeld(m_State))
      return true;
  return false;
}

bool InputManager::GetButtonDown(const EngineString& name) const
{
  // Takes button axes only, as GetButtonUp does, whereas GetButton accepts an axis of any type.
  for (const InputAxis& axis : m_Axes)
    if (axis.GetType() == kAxisButton && SameName(axis, name) && axis.AnyKeyWentDown(m_State))
      return true;
  return false;
}

bool InputManager::GetButtonUp(const EngineString& name) const
{
  for (const InputAxis& axis : m_Axes)
    if (axis.GetType() == kAxisButton && SameName(axis, name) && axis.AnyKeyWentUp(m_State))
      return true;
  return false;
}

void InputManager::SetKeyState(int code, bool down)
{
  // Keyboard codes end at 322; mouse buttons start at 323 and joystick buttons at 330.
  bool keyboardKey = code < kMouseButtonKeyCode;
  if (keyboardKey && m_State.GetTextFieldInput() && m_State.GetEatKeyPressOnTextFieldFocus())
    return;
  m_State.SetKey(code, down);
}

void InputManager::ResetInputState()
{
  // Axis values are results of earlier updates, so releasing the state alone would leave GetAxis
  // returning the old ones until the next update.
  for (InputAxis& axis : m_Axes)
    axis.ResetValue();
  m_State.ReleaseAll();
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // An axis holds strings, numbers and flags but no object references, so a pass that looks for
  // references can stop here.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.Transfer(m_Axes, "m_Axes", kEditorDisplaysCharacterMap);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager& GetInputManager()
{
  // The manager must already be loaded; before that GetInputManagerPtr returns null, so code that
  // may run early has to use that and test it.
  return *GetInputManagerPtr();
}
