/*
 * Keeps axis bindings in the player preferences and supplies the rows, texts and moved-axis test
 * for configuring them. Keys are stored by name and joystick settings as decimal text, under a
 * prefix plus the axis name, so loading and writing must build the same preference keys. Only
 * button and joystick axes are listed; other types are skipped alike when rows are counted and
 * when a row is looked up.
 */
#include "PlatformDependent/WinPlayer/InputBindingPrefs.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <cmath>
#include <cstdio>

namespace
{
// LoadInputBindingPrefs and WriteKeyBindingPrefs both fill their arrays in this order. Changing it
// in one place alone would swap saved keys.
const char* const kKeyPrefixes[4] = {"__Input Key Pos", "__Input Key Neg", "__Input Key Alt Pos",
                                     "__Input Key Alt Neg"};
const char kJoystickNumberPrefix[] = "__Input Joystick Number ";
const char kJoystickAxisPrefix[] = "__Input Joystick Axis ";
const float kMovedAxisThreshold = 0.3f;

EngineString Key(const char* prefix, const InputAxis& axis)
{
  return EngineString(prefix) + axis.GetName();
}

EngineString DecimalText(int value)
{
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return EngineString(text);
}

bool IsListedType(int type)
{
  return type == kAxisButton || type == kAxisJoystick;
}
}

// Reads a whole number and drops a fraction after one point or comma: "-12.7" gives -12 and ".5"
// gives 0. Text without a digit, or with a second separator or another character, spaces included,
// returns false and leaves value as it was.
bool ParseBindingNumber(const EngineString& text, int& value)
{
  const char* p = text.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  long long whole = 0;
  bool digits = false;
  bool separator = false;
  bool inFraction = false;
  for (; *p != '\0'; ++p)
  {
    if (*p >= '0' && *p <= '9')
    {
      digits = true;
      // Large texts are held at the int range rather than wrapping.
      if (!inFraction && whole < 0x7fffffffLL)
        whole = whole * 10 + (*p - '0');
    }
    else if ((*p == '.' || *p == ',') && !separator)
      separator = inFraction = true;
    else
      return false;
  }
  if (!digits)
    return false;
  // The loop can overshoot by one digit, which long long holds: 99999999999 stops growing at
  // 9999999999 and becomes 2147483647 here.
  if (whole > 0x7fffffffLL)
    whole = 0x7fffffffLL;
  value = int(negative ? -whole : whole);
  return true;
}

void LoadInputBindingPrefs(InputManager& input)
{
  for (InputAxis& axis : input.GetAxes())
  {
    if (axis.GetType() == kAxisButton)
    {
      int keys[4] = {axis.GetPositiveKey(), axis.GetNegativeKey(), axis.GetAltPositiveKey(), axis.GetAltNegativeKey()};
      for (int i = 0; i < 4; ++i)
      {
        // A name that yields code 0 leaves the key the axis already has.
        int code = KeyNameToKeyCode(PlayerPrefs::GetString(Key(kKeyPrefixes[i], axis)));
        if (code != 0)
          keys[i] = code;
      }
      // The negative key goes before its positive one here, unlike in the array, hence the crossed
      // indexes.
      axis.SetKeys(keys[1], keys[0], keys[3], keys[2]);
    }
    else if (axis.GetType() == kAxisJoystick)
    {
      int value = 0;
      if (ParseBindingNumber(PlayerPrefs::GetString(Key(kJoystickNumberPrefix, axis)), value))
        axis.SetJoystickNumber(value);
      if (ParseBindingNumber(PlayerPrefs::GetString(Key(kJoystickAxisPrefix, axis)), value))
        axis.SetAxis(value);
    }
  }
}

int CountBindingEntries(InputManager& input)
{
  int count = 0;
  for (const InputAxis& axis : input.GetAxes())
  {
    if (!IsListedType(axis.GetType()))
      continue;
    count += axis.GetNegativeKey() != 0 ? 2 : 1;
  }
  return count;
}

