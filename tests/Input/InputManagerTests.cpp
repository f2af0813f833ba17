// Virtual axes: ramps, snap, gravity, dead zones, inversion, the choice between
// axes of one name, button queries, and the stored form with key names.
#include <cmath>
#include "InputTestSupport.h"

namespace
{
// A default keyboard axis moves 3 per second, so one such frame is a step of 3 / 60 = 0.05.
const float kFrame60 = 1.0f / 60.0f;

EngineString Name(const char* text) { return MakeEngineString(text); }

// Every test starts from a new manager with its default axes and no input. Tests reach axes by
// index: 0 and 1 are the keyboard's Horizontal and Vertical, 11 and 12 the joystick axes of the
// same names.
class InputManagerTest : public testing::Test
{
protected:
  ScopedManager<InputManager> input;

  InputAxis& Axis(int index) { return input->GetAxisAt(index); }
  // The axes must be updated first: ending the frame drops the mouse delta and the went-down and
  // went-up marks, and an update after it would find none of them.
  void Frame(float dt = kFrame60)
  {
    input->UpdateAxes(dt);
    input->EndFrame();
  }
};

TEST_F(InputManagerTest, DefaultAxesInOrder)
{
  // The order is part of what is tested. Names come twice, keyboard or mouse first and joystick
  // second, and a tie between two axes of one name goes to the earlier one.
  const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                         "Mouse ScrollWheel", "Window Shake X", "Window Shake Y", "Horizontal", "Vertical",
                         "Fire1", "Fire2", "Fire3", "Jump"};
  ASSERT_EQ(input->GetAxisCount(), 17);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(Axis(i).GetName(), names[i]) << i;
  // 276 is the left arrow, 100 is "d", 323 the first mouse button and 333 button 3 of any
  // joystick, counted from 330.
  EXPECT_EQ(Axis(0).GetNegativeKey(), 276);
  EXPECT_EQ(Axis(0).GetAltPositiveKey(), 100);
  EXPECT_EQ(Axis(2).GetAltPositiveKey(), 323);
  EXPECT_EQ(Axis(16).GetPositiveKey(), 333);
  EXPECT_TRUE(Axis(12).GetInvert());
  EXPECT_FLOAT_EQ(Axis(11).GetDeadZone(), 0.19f);
}

TEST_F(InputManagerTest, HorizontalRampsUpAndFallsBackToExactlyZero)
{
  const EngineString horizontal = Name("Horizontal");
  input->SetKeyState(275, true);
  // Nineteen steps reach 0.95. The twentieth may land a rounding error beside 1, so the exact
  // comparison waits for one more frame, in which the value is held at 1. The raw value has no
  // ramp and is 1 from the first frame.
  for (int frame = 1; frame <= 19; ++frame)
  {
    Frame();
    EXPECT_NEAR(input->GetAxis(horizontal), 0.05f * frame, 1e-4) << frame;
    EXPECT_EQ(input->GetAxisRaw(horizontal), 1.0f);
  }
  Frame();
  Frame();
  EXPECT_EQ(input->GetAxis(horizontal), 1.0f);

  input->SetKeyState(275, false);
  float previous = 1.0f;
  // Falling takes about 20 frames, so 25 leave room for rounding. The last step must stop at 0:
  // going below would make the axis swing around its rest position.
  for (int frame = 0; frame < 25; ++frame)
  {
    Frame();
    float value = input->GetAxis(horizontal);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, previous);
    previous = value;
  }
  EXPECT_EQ(previous, 0.0f);
  EXPECT_EQ(input->GetAxisRaw(horizontal), 0.0f);
}

