/*
 * Loads levels over hand-made objects and checks what survives, what is reset and what the scripts
 * are told. The fixture saves the manager table, the load hooks and the loaded level number, since
 * a load changes global state, and puts them back afterwards. Lightmap data is simulated: the
 * hooks read and write two maps keyed by instance ID, so a test states the counts and indices it
 * wants and reads the result from the same maps.
 */
#include "../GameObjects/GameObjectTestSupport.h"
#include <algorithm>
#include <map>
#include "../Input/InputTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/Application/SaveAndLoadHelper.h"

namespace
{
std::map<int, int> g_LightmapCounts;    // LightmapSettings instance ID -> lightmaps
std::map<int, int> g_LightmapIndices;   // renderer instance ID -> lightmap index

// Every slot is rebound by a level load: the fixture keeps the table as it was
// and deletes the managers the load made.
class LevelReplacementTest : public MadeObjectsTest
{
protected:
  void SetUp() override
  {
    MadeObjectsTest::SetUp();
    EnsureEngineClassesRegistered();
    // The table is saved by value before the fixture's own TimeManager goes into its slot, so
    // restoring it also takes that manager out again.
    m_SavedTable = GetGlobalManagerTable();
    m_SavedHooks = GetLevelLoadHooks();
    m_SavedLoadedLevel = GetLoadedLevel();
    ClearDontDestroyOnLoad();
    SetManagerInSlot(kTimeManager, time.get());
    g_LightmapCounts.clear();
    g_LightmapIndices.clear();
    LevelLoadHooks& hooks = GetLevelLoadHooks();
    // The hooks capture nothing and reach the maps as globals. An ID that was never entered reads
    // as 0, because operator[] creates the entry.
    hooks.lightmapCount = [](Object* settings) { return g_LightmapCounts[settings->GetInstanceID()]; };
    hooks.getLightmapIndex = [](Object* renderer) { return g_LightmapIndices[renderer->GetInstanceID()]; };
    hooks.setLightmapIndex = [](Object* renderer, int index) { g_LightmapIndices[renderer->GetInstanceID()] = index; };
    hooks.appendLightmaps = [](Object* current, Object* loaded) {
      g_LightmapCounts[current->GetInstanceID()] += g_LightmapCounts[loaded->GetInstanceID()];
    };
  }
  void TearDown() override
  {
    MadeObjectsTest::TearDown();
    std::set<Object*> kept(std::begin(m_SavedTable.managers), std::end(m_SavedTable.managers));
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
      Object* manager = GetManagerBySlot(ManagerSlot(slot));
      // Spared are the managers that were there before the test and the fixture's TimeManager,
      // which its ScopedManager member owns.
      if (manager != nullptr && kept.count(manager) == 0 && manager != time.get())
        DestroyObjectImmediate(manager);
    }
    // Restored after the loop, which finds the managers to delete through the current table; the
    // other way round they would be lost.
    GetGlobalManagerTable() = m_SavedTable;
    GetLevelLoadHooks() = m_SavedHooks;
    SetLoadedLevel(m_SavedLoadedLevel);
    ClearDontDestroyOnLoad();
  }

  GameObject* Make(const char* name, bool active = true)
  {
    GameObject* gameObject = NewGameObjectWith(name, "Transform");
    made.push_back(gameObject->GetInstanceID());
    if (active)
      gameObject->Activate();
    else
      gameObject->Deactivate(kNormalDeactivate);
    return gameObject;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; on failure the
  // caller gets null.
  template<class T> T* Add(GameObject& gameObject, int classID)
  {
    EngineString error;
    T* component = static_cast<T*>(AddComponentToGameObject(gameObject, classID, nullptr, &error));
    EXPECT_NE(component, nullptr) << error.c_str();
    return component;
  }
  // The list takes the ID, not the pointer, so it stays valid when a load destroys the object
  // first.
  Object* MakeObject(int classID)
  {
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    made.push_back(object->GetInstanceID());
    return object;
  }

  // Declared before the TimeManager, so it is constructed before it and destroyed after it.
  ManualClock realTime;
  ScopedManager<TimeManager> time;

private:
  GlobalManagerTable m_SavedTable;
  LevelLoadHooks m_SavedHooks;
  int m_SavedLoadedLevel = 0;
};
}

