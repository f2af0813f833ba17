/*
 * Queues raw mouse motion and wheel steps and keeps the HID joysticks connected. Init starts the
 * joystick source and opens what it lists; OnDeviceChange later connects or closes single devices
 * by path. Each device shares its JoystickState with the joysticks table, so an unplugged one
 * keeps its entry and number for its return. UpdateJoysticks asks each device for its reports.
 * With a null joystick source the mouse part still runs.
 */
#include "PlatformDependent/Win/Input/RawInputBackend.h"
#include <algorithm>
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// Log entries name the raw-input source, as the player's logs always have.
#define RAW_INPUT_SITE (LogSite{"PlatformDependent/Win/RawInput", __LINE__})

namespace
{
  const size_t kMaxDevicePath = 1024;

  void LogRawInput(const EngineString& text, int mode)
  {
    ENGINE_LOG_AT(RAW_INPUT_SITE, text, mode, 0);
  }
}

RawInputBackend::RawInputBackend(JoystickDevices* joysticksSource) : m_Joysticks(joysticksSource)
{
}

RawInputBackend::~RawInputBackend()
{
  Shutdown();
}

std::string RawInputBackend::NormalizeDevicePath(const std::string& path)
{
  std::string normalized = path;
  if (normalized.compare(0, 3, "\\??") == 0)
    normalized[1] = '\\';
  return normalized;
}

bool RawInputBackend::Init(InputWindowHandle w)
{
  InputBackend::Init(w);   // begins with this back end's Shutdown
  if (m_Joysticks != nullptr)
  {
    std::string error;
    if (!m_Joysticks->Start(error))
    {
      LogRawInput(FormatToString("<RI> Failed to get device count:\r\n%s", error.c_str()), kLogModeError);
      Shutdown();
      return false;
    }
    // Set before the search so that a failed search makes Shutdown stop the source; after a failed
    // Start it is still false and Stop is not called.
    m_Started = true;
    if (!FindJoysticks())
    {
      Shutdown();
      return false;
    }
  }
  ConsolePrintf("<RI> Input initialized.\r\n");
  return true;
}

// Fails only when the list can't be read. A device whose path can't be had is skipped with a
// warning, and finding no joystick is a success.
bool RawInputBackend::FindJoysticks()
{
  std::vector<JoystickListEntry> list;
  std::string error;
  if (!m_Joysticks->ListDevices(list, error))
  {
    LogRawInput(FormatToString("<RI> Failed to get device list:\r\n%s", error.c_str()), kLogModeError);
    return false;
  }
  for (const JoystickListEntry& entry : list)
  {
    if (!entry.isHid || !IsJoystickUsage(entry.usagePage, entry.usage))
      continue;
    std::string path;
    if (!m_Joysticks->GetDevicePath(entry.handle, path, error))
    {
      LogRawInput(FormatToString("<RI> Failed to get device name:\r\n%s", error.c_str()), kLogModeWarning);
      continue;
    }
    ConnectJoystick(entry.handle, path, false);
  }
  return true;
}

// May run repeatedly: m_Started is cleared, so Stop is called once per successful Start. The
// devices go before Stop because they were made on that source.
void RawInputBackend::Shutdown()
{
  joysticks.clear();
  devices.clear();   // the last reference closes each device
  if (m_Started && m_Joysticks != nullptr)
    m_Joysticks->Stop();
  m_Started = false;
  InputBackend::Shutdown();
}

bool RawInputBackend::GetJoystickNames(std::vector<EngineString>& names)
{
  InputBackend::GetJoystickNames(names);
  std::vector<const HidJoystickDevice*> open;
  for (const auto& entry : devices)
    if (entry.second->IsOpen())
      open.push_back(entry.second.get());
  // The names go in joystick-number order. Closed devices are left out: with 0 and 2 open and 1
  // unplugged, joystick 2 gives the second of these names.
  std::sort(open.begin(), open.end(),
            [](const HidJoystickDevice* a, const HidJoystickDevice* b) { return a->GetNumber() < b->GetNumber(); });
  for (const HidJoystickDevice* device : open)
    names.push_back(device->GetProductName());
  return true;
}

// The base goes first when activating and last when deactivating. With &= every device is told
// even after an earlier one failed.
bool RawInputBackend::SetActive(bool isActive)
{
  bool result = true;
  if (isActive)
  {
    result &= InputBackend::SetActive(true);
    for (auto& entry : devices)
      result &= entry.second->SetActive(true);
    return result;
  }
  for (auto& entry : devices)
    result &= entry.second->SetActive(false);
  result &= InputBackend::SetActive(false);
  return result;
}

