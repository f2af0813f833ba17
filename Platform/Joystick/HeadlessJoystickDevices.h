#pragma once
// Joysticks made up by tests: plug a device in with its controls, queue its reports,
// pull it out again; every call of the back end is answered from that.
#include <deque>
#include <map>
#include "Platform/Joystick/JoystickDevices.h"

class HeadlessJoystickDevices : public JoystickDevices
{
public:
  struct Device
  {
    JoystickListEntry entry;
    std::string path;
    JoystickDeviceCaps caps;
    bool present = true;
    bool openFails = false;
    bool readFails = false;
    std::deque<std::vector<JoystickDataItem> > reports;
    bool hasTriggers = false;
    std::uint8_t leftTrigger = 0, rightTrigger = 0;
  };

  // Adds a present device and records its arrival; returns its list handle.
  JoystickDeviceHandle Plug(const std::string& path, const JoystickDeviceCaps& caps, std::uint16_t usagePage = 1,
                            std::uint16_t usage = 5);
  // Marks the device gone (reads say disconnected) and records the removal.
  void Unplug(const std::string& path);
  // Plugged back under its old path (a new list handle), arrival recorded.
  JoystickDeviceHandle Replug(const std::string& path);
  void QueueReport(const std::string& path, const std::vector<JoystickDataItem>& items);
  Device* Find(const std::string& path);
  void ForgetChanges() { m_Changes.clear(); }
  int OpenCount() const { return m_OpenCount; }
  bool listFails = false;

  bool Start(std::string& error) override;
  void Stop() override {}
  bool ListDevices(std::vector<JoystickListEntry>& list, std::string& error) override;
  bool GetDevicePath(JoystickDeviceHandle listed, std::string& path, std::string& error) override;
  JoystickDeviceHandle Open(const std::string& path, JoystickDeviceCaps& caps, std::string& error) override;
  void Close(JoystickDeviceHandle device) override;
  JoystickReadStatus Read(JoystickDeviceHandle device, std::vector<JoystickDataItem>& items, std::string& error) override;
  bool ReadPadTriggers(JoystickDeviceHandle device, std::uint8_t& left, std::uint8_t& right) override;
  void TakeDeviceChanges(std::vector<JoystickDeviceChange>& changes) override;

private:
  Device* FindListed(JoystickDeviceHandle handle);
  Device* FindOpen(JoystickDeviceHandle handle);

  std::map<JoystickDeviceHandle, Device> m_Devices;   // by list handle
  std::map<JoystickDeviceHandle, JoystickDeviceHandle> m_Open;   // open handle -> list handle
  std::vector<JoystickDeviceChange> m_Changes;
  JoystickDeviceHandle m_NextHandle = 1;
  int m_OpenCount = 0;
};
