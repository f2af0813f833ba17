// Joysticks of the raw-input back end over headless devices: controls and their slots,
// axis and hat values, button changes, numbering, unplugging and reconnection, the
// triggers of each pad.
#include "InputFrontSupport.h"
#include "Support/LogCapture.h"

namespace
{
const std::uint16_t kX = 0x30, kY = 0x31, kZ = 0x32, kRz = 0x35, kSlider = 0x36, kHat = 0x39;

JoystickValueCaps Value(std::uint16_t usage, std::uint16_t dataIndex, std::int32_t min, std::int32_t max, int bits = 16)
{
  JoystickValueCaps cap;
  cap.usage = usage;
  cap.dataIndex = dataIndex;
  cap.logicalMin = min;
  cap.logicalMax = max;
  cap.bitSize = bits;
  return cap;
}

// A pad with buttons on data indices 0.., then the given value controls.
JoystickDeviceCaps Pad(const char* name, int buttons, std::vector<JoystickValueCaps> values)
{
  JoystickDeviceCaps caps;
  caps.productName = name;
  JoystickButtonCaps range;
  range.isRange = true;
  range.dataIndexMin = 0;
  range.dataIndexMax = std::uint16_t(buttons - 1);
  caps.buttonCaps.push_back(range);
  caps.valueCaps = std::move(values);
  return caps;
}

JoystickDataItem Item(std::uint16_t dataIndex, std::uint32_t raw)
{
  return JoystickDataItem{dataIndex, raw, false};
}

JoystickDataItem Button(std::uint16_t dataIndex)
{
  return JoystickDataItem{dataIndex, 0, true};
}

float Row(InputManager& input, int row, int axis)
{
  return input.GetJoystickPosition(row, axis);
}

TEST(JoystickAxis, RawValuesAcrossTheirLogicalRange)
{
  struct Case
  {
    std::uint32_t raw;
    std::int32_t min, max;
    int bits;
    float expected;
  } cases[] = {
    {0, 0, 255, 8, -1.0f},
    {255, 0, 255, 8, 1.0f},
    {128, 0, 255, 8, 1.0f / 255.0f},
    {65535, 0, -1, 16, 1.0f},            // a 16-bit maximum stored signed
    {0, 0, -1, 16, -1.0f},
    {0x81, -127, 127, 8, -1.0f},         // full left of a signed field reads -1, not above 1
    {0x7F, -127, 127, 8, 1.0f},
    {0, -127, 127, 8, 0.0f},
    {0x8000, -32768, 32767, 16, -1.0f},
    {0x7FFF, -32768, 32767, 16, 1.0f},
    {300, 0, 255, 16, 1.0f},             // out of range: held at the end
  };
  for (const Case& c : cases)
    EXPECT_NEAR(NormalizeJoystickAxis(c.raw, c.min, c.max, c.bits), c.expected, 1e-6)
      << c.raw << " in " << c.min << ".." << c.max;
}

class JoystickTest : public InputFrontFixture
{
protected:
  RawInputBackend& StartWith(const std::vector<std::pair<std::string, JoystickDeviceCaps> >& pads)
  {
    for (const auto& pad : pads)
      joysticks.Plug(pad.first, pad.second);
    joysticks.ForgetChanges();
    return StartBackend();
  }
  // One frame of the player: device changes, then the poll.
  void Frame(RawInputBackend& b)
  {
    std::vector<JoystickDeviceChange> changes;
    joysticks.TakeDeviceChanges(changes);
    for (const auto& change : changes)
      b.OnDeviceChange(change.path, change.arrived);
    input->EndFrame();
    b.Poll(false);
  }
};

TEST_F(JoystickTest, MainAxesFirstThenExtraAxesThenHatsWithoutGaps)
{
  // Listed out of order: slider, hat, Rz, X, Y. Slots: X 0, Y 1, Rz 2, slider 3, hat 4 and 5.
  RawInputBackend& b = StartWith({{"pad", Pad("Pad", 4, {Value(kSlider, 10, 0, 255, 8), Value(kHat, 11, 0, 7, 4),
                                                         Value(kRz, 12, 0, 255, 8), Value(kX, 13, 0, 255, 8),
                                                         Value(kY, 14, 0, 255, 8)})}});
  joysticks.QueueReport("pad", {Item(10, 255), Item(11, 3), Item(12, 0), Item(13, 255), Item(14, 0)});
  Frame(b);
  EXPECT_FLOAT_EQ(Row(*input, 1, 0), 1.0f);    // X
  EXPECT_FLOAT_EQ(Row(*input, 1, 1), -1.0f);   // Y
  EXPECT_FLOAT_EQ(Row(*input, 1, 2), -1.0f);   // Rz
  EXPECT_FLOAT_EQ(Row(*input, 1, 3), 1.0f);    // slider
  EXPECT_NEAR(Row(*input, 1, 4), 0.70710677f, 1e-6);    // hat at 3: right and down
  EXPECT_NEAR(Row(*input, 1, 5), -0.70710677f, 1e-6);

  joysticks.QueueReport("pad", {Item(11, 8)});   // hat centred
  Frame(b);
  EXPECT_EQ(Row(*input, 1, 4), 0.0f);
  EXPECT_EQ(Row(*input, 1, 5), 0.0f);
}

TEST_F(JoystickTest, HatsNeedEightPositionsAndAtMostFourAreKept)
{
  std::vector<JoystickValueCaps> values = {Value(kHat, 20, 0, 3, 4)};   // four positions: ignored
  for (int h = 0; h < 5; ++h)
    values.push_back(Value(kHat, std::uint16_t(21 + h), 0, 7, 4));
  RawInputBackend& b = StartWith({{"hats", Pad("Hats", 1, values)}});
  joysticks.QueueReport("hats", {Item(20, 2), Item(21, 2), Item(22, 4), Item(23, 6), Item(24, 0), Item(25, 2)});
  Frame(b);
  float expected[] = {1, 0, 0, -1, -1, 0, 0, 1, 0, 0};
  for (int a = 0; a < 10; ++a)
    EXPECT_EQ(Row(*input, 1, a), expected[a]) << "axis " << a;
}

TEST_F(JoystickTest, ButtonChangesBecomeKeysOfThatJoystickAndOfAnyJoystick)
{
  RawInputBackend& b = StartWith({{"a", Pad("A", 12, {})}, {"b", Pad("B", 12, {})}});
  joysticks.QueueReport("b", {Button(3), Button(11)});
  Frame(b);
  EXPECT_TRUE(input->GetKeyDown(330 + 3));              // "joystick button 3"
  EXPECT_TRUE(input->GetKeyDown(330 + 20 * 2 + 3));     // "joystick 2 button 3"
  EXPECT_TRUE(input->GetKeyDown(330 + 20 * 2 + 11));
  EXPECT_FALSE(input->GetKey(330 + 20 * 1 + 3));

  joysticks.QueueReport("b", {Button(11)});
  Frame(b);
  EXPECT_TRUE(input->GetKeyUp(330 + 20 * 2 + 3));
  EXPECT_FALSE(input->GetKeyDown(330 + 20 * 2 + 11)) << "events only for buttons that changed";
  EXPECT_TRUE(input->GetKey(330 + 20 * 2 + 11));
}

TEST_F(JoystickTest, NumbersAreKeptOnReconnectionAndNeverReused)
{
  RawInputBackend& b = StartWith({{"\\\\?\\hid#pad0", Pad("First Pad", 2, {Value(kX, 5, 0, 255, 8)})},
                                  {"\\\\?\\hid#pad1", Pad("Second Pad", 2, {})}});
  LogCapture log;
  std::vector<EngineString> names;
  b.GetJoystickNames(names);
  EXPECT_EQ(names, (std::vector<EngineString>{"First Pad", "Second Pad"}));
  EXPECT_EQ(log.Count("Joystick connected"), 0u) << "pads found at start-up connect silently";

  joysticks.QueueReport("\\\\?\\hid#pad0", {Item(5, 255)});
  Frame(b);
  ASSERT_FLOAT_EQ(Row(*input, 1, 0), 1.0f);

  // Removal notices may spell the path with "\??\": it is the same device.
  joysticks.Unplug("\\\\?\\hid#pad0");
  b.OnDeviceChange("\\??\\hid#pad0", false);
  Frame(b);
  EXPECT_EQ(log.Count("Joystick disconnected (\"First Pad\")."), 1u);
  EXPECT_EQ(Row(*input, 1, 0), 0.0f) << "an unplugged pad's stick returns to rest";
  b.GetJoystickNames(names);
  EXPECT_EQ(names, std::vector<EngineString>{"Second Pad"});

  JoystickDeviceCaps third = Pad("Third Pad", 2, {});
  joysticks.Plug("\\\\?\\hid#pad2", third);
  Frame(b);
  EXPECT_EQ(log.Count("Joystick connected (\"Third Pad\")."), 1u);
  EXPECT_EQ(b.GetNextJoystickNumber(), 3) << "the new pad takes 2, not the free 0";

  joysticks.Replug("\\\\?\\hid#pad0");
  Frame(b);
  EXPECT_EQ(log.Count("Joystick reconnected (\"First Pad\")."), 1u);
  b.GetJoystickNames(names);
  EXPECT_EQ(names, (std::vector<EngineString>{"First Pad", "Second Pad", "Third Pad"}));
  joysticks.QueueReport("\\\\?\\hid#pad0", {Button(1)});
  Frame(b);
  EXPECT_TRUE(input->GetKeyDown(330 + 20 * 1 + 1)) << "back under number 0, row 1";
  EXPECT_EQ(b.GetNextJoystickNumber(), 3);
}

TEST_F(JoystickTest, DisconnectionFoundWhileReadingIsReportedOnceAndReleasesButtons)
{
  RawInputBackend& b = StartWith({{"pad", Pad("Pad", 2, {Value(kX, 5, 0, 255, 8)})}});
  joysticks.QueueReport("pad", {Button(0), Item(5, 0)});
  Frame(b);
  ASSERT_TRUE(input->GetKey(350));
  LogCapture log;
  joysticks.Find("pad")->present = false;   // gone before its removal notice
  Frame(b);                                 // the read finds it gone: nothing delivered
  b.OnDeviceChange("pad", false);           // the late notice finds it closed already
  Frame(b);
  EXPECT_EQ(log.Count("Joystick disconnected"), 1u);
  EXPECT_FALSE(input->GetKey(350));
  EXPECT_FALSE(input->GetKey(330));
  EXPECT_EQ(Row(*input, 1, 0), 0.0f);
}

TEST_F(JoystickTest, JoysticksPastTheNamedOnesNeverHoldKeyCodeZero)
{
  std::vector<std::pair<std::string, JoystickDeviceCaps> > pads;
  for (int n = 0; n < 12; ++n)
    pads.push_back({"pad" + std::to_string(n), Pad("Pad", 2, {Value(kX, 5, 0, 255, 8)})});
  RawInputBackend& b = StartWith(pads);
  joysticks.QueueReport("pad11", {Button(1), Item(5, 255)});
  Frame(b);
  EXPECT_TRUE(input->GetKeyDown(331)) << "reported through the any-joystick code";
  EXPECT_FALSE(input->GetKey(0));
  joysticks.QueueReport("pad11", {Item(5, 255)});
  Frame(b);
  input->EndFrame();
  EXPECT_FALSE(input->GetAnyKey()) << "released, and no key 0 stuck down";
  for (int row = 1; row < kJoystickRowCount; ++row)
    EXPECT_EQ(Row(*input, row, 0), 0.0f) << "the twelfth pad has no row of its own";
}

TEST_F(JoystickTest, EachPadReadsItsOwnTriggers)
{
  JoystickDeviceCaps pad = Pad("Game Pad", 2, {Value(kX, 5, 0, 255, 8), Value(kZ, 6, 0, 255, 8)});
  pad.hasPadTriggers = true;
  joysticks.Plug("first", pad);
  joysticks.Plug("second", pad);
  joysticks.Plug("stick", Pad("Stick", 2, {}));
  joysticks.ForgetChanges();
  // The first pad is unplugged and plugged again, so opening order no longer matches.
  RawInputBackend& b = StartBackend();
  joysticks.Unplug("first");
  joysticks.Replug("first");
  joysticks.Find("first")->leftTrigger = 255;
  joysticks.Find("second")->rightTrigger = 51;
  joysticks.QueueReport("first", {Item(6, 0)});
  joysticks.QueueReport("second", {Item(6, 255)});
  Frame(b);
  EXPECT_FLOAT_EQ(Row(*input, 1, 8), 1.0f);
  EXPECT_FLOAT_EQ(Row(*input, 1, 9), 0.0f);
  EXPECT_FLOAT_EQ(Row(*input, 2, 8), 0.0f);
  EXPECT_FLOAT_EQ(Row(*input, 2, 9), 0.2f);
  EXPECT_FLOAT_EQ(Row(*input, 2, 1), 1.0f) << "the combined trigger axis (Z) keeps its own slot";
}

TEST_F(JoystickTest, FocusLossZeroesAxesOfEveryJoystick)
{
  RawInputBackend& b = StartWith({{"pad", Pad("Pad", 2, {Value(kX, 5, 0, 255, 8)})}});
  joysticks.QueueReport("pad", {Item(5, 255), Button(0)});
  Frame(b);
  input->EndFrame();
  b.SetActive(false);
  EXPECT_EQ(Row(*input, 1, 0), 0.0f);
  EXPECT_FALSE(input->GetKey(350));
  EXPECT_TRUE(input->GetKeyUp(350));
  b.SetActive(true);
  Frame(b);
  EXPECT_EQ(Row(*input, 1, 0), 0.0f) << "stays at rest until a new report";
}

TEST_F(JoystickTest, DevicesThatAreNotJoysticksAreLeftAlone)
{
  joysticks.Plug("keyboard", Pad("Keys", 2, {}), 1, 6);
  joysticks.Plug("wheel", Pad("Wheel", 2, {}), 2, 0x99);
  joysticks.ForgetChanges();
  RawInputBackend& b = StartBackend();
  joysticks.Plug("mouse", Pad("Mouse", 2, {}), 1, 2);
  Frame(b);
  joysticks.Plug(std::string(1024, 'p'), Pad("Long Path", 2, {}));
  Frame(b);
  std::vector<EngineString> names;
  b.GetJoystickNames(names);
  EXPECT_EQ(names, std::vector<EngineString>{"Wheel"}) << "nor one whose path is 1024 characters or more";
}
}
