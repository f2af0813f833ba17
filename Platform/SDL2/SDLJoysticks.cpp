/*
 * Presents SDL2's joysticks and game controllers as HID-like devices with button, axis and hat
 * items. Start records what is already plugged in; after that TakeDeviceChanges polls SDL,
 * advances the frame counter and reports arrivals and removals. ListDevices and GetDevicePath lead
 * from a listed handle to a path, and Open turns the path into a second kind of handle, used by
 * Read, ReadPadTriggers and Close. Read gives at most one report per frame, so TakeDeviceChanges
 * has to be called between reads for new ones to come.
 */
#include "Platform/SDL2/SDLJoysticks.h"
#include <SDL2/SDL.h>

namespace
{
  const Uint32 kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
  const int kMaxAxes = 8;   // six main axes and two sliders; the reader keeps no more

  // SDL's hat bits to the eight directions of a HID hat, clockwise from up; 8 centred.
  std::uint32_t HatPosition(Uint8 hat)
  {
    switch (hat)
    {
      case SDL_HAT_UP: return 0;
      case SDL_HAT_RIGHTUP: return 1;
      case SDL_HAT_RIGHT: return 2;
      case SDL_HAT_RIGHTDOWN: return 3;
      case SDL_HAT_DOWN: return 4;
      case SDL_HAT_LEFTDOWN: return 5;
      case SDL_HAT_LEFT: return 6;
      case SDL_HAT_LEFTUP: return 7;
      default: return 8;
    }
  }

  // Device indices shift when a joystick leaves, while an instance ID stays with one connection,
  // so the index is looked up afresh for each use; -1 when it is gone.
  int IndexOfInstance(SDL_JoystickID id)
  {
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
        return i;
    return -1;
  }

  // A game pad as a pad's HID interface lays it out: the left stick (X, Y), both
  // triggers on one axis (Z, resting at 0: the left one pushes it up, the right one
  // down) and the right stick (Rx, Ry); the two triggers come apart as axes 8 and 9.
  const int kPadAxisCount = 5;
  Sint16 PadAxis(SDL_GameController* controller, int axis)
  {
    switch (axis)
    {
      case 0: return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
      case 1: return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
      case 2:
      {
        int left = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        int right = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        // Left 20000 and right 5000 give 15000; both fully pressed give 0, the same as both
        // released.
        int combined = left - right;
        return Sint16(combined < -32768 ? -32768 : combined > 32767 ? 32767 : combined);
      }
      case 3: return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
      default: return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
    }
  }

  std::uint8_t TriggerByte(Sint16 value)
  {
    // Scales 0..32767 to 0..255, rounding to the nearest: 16384 gives 128, 64 gives 0 and 65 gives
    // 1.
    return value <= 0 ? 0 : std::uint8_t((int(value) * 255 + 16383) / 32767);
  }
}

// One opened device. When controller is set it owns joystick, which is then only borrowed and must
// not be closed by itself.
struct SDLJoysticks::OpenDevice
{
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* controller = nullptr;
  // The last report handed out, which Read compares with the new state; it means nothing until
  // delivered is true.
  std::vector<JoystickDataItem> last;
  bool delivered = false;
  // The frame of the latest read. It starts at the largest value so that the first read is not
  // taken for a repeat.
  std::uint64_t readFrame = ~std::uint64_t(0);
};

SDLJoysticks::SDLJoysticks() = default;

SDLJoysticks::~SDLJoysticks()
{
  Stop();
}

// Falls back on the GUID when SDL has no path or an empty one. Start, Refresh, GetDevicePath and
// Open share this method, so the paths they produce and compare agree.
std::string SDLJoysticks::DevicePathOfIndex(int deviceIndex)
{
  if (const char* path = SDL_JoystickPathForIndex(deviceIndex))
    if (path[0] != '\0')
      return path;
  char guid[64] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof(guid));
  return std::string("sdl-joystick-") + guid;
}

bool SDLJoysticks::Start(std::string& error)
{
  if (m_Started)
    return true;
  // Set before the subsystem starts; without it SDL holds back joystick input while the program
  // has no focused window.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(kSubsystems) != 0)
  {
    error = SDL_GetError();
    return false;
  }
  // State is read directly every frame; nobody consumes per-control events.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  m_Started = true;
  m_Present.clear();
  m_Changes.clear();
  SDL_JoystickUpdate();
  // Devices present at the start go straight into m_Present, with no change queued; a caller finds
  // them through ListDevices.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    m_Present[SDL_JoystickGetDeviceInstanceID(i)] = DevicePathOfIndex(i);
  return true;
}

