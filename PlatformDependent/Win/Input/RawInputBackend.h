#pragma once
// The one input back end ("RawInput"): relative mouse motion and wheel steps from the
// raw mouse, and the joysticks, numbered as they first connect and read every frame.
#include <map>
#include "PlatformDependent/Win/Input/HidJoystickDevice.h"
#include "PlatformDependent/Win/Input/InputBackend.h"

class RawInputBackend : public InputBackend
{
public:
  // devices may be null: the back end then runs without joysticks.
  explicit RawInputBackend(JoystickDevices* devices);
  ~RawInputBackend() override;

  bool Init(InputWindowHandle window) override;
  void Shutdown() override;
  bool GetJoystickNames(std::vector<EngineString>& names) override;
  bool SetActive(bool active) override;
  bool SetWindow(bool fullscreen, InputWindowHandle window) override;
  int OnRawInput(const InputMessage& message) override;
  int OnDeviceChange(const std::string& path, bool arrived) override;
  bool UpdateJoysticks() override;

  bool ConnectJoystick(JoystickDeviceHandle handle, const std::string& path, bool notify);
  void AccumulateMouse(const InputMessage& record);
  int GetNextJoystickNumber() const { return nextJoystickNumber; }

  // "\??\..." paths are the same device as "\\?\..." paths.
  static std::string NormalizeDevicePath(const std::string& path);

private:
  bool FindJoysticks();

  JoystickDevices* m_Joysticks;
  bool m_Started = false;
  std::map<JoystickDeviceHandle, HidJoystickDeviceRef> devices;
  int nextJoystickNumber = 0;
};
