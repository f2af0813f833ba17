// Behaviours that destroy themselves or their GameObject from Awake or OnEnable while a
// script adds them or activates their GameObject (tests/Mono/Scripts/ReentryScripts.cs):
// the chain stops where the object went, AddComponent gives null, the rest still wake.
#include <gtest/gtest.h>
#include <string>
#include "Mono/ScriptBehaviourFixture.h"
#include "Support/LogCapture.h"

namespace
{
struct ReentryCase
{
  const char* script;
  const char* added;       // what ReentryProbe.Add reports
  const char* activated;   // what ReentryProbe.Activate reports, both ways
};

const ReentryCase kCases[] = {
  {"SelfDestroyedInAwake", "added null, left none | Awake OnDestroy", "active True, left none | Awake OnDestroy SurvivorAwake"},
  {"SelfDestroyedInAwakeAlone", "added null, left none | Awake OnDestroy", "active True, left none | Awake OnDestroy SurvivorAwake"},
  {"SelfDestroyedInOnEnable", "added null, left none | Awake OnEnable OnDisable OnDestroy",
   "active True, left none | Awake OnEnable OnDisable OnDestroy SurvivorAwake"},
  {"ObjectDestroyedInAwake", "added null, object gone | Awake OnDestroy", "object gone | Awake OnDestroy"},
  {"ObjectDestroyedInOnEnable", "added null, object gone | Awake OnEnable OnDisable OnDestroy",
   "object gone | Awake OnEnable OnDisable OnDestroy"},
};

class ScriptReentryTest : public ScriptBehaviourTest
{
protected:
  // Scripts the manager knows, as a game's are: AddComponent makes none of its own.
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    for (const ReentryCase& c : kCases)
      manager->AddScript(ScriptFor(c.script));
    manager->AddScript(ScriptFor("ReentrySurvivor"));
  }
  std::string Add(const char* script)
  {
    void* arguments[] = {CreateMonoString(script)};
    return ProbeText(InvokeStatic("ReentryProbe", "Add", arguments));
  }
  std::string Activate(const char* script, bool recursively)
  {
    void* arguments[] = {CreateMonoString(script), &recursively};
    return ProbeText(InvokeStatic("ReentryProbe", "Activate", arguments));
  }
};

TEST_F(ScriptReentryTest, AddComponentGivesNullWhenTheNewBehaviourEndsItselfOrItsObject)
{
  for (const ReentryCase& c : kCases)
  {
    LogCapture log;
    EXPECT_EQ(Add(c.script), c.added) << c.script;
    // Nothing refused the addition: no message for it.
    EXPECT_EQ(log.Text().find("Can't add component"), std::string::npos) << c.script << " logged:\n" << log.Text();
  }
}

TEST_F(ScriptReentryTest, ActivationGoesOnPastABehaviourThatEndsItselfAndStopsWithItsObject)
{
  for (bool recursively : {false, true})
    for (const ReentryCase& c : kCases)
      EXPECT_EQ(Activate(c.script, recursively), c.activated) << c.script << (recursively ? " recursively" : "");
}
}