void SDLJoysticks::Stop()
{
  if (!m_Started)
    return;
  // Close erases the entry it is given, so the loop takes the first one anew each time. The
  // devices are closed before the subsystem that they belong to.
  while (!m_Open.empty())
    Close(m_Open.begin()->first);
  m_Present.clear();
  m_Changes.clear();
  SDL_QuitSubSystem(kSubsystems);
  m_Started = false;
}

void SDLJoysticks::Refresh()
{
  // Brings in both the device list and the control state that Read looks at later in the frame.
  SDL_JoystickUpdate();
  ++m_Frame;
  std::map<std::int32_t, std::string> now;
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    now[SDL_JoystickGetDeviceInstanceID(i)] = DevicePathOfIndex(i);
  // Compared by instance ID, not by path: a device replugged between two calls gets a new ID and
  // yields a removal and an arrival for the same path. Removals are queued first, so the arrival
  // has the last word.
  for (const auto& known : m_Present)
    if (now.find(known.first) == now.end())
      m_Changes.push_back({known.second, false});
  for (const auto& present : now)
    if (m_Present.find(present.first) == m_Present.end())
      m_Changes.push_back({present.second, true});
  m_Present.swap(now);
}

bool SDLJoysticks::ListDevices(std::vector<JoystickListEntry>& list, std::string& error)
{
  list.clear();
  if (!m_Started)
  {
    error = "The joystick subsystem is not running.";
    return false;
  }
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
  {
    JoystickListEntry entry;
    // SDL's instance IDs begin at 0, so one is added to keep 0 from being a listed handle;
    // GetDevicePath takes it off again. These are not the handles that Open returns.
    entry.handle = JoystickDeviceHandle(SDL_JoystickGetDeviceInstanceID(i)) + 1;
    entry.usagePage = 1;
    entry.usage = SDL_IsGameController(i) ? 5 : 4;
    list.push_back(entry);
  }
  return true;
}

bool SDLJoysticks::GetDevicePath(JoystickDeviceHandle listed, std::string& path, std::string& error)
{
  int index = IndexOfInstance(SDL_JoystickID(listed - 1));
  if (index < 0)
  {
    error = "The device is not connected.";
    return false;
  }
  path = DevicePathOfIndex(index);
  return true;
}

