/*
 * Pairs the settings of one axis with its running value and defines the template that moves the
 * settings to and from stored data. Setters store what they get without a range check. Key codes
 * are ints in memory but pass through Transfer as names, so InitializeKeyNameTables has to run
 * first: with empty tables each code would turn into an empty name and each name into 0. The
 * running values m_Value and m_RawValue are not transferred.
 */
#pragma once
// One named virtual axis of the project's input settings: keys, a mouse or
// joystick axis or the window's movement turned into one value per frame.

#include "Runtime/Input/InputState.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"

// The numbers are stored as they are through m_Type, so renumbering an entry changes the meaning
// of existing settings.
enum AxisType
{
  kAxisButton = 0,         // keys or mouse buttons
  kAxisMouseMovement = 1,
  kAxisJoystick = 2,
  kAxisWindowMovement = 3
};

class InputAxis
{
public:
  InputAxis() = default;
  explicit InputAxis(const EngineString& name) : m_Name(name) {}
  virtual ~InputAxis() = default;
  InputAxis(const InputAxis&) = default;
  InputAxis& operator=(const InputAxis&) = default;

  static const char* GetTypeString() { return "InputAxis"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);

  // One frame: dt is the frame's delta time.
  virtual void Update(const InputState& input, float dt);
  void ApplyGravity(float dt);

  // Whether any of the four keys is held or went down / went down / went up.
  bool AnyKeyHeld(const InputState& input) const;
  bool AnyKeyWentDown(const InputState& input) const;
  bool AnyKeyWentUp(const InputState& input) const;

  float GetValue() const { return m_Value; }
  // A button axis keeps its raw value in a field of its own, so SetValue does not change what this
  // returns for it. For the other types both getters give m_Value.
  float GetValueRaw() const { return m_Type == kAxisButton ? m_RawValue : m_Value; }
  void SetValue(float value) { m_Value = value; }
  void ResetValue() { m_Value = 0; m_RawValue = 0; }

  EngineString GetButtonDisplayName(bool negative) const;

  const EngineString& GetName() const { return m_Name; }
  void SetName(const EngineString& name) { m_Name = name; }
  // Positive comes first here, while SetKeys takes the negative key first.
  void SetDescriptiveNames(const EngineString& positive, const EngineString& negative)
  {
    m_DescriptiveName = positive;
    m_DescriptiveNegativeName = negative;
  }
  int GetPositiveKey() const { return m_PositiveKey; }
  int GetNegativeKey() const { return m_NegativeKey; }
  int GetAltPositiveKey() const { return m_AltPositiveKey; }
  int GetAltNegativeKey() const { return m_AltNegativeKey; }
  // All four are plain ints, so swapped arguments still compile. Pass 0 for a key that is not
  // used.
  void SetKeys(int negative, int positive, int altNegative, int altPositive)
  {
    m_NegativeKey = negative;
    m_PositiveKey = positive;
    m_AltNegativeKey = altNegative;
    m_AltPositiveKey = altPositive;
  }
  int GetJoystickNumber() const { return m_JoyNum; }
  void SetJoystickNumber(int joyNum) { m_JoyNum = joyNum; }
  int GetType() const { return m_Type; }
  void SetType(int type) { m_Type = type; }
  int GetAxis() const { return m_Axis; }
  void SetAxis(int axis) { m_Axis = axis; }
  float GetGravity() const { return m_Gravity; }
  void SetGravity(float gravity) { m_Gravity = gravity; }
  float GetDeadZone() const { return m_Dead; }
  void SetDeadZone(float dead) { m_Dead = dead; }
  float GetSensitivity() const { return m_Sensitivity; }
  void SetSensitivity(float sensitivity) { m_Sensitivity = sensitivity; }
  bool GetSnap() const { return m_Snap; }
  void SetSnap(bool snap) { m_Snap = snap; }
  bool GetInvert() const { return m_Invert; }
  void SetInvert(bool invert) { m_Invert = invert; }

private:
  EngineString m_Name;
  EngineString m_DescriptiveName;
  EngineString m_DescriptiveNegativeName;
  int m_PositiveKey = 0;
  int m_NegativeKey = 0;
  int m_AltPositiveKey = 0;
  int m_AltNegativeKey = 0;
  int m_JoyNum = 0;
  // An int rather than an AxisType, so stored data can bring in a number outside the enum.
  int m_Type = kAxisButton;
  float m_Value = 0;
  float m_RawValue = 0;
  int m_Axis = 0;
  float m_Gravity = 0;
  float m_Dead = 0.001f;
  float m_Sensitivity = 0.1f;
  bool m_Snap = false;
  bool m_Invert = false;
};

// One body serves both directions. Writing sends names made from the current codes, and reading
// replaces those names and then looks the codes up again: 306 goes out as "left ctrl" and comes
// back as 306. A stored name that is not in the table ends up as 0, no key.
template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
  transfer.DeclareVersion(3);
  // Keys are stored by name; what the stored data lacks keeps the current key.
  EngineString negative = KeyCodeToName(m_NegativeKey);
  EngineString positive = KeyCodeToName(m_PositiveKey);
  EngineString altNegative = KeyCodeToName(m_AltNegativeKey);
  EngineString altPositive = KeyCodeToName(m_AltPositiveKey);

  transfer.Transfer(m_Name, "m_Name");
  transfer.Transfer(m_DescriptiveName, "descriptiveName");
  transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
  transfer.Transfer(negative, "negativeButton", kEditorDisplaysCharacterMap);
  transfer.Transfer(positive, "positiveButton", kEditorDisplaysCharacterMap);
  transfer.Transfer(altNegative, "altNegativeButton");
  transfer.Transfer(altPositive, "altPositiveButton");
  transfer.Transfer(m_Gravity, "gravity");
  transfer.Transfer(m_Dead, "dead");
  transfer.Transfer(m_Sensitivity, "sensitivity", kEditorDisplaysCharacterMap);
  transfer.Transfer(m_Snap, "snap");
  transfer.Transfer(m_Invert, "invert");
  // The two bools before this take a byte each, so padding brings the ints below back to a 4-byte
  // boundary. A bool added to the group belongs above this call.
  transfer.AlignTo4();
  transfer.Transfer(m_Type, "type", kEditorDisplaysCharacterMap);
  transfer.Transfer(m_Axis, "axis");
  transfer.Transfer(m_JoyNum, "joyNum");

  // Decided at compile time, so a pass that does not read leaves the four key codes untouched.
  if constexpr (TransferFunction::kIsReading)
  {
    m_NegativeKey = KeyNameToKeyCode(negative);
    m_PositiveKey = KeyNameToKeyCode(positive);
    m_AltNegativeKey = KeyNameToKeyCode(altNegative);
    m_AltPositiveKey = KeyNameToKeyCode(altPositive);
  }
}