TEST_F(InputManagerTest, SnapJumpsToZeroBeforeRampingTheOtherWay)
{
  // With snap, the first frame against the current direction does nothing but set 0; the ramp of
  // -0.05 starts in the second. The raw value is already -1 in the first.
  Axis(0).SetValue(0.6f);
  input->SetKeyState(276, true);
  Frame();
  EXPECT_EQ(Axis(0).GetValue(), 0.0f);
  EXPECT_EQ(Axis(0).GetValueRaw(), -1.0f);
  Frame();
  EXPECT_NEAR(Axis(0).GetValue(), -0.05f, 1e-5);

  // Without snap the value first travels back through sensitivity and gravity.
  Axis(1).SetSnap(false);
  Axis(1).SetValue(0.6f);
  input->SetKeyState(274, true);
  Frame();
  // Two steps apply in one frame while the value is on the wrong side, one for the key held and
  // one for the pull to zero: 0.6 - 0.05 - 0.05 = 0.5.
  EXPECT_NEAR(Axis(1).GetValue(), 0.6f - 0.05f - 0.05f, 1e-5);
}

TEST_F(InputManagerTest, BothDirectionsHeldFreezeTheValue)
{
  input->SetKeyState(275, true);
  Frame();
  Frame();
  float value = Axis(0).GetValue();
  input->SetKeyState(97, true);   // "a", the alternative negative key
  Frame();
  Frame();
  // Opposite keys cancel to a raw 0, but gravity pulls just when no key is held, so the value
  // stays at the 0.1 reached after two frames.
  EXPECT_EQ(Axis(0).GetValue(), value);
  EXPECT_EQ(Axis(0).GetValueRaw(), 0.0f);
}

TEST_F(InputManagerTest, FireButtonReachesOneInTheFirstFrame)
{
  const EngineString fire = Name("Fire1");
  input->SetKeyState(306, true);
  // In a frame of a millisecond, reaching 1 takes a rate of at least 1000 per second. Buttons have
  // such a rate both ways, so their axis acts as a switch whatever the frame rate.
  Frame(0.001f);
  EXPECT_EQ(input->GetAxis(fire), 1.0f);
  input->SetKeyState(306, false);
  Frame(0.001f);
  EXPECT_EQ(input->GetAxis(fire), 0.0f);
}

TEST_F(InputManagerTest, JoystickDeadZoneMapsToTheFullRange)
{
  InputAxis& joy = Axis(11);   // dead 0.19, sensitivity 1
  struct Case { float dead; float input; float value; };
  // What lies beyond the dead zone is stretched to the full range: (0.595 - 0.19) / (1 - 0.19) =
  // 0.5, with the sign put back afterwards. The edge itself, 0.19, still gives 0, so the value
  // starts without a jump, and an input of 1.3 is held at 1.
  const Case cases[] = {
    {0.19f, 0.1f, 0.0f}, {0.19f, 0.19f, 0.0f}, {0.19f, 0.595f, 0.5f}, {0.19f, -0.595f, -0.5f},
    {0.19f, 1.0f, 1.0f}, {0.19f, 1.3f, 1.0f}, {0.19f, -1.3f, -1.0f},
    // A dead zone of the whole range reads 0, never a division by zero.
    {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.5f, 1.2f, 1.0f}, {1.5f, 0.9f, 0.0f},
  };
  for (const Case& c : cases)
  {
    joy.SetDeadZone(c.dead);
    input->SetJoystickPosition(1, 0, c.input);
    input->UpdateAxes(kFrame60);
    SCOPED_TRACE(testing::Message() << c.dead << " " << c.input);
    EXPECT_TRUE(std::isfinite(joy.GetValue()));
    EXPECT_NEAR(joy.GetValue(), c.value, 1e-5);
    // A joystick is not ramped over time, so its raw value is the same number, dead zone included.
    EXPECT_FLOAT_EQ(joy.GetValueRaw(), joy.GetValue());
  }
}

