#pragma once
// The machine's joysticks as the raw-input back end reads them: a device list, one
// device's controls in HID terms (buttons and value controls by data index, with their
// usages and logical ranges), its input reports as data items, its two pad triggers,
// and the arrivals and removals since the last look. Implemented over SDL2
// (Platform/SDL2/SDLJoysticks) and headless for tests (HeadlessJoystickDevices).
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

typedef std::uint64_t JoystickDeviceHandle;   // 0 is no device

struct JoystickListEntry
{
  JoystickDeviceHandle handle = 0;
  bool isHid = true;
  std::uint16_t usagePage = 0;   // top-level collection
  std::uint16_t usage = 0;
};

struct JoystickButtonCaps
{
  bool isRange = false;
  std::uint16_t dataIndex = 0;   // when not a range
  std::uint16_t dataIndexMin = 0, dataIndexMax = 0;
};

struct JoystickValueCaps
{
  bool isRange = false;
  std::uint16_t usage = 0, dataIndex = 0;   // when not a range
  std::uint16_t usageMin = 0, usageMax = 0, dataIndexMin = 0, dataIndexMax = 0;
  std::int32_t logicalMin = 0, logicalMax = 0;
  int bitSize = 16;   // width of the field in the report
};

struct JoystickDeviceCaps
{
  std::string productName;   // UTF-8, empty when the device gives none
  std::uint16_t usagePage = 0, usage = 0;
  std::vector<JoystickButtonCaps> buttonCaps;
  std::vector<JoystickValueCaps> valueCaps;
  bool hasPadTriggers = false;   // the two triggers can be read with ReadPadTriggers
};

struct JoystickDataItem
{
  std::uint16_t dataIndex = 0;
  std::uint32_t rawValue = 0;   // the field's bits as reported
  bool on = false;              // buttons
};

enum JoystickReadStatus
{
  kJoystickReadPending,        // nothing new yet
  kJoystickReadReport,         // one whole report in the items
  kJoystickReadDisconnected,
  kJoystickReadFailed          // error text says why; the device stays open
};

struct JoystickDeviceChange
{
  std::string path;
  bool arrived = false;
};

class JoystickDevices
{
public:
  virtual ~JoystickDevices() {}
  // Starts device access; false with an error text when it cannot.
  virtual bool Start(std::string& error) = 0;
  virtual void Stop() = 0;
  virtual bool ListDevices(std::vector<JoystickListEntry>& list, std::string& error) = 0;
  virtual bool GetDevicePath(JoystickDeviceHandle listed, std::string& path, std::string& error) = 0;
  // The open device, or 0 with an error text.
  virtual JoystickDeviceHandle Open(const std::string& path, JoystickDeviceCaps& caps, std::string& error) = 0;
  virtual void Close(JoystickDeviceHandle device) = 0;
  // Never waits.
  virtual JoystickReadStatus Read(JoystickDeviceHandle device, std::vector<JoystickDataItem>& items, std::string& error) = 0;
  // The triggers of exactly this device, 0..255 each; false when it has none or is gone.
  virtual bool ReadPadTriggers(JoystickDeviceHandle device, std::uint8_t& left, std::uint8_t& right) = 0;
  // Arrivals and removals since the last call, in the order they happened.
  virtual void TakeDeviceChanges(std::vector<JoystickDeviceChange>& changes) = 0;
};
