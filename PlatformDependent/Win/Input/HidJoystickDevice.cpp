/*
 * Turns the input reports of one raw-input joystick into the axis values and button changes of a
 * shared JoystickState. Open learns the controls and fills m_Handlers, which maps data indexes to
 * button numbers or axis slots; ReadReports then takes reports and ParseReport routes their items
 * through that map. Buttons and hats are compared with the report before, so only changes are
 * passed on, while axes take the newest value. m_State is set only between a successful Open and
 * the next Close.
 */
#include "PlatformDependent/Win/Input/HidJoystickDevice.h"
#include <algorithm>
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// Log entries name the raw-input source, as the player's logs always have.
#define RAW_INPUT_SITE (LogSite{"PlatformDependent/Win/RawInput", __LINE__})

namespace
{
  const int kMaxReportsPerFrame = 1000;
  // Both parts of a diagonal hat direction, so that it has length 1 like the straight ones.
  const float kDiagonal = 0.70710677f;

  struct AxisDescriptor
  {
    int kind;   // 0 main axis, 1 extra axis, 2 hat
    // Gives only the order within the kind; Open packs the final slots without gaps.
    int index;
    std::uint16_t dataIndex;
    std::int32_t minimum, maximum;
    int bitSize;
  };

  // Sorts a control into main axis, extra axis or hat; false drops it.
  bool Classify(std::uint16_t page, std::uint16_t usage, const JoystickValueCaps& cap, std::uint16_t dataIndex,
                int& extraAxes, int& hats, AxisDescriptor& out)
  {
    out.dataIndex = dataIndex;
    out.minimum = cap.logicalMin;
    out.maximum = cap.logicalMax;
    out.bitSize = cap.bitSize;
    if (page == 1 && usage >= 0x30 && usage <= 0x35)
    {
      out.kind = 0;
      out.index = usage - 0x30;
      return true;
    }
    bool extra = (page == 1 && usage >= 0x36 && usage <= 0x38) || (page == 2 && usage == 0xBB);
    if (extra)
    {
      if (extraAxes >= 2)
        return false;
      out.kind = 1;
      out.index = extraAxes++;
      return true;
    }
    if (page == 1 && usage == 0x39)
    {
      // Only hats with eight positions fit the direction table: 0..7 and 1..8 pass, 0..3 does not.
      // The 64-bit difference cannot overflow on extreme limits.
      if (std::int64_t(cap.logicalMax) - cap.logicalMin + 1 != 8 || hats >= 4)
        return false;
      out.kind = 2;
      out.index = hats++;
      return true;
    }
    if (page == 2 && usage == 0xBA)   // rudder shares the index of Z
    {
      out.kind = 0;
      out.index = 2;
      return true;
    }
    return false;
  }
}

bool IsJoystickUsage(std::uint16_t usagePage, std::uint16_t usage)
{
  return (usagePage == 1 && (usage == 4 || usage == 5)) || usagePage == 2;
}

float NormalizeJoystickAxis(std::uint32_t raw, std::int32_t minimum, std::int32_t maximum, int bitSize)
{
  if (bitSize <= 0 || bitSize > 32)
    bitSize = 32;
  std::int64_t value;
  if (minimum < 0)
  {
    // A signed field: sign-extend its bits so that full deflection to the negative side
    // reads as the minimum, not as a large positive number.
    std::uint64_t bits = bitSize == 32 ? raw : (raw & ((std::uint64_t(1) << bitSize) - 1));
    // Flipping the sign bit and subtracting its weight extends the sign: 8-bit 0xFF becomes 0x7F,
    // and 127 - 128 gives -1.
    std::uint64_t sign = std::uint64_t(1) << (bitSize - 1);
    value = std::int64_t(bits ^ sign) - std::int64_t(sign);
  }
  else
    value = raw;
  std::int64_t lo = minimum, hi = maximum;
  if (hi < lo)
    hi = std::uint16_t(maximum);   // a 16-bit maximum stored signed
  if (hi <= lo)
    return 0.0f;
  value = std::clamp(value, lo, hi);
  std::int64_t range = hi - lo;
  // Whole numbers are used up to the division: for 0..255, raw 0 gives -255/255 = -1, 255 gives 1
  // and 128 gives 1/255, just off centre.
  return float(2 * (value - lo) - range) / float(range);
}

HidJoystickDevice::HidJoystickDevice(int number, JoystickDevices& devices) : m_Number(number), m_Devices(devices)
{
}

HidJoystickDevice::~HidJoystickDevice()
{
  Close();
}

bool HidJoystickDevice::Fail(const char* message)
{
  ENGINE_LOG_AT(RAW_INPUT_SITE, message, kLogModeError, 0);
  Close();
  return false;
}