TEST_F(InputManagerTest, InvertedJoystickVerticalAndJoystickNumbers)
{
  input->SetJoystickPosition(1, 1, 1.0f);
  input->UpdateAxes(kFrame60);
  // The keyboard axis of this name rests at 0, so the joystick's -1 is the furthest from zero and
  // is the answer.
  EXPECT_EQ(input->GetAxis(Name("Vertical")), -1.0f);
  input->UpdateAxes(kFrame60);   // the stored inversion is undone each frame
  EXPECT_EQ(input->GetAxis(Name("Vertical")), -1.0f);

  input->SetJoystickPosition(1, 0, 0.4f);
  input->SetJoystickPosition(2, 0, -0.7f);
  // Without a dead zone and at sensitivity 1, the positions come through unchanged. Axis 11 starts
  // out reading all joysticks together, where -0.7 beats 0.4 by size; as number 1 it reads that
  // joystick alone, and number 40, which does not exist, reads 0.
  Axis(11).SetDeadZone(0.0f);
  input->UpdateAxes(kFrame60);
  EXPECT_FLOAT_EQ(Axis(11).GetValue(), -0.7f);
  Axis(11).SetJoystickNumber(1);
  input->UpdateAxes(kFrame60);
  EXPECT_FLOAT_EQ(Axis(11).GetValue(), 0.4f);
  Axis(11).SetJoystickNumber(40);
  input->UpdateAxes(kFrame60);
  EXPECT_EQ(Axis(11).GetValue(), 0.0f);
}

