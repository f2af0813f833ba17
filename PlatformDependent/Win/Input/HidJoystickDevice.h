#pragma once
// One joystick of the raw-input back end: its controls learnt when it opens, its reports
// turned into up to 20 axis values (main axes, extra axes, hats as two axes each) and a
// queue of button changes in its JoystickState.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Joystick/JoystickDevices.h"
#include "PlatformDependent/Win/Input/JoystickState.h"
#include "Runtime/Utilities/EngineString.h"

// Generic desktop joystick or game pad, or anything on the simulation-controls page.
bool IsJoystickUsage(std::uint16_t usagePage, std::uint16_t usage);

// A raw field value within [minimum, maximum] as -1..1. Signed ranges are read as signed
// fields of bitSize bits; a maximum below the minimum is read as unsigned 16 bits.
float NormalizeJoystickAxis(std::uint32_t raw, std::int32_t minimum, std::int32_t maximum, int bitSize);

class HidJoystickDevice
{
public:
  HidJoystickDevice(int number, JoystickDevices& devices);
  ~HidJoystickDevice();
  HidJoystickDevice(const HidJoystickDevice&) = delete;
  HidJoystickDevice& operator=(const HidJoystickDevice&) = delete;

  bool Open(const std::string& path);
  void Close();
  // Takes every finished report; false when the device failed or was found gone.
  bool ReadReports();
  bool ParseReport(const std::vector<JoystickDataItem>& items);
  bool SetActive(bool active);
  // The device went away: its axes back to rest and its held buttons released, so the
  // state kept by the back end does not go on steering the game.
  void ReturnStateToRest();

  bool IsOpen() const { return m_Handle != 0; }
  int GetNumber() const { return m_Number; }
  const std::string& GetPath() const { return m_Path; }
  const EngineString& GetProductName() const { return m_ProductName; }
  const JoystickStateRef& GetState() const { return m_State; }

private:
  enum HandlerKind { kHandlerButton, kHandlerAxis, kHandlerHat };
  struct ValueHandler
  {
    HandlerKind kind;
    int slot;
    std::int32_t minimum, maximum;
    int bitSize;
  };

  bool Fail(const char* message);
  void ApplyHat(int key, int position);

  int m_Number;
  JoystickDevices& m_Devices;
  JoystickDeviceHandle m_Handle = 0;
  std::string m_Path;
  EngineString m_ProductName;
  std::map<std::uint16_t, ValueHandler> m_Handlers;
  std::vector<bool> m_Buttons, m_PreviousButtons;
  std::map<int, int> m_Hats, m_PreviousHats;
  std::vector<JoystickDataItem> m_DataList;
  JoystickStateRef m_State;
};

typedef std::shared_ptr<HidJoystickDevice> HidJoystickDeviceRef;
