// The level loader's question whether a loaded behaviour is the built-in terrain
// script (an additive load shifts its lightmap indices).
#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Terrain/TerrainScript.h"
#include "Support/LogCapture.h"

TEST(TerrainScriptTest, OnlyABehaviourRunningTheEnginesTerrainScriptIsOne)
{
  struct Case { const char* className; const char* nameSpace; bool terrain; };
  const Case cases[] = {
    {"Terrain", "ZentuEngine", true},
    {"Terrain", "", false},          // a game's own script of that name
    {"Terrainer", "ZentuEngine", false},
    {"GUISkin", "ZentuEngine", false},
  };
  // Registration comes first because the objects below are created by their class ids.
  EnsureEngineClassesRegistered();
  LogCapture log;
  std::vector<Object*> made;
  for (const Case& c : cases)
  {
    MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    // The assembly name is the same in every case, so a differing answer can come from the class
    // name or the namespace alone.
    script->SetNames(MakeEngineString(c.className), MakeEngineString(c.nameSpace), MakeEngineString("ZentuEngine.dll"));
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(script));
    EXPECT_EQ(IsTerrainScript(behaviour), c.terrain) << c.className << " in [" << c.nameSpace << "]";
    // In the first case this script carries exactly the matching names, so the answer no shows
    // that the kind of object is looked at as well as the names.
    EXPECT_FALSE(IsTerrainScript(script)) << "a script itself is no behaviour";
    // The behaviour goes in ahead of its script, and the clean-up deletes in list order, so no
    // behaviour is left referring to a deleted script.
    made.push_back(behaviour);
    made.push_back(script);
  }
  // Null is a permitted argument and counts as no terrain script.
  EXPECT_FALSE(IsTerrainScript(nullptr));
  for (Object* object : made)
    DeleteObject(object);
}