TEST_F(InputManagerTest, AxesOfOneNameAnswerWithTheFurthestPushed)
{
  struct Case { float keyboard; float joystick; float result; };
  // Size decides, not sign. In the tie of 0.5 and -0.5 the keyboard axis wins because it comes
  // first, so a later axis has to be strictly further out to replace it. The values are set
  // directly, with no update in between that would work them out again from the input.
  const Case cases[] = {{0.3f, -0.8f, -0.8f}, {0.5f, -0.5f, 0.5f}, {-0.9f, 0.2f, -0.9f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases)
  {
    Axis(0).SetValue(c.keyboard);
    Axis(11).SetValue(c.joystick);
    EXPECT_FLOAT_EQ(input->GetAxis(Name("Horizontal")), c.result) << c.keyboard << " " << c.joystick;
  }
  // Names must match exactly, in case and in trailing spaces. An unknown name is no error and
  // reads 0.
  EXPECT_EQ(input->GetAxis(Name("horizontal")), 0.0f);
  EXPECT_EQ(input->GetAxis(Name("Horizontal ")), 0.0f);
}

TEST_F(InputManagerTest, MouseAxesReportTheScaledDeltaAsRawValue)
{
  input->SetMouseDelta(12.0f, -4.0f, 2.0f);
  input->UpdateAxes(kFrame60);
  // The delta is scaled by 0.1, so 12 becomes 1.2. It is neither held at 1 nor multiplied by the
  // frame time, as a delta already covers the whole frame.
  EXPECT_FLOAT_EQ(input->GetAxisRaw(Name("Mouse X")), 1.2f);
  EXPECT_FLOAT_EQ(input->GetAxis(Name("Mouse Y")), -0.4f);
  EXPECT_FLOAT_EQ(input->GetAxis(Name("Mouse ScrollWheel")), 0.2f);
  // The delta belongs to a single frame. The next update falls straight to 0 with no gravity ramp.
  input->EndFrame();
  input->UpdateAxes(kFrame60);
  EXPECT_EQ(input->GetAxis(Name("Mouse X")), 0.0f);
}

TEST_F(InputManagerTest, ButtonQueries)
{
  // No axis update runs in this test: button queries look at the recorded keys themselves, so they
  // answer as soon as a key is reported.
  input->SetKeyState(276, true);   // "left": the negative key counts
  EXPECT_TRUE(input->GetButton(Name("Horizontal")));
  EXPECT_TRUE(input->GetButtonDown(Name("Horizontal")));
  input->EndFrame();
  EXPECT_TRUE(input->GetButton(Name("Horizontal")));
  EXPECT_FALSE(input->GetButtonDown(Name("Horizontal")));
  input->SetKeyState(276, false);
  EXPECT_TRUE(input->GetButtonUp(Name("Horizontal")));

  // A joystick axis with a key answers GetButton but never GetButtonDown.
  Axis(11).SetKeys(0, 120, 0, 0);
  // A name of its own keeps the keyboard's Horizontal axis from answering in its place.
  Axis(11).SetName(Name("Stick"));
  input->SetKeyState(120, true);
  EXPECT_TRUE(input->GetButton(Name("Stick")));
  EXPECT_FALSE(input->GetButtonDown(Name("Stick")));
  EXPECT_FALSE(input->GetButton(Name("stick")));
}

TEST_F(InputManagerTest, EmptyAxisListAnswersNothing)
{
  // This is the manager's own list, so clearing it leaves no axis at all. Queries then answer 0 or
  // false and must not assume a first element.
  input->GetAxes().clear();
  input->SetKeyState(275, true);
  input->UpdateAxes(kFrame60);
  EXPECT_EQ(input->GetAxis(Name("Horizontal")), 0.0f);
  EXPECT_EQ(input->GetAxisRaw(Name("Horizontal")), 0.0f);
  EXPECT_FALSE(input->GetButton(Name("Horizontal")));
  EXPECT_FALSE(input->GetButtonDown(Name("Horizontal")));
}

TEST_F(InputManagerTest, ButtonDisplayNames)
{
  InputAxis axis(Name("Move"));
  // The keys are given as negative, positive, alternative negative, alternative positive.
  axis.SetKeys(276, 275, 0, 0);
  EXPECT_EQ(axis.GetButtonDisplayName(false), "Move (+)");
  EXPECT_EQ(axis.GetButtonDisplayName(true), "Move (-)");
  // The sign is added when one label has to serve both directions. "Right" alone is used for both
  // and gets (+) and (-); with "Right" and "Left" each direction has its own label and no sign is
  // needed.
  axis.SetDescriptiveNames(Name("Right"), Name(""));
  EXPECT_EQ(axis.GetButtonDisplayName(false), "Right (+)");
  EXPECT_EQ(axis.GetButtonDisplayName(true), "Right (-)");
  axis.SetDescriptiveNames(Name("Right"), Name("Left"));
  EXPECT_EQ(axis.GetButtonDisplayName(false), "Right");
  EXPECT_EQ(axis.GetButtonDisplayName(true), "Left");
  // With a positive key alone there is a single direction, so the plain name is clear enough.
  axis.SetKeys(0, 32, 0, 0);
  axis.SetDescriptiveNames(Name(""), Name(""));
  EXPECT_EQ(axis.GetButtonDisplayName(false), "Move");
}

// The stored form of one axis, as the project's data holds it.
struct StoredAxis
{
  EngineString name, descriptive, descriptiveNegative, negative, positive, altNegative, altPositive;
  float gravity = 0, dead = 0, sensitivity = 0;
  bool snap = false, invert = false;
  int type = 0, axis = 0, joyNum = 0;
  static const char* GetTypeString() { return "InputAxis"; }
  // The direct reader goes by position, so the order and types here must match those of the
  // manager's own axes. A field moved or left out would shift everything after it.
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(3);
    t.Transfer(name, "m_Name");
    t.Transfer(descriptive, "descriptiveName");
    t.Transfer(descriptiveNegative, "descriptiveNegativeName");
    t.Transfer(negative, "negativeButton");
    t.Transfer(positive, "positiveButton");
    t.Transfer(altNegative, "altNegativeButton");
    t.Transfer(altPositive, "altPositiveButton");
    t.Transfer(gravity, "gravity");
    t.Transfer(dead, "dead");
    t.Transfer(sensitivity, "sensitivity");
    t.Transfer(snap, "snap");
    t.Transfer(invert, "invert");
    // The two bools take two bytes. The padding brings the next int to a multiple of four, where
    // the reader expects it.
    t.AlignTo4();
    t.Transfer(type, "type");
    t.Transfer(axis, "axis");
    t.Transfer(joyNum, "joyNum");
  }
};