TEST_F(LevelReplacementTest, ASingleLoadKeepsMarkedObjectsAndWhatTheyOwnAndTellsTheScripts)
{
  // Four cases side by side: an active object marked to be kept, an inactive one marked too, an
  // unmarked one that must go, and one that stays because of its own hide flags. Marking null must
  // do no harm.
  GameObject* player = Make("player");
  DestroyProbeComponent* playerProbe = AddProbe(*player, "player");
  ScriptLikeTestComponent* script = Add<ScriptLikeTestComponent>(*player, ScriptLikeTestComponent::kClassID);
  GameObject* sleeping = Make("sleeping", false);
  GameObject* level = Make("level");
  AddProbe(*level, "level");
  GameObject* resident = Make("resident");
  resident->SetHideFlags(4);
  DontDestroyOnLoad(player);
  DontDestroyOnLoad(sleeping);
  DontDestroyOnLoad(nullptr);
  // Static, so that the hook below can read it without a capture; set again on each run.
  static int levelID;
  levelID = level->GetInstanceID();
  DestroyEvents().clear();
  // The physics scene is made again once the old level is gone, before the new one loads.
  static std::vector<bool> recreatedAfterTheLevelWent;
  recreatedAfterTheLevelWent.clear();
  GetLevelLoadHooks().recreatePhysicsWorld = [] { recreatedAfterTheLevelWent.push_back(FindObjectByInstanceID(levelID) == nullptr); };

  ReplaceLevel(3, MakeEngineString("level2"), InstanceIDVector());

  EXPECT_EQ(recreatedAfterTheLevelWent, std::vector<bool>{true});
  EXPECT_EQ(FindObjectByInstanceID(levelID), nullptr);
  // The ID must lead to the same pointer: the object itself was kept, not made anew under its old
  // ID.
  ASSERT_EQ(FindObjectByInstanceID(player->GetInstanceID()), player);
  EXPECT_EQ(FindObjectByInstanceID(playerProbe->GetInstanceID()), playerProbe);
  EXPECT_TRUE(player->IsActive());
  EXPECT_FALSE(sleeping->IsActive());
  EXPECT_EQ(FindObjectByInstanceID(resident->GetInstanceID()), resident);
  // The temporary mark is gone; the resident's own stays.
  EXPECT_EQ(player->GetHideFlags(), 0);
  EXPECT_EQ(resident->GetHideFlags(), 4);
  EXPECT_EQ(GetLoadedLevel(), 3);
  // The kept player was put to sleep for the unload (kind 1) before the level went.
  ASSERT_FALSE(DestroyEvents().empty());
  EXPECT_EQ(DestroyEvents().front(), "deactivate player 1");
  // Awake again when OnLevelWasLoaded is sent to the active GameObjects.
  EXPECT_EQ(std::count(script->received.begin(), script->received.end(), "OnLevelWasLoaded"), 1);
}

TEST_F(LevelReplacementTest, EverySingleLoadRestartsTheGeneratorsAndTheLevelClock)
{
  // The states are disturbed first, so that the values checked below can only come from the load.
  AccessLevelRandomState(1).words[0] = 99;
  AccessLevelRandomState(5).words[3] = 7;
  // An update on each side of the advance gives the level clock a time above zero to lose.
  time->Update();
  realTime.Advance(1.0);
  time->Update();
  ASSERT_GT(time->GetTimeSinceLevelLoad(), 0.0);
  double before = time->GetCurTime();

  ReplaceLevel(1, MakeEngineString("level0"), InstanceIDVector());

  // The second word is seed * 1812433253 + 1 in 32 bits: for seed 1 that is 0x6C078965 + 1 =
  // 0x6C078966. The loop below checks the same rule for seeds 2 to 5.
  const unsigned int seedOne[4] = {1u, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu};
  EXPECT_TRUE(std::equal(seedOne, seedOne + 4, GetLevelRandomState(1).words));
  for (int k = 2; k <= 5; ++k)
  {
    EXPECT_EQ(GetLevelRandomState(k).words[0], unsigned(k));
    EXPECT_EQ(GetLevelRandomState(k).words[1], unsigned(k) * 1812433253u + 1u);
  }
  // The time since the level load starts again at zero, while the game time goes on unchanged.
  EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
  EXPECT_EQ(time->GetCurTime(), before);
}