bool HidJoystickDevice::Open(const std::string& path)
{
  Close();
  m_Path = path;

  JoystickDeviceCaps caps;
  std::string error;
  JoystickDeviceHandle handle = m_Devices.Open(path, caps, error);
  if (handle == 0)
    return Fail(FormatToString("<RI.Hid> Failed to open device handle:\r\n%s", error.c_str()).c_str());
  // Stored before the usage check, so that the Close in Fail gives the handle back.
  m_Handle = handle;
  m_ProductName = MakeEngineString(caps.productName);
  if (!IsJoystickUsage(caps.usagePage, caps.usage))
    return Fail("<RI.Hid> Invalid device usage.");

  // Buttons are numbered in the order of their caps; an index seen before keeps its
  // first button, but the number is used up all the same.
  int buttonCount = 0;
  for (const JoystickButtonCaps& cap : caps.buttonCaps)
  {
    int first = cap.isRange ? cap.dataIndexMin : cap.dataIndex;
    int last = cap.isRange ? cap.dataIndexMax : cap.dataIndex;
    for (int index = first; index <= last; ++index)
      m_Handlers.emplace(std::uint16_t(index), ValueHandler{kHandlerButton, buttonCount++, 0, 0, 0});
  }
  // At least the state's button count; a device with more gets larger arrays, and
  // InputBackend::Poll skips events beyond that count.
  size_t bits = size_t(std::max(buttonCount, int(kJoystickStateButtons)));
  m_Buttons.assign(bits, false);
  m_PreviousButtons.assign(bits, false);

  std::vector<AxisDescriptor> descriptors;
  int extraAxes = 0, hats = 0;
  for (const JoystickValueCaps& cap : caps.valueCaps)
  {
    AxisDescriptor d;
    if (!cap.isRange)
    {
      if (Classify(caps.usagePage, cap.usage, cap, cap.dataIndex, extraAxes, hats, d))
        descriptors.push_back(d);
      continue;
    }
    std::uint16_t usage = cap.usageMin;
    for (int index = cap.dataIndexMin; index <= cap.dataIndexMax; ++index)
    {
      if (Classify(caps.usagePage, usage, cap, std::uint16_t(index), extraAxes, hats, d))
        descriptors.push_back(d);
      // Usages and data indexes advance together; if the indexes outnumber the usages, the last
      // usage is repeated.
      if (usage < cap.usageMax)
        ++usage;
    }
  }
  // Slots follow kind, then index, whatever order the caps came in. The stable sort keeps caps
  // order among equals, such as Z and rudder, which then get neighbouring slots.
  std::stable_sort(descriptors.begin(), descriptors.end(), [](const AxisDescriptor& a, const AxisDescriptor& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
  });
  // Slots are handed out in sorted order: X, Y, Rz and one hat get 0, 1, 2 and the pair 3 and 4.
  int slot = 0;
  for (const AxisDescriptor& d : descriptors)
  {
    if (d.kind == 2)
    {
      m_Handlers.emplace(d.dataIndex, ValueHandler{kHandlerHat, slot, d.minimum, d.maximum, d.bitSize});
      m_Hats[slot] = -1;
      m_PreviousHats[slot] = -1;
      slot += 2;
    }
    else
      m_Handlers.emplace(d.dataIndex, ValueHandler{kHandlerAxis, slot++, d.minimum, d.maximum, d.bitSize});
  }

  m_State = std::make_shared<JoystickState>(m_Number);
  m_State->isXInput = caps.hasPadTriggers;
  return true;
}

void HidJoystickDevice::Close()
{
  if (m_Handle != 0)
    m_Devices.Close(m_Handle);
  m_Handle = 0;
  m_Buttons.clear();
  m_PreviousButtons.clear();
  m_Hats.clear();
  m_PreviousHats.clear();
  m_State.reset();
  m_ProductName.clear();
  m_Handlers.clear();
  m_DataList.clear();
}

void HidJoystickDevice::ReturnStateToRest()
{
  if (!m_State)
    return;
  for (float& axis : m_State->axes)
    axis = 0.0f;
  for (size_t b = 0; b < m_Buttons.size(); ++b)
    if (m_Buttons[b])
      m_State->buttonEvents.push_back({int(b), false});
}