struct StoredInput
{
  std::vector<StoredAxis, STLAllocator<StoredAxis> > axes;
  static const char* GetTypeString() { return "InputManager"; }
  template<class T> void Transfer(T& t) { t.Transfer(axes, "m_Axes"); }
};

// The numbers differ from the zeros of StoredAxis, so a value lost on the way shows up. The
// alternative keys, the descriptive names and snap stay empty or false.
StoredAxis MakeStoredAxis(const char* name, const char* positive, const char* negative)
{
  StoredAxis a;
  a.name = Name(name);
  a.positive = Name(positive);
  a.negative = Name(negative);
  a.gravity = 2;
  a.dead = 0.25f;
  a.sensitivity = 4;
  a.invert = true;
  a.type = 2;
  a.axis = 5;
  a.joyNum = 3;
  return a;
}

TEST_F(InputManagerTest, StoredAxesReplaceTheDefaultsWithKeysByName)
{
  StoredInput stored;
  stored.axes.push_back(MakeStoredAxis("Throttle", "joystick 2 button 4", "Space"));
  stored.axes.push_back(MakeStoredAxis("Brake", "", "left shift"));
  MemoryStreamBuffer bytes = WriteDirect(stored);

  // The second pass stores the same data in big-endian order and reads it with byte swapping; both
  // must give the same axes. A new manager in each pass starts from 17 default axes, so a count of
  // 2 shows that they were replaced, not added to.
  for (int swapped = 0; swapped < 2; ++swapped)
  {
    ScopedManager<InputManager> loaded;
    if (swapped)
      ReadObjectSwapped(*loaded, WriteBigEndian(stored));
    else
      ReadObjectDirect(*loaded, bytes);
    SCOPED_TRACE(swapped);
    ASSERT_EQ(loaded->GetAxisCount(), 2);
    const InputAxis& a = loaded->GetAxisAt(0);
    EXPECT_EQ(a.GetName(), "Throttle");
    // Each joystick has 20 codes, and the first 20 from 330 stand for any joystick. Joystick 2
    // therefore starts at 330 + 2 * 20 = 370, and its button 4 is 374.
    EXPECT_EQ(a.GetPositiveKey(), 330 + 40 + 4);
    EXPECT_EQ(a.GetNegativeKey(), 0);   // "Space" is not a key name
    EXPECT_EQ(a.GetGravity(), 2.0f);
    EXPECT_EQ(a.GetDeadZone(), 0.25f);
    EXPECT_EQ(a.GetSensitivity(), 4.0f);
    EXPECT_TRUE(a.GetInvert());
    EXPECT_EQ(a.GetType(), 2);
    EXPECT_EQ(a.GetAxis(), 5);
    EXPECT_EQ(a.GetJoystickNumber(), 3);
    // 304 is the code of the left shift key. The empty name below gives 0, which means no key.
    EXPECT_EQ(loaded->GetAxisAt(1).GetNegativeKey(), 304);
    EXPECT_EQ(loaded->GetAxisAt(1).GetPositiveKey(), 0);
  }

  // Written back, the keys are names again and the bytes are the stored ones.
  ScopedManager<InputManager> loaded;
  ReadObjectDirect(*loaded, bytes);
  StoredInput back;
  // Read into the plain form, so that the key names can be seen as they were written.
  ReadDirect<DirectBinaryRead>(back, WriteObjectDirect(*loaded));
  ASSERT_EQ(back.axes.size(), 2u);
  EXPECT_EQ(back.axes[0].positive, "joystick 2 button 4");
  // "Space" became code 0 on loading, and 0 is written as an empty name, so the unknown spelling
  // does not come back.
  EXPECT_EQ(back.axes[0].negative, "");
}