// Must walk the axes by the same rule as CountBindingEntries. With a button axis that has a
// negative key, an unlisted axis and a joystick axis without a negative key, rows 0 and 1 are the
// two directions of axis 0, row 2 is axis 2, and row 3 returns false.
bool GetBindingEntry(InputManager& input, int row, int& axisIndex, bool& negative)
{
  if (row < 0)
    return false;
  int next = 0;
  for (int i = 0; i < input.GetAxisCount(); ++i)
  {
    const InputAxis& axis = input.GetAxisAt(i);
    if (!IsListedType(axis.GetType()))
      continue;
    int rows = axis.GetNegativeKey() != 0 ? 2 : 1;
    if (row < next + rows)
    {
      axisIndex = i;
      negative = row - next == 1;
      return true;
    }
    next += rows;
  }
  return false;
}

EngineString GetBindingButtonName(int keyCode)
{
  switch (keyCode)
  {
  case kMouseButtonKeyCode: return EngineString("Left Mouse");
  case kMouseButtonKeyCode + 1: return EngineString("Right Mouse");
  case kMouseButtonKeyCode + 2: return EngineString("Middle Mouse");
  default: return KeyCodeToName(keyCode);
  }
}

EngineString FormatJoystickBinding(int joystick, int axis)
{
  return EngineString("Joystick ") + DecimalText(joystick) + EngineString(" axis ") + DecimalText(axis);
}

void GetBindingCells(const InputAxis& axis, bool negative, EngineString& control, EngineString& primary,
                     EngineString& secondary)
{
  control = axis.GetButtonDisplayName(negative);
  // A joystick axis has one binding for both directions, so negative affects only the display name
  // and the second cell stays empty.
  if (axis.GetType() == kAxisJoystick)
  {
    primary = FormatJoystickBinding(axis.GetJoystickNumber(), axis.GetAxis());
    secondary = EngineString();
    return;
  }
  primary = GetBindingButtonName(negative ? axis.GetNegativeKey() : axis.GetPositiveKey());
  secondary = GetBindingButtonName(negative ? axis.GetAltNegativeKey() : axis.GetAltPositiveKey());
}

void WriteKeyBindingPrefs(const InputAxis& axis)
{
  const int keys[4] = {axis.GetPositiveKey(), axis.GetNegativeKey(), axis.GetAltPositiveKey(),
                       axis.GetAltNegativeKey()};
  for (int i = 0; i < 4; ++i)
    PlayerPrefs::TrySetString(Key(kKeyPrefixes[i], axis), KeyCodeToName(keys[i]));
}

void WriteJoystickBindingPrefs(const InputAxis& axis)
{
  PlayerPrefs::TrySetString(Key(kJoystickNumberPrefix, axis), DecimalText(axis.GetJoystickNumber()));
  PlayerPrefs::TrySetString(Key(kJoystickAxisPrefix, axis), DecimalText(axis.GetAxis()));
}

JoystickAxisValues CopyJoystickAxisValues(InputManager& input)
{
  JoystickAxisValues values(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0f));
  for (int row = 0; row < kJoystickRowCount; ++row)
    for (int axis = 0; axis < kJoystickAxisCount; ++axis)
      values[size_t(row)][size_t(axis)] = input.GetJoystickPosition(row, axis);
  return values;
}

// Reports the axis that moved furthest from the baseline, by at least 0.3. Of moves of 0.35 and
// 0.8 the second wins; on equal moves the earlier stays. Row 0 is skipped, so a reported joystick
// is 1 or more, and both outputs are untouched when nothing is found.
bool FindMovedJoystickAxis(const JoystickAxisValues& baseline, const JoystickAxisValues& current, int& joystick,
                           int& axis)
{
  float best = 0.0f;
  bool found = false;
  for (size_t row = 1; row < current.size() && row < baseline.size(); ++row)
  {
    for (size_t i = 0; i < current[row].size() && i < baseline[row].size(); ++i)
    {
      float moved = std::fabs(current[row][i] - baseline[row][i]);
      if (moved >= kMovedAxisThreshold && (!found || moved > best))
      {
        found = true;
        best = moved;
        joystick = int(row);
        axis = int(i);
      }
    }
  }
  return found;
}