TEST_F(LevelReplacementTest, ManagerSlotsAreRebound)
{
  // A second TimeManager beside the fixture's, and an ID that is no manager.
  ScopedManager<TimeManager> second;
  Object* notAManager = MakeObject(ClassID::GameObject);
  LogCapture log;
  RebindManagerSlots({notAManager->GetInstanceID(), 0x7ffffff0});
  // One message for the GameObject, which is no manager, and one for the ID that has no object.
  EXPECT_EQ(log.Count("manager == NULL"), 2u);
  EXPECT_EQ(log.Count("Multiple managers are loaded of type: TimeManager"), 1u);
  Object* bound = GetManagerBySlot(kTimeManager);
  // Either of the two may win the slot; the test does not depend on the order in which they are
  // found.
  EXPECT_TRUE(bound == time.get() || bound == second.get());
  // A level without its own per-level managers gets default ones.
  Object* lightmaps = GetManagerBySlot(kLightmapSettingsManager);
  ASSERT_NE(lightmaps, nullptr);
  EXPECT_EQ(lightmaps->GetClassID(), ClassID::LightmapSettings);
  // The slot may hold the second manager, which goes away at the end of this test body, before
  // TearDown reads the table.
  SetManagerInSlot(kTimeManager, time.get());
}

TEST_F(LevelReplacementTest, AnAdditiveLoadShiftsTheLoadedLightmapIndicesPastTheCurrentOnes)
{
  // An empty list still fills the per-level slots with default managers, which gives the test its
  // current LightmapSettings.
  RebindManagerSlots(InstanceIDVector());
  Object* current = GetManagerBySlot(kLightmapSettingsManager);
  ASSERT_NE(current, nullptr);
  g_LightmapCounts[current->GetInstanceID()] = 3;
  Object* loaded = MakeObject(ClassID::LightmapSettings);
  g_LightmapCounts[loaded->GetInstanceID()] = 2;
  int loadedID = loaded->GetInstanceID();
  Object* lit = MakeObject(ClassID::MeshRenderer);
  Object* litToo = MakeObject(ClassID::MeshRenderer);
  Object* unlit = MakeObject(ClassID::MeshRenderer);
  // With 3 lightmaps present, the loaded indices 0 and 1 become 3 and 4; 255 stays as it is. The
  // current settings end up with 3 + 2 = 5 lightmaps.
  g_LightmapIndices = {{lit->GetInstanceID(), 0}, {litToo->GetInstanceID(), 1}, {unlit->GetInstanceID(), 255}};
  SetLoadedLevel(4);

  // The loaded settings stand between the renderers, so the shift has to reach those before them
  // as well as those after.
  InstanceIDVector loadedObjects = {lit->GetInstanceID(), loadedID, litToo->GetInstanceID(), unlit->GetInstanceID()};
  LoadLevelAdditiveContents(MakeEngineString("level3"), &loadedObjects);

  EXPECT_EQ(g_LightmapIndices[lit->GetInstanceID()], 3);
  EXPECT_EQ(g_LightmapIndices[litToo->GetInstanceID()], 4);
  EXPECT_EQ(g_LightmapIndices[unlit->GetInstanceID()], 255);
  EXPECT_EQ(g_LightmapCounts[current->GetInstanceID()], 5);
  // Once its lightmaps are appended, the loaded settings object is destroyed, and the level number
  // stays that of the single load.
  EXPECT_EQ(FindObjectByInstanceID(loadedID), nullptr);
  EXPECT_EQ(GetLoadedLevel(), 4);
}