bool HidJoystickDevice::ReadReports()
{
  if (!IsOpen())
    return true;
  for (int taken = 0; taken < kMaxReportsPerFrame; ++taken)
  {
    std::string error;
    switch (m_Devices.Read(m_Handle, m_DataList, error))
    {
      case kJoystickReadPending:
        return true;
      case kJoystickReadReport:
        ParseReport(m_DataList);
        break;
      case kJoystickReadDisconnected:
      {
        // Close clears the name and drops the state, so the name is copied and the state put to
        // rest first.
        EngineString name = m_ProductName;
        ReturnStateToRest();
        Close();
        ENGINE_LOG_AT(RAW_INPUT_SITE, FormatToString("Joystick disconnected (\"%s\").", name.c_str()), kLogModeWarning, 0);
        return false;
      }
      // Unlike a disconnect, a failed read leaves the device open and its state as it was.
      case kJoystickReadFailed:
        ENGINE_LOG_AT(RAW_INPUT_SITE, FormatToString("<RI.Hid> Failed to read input report:\r\n%s", error.c_str()),
                      kLogModeError, 0);
        return false;
    }
  }
  return true;
}

// Writes a hat position as a direction on the axes key and key + 1. Positions run clockwise from
// up, so 2 is (1, 0), right; anything outside 0..7 is the centre, (0, 0).
void HidJoystickDevice::ApplyHat(int key, int position)
{
  static const float kDirections[8][2] = {
    {0, 1}, {kDiagonal, kDiagonal}, {1, 0}, {kDiagonal, -kDiagonal},
    {0, -1}, {-kDiagonal, -kDiagonal}, {-1, 0}, {-kDiagonal, kDiagonal},
  };
  float x = 0, y = 0;
  if (position >= 0 && position < 8)
  {
    x = kDirections[position][0];
    y = kDirections[position][1];
  }
  if (key < kJoystickStateAxes)
    m_State->axes[key] = x;
  if (key + 1 < kJoystickStateAxes)
    m_State->axes[key + 1] = y;
}

bool HidJoystickDevice::ParseReport(const std::vector<JoystickDataItem>& items)
{
  if (!m_State)
    return false;
  // A report is taken as the full set of pressed buttons: one it does not mention counts as
  // released, and a hat as centred. Axes it leaves out keep their value.
  m_PreviousButtons = m_Buttons;
  std::fill(m_Buttons.begin(), m_Buttons.end(), false);
  for (auto& hat : m_Hats)
  {
    m_PreviousHats[hat.first] = hat.second;
    hat.second = -1;
  }

  for (const JoystickDataItem& item : items)
  {
    auto it = m_Handlers.find(item.dataIndex);
    if (it == m_Handlers.end())
      continue;
    const ValueHandler& h = it->second;
    switch (h.kind)
    {
      case kHandlerButton:
        if (size_t(h.slot) < m_Buttons.size())
          m_Buttons[size_t(h.slot)] = item.on;
        break;
      case kHandlerAxis:
        // Open does not limit the slots it hands out, so values for slots past the state's axes
        // are dropped here.
        if (h.slot >= 0 && h.slot < kJoystickStateAxes)
          m_State->axes[h.slot] = NormalizeJoystickAxis(item.rawValue, h.minimum, h.maximum, h.bitSize);
        break;
      case kHandlerHat:
        // Counted from the hat's minimum: with 1..8, raw 3 is position 2, and raw 0 gives -1,
        // centred.
        m_Hats[h.slot] = int(std::int64_t(item.rawValue) - h.minimum);
        break;
    }
  }

  if (m_State->isXInput)
  {
    // Read by this pad's own identity, so two pads never swap or share triggers.
    std::uint8_t left = 0, right = 0;
    bool read = m_Devices.ReadPadTriggers(m_Handle, left, right);
    // Runs after the items, so the triggers replace whatever a control wrote to slots 8 and 9. A
    // byte of 0..255 becomes 0..1, not -1..1, and a failed read gives 0.
    m_State->axes[8] = read ? left / 255.0f : 0.0f;
    m_State->axes[9] = read ? right / 255.0f : 0.0f;
  }

  for (size_t i = 0; i < m_Buttons.size(); ++i)
    if (m_Buttons[i] != m_PreviousButtons[i])
      m_State->buttonEvents.push_back({int(i), bool(m_Buttons[i])});

  for (const auto& hat : m_Hats)
    if (hat.second != m_PreviousHats[hat.first])
      ApplyHat(hat.first, hat.second);
  return true;
}

bool HidJoystickDevice::SetActive(bool active)
{
  // Forgets what was held without queuing releases. A button or hat still held at the next report
  // then differs from the cleared record and is passed on again.
  if (!active && IsOpen())
  {
    std::fill(m_Buttons.begin(), m_Buttons.end(), false);
    std::fill(m_PreviousButtons.begin(), m_PreviousButtons.end(), false);
    for (auto& hat : m_Hats)
      hat.second = -1;
    for (auto& hat : m_PreviousHats)
      hat.second = -1;
  }
  return true;
}