// Returns 0 with the reason in error on failure. On success caps describes the items Read will
// deliver, so the counts, order and data indices here and there must be changed together.
JoystickDeviceHandle SDLJoysticks::Open(const std::string& path, JoystickDeviceCaps& caps, std::string& error)
{
  int index = -1;
  for (int i = 0, n = SDL_NumJoysticks(); i < n && index < 0; ++i)
    if (DevicePathOfIndex(i) == path)
      index = i;
  if (index < 0)
  {
    error = "No such device: " + path;
    return 0;
  }
  auto device = std::make_unique<OpenDevice>();
  if (SDL_IsGameController(index))
  {
    device->controller = SDL_GameControllerOpen(index);
    if (device->controller != nullptr)
      device->joystick = SDL_GameControllerGetJoystick(device->controller);
  }
  else
    device->joystick = SDL_JoystickOpen(index);
  if (device->joystick == nullptr)
  {
    error = SDL_GetError();
    // Reached with a controller when it opened but gave no joystick; nothing else holds it yet.
    if (device->controller != nullptr)
      SDL_GameControllerClose(device->controller);
    return 0;
  }

  caps = JoystickDeviceCaps();
  if (const char* name = SDL_JoystickName(device->joystick))
    caps.productName = name;
  caps.usagePage = 1;
  caps.usage = device->controller != nullptr ? 5 : 4;
  int buttons = SDL_JoystickNumButtons(device->joystick);
  // With no buttons there is no range, since dataIndexMax would be -1 wrapped to 65535; 12 buttons
  // give 0..11.
  if (buttons > 0)
  {
    JoystickButtonCaps range;
    range.isRange = true;
    range.dataIndexMin = 0;
    range.dataIndexMax = std::uint16_t(buttons - 1);
    caps.buttonCaps.push_back(range);
  }
  // A pad's axes in the pad layout (X, Y, Z, Rx, Ry), whatever order its driver
  // reports them in; other joysticks' axes as they come.
  const bool pad = device->controller != nullptr;
  int axes = pad ? kPadAxisCount : SDL_JoystickNumAxes(device->joystick);
  for (int a = 0; a < axes && a < kMaxAxes; ++a)
  {
    JoystickValueCaps cap;
    // The first six axes get usages 0x30 to 0x35 and the last two share 0x36, told apart by their
    // data index. A pad's five end at 0x34, which fits PadAxis's order of X, Y, Z, Rx, Ry.
    cap.usage = std::uint16_t(a < 6 ? 0x30 + a : 0x36);
    cap.dataIndex = std::uint16_t(kAxisDataIndex + a);
    cap.logicalMin = -32768;
    cap.logicalMax = 32767;
    cap.bitSize = 16;
    caps.valueCaps.push_back(cap);
  }
  int hats = SDL_JoystickNumHats(device->joystick);
  for (int h = 0; h < hats; ++h)
  {
    JoystickValueCaps cap;
    cap.usage = 0x39;
    cap.dataIndex = std::uint16_t(kHatDataIndex + h);
    cap.logicalMin = 0;
    // HatPosition's 8 for a centred hat lies outside this range on purpose of the layout: a value
    // beyond the limits means no direction.
    cap.logicalMax = 7;
    cap.bitSize = 4;
    caps.valueCaps.push_back(cap);
  }
  caps.hasPadTriggers = device->controller != nullptr &&
                        SDL_GameControllerHasAxis(device->controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                        SDL_GameControllerHasAxis(device->controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  JoystickDeviceHandle handle = m_NextHandle++;
  m_Open[handle] = std::move(device);
  return handle;
}

// An unknown or already closed handle is ignored.
void SDLJoysticks::Close(JoystickDeviceHandle handle)
{
  auto it = m_Open.find(handle);
  if (it == m_Open.end())
    return;
  if (it->second->controller != nullptr)
    SDL_GameControllerClose(it->second->controller);
  else if (it->second->joystick != nullptr)
    SDL_JoystickClose(it->second->joystick);
  m_Open.erase(it);
}

JoystickReadStatus SDLJoysticks::Read(JoystickDeviceHandle handle, std::vector<JoystickDataItem>& items, std::string& error)
{
  auto it = m_Open.find(handle);
  if (it == m_Open.end())
  {
    error = "The device is not open.";
    return kJoystickReadFailed;
  }
  OpenDevice& d = *it->second;
  // Checked before the frame test, so an unplugged device is reported at once, even on a second
  // read in the same frame.
  if (!SDL_JoystickGetAttached(d.joystick))
    return kJoystickReadDisconnected;
  if (d.readFrame == m_Frame)
    return kJoystickReadPending;   // one report per frame at most
  d.readFrame = m_Frame;

  items.clear();
  for (int b = 0, n = SDL_JoystickNumButtons(d.joystick); b < n; ++b)
    items.push_back({std::uint16_t(b), 0, SDL_JoystickGetButton(d.joystick, b) != 0});
  if (d.controller != nullptr)
    for (int a = 0; a < kPadAxisCount; ++a)
      items.push_back({std::uint16_t(kAxisDataIndex + a), std::uint16_t(PadAxis(d.controller, a)), false});
  else
    for (int a = 0, n = SDL_JoystickNumAxes(d.joystick); a < n && a < kMaxAxes; ++a)
      items.push_back({std::uint16_t(kAxisDataIndex + a), std::uint16_t(SDL_JoystickGetAxis(d.joystick, a)), false});
  for (int h = 0, n = SDL_JoystickNumHats(d.joystick); h < n; ++h)
    items.push_back({std::uint16_t(kHatDataIndex + h), HatPosition(SDL_JoystickGetHat(d.joystick, h)), false});

  // Items come in a fixed order of buttons, axes and hats, so comparing position by position is
  // enough. Until a first report is delivered nothing counts as the same, and even a device at
  // rest sends one.
  bool same = d.delivered && items.size() == d.last.size();
  for (size_t i = 0; same && i < items.size(); ++i)
    same = items[i].dataIndex == d.last[i].dataIndex && items[i].rawValue == d.last[i].rawValue && items[i].on == d.last[i].on;
  // Pads report even when unchanged, because equal pressure on both triggers leaves the shared
  // axis at 0 and would otherwise go unseen.
  if (same && d.controller == nullptr)
    return kJoystickReadPending;   // a pad's triggers are read with every report
  d.last = items;
  d.delivered = true;
  return kJoystickReadReport;
}

// Leaves left and right untouched when it returns false: for a handle that is not open, a joystick
// that is no pad, or an unplugged one.
bool SDLJoysticks::ReadPadTriggers(JoystickDeviceHandle handle, std::uint8_t& left, std::uint8_t& right)
{
  auto it = m_Open.find(handle);
  if (it == m_Open.end() || it->second->controller == nullptr || !SDL_JoystickGetAttached(it->second->joystick))
    return false;
  left = TriggerByte(SDL_GameControllerGetAxis(it->second->controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  right = TriggerByte(SDL_GameControllerGetAxis(it->second->controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  return true;
}

void SDLJoysticks::TakeDeviceChanges(std::vector<JoystickDeviceChange>& changes)
{
  if (!m_Started)
    return;
  Refresh();
  // Added after whatever the caller's list already holds; the queue is then emptied so that each
  // change is handed over once.
  changes.insert(changes.end(), m_Changes.begin(), m_Changes.end());
  m_Changes.clear();
}