// An older layout without the alternative keys and without "snap".
// An older layout without the alternative keys and without "snap".
struct OldAxis
{
  EngineString name, positive;
  // Not the default sensitivity of 3, so finding 7 later proves that it came from the stored data.
  float sensitivity = 7;
  int type = 0;
  static const char* GetTypeString() { return "InputAxis"; }
  // Fewer fields than today, so reading by position would go wrong; the type tree made from this
  // struct tells the safe reader which fields exist.
  template<class T> void Transfer(T& t)
  {
    t.Transfer(name, "m_Name");
    t.Transfer(positive, "positiveButton");
    t.Transfer(sensitivity, "sensitivity");
    t.Transfer(type, "type");
  }
};
struct OldInput
{
  std::vector<OldAxis, STLAllocator<OldAxis> > axes;
  static const char* GetTypeString() { return "InputManager"; }
  template<class T> void Transfer(T& t) { t.Transfer(axes, "m_Axes"); }
};

TEST_F(InputManagerTest, SafeReadKeepsTheCurrentKeysOfAbsentFieldsAndReleasesInput)
{
  OldInput stored;
  stored.axes.resize(2);
  stored.axes[0].name = Name("Left Right");
  stored.axes[0].positive = Name("x");
  stored.axes[1].name = Name("Extra");
  stored.axes[1].positive = Name("y");

  input->SetKeyState(120, true);
  input->Reset();
  // Fields are matched by name. The list is cut from 17 to 2 while its first elements stay in
  // place, so whatever the data lacks keeps the value of the default axis at the same index: left
  // arrow, "d" and snap for index 0.
  ReadObjectSafely(*input, GenerateTree(stored), WriteDirect(stored));
  input->CheckConsistency();

  ASSERT_EQ(input->GetAxisCount(), 2);
  EXPECT_EQ(Axis(0).GetName(), "Left Right");
  EXPECT_EQ(Axis(0).GetPositiveKey(), 120);
  EXPECT_EQ(Axis(0).GetNegativeKey(), 276);       // the default axis' key stays
  EXPECT_EQ(Axis(0).GetAltPositiveKey(), 100);
  EXPECT_TRUE(Axis(0).GetSnap());
  EXPECT_EQ(Axis(0).GetSensitivity(), 7.0f);
  EXPECT_EQ(Axis(1).GetPositiveKey(), 121);
  // The key went down before the load and no release was reported, yet it must not still count as
  // held under the new axes.
  EXPECT_FALSE(input->GetKey(120));
}

TEST_F(InputManagerTest, TypeTreeCarriesKeysAsStrings)
{
  TypeTree tree = ObjectTypeTree(*input);
  EXPECT_EQ(tree.m_Type, "InputManager");
  const TypeTree* axes = FindTypeTreeByPath(tree, "m_Axes");
  ASSERT_NE(axes, nullptr);
  EXPECT_EQ(axes->m_MetaFlag & 0x800u, 0x800u);
  const TypeTree* element = FindTypeTreeByPath(tree, "m_Axes.Array.data");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->m_Type, "InputAxis");
  EXPECT_EQ(element->m_Version, 3);
  const char* order[] = {"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton", "positiveButton",
                         "altNegativeButton", "altPositiveButton", "gravity", "dead", "sensitivity", "snap", "invert",
                         "type", "axis", "joyNum"};
  // Asserted before the loop, since a longer child list would read past the end of the names.
  ASSERT_EQ(element->m_Children.size(), 15u);
  int i = 0;
  for (const TypeTree& child : element->m_Children)
    EXPECT_EQ(child.m_Name, order[i++]);
  // The axis holds an int code in memory, but the stored type is a name, so stored data does not
  // depend on the code numbers.
  EXPECT_EQ(FindTypeTreeByPath(*element, "positiveButton")->m_Type, "string");
}
}
