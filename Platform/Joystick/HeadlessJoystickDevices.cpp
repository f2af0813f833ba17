/*
 * Answers joystick calls from a table of made-up devices keyed by list handle. Open adds a second
 * handle that maps to the list handle, and reads go through both maps to reach the device. Both
 * kinds of handle come from one counter, so no number serves as both. Plugging and unplugging also
 * log changes, which wait until TakeDeviceChanges collects them.
 */
#include "Platform/Joystick/HeadlessJoystickDevices.h"

JoystickDeviceHandle HeadlessJoystickDevices::Plug(const std::string& path, const JoystickDeviceCaps& caps,
                                                   std::uint16_t usagePage, std::uint16_t usage)
{
  JoystickDeviceHandle handle = m_NextHandle++;
  Device& d = m_Devices[handle];
  d.entry.handle = handle;
  d.entry.usagePage = usagePage;
  d.entry.usage = usage;
  d.path = path;
  d.caps = caps;
  // The arguments win over the usages inside caps, so the list entry and the opened device's caps
  // agree.
  d.caps.usagePage = usagePage;
  d.caps.usage = usage;
  d.hasTriggers = caps.hasPadTriggers;
  m_Changes.push_back({path, true});
  return handle;
}

void HeadlessJoystickDevices::Unplug(const std::string& path)
{
  // The entry stays in the map, marked absent, so Replug can still find its caps; a device already
  // absent logs nothing.
  for (auto& entry : m_Devices)
    if (entry.second.path == path && entry.second.present)
    {
      entry.second.present = false;
      m_Changes.push_back({path, false});
    }
}

JoystickDeviceHandle HeadlessJoystickDevices::Replug(const std::string& path)
{
  for (auto it = m_Devices.begin(); it != m_Devices.end(); ++it)
    if (it->second.path == path)
    {
      // Copied first because the erase destroys the entry. Only caps and usages carry over: queued
      // reports, failure flags and trigger values start afresh.
      Device old = it->second;
      m_Devices.erase(it);
      return Plug(path, old.caps, old.entry.usagePage, old.entry.usage);
    }
  return 0;
}

void HeadlessJoystickDevices::QueueReport(const std::string& path, const std::vector<JoystickDataItem>& items)
{
  if (Device* d = Find(path))
    d->reports.push_back(items);
}

HeadlessJoystickDevices::Device* HeadlessJoystickDevices::Find(const std::string& path)
{
  for (auto& entry : m_Devices)
    if (entry.second.path == path && entry.second.present)
      return &entry.second;
  return nullptr;
}

HeadlessJoystickDevices::Device* HeadlessJoystickDevices::FindListed(JoystickDeviceHandle handle)
{
  auto it = m_Devices.find(handle);
  return it == m_Devices.end() ? nullptr : &it->second;
}

// Null once the device was replugged: with list handle 1 opened as 2, Replug erases 1 and lists 3,
// so 2 still leads to 1 and reads as disconnected.
HeadlessJoystickDevices::Device* HeadlessJoystickDevices::FindOpen(JoystickDeviceHandle handle)
{
  auto it = m_Open.find(handle);
  return it == m_Open.end() ? nullptr : FindListed(it->second);
}

bool HeadlessJoystickDevices::Start(std::string&)
{
  return true;
}

bool HeadlessJoystickDevices::ListDevices(std::vector<JoystickListEntry>& list, std::string& error)
{
  // Cleared before the failure check, so a failed listing leaves no stale entries.
  list.clear();
  if (listFails)
  {
    error = "The device list is not available.";
    return false;
  }
  for (const auto& entry : m_Devices)
    if (entry.second.present)
      list.push_back(entry.second.entry);
  return true;
}

bool HeadlessJoystickDevices::GetDevicePath(JoystickDeviceHandle listed, std::string& path, std::string& error)
{
  Device* d = FindListed(listed);
  if (d == nullptr || !d->present)
  {
    error = "The device is not connected.";
    return false;
  }
  path = d->path;
  return true;
}

JoystickDeviceHandle HeadlessJoystickDevices::Open(const std::string& path, JoystickDeviceCaps& caps, std::string& error)
{
  for (auto& entry : m_Devices)
  {
    Device& d = entry.second;
    if (d.path != path || !d.present)
      continue;
    if (d.openFails)
      break;
    caps = d.caps;
    JoystickDeviceHandle open = m_NextHandle++;
    m_Open[open] = entry.first;
    ++m_OpenCount;
    return open;
  }
  error = "The device cannot be opened.";
  return 0;
}

void HeadlessJoystickDevices::Close(JoystickDeviceHandle device)
{
  // Erase returns how many entries went, so closing an unknown or already closed handle leaves the
  // count alone.
  if (m_Open.erase(device) != 0)
    --m_OpenCount;
}

JoystickReadStatus HeadlessJoystickDevices::Read(JoystickDeviceHandle device, std::vector<JoystickDataItem>& items,
                                                 std::string& error)
{
  Device* d = FindOpen(device);
  // Disconnection outranks a read failure, and both outrank queued reports, which stay in the
  // queue.
  if (d == nullptr || !d->present)
    return kJoystickReadDisconnected;
  if (d->readFails)
  {
    error = "The read failed.";
    return kJoystickReadFailed;
  }
  if (d->reports.empty())
    return kJoystickReadPending;
  items = d->reports.front();
  d->reports.pop_front();
  return kJoystickReadReport;
}

bool HeadlessJoystickDevices::ReadPadTriggers(JoystickDeviceHandle device, std::uint8_t& left, std::uint8_t& right)
{
  Device* d = FindOpen(device);
  if (d == nullptr || !d->present || !d->hasTriggers)
    return false;
  left = d->leftTrigger;
  right = d->rightTrigger;
  return true;
}

void HeadlessJoystickDevices::TakeDeviceChanges(std::vector<JoystickDeviceChange>& changes)
{
  // Appended after whatever the caller's list holds, then forgotten here, so each change is
  // delivered once.
  changes.insert(changes.end(), m_Changes.begin(), m_Changes.end());
  m_Changes.clear();
}
