// A game whose clip events call functions that change the animation firing them, run
// through the player (scripts from tests/Player/Scripts/AnimationEventScripts.cs).
#include "Player/PlayerRunSupport.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// Each behaviour plays once in a looping clip and once in a clip that plays once: the
// clips last 1 s and fire "Hit" at 0.3 s; the judge looks at 1.7 s, inside the second loop.
std::string ClipsOf(const std::string& name)
{
  std::string text;
  for (const char* wrap : {"loop", "once"})
    text += std::string("asset AnimationClip ") + name + (wrap[0] == 'l' ? "Loop" : "Once") + "\n"
            "  wrap = " + wrap + "\n"
            "  position . = 0 0 0 0, 1 0 1 0\n"
            "  event Hit = 0.3 first\n";
  return text;
}

class AnimationEventRunTest : public PlayerRunTest
{
protected:
  static std::string EventGame();
};

std::string AnimationEventRunTest::EventGame()
{
  std::string text = std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n" +
    ClipsOf("Plain") + ClipsOf("GrowA") + ClipsOf("GrowB") +
    "asset AnimationClip Level\n"
    "  wrap = loop\n"
    "  float . DestroyInValidate level = 0 2, 1 2\n" +
    "object Judge\n"
    "  scripts = AnimationEventJudge\n"
    "  AnimationEventJudge.seconds = float 1.7\n";
  auto object = [&](const std::string& name, const std::string& clip, const std::string& scripts, const std::string& field) {
    text += "object " + name + "\n  scripts = " + scripts + "\n  animation = " + clip + "\n" + (field.empty() ? "" : "  " + field + "\n");
  };
  object("DestroyLoop", "PlainLoop", "DestroyInEvent", "");
  object("DestroyOnce", "PlainOnce", "DestroyInEvent", "");
  object("DropAnimationLoop", "PlainLoop", "DestroyInEvent", "DestroyInEvent.what = animation");
  object("DropAnimationOnce", "PlainOnce", "DestroyInEvent", "DestroyInEvent.what = animation");
  for (const char* how : {"name", "clip", "add"})
    for (const char* wrap : {"Loop", "Once"})
      object(std::string("Replace_") + how + wrap, std::string("Plain") + wrap, "ReplaceClipInEvent", std::string("ReplaceClipInEvent.how = ") + how);
  object("DestroyInValidate", "Level", "DestroyInValidate", "");
  object("GrowLoop", "GrowALoop", "GrowEventsInEvent, EchoEventData", "");
  object("GrowOnce", "GrowBOnce", "GrowEventsInEvent, EchoEventData", "");
  return text;
}
}

// Nothing of a destroyed object, Animation or state is read after the function
// returned; a state taken away stops; events added while one fires go on from it.
TEST_F(AnimationEventRunTest, EventFunctionsThatChangeTheirAnimationLeaveTheGameRunningClean)
{
  std::filesystem::path data = MakeDataFolder(EventGame());
  EXPECT_EQ(Run({"-batchmode"}, 30.0 * SlowBuildFactor()), 0) << Errors();
  const std::string log = ReadText(data / "output_log.txt");
  std::vector<std::string> lines = {
    "DestroyInEvent DestroyLoop: first", "DestroyInEvent DropAnimationOnce: first",
    "AnimationEventJudge: DestroyLoop gone", "AnimationEventJudge: DestroyOnce gone",
    // A script the blend wakes after writing its field may destroy the animated object.
    "DestroyInValidate DestroyInValidate: level 2.0", "AnimationEventJudge: DestroyInValidate gone",
    "AnimationEventJudge: DropAnimationLoop kept, animation False", "AnimationEventJudge: DropAnimationOnce kept, animation False",
    "ReplaceClipInEvent Replace_nameLoop: removed, clips 0", "ReplaceClipInEvent Replace_clipOnce: removed, clips 0",
    "GrowEventsInEvent GrowLoop: added to GrowALoop at 0.3 from first",
    // The events behind the firing one wait for the next loop; those after it come in this one.
    "AnimationEventJudge: GrowLoop: first later*12 early*12 same*12 first later*12\n",
    "AnimationEventJudge: GrowOnce: first later*12\n",
  };
  for (const char* how : {"name", "clip", "add"})
    for (const char* wrap : {"Loop", "Once"})
    {
      const std::string name = std::string("Replace_") + how + wrap;
      // The state the event named is gone with the clip; the new one does not play.
      lines.push_back("ReplaceClipInEvent " + name + ": " + how + " at 0.3, state kept False, clips 1, playing False");
      lines.push_back("AnimationEventJudge: " + name + " hits 1 playing False");
    }
  for (const std::string& line : lines)
    EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
  EXPECT_FALSE(Contains(Errors(), "ERROR: AddressSanitizer")) << Errors();
}

// A clip's curves on a script's fields, on an object the level file holds: a float and
// the bools bind (a bool is 1 above 0.001), an int does not; the Transform curve beside them holds.
TEST_F(AnimationEventRunTest, ClipCurvesWriteTheFieldsOfAScriptTheLevelPlaced)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "asset AnimationClip Fields\n"
    "  wrap = clamp\n"
    "  position . = 0 2 0 0, 1 2 0 0\n"
    "  float . CurveFields f = 0 0.75, 1 0.75\n"
    "  float . CurveFields b = 0 0.0011, 1 0.0011\n"
    "  float . CurveFields b2 = 0 0.0009, 1 0.0009\n"
    "  float . CurveFields i = 0 5, 1 5\n"
    "object Probe\n"
    "  scripts = CurveFields\n"
    "  animation = Fields\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0 * SlowBuildFactor()), 0) << Errors();
  const std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "CurveFields Probe: f 0.75 b True b2 False i 0 x 2.0")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// The same with the clip made by a script of the object at run time.
TEST_F(AnimationEventRunTest, ClipCurvesMadeByAScriptWriteTheFieldsOfAScriptTheLevelPlaced)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Probe\n"
    "  scripts = CurveFields, CurveFieldsClipMaker\n");
  EXPECT_EQ(Run({"-batchmode"}, 20.0 * SlowBuildFactor()), 0) << Errors();
  const std::string log = ReadText(data / "output_log.txt");
  EXPECT_TRUE(Contains(log, "CurveFields Probe: f 0.75 b True b2 False i 0 x 2.0")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}
