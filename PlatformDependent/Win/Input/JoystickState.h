#pragma once
// What one joystick gathered for the engine: its axis values and the button changes
// not yet delivered. Shared by the device that fills it and the back end's joystick
// table, which keeps it (with its last values) after the device is gone.
#include <memory>
#include <vector>

enum
{
  kJoystickStateAxes = 20,
  kJoystickStateButtons = 20
};

struct JoystickButtonEvent
{
  int button;
  bool down;
};

class JoystickState
{
public:
  explicit JoystickState(int number);

  int number;
  bool isXInput = false;   // the pad's two triggers are read beside its reports
  // Key codes of "joystick <number + 1> button <b>"; 0 past the named joysticks.
  int buttonCodes[kJoystickStateButtons];
  std::vector<JoystickButtonEvent> buttonEvents;
  float axes[kJoystickStateAxes];
};

typedef std::shared_ptr<JoystickState> JoystickStateRef;
