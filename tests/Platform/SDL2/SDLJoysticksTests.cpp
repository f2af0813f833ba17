// SDL's virtual joysticks through the raw-input back end: numbering, unplugging and
// reconnection under the same number and name, hats, signed axes and pad triggers.
#include <SDL2/SDL.h>
#include "PlatformDependent/Win/Input/InputFrontSupport.h"
#include "Platform/SDL2/SDLJoysticks.h"
#include "Support/LogCapture.h"

namespace
{
// Virtual pads are driven from the SDL side (Plug, Unplug, the SetVirtual calls) and observed from
// the engine side through input. The back end reads them through sdl, and a change made by a test
// shows up only once Frame has run.
class SDLJoysticksTest : public InputFrontFixture
{
protected:
  void SetUp() override
  {
    InputFrontFixture::SetUp();
    // The test's own hold on the subsystem, so virtual devices outlive the back end's.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override
  {
    // Unplug sets existing entries to null and inserts none here, so the loop over the map stays
    // valid, and pads a test already unplugged are skipped. The subsystem is released last, since
    // SDL counts its users and this balances the call in SetUp.
    for (auto& pad : pads)
      Unplug(pad.first);
    backend.reset();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    InputFrontFixture::TearDown();
  }

  // A virtual game pad: six axes (sticks, then the triggers), 15 buttons, one hat.
  void Plug(const std::string& name, Uint16 product)
  {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.nhats = 1;
    desc.vendor_id = 0x1234;
    desc.product_id = product;
    desc.name = name.c_str();
    // The result is a device index, which can shift as devices come and go. The opened joystick is
    // kept instead, as a handle that stays with this pad.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // Triggers at rest: the bottom of their axis.
    SDL_JoystickSetVirtualAxis(joystick, 4, -32768);
    SDL_JoystickSetVirtualAxis(joystick, 5, -32768);
    // Plugging a name again replaces the null that Unplug left behind.
    pads[name] = joystick;
  }
  void Unplug(const std::string& name)
  {
    SDL_Joystick* joystick = pads[name];
    if (joystick == nullptr)
      return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // Detaching needs the current device index, so the pad is looked up by its instance ID, which
    // doesn't change while it is attached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
        SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(joystick);
    pads[name] = nullptr;
  }
  RawInputBackend& Start()
  {
    backend = std::make_unique<RawInputBackend>(&sdl);
    // EXPECT rather than ASSERT, because gtest's fatal checks can't be used in a function that
    // returns a value. Pads plugged before this point are found by Init; later ones need a Frame
    // to be noticed.
    EXPECT_TRUE(backend->Init(TestWindow()));
    backend->SetActive(true);
    return *backend;
  }
  void Frame()
  {
    std::vector<JoystickDeviceChange> changes;
    sdl.TakeDeviceChanges(changes);
    // Arrivals and removals are handed over before the poll, so a pad plugged since the last frame
    // is already known when its state is read.
    for (const auto& change : changes)
      backend->OnDeviceChange(change.path, change.arrived);
    input->EndFrame();
    backend->Poll(false);
  }
  std::vector<EngineString> Names()
  {
    std::vector<EngineString> names;
    backend->GetJoystickNames(names);
    return names;
  }

  SDLJoysticks sdl;
  std::map<std::string, SDL_Joystick*> pads;
};

TEST_F(SDLJoysticksTest, PadsAreNumberedAndKeepTheirNumberWhenTheyComeBack)
{
  Plug("Pad One", 1);
  RawInputBackend& b = Start();
  EXPECT_EQ(Names(), std::vector<EngineString>{"Pad One"});

  LogCapture log;
  Plug("Pad Two", 2);
  Frame();
  EXPECT_EQ(log.Count("Joystick connected (\"Pad Two\")."), 1u);
  EXPECT_EQ(Names(), (std::vector<EngineString>{"Pad One", "Pad Two"}));

  SDL_JoystickSetVirtualButton(pads["Pad One"], 2, SDL_PRESSED);
  Frame();
  // Button codes start at 330 with 20 to a row. Row 0 answers for any joystick and row 1 for
  // joystick 1, so button 2 of the first pad sets both 352 and 332.
  EXPECT_TRUE(input->GetKeyDown(330 + 20 * 1 + 2));
  EXPECT_TRUE(input->GetKeyDown(330 + 2));

  Unplug("Pad One");
  Frame();
  EXPECT_EQ(log.Count("Joystick disconnected (\"Pad One\")."), 1u);
  // The list leaves out the missing pad, but its place is kept: when it returns below, it is
  // listed first again.
  EXPECT_EQ(Names(), std::vector<EngineString>{"Pad Two"});
  Frame();
  EXPECT_FALSE(input->GetKey(330 + 20 * 1 + 2)) << "the unplugged pad's button was released";

  Plug("Pad Three", 3);
  Frame();
  // Three different pads have been seen. Had Pad Three taken over Pad One's number, this would
  // still be 2.
  EXPECT_EQ(b.GetNextJoystickNumber(), 3) << "a new pad after an unplug takes the next number";

  // Same name and product ID as the pad that was unplugged, so it counts as a reconnection and not
  // as a fourth pad.
  Plug("Pad One", 1);
  Frame();
  EXPECT_EQ(log.Count("Joystick reconnected (\"Pad One\")."), 1u);
  EXPECT_EQ(Names(), (std::vector<EngineString>{"Pad One", "Pad Two", "Pad Three"}));
  SDL_JoystickSetVirtualButton(pads["Pad One"], 0, SDL_PRESSED);
  Frame();
  EXPECT_TRUE(input->GetKeyDown(330 + 20 * 1 + 0)) << "back as joystick 1";
}

TEST_F(SDLJoysticksTest, HatsSignedAxesAndTriggersReachTheirOwnRow)
{
  Plug("Left Pad", 10);
  Plug("Right Pad", 11);
  Start();
  // A diagonal has length 1, so each part is 0.7071. Down is negative on the hat, while on the
  // stick's vertical axis below down is positive.
  SDL_JoystickSetVirtualHat(pads["Right Pad"], 0, SDL_HAT_RIGHTDOWN);
  SDL_JoystickSetVirtualAxis(pads["Right Pad"], 0, -32768);
  SDL_JoystickSetVirtualAxis(pads["Right Pad"], 1, 32767);
  SDL_JoystickSetVirtualAxis(pads["Right Pad"], 5, 32767);   // right trigger pulled
  Frame();
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(2, 0), -1.0f) << "full left";
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(2, 1), 1.0f);
  // A pad's five axes fill slots 0..4, the hat 5 and 6.
  EXPECT_NEAR(input->GetJoystickPosition(2, 5), 0.70710677f, 1e-6);
  EXPECT_NEAR(input->GetJoystickPosition(2, 6), -0.70710677f, 1e-6);
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(2, 8), 0.0f);
  // Slots 8 and 9 are the left and right triggers, rescaled from the full signed range to 0..1:
  // -32768 gives 0 and 32767 gives 1.
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(2, 9), 1.0f);
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 9), 0.0f) << "the other pad's trigger is its own";

  SDL_JoystickSetVirtualAxis(pads["Left Pad"], 4, 32767);
  Frame();
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 8), 1.0f);
  EXPECT_FLOAT_EQ(input->GetJoystickPosition(2, 8), 0.0f);
}

