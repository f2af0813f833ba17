/*
 * Checks how stored text preferences become key and joystick bindings, and the helpers around
 * that: parsing numbers, finding the joystick axis the user moved and naming buttons. Loading
 * looks up texts by a key made of a fixed prefix and the axis name, then replaces a binding only
 * if the text can be understood. The preference store is a global pointer, so the loading test
 * swaps in its own map and puts the old store back. Key names need their tables initialised first.
 */
#include "Input/InputTestSupport.h"
#include "PlatformDependent/WinPlayer/InputBindingPrefs.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
struct NumberCase
{
  const char* text;
  bool number;
  int value;
};

// One sign and one decimal mark, comma or point, are accepted, and the fraction is dropped: 1,5
// gives 1. A second mark or a leading space makes the text no number. A value too large is still a
// number and is held at 2147483647.
TEST(InputBindingPrefs, NumberTexts)
{
  const NumberCase cases[] = {{"2", true, 2},     {"+3", true, 3},   {"-4", true, -4},  {"1,5", true, 1},
                              {"7.", true, 7},    {"", false, 0},    {"-", false, 0},   {"1.2.3", false, 0},
                              {"1,2.3", false, 0}, {"x1", false, 0}, {" 1", false, 0}, {"99999999999", true, 2147483647}};
  for (const NumberCase& c : cases)
  {
    // No case expects -100, so a parser that reports success without writing the value is caught.
    int value = -100;
    EXPECT_EQ(c.number, ParseBindingNumber(EngineString(c.text), value)) << c.text;
    if (c.number)
    {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}

// Four rows of four axes at rest. Row 0 is the combined one, so rows 1 to 3 are joysticks and the
// row index is the joystick number.
JoystickAxisValues Rows()
{
  return JoystickAxisValues(4, std::vector<float>(4, 0.0f));
}

// Movement is the absolute difference from the baseline, so -0.7 beats 0.4. A full 1.0 in row 0 is
// ignored, and 0.29 is not enough to count.
TEST(InputBindingPrefs, TheAxisThatMovedMostWins)
{
  JoystickAxisValues baseline = Rows();
  JoystickAxisValues current = Rows();
  current[0][0] = 1.0f;    // the combined row is not a joystick
  current[1][2] = 0.29f;   // too little
  int joystick = -1, axis = -1;
  EXPECT_FALSE(FindMovedJoystickAxis(baseline, current, joystick, axis));

  current[1][3] = 0.4f;
  current[3][1] = -0.7f;
  ASSERT_TRUE(FindMovedJoystickAxis(baseline, current, joystick, axis));
  EXPECT_EQ(3, joystick);
  EXPECT_EQ(1, axis);

  current[2][0] = 0.7f;   // as far as joystick 3's: the first in order wins
  ASSERT_TRUE(FindMovedJoystickAxis(baseline, current, joystick, axis));
  EXPECT_EQ(2, joystick);
  EXPECT_EQ(0, axis);

  // The current value is still 0.7, but only 0.2 of it is movement, so joystick 3 wins again. This
  // keeps a stick that rests off centre from being picked.
  baseline[2][0] = 0.5f;  // moved 0.2 from where it started
  ASSERT_TRUE(FindMovedJoystickAxis(baseline, current, joystick, axis));
  EXPECT_EQ(3, joystick);
}

// Serves texts from a map and reports that no integer is stored, so bindings can reach the loader
// as texts only.
class MapStore : public PlayerPrefsStore
{
public:
  bool GetInt(const EngineString&, int&) override { return false; }
  void SetInt(const EngineString&, int) override {}
  bool GetString(const EngineString& key, EngineString& value) override
  {
    auto found = strings.find(key.c_str());
    if (found == strings.end())
      return false;
    value = found->second.c_str();
    return true;
  }
  std::map<std::string, std::string> strings;
};

TEST(InputBindingPrefs, StoredBindingsReplaceOnlyWhatTheyName)
{
  InitializeKeyNameTables();
  MapStore store;
  // The store is a local object, so the global pointer must be restored before the test returns.
  PlayerPrefsStore* saved = PlayerPrefs::GetStore();
  PlayerPrefs::SetStore(&store);
  store.strings["__Input Key PosJump"] = "space";
  store.strings["__Input Key NegJump"] = "no such key";
  store.strings["__Input Key Alt PosJump"] = "";
  store.strings["__Input Key Alt NegJump"] = "joystick button 3";
  store.strings["__Input Joystick Number Steer"] = "3";
  store.strings["__Input Joystick Axis Steer"] = "two";
  store.strings["__Input Key PosMouse X"] = "space";

  ScopedManager<InputManager> input;
  // Starts from an empty list, so the three axes pushed below have the indices 0, 1 and 2.
  input->GetAxes().clear();
  InputAxis jump{EngineString("Jump")};
  // The numbers are placeholders that show what was kept: 1 is the negative key and 4 the
  // alternative positive one, as the checks at the end read them.
  jump.SetKeys(1, 2, 3, 4);
  InputAxis steer{EngineString("Steer")};
  steer.SetType(kAxisJoystick);
  steer.SetJoystickNumber(1);
  steer.SetAxis(5);
  InputAxis mouse{EngineString("Mouse X")};
  mouse.SetType(kAxisMouseMovement);
  input->GetAxes().push_back(jump);
  input->GetAxes().push_back(steer);
  input->GetAxes().push_back(mouse);

  LoadInputBindingPrefs(*input);
  PlayerPrefs::SetStore(saved);

  const InputAxis& loaded = input->GetAxisAt(0);
  EXPECT_EQ(KeyNameToKeyCode("space"), loaded.GetPositiveKey());
  EXPECT_EQ(1, loaded.GetNegativeKey());
  EXPECT_EQ(4, loaded.GetAltPositiveKey());
  EXPECT_EQ(KeyNameToKeyCode("joystick button 3"), loaded.GetAltNegativeKey());
  EXPECT_EQ(3, input->GetAxisAt(1).GetJoystickNumber());
  // The stored text for this axis is "two", which is not a number, so the 5 set above remains
  // while the joystick number changes to 3.
  EXPECT_EQ(5, input->GetAxisAt(1).GetAxis());
  EXPECT_EQ(0, input->GetAxisAt(2).GetPositiveKey()) << "only key and joystick axes are bound";
}

// Codes 323 to 325 have names of their own here. The next code, 326, and ordinary keys fall back
// to the general key name.
TEST(InputBindingPrefs, ButtonNames)
{
  InitializeKeyNameTables();
  EXPECT_EQ("Left Mouse", std::string(GetBindingButtonName(323).c_str()));
  EXPECT_EQ("Right Mouse", std::string(GetBindingButtonName(324).c_str()));
  EXPECT_EQ("Middle Mouse", std::string(GetBindingButtonName(325).c_str()));
  EXPECT_EQ(std::string(KeyCodeToName(326).c_str()), std::string(GetBindingButtonName(326).c_str()));
  EXPECT_EQ("a", std::string(GetBindingButtonName('a').c_str()));
}
}