bool RawInputBackend::SetWindow(bool fullscreen, InputWindowHandle w)
{
  // The raw mouse follows whichever window the front reports it for.
  return InputBackend::SetWindow(fullscreen, w);
}

void RawInputBackend::AccumulateMouse(const InputMessage& record)
{
  if (!record.rawAbsolute)
    QueueMouseMotion(float(record.rawX), float(record.rawY));
  if (record.rawHasWheel)
  {
    // One step in its direction per record, whatever its size.
    float steps = float(std::int16_t(record.rawWheel));
    // A rawWheel of 65416 becomes -120 as a 16-bit value and then -1; 120 gives 1 and 0 gives 0.
    QueueMouseWheel(std::clamp(steps, -1.0f, 1.0f));
  }
}

int RawInputBackend::OnRawInput(const InputMessage& message)
{
  if (message.kind == kInputRawMouse)
    AccumulateMouse(message);
  return 0;
}

bool RawInputBackend::ConnectJoystick(JoystickDeviceHandle handle, const std::string& givenPath, bool notify)
{
  if (m_Joysticks == nullptr || givenPath.size() >= kMaxDevicePath)
    return false;
  std::string path = NormalizeDevicePath(givenPath);
  // A device that returns is recognised by its path and reopened, so it keeps its joystick number.
  if (notify)
  {
    for (auto& entry : devices)
    {
      HidJoystickDevice& known = *entry.second;
      if (known.GetPath() != path)
        continue;
      if (!known.Open(path))
        return false;
      joysticks[known.GetNumber()] = known.GetState();
      LogRawInput(FormatToString("Joystick reconnected (\"%s\").", known.GetProductName().c_str()), kLogModeLog);
      return true;
    }
  }

  HidJoystickDeviceRef device = std::make_shared<HidJoystickDevice>(nextJoystickNumber, *m_Joysticks);
  if (!device->Open(path))
    return true;   // dropped; the number is not used up
  devices.emplace(handle, device);
  joysticks.emplace(device->GetNumber(), device->GetState());
  ++nextJoystickNumber;
  if (notify)
    LogRawInput(FormatToString("Joystick connected (\"%s\").", device->GetProductName().c_str()), kLogModeLog);
  return true;
}

int RawInputBackend::OnDeviceChange(const std::string& path, bool arrived)
{
  if (m_Joysticks == nullptr || !m_Started)
    return 1;
  if (arrived)
  {
    // The change carries only a path, while a new connection needs a handle, so the list is
    // searched for it; arrivals that are not joysticks match nothing.
    std::vector<JoystickListEntry> list;
    std::string error;
    if (!m_Joysticks->ListDevices(list, error))
    {
      LogRawInput(FormatToString("<RI> Failed to get device list:\r\n%s", error.c_str()), kLogModeError);
      return 1;
    }
    for (const JoystickListEntry& entry : list)
    {
      if (!entry.isHid || !IsJoystickUsage(entry.usagePage, entry.usage))
        continue;
      std::string name;
      if (!m_Joysticks->GetDevicePath(entry.handle, name, error))
      {
        LogRawInput(FormatToString("<RI> Failed to get device name:\r\n%s", error.c_str()), kLogModeWarning);
        continue;
      }
      if (name == path)
      {
        ConnectJoystick(entry.handle, path, true);
        break;
      }
    }
    return 1;
  }

  std::string normalized = NormalizeDevicePath(path);
  for (auto& entry : devices)
  {
    HidJoystickDevice& device = *entry.second;
    // The entry stays in devices after Close, which lets ConnectJoystick find it by path when it
    // comes back.
    if (device.GetPath() != normalized || !device.IsOpen())
      continue;
    EngineString name = device.GetProductName();
    device.ReturnStateToRest();
    device.Close();
    LogRawInput(FormatToString("Joystick disconnected (\"%s\").", name.c_str()), kLogModeWarning);
    break;
  }
  return 1;
}

bool RawInputBackend::UpdateJoysticks()
{
  bool all = true;
  // A failed read does not keep the other devices from being read; with no devices the result is
  // true.
  for (auto& entry : devices)
    all &= entry.second->ReadReports();
  return all;
}