// A pad's axes as its HID interface lays them out, from the values its driver reports
// (triggers resting at the bottom of their axis, as real pads report them).
TEST_F(SDLJoysticksTest, PadAxesTakeThePadLayoutWithTheCombinedTriggerAxisRestingAtZero)
{
  struct Case
  {
    const char* name;
    Sint16 raw[6];        // left x, left y, right x, right y, left trigger, right trigger
    // Slots 0 and 1 are the left stick, 2 is left trigger minus right trigger, 3 and 4 the right
    // stick, 5 and 6 the hat, 8 and 9 the single triggers. Slot 7 stays 0 in these cases. Both
    // triggers pulled give 1 - 1 = 0 in slot 2, the same as at rest, and only 8 and 9 tell the two
    // apart.
    float slots[10];
  };
  const Case cases[] = {
    {"at rest", {0, 0, 0, 0, -32768, -32768}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"left stick right and down", {32767, 32767, 0, 0, -32768, -32768}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"right stick left and up", {0, 0, -32768, -32768, -32768, -32768}, {0, 0, 0, -1, -1, 0, 0, 0, 0, 0}},
    {"left trigger pulled", {0, 0, 0, 0, 32767, -32768}, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
    {"right trigger pulled", {0, 0, 0, 0, -32768, 32767}, {0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
    {"both triggers pulled", {0, 0, 0, 0, 32767, 32767}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
  };
  Plug("Layout Pad", 20);
  Start();
  for (const Case& c : cases)
  {
    // All six axes are set for each case, so nothing carries over from the one before.
    for (int a = 0; a < 6; ++a)
      SDL_JoystickSetVirtualAxis(pads["Layout Pad"], a, c.raw[a]);
    Frame();
    for (int slot = 0; slot < 10; ++slot)
      EXPECT_NEAR(input->GetJoystickPosition(1, slot), c.slots[slot], 1e-4) << c.name << ", slot " << slot;
  }
}
}
