#pragma once
// The machine's joysticks and game controllers through SDL2's joystick and game
// controller subsystems, in the terms of JoystickDevices: each device shows its buttons,
// its axes (signed 16-bit fields, X, Y, Z, Rx, Ry, Rz, then two sliders) and its hats
// (eight directions), one report per frame in which anything changed, and a game
// controller's two triggers. Devices are told apart by SDL's device path, or by their
// GUID where SDL has no path (virtual joysticks). Main thread only.
#include <map>
#include <memory>
#include "Platform/Joystick/JoystickDevices.h"

class SDLJoysticks : public JoystickDevices
{
public:
  SDLJoysticks();
  ~SDLJoysticks() override;

  bool Start(std::string& error) override;
  void Stop() override;
  bool ListDevices(std::vector<JoystickListEntry>& list, std::string& error) override;
  bool GetDevicePath(JoystickDeviceHandle listed, std::string& path, std::string& error) override;
  JoystickDeviceHandle Open(const std::string& path, JoystickDeviceCaps& caps, std::string& error) override;
  void Close(JoystickDeviceHandle device) override;
  JoystickReadStatus Read(JoystickDeviceHandle device, std::vector<JoystickDataItem>& items, std::string& error) override;
  bool ReadPadTriggers(JoystickDeviceHandle device, std::uint8_t& left, std::uint8_t& right) override;
  void TakeDeviceChanges(std::vector<JoystickDeviceChange>& changes) override;

  // The path a device of SDL's list is known by.
  static std::string DevicePathOfIndex(int deviceIndex);
  // Data indices of the controls in the reports.
  static const std::uint16_t kAxisDataIndex = 1000;
  static const std::uint16_t kHatDataIndex = 2000;

private:
  struct OpenDevice;
  void Refresh();

  bool m_Started = false;
  std::map<std::int32_t, std::string> m_Present;   // SDL instance id -> path
  std::map<JoystickDeviceHandle, std::unique_ptr<OpenDevice> > m_Open;
  JoystickDeviceHandle m_NextHandle = 1;
  std::uint64_t m_Frame = 0;
  std::vector<JoystickDeviceChange> m_Changes;
};
