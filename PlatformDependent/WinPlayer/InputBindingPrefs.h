#pragma once
// The input axes as the configuration dialog shows and rebinds them: the rows of its
// input list, the texts of their cells, the stored bindings ("__Input Key ..." and
// "__Input Joystick ..." preferences) read back into the axes and written on each
// edit, and the joystick axis a user moved. Main thread only.

#include "Runtime/Utilities/EngineString.h"

#include <vector>

class InputAxis;
class InputManager;

// Applies the stored bindings to the manager's axes: key names that name a key
// replace that key; joystick texts that are numbers replace joyNum and axis.
void LoadInputBindingPrefs(InputManager& input);

// An optional sign, digits and at most one '.' or ','; the value is the whole part.
bool ParseBindingNumber(const EngineString& text, int& value);

// Rows of the list: per axis of type 0 or 2 in order, its positive side, then its
// negative side when it has a negative key.
int CountBindingEntries(InputManager& input);
bool GetBindingEntry(InputManager& input, int row, int& axisIndex, bool& negative);

// Button names of the list: the three mouse buttons by their long names, the rest as
// the key-name table has them.
EngineString GetBindingButtonName(int keyCode);
// "Joystick <number> axis <axis>".
EngineString FormatJoystickBinding(int joystick, int axis);
// The texts of a row's three columns (display text, primary, secondary).
void GetBindingCells(const InputAxis& axis, bool negative, EngineString& control, EngineString& primary,
                     EngineString& secondary);

// The four key preferences of the axis, from its keys as they are now.
void WriteKeyBindingPrefs(const InputAxis& axis);
void WriteJoystickBindingPrefs(const InputAxis& axis);

// Per joystick row (row 0: all joysticks combined), its axis values.
typedef std::vector<std::vector<float>> JoystickAxisValues;
JoystickAxisValues CopyJoystickAxisValues(InputManager& input);
// The axis of joystick 1 and up that moved most from the baseline, at least 0.3; the
// first in joystick-then-axis order on ties.
bool FindMovedJoystickAxis(const JoystickAxisValues& baseline, const JoystickAxisValues& current, int& joystick,
                           int& axis);
