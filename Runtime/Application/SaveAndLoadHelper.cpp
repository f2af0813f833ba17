/*
 * Swaps a whole level for another, adds one to the running scene, or integrates the first one at
 * start-up. A replacing load is one fixed sequence: survivors are collected and flagged, the old
 * scene is destroyed, manager slots are refilled, the new objects are awoken, caches are
 * refreshed, and only then do scripts hear of it. An additive load shares only the awake step and
 * then merges lightmaps. Load operations reach these functions through a table that must be
 * installed before the first load is queued. Objects are remembered by instance ID across the
 * steps that destroy things, because a pointer could dangle there.
 */
#include "Runtime/Application/SaveAndLoadHelper.h"
#include <map>
#include <set>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GameObjects/GarbageCollectSharedAssets.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char kLogFile[] = "Runtime/Misc/SaveAndLoadHelper";
constexpr LogSite kMissingManagerSite = {kLogFile, 378};

// A null hook is skipped here, so callers need no check of their own for a subsystem that
// installed nothing.
template<class... Args>
void Run(void (*hook)(Args...), Args... args)
{
  if (hook != nullptr)
    hook(args...);
}

// ID 0 is the null reference. Memory is searched before the loader is asked, so an object that is
// already live is not loaded again.
Object* FindOrLoad(int instanceID)
{
  if (instanceID == 0)
    return nullptr;
  if (Object* object = FindObjectByInstanceID(instanceID))
    return object;
  return LoadObjectByInstanceID(instanceID);
}

GameManager* PhysicsManager()
{
  return static_cast<GameManager*>(GetManagerBySlotIfPresent(kPhysicsManager));
}

void RunDelayedCalls(int modeMask)
{
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->Update(modeMask);
}

// The last phase of both a replacing load and the first load. Physics is awoken before the delayed
// calls run, so a callback that waited for the load to complete finds it set up.
void AfterLoadManagers()
{
  if (GameManager* physics = PhysicsManager())
    physics->Awake(kAwakeNoReason);
  RunDelayedCalls(kAfterLoadingCompleted);
  if (QualitySettings* quality = GetQualitySettings())
    quality->ApplySettings(-1, false);
}

// The objects kept over a load and everything they own through references
// flagged 0x40, walked without recursion (hierarchies can be deep).
class KeptObjectCollector : public PPtrVisitorFunctor
{
public:
  // Keeps a reference to the caller's set, which must outlive the collector and holds the result
  // once Drain returns.
  explicit KeptObjectCollector(std::set<int>& kept) : m_Kept(kept) {}
  void Add(Object& object)
  {
    // The insert succeeds only for an ID not seen before, so an object is queued once and a cycle
    // of references comes to an end.
    if (m_Kept.insert(object.GetInstanceID()).second)
      m_Pending.push_back(&object);
  }
  void Drain()
  {
    // Visiting an object calls back into GenerateInstanceID, which may push more objects while
    // this loop runs. The entry is therefore popped before its visit, not after.
    PPtrVisitor visitor(*this, 0, false);
    while (!m_Pending.empty())
    {
      Object* object = m_Pending.back();
      m_Pending.pop_back();
      object->TransferPPtrVisit(visitor);
    }
  }
  // Used to observe references, not to remap them: the ID goes back unchanged. Following a strong
  // reference can load its target, so collecting may bring new objects into memory.
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags fieldFlags) override
  {
    if ((fieldFlags & kStrongPPtrMask) != 0)
      if (Object* target = FindOrLoad(instanceID))
        Add(*target);
    return instanceID;
  }

private:
  std::set<int>& m_Kept;
  std::vector<Object*> m_Pending;
};

// Seeded from the start, as a level load leaves them: an all-zero xorshift state only
// ever gives 0, so the first level would draw nothing but zeros.
constexpr LevelRandomState SeededLevelRandom(unsigned int k)
{
  // Each word is derived from the one before, modulo 2^32. For k = 1 the first two words are 1 and
  // 1 * 1812433253 + 1 = 1812433254.
  LevelRandomState state{};
  state.words[0] = k;
  for (int i = 1; i < 4; ++i)
    state.words[i] = state.words[i - 1] * 1812433253u + 1u;
  return state;
}

LevelRandomState g_LevelRandom[5] = {SeededLevelRandom(1), SeededLevelRandom(2), SeededLevelRandom(3), SeededLevelRandom(4), SeededLevelRandom(5)};
}

LevelLoadHooks& GetLevelLoadHooks()
{
  static LevelLoadHooks hooks;
  return hooks;
}

const LevelRandomState& GetLevelRandomState(int k)
{
  // k counts from 1, so k = 1 is element 0 and k = 5 is element 4. The caller must keep k in that
  // range.
  return g_LevelRandom[k - 1];
}

LevelRandomState& AccessLevelRandomState(int k)
{
  return g_LevelRandom[k - 1];
}

void ResetLevelRandomGenerators()
{
  for (int k = 1; k <= 5; ++k)
    g_LevelRandom[k - 1] = SeededLevelRandom(unsigned(k));
}

void RebindManagerSlots(const InstanceIDVector& managerIDs)
{
  // This pass only brings the listed managers into memory and logs those that are missing or of a
  // wrong class. The binding below goes by what is live, so a bad ID does not stop it.
  for (int id : managerIDs)
  {
    Object* manager = FindOrLoad(id);
    if (manager == nullptr || !ClassDerivesFrom(manager->GetClassID(), ClassID::GameManager))
      ENGINE_LOG_AT(kMissingManagerSite, "manager == NULL", kLogModeError, 0);
  }

  ObjectList live;
  FindObjectsOfClass(ClassID::GameManager, &live, true);
  // Grouped by exact class ID: a manager of a derived class does not fill a slot that expects its
  // base.
  std::map<int, std::vector<Object*> > byClass;
  for (Object* manager : live)
    byClass[manager->GetClassID()].push_back(manager);

  GlobalManagerTable& table = GetGlobalManagerTable();
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    // Cleared first, so a slot without an expected class ends up empty instead of keeping the
    // previous manager.
    SetManagerInSlot(ManagerSlot(slot), nullptr);
    int classID = table.expectedClassIDs[slot];
    if (classID == -1)
      continue;
    Object* manager = nullptr;
    auto found = byClass.find(classID);
    if (found != byClass.end() && !found->second.empty())
    {
      // With duplicates the first one found is bound; the others are reported but not destroyed.
      if (found->second.size() > 1)
        WriteLogEntryString(MakeEngineString("Multiple managers are loaded of type: ") + GetClassNameByID(classID), 0, kLogFile, 406,
                            kLogModeError);
      manager = found->second.front();
    }
    else
    {
      manager = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
      if (manager != nullptr)
      {
        // Reset puts the default values in place before Awake acts on them.
        manager->Reset();
        manager->Awake(kAwakeNoReason);
        manager->SetName(GetClassNameByID(classID).c_str());
      }
    }
    SetManagerInSlot(ManagerSlot(slot), manager);
  }
}

void LoadFileAndAwake(const EngineString& path)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
    return;
  // The loaded objects are gathered before the file is closed and awoken after it, so the Awake
  // calls run with the level file already shut.
  AwakeQueue queue;
  persistent->CollectThreadLoadedObjects(queue);
  // A level streamed in by a bundle stays open; a level file is closed, its objects live on.
  if (!persistent->HasStreamNamed(path))
    persistent->UnloadStream(path);
  persistent->AwakeCollectedObjects(queue);
}

void CleanupAfterLevelLoad()
{
  const LevelLoadHooks& hooks = GetLevelLoadHooks();
  GarbageCollectSharedAssets(true);
  Run(hooks.clearTextMeshCache);
  RenderTexture::ReleaseAll();
  if (HasGfxDevice())
    GetGfxDevice().InvalidateState();
  Run(hooks.collectManagedGarbage);
  // These steps normally belong to the frame. They run once here, in the same relative order as in
  // the frame, so the new level's particles and renderers are updated before its first frame.
  RunPlayerLoopStep(kStepUpdateParticleSystems);
  RunPlayerLoopStep(kStepUpdateParticleEmitters);
  RunPlayerLoopStep(kStepUpdateRenderers);
  AfterLoadManagers();
}

void DestroyLevelManagers()
{
  // IDs are gathered before anything is destroyed, and each is looked up again, in case destroying
  // one manager removes another. Managers not derived from LevelGameManager stay.
  std::vector<int> ids;
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    Object* manager = GetManagerBySlotIfPresent(ManagerSlot(slot));
    if (manager != nullptr && ClassDerivesFrom(manager->GetClassID(), ClassID::LevelGameManager))
      ids.push_back(manager->GetInstanceID());
  }
  for (int id : ids)
    if (Object* manager = FindObjectByInstanceID(id))
      DestroyObjectImmediate(manager);
}

void DestroyLevelObjects()
{
  Run(GetLevelLoadHooks().flushCuller);
  ObjectList gameObjects;
  FindObjectsOfClass(ClassID::GameObject, &gameObjects, true);
  std::vector<int> ids;
  // Persistent objects and those flagged kDontUnload are spared. ReplaceLevel relies on that flag
  // to carry its survivors through.
  for (Object* object : gameObjects)
    if (!object->IsPersistent() && (object->GetHideFlags() & kDontUnload) == 0)
      ids.push_back(object->GetInstanceID());
  // By ID: destroying one may already have taken others with it.
  for (int id : ids)
  {
    Object* object = FindObjectByInstanceID(id);
    if (object != nullptr && object->GetClassID() == ClassID::GameObject)
      DestroyObjectImmediate(object, false);
  }
  // Level managers go after the game objects, so components being torn down can still find them in
  // their slots.
  DestroyLevelManagers();
  Run(GetLevelLoadHooks().recreatePhysicsWorld);
}

void LoadLevelContents(const EngineString& levelPath, const InstanceIDVector& managerIDs)
{
  ResetAllInput();
  // The slots are filled before the level's objects awake, because their Awake code may look
  // managers up.
  RebindManagerSlots(managerIDs);
  LoadFileAndAwake(levelPath);
  CleanupAfterLevelLoad();
}

void ReplaceLevel(int levelIndex, const EngineString& levelPath, const InstanceIDVector& managerIDs)
{
  // The kept set starts from the objects marked to survive and grows by everything they reach
  // through strong references.
  std::set<int> kept;
  KeptObjectCollector collector(kept);
  for (int id : GetDontDestroyOnLoadIDs())
    if (Object* object = FindOrLoad(id))
      collector.Add(*object);
  collector.Drain();

  std::vector<int> marked;
  std::vector<int> deactivated;
  for (int id : kept)
  {
    Object* object = FindObjectByInstanceID(id);
    if (object == nullptr)
      continue;
    // Only objects that lacked the flag are recorded in marked. One that already carried
    // kDontUnload keeps it when the temporary flags are removed below.
    if ((object->GetHideFlags() & kDontUnload) == 0)
    {
      object->SetHideFlags(object->GetHideFlags() | kDontUnload);
      marked.push_back(id);
    }
    // Active survivors are switched off for the change and recorded, so those that were inactive
    // beforehand are not switched on at the end.
    if (object->GetClassID() == ClassID::GameObject && static_cast<GameObject*>(object)->IsActive())
    {
      deactivated.push_back(id);
      static_cast<GameObject*>(object)->Deactivate(kLevelUnloadDeactivate);
    }
  }

  Run(GetLevelLoadHooks().pauseAllVideoTextures);
  DestroyLevelObjects();
  // The temporary flag has done its work once the old objects are gone. Left set, it would also
  // protect these objects from later level changes.
  for (int id : marked)
    if (Object* object = FindObjectByInstanceID(id))
      object->SetHideFlags(object->GetHideFlags() & ~kDontUnload);

  // Set before the contents load, so code that runs in Awake already sees the new level index.
  SetLoadedLevel(levelIndex);
  LoadLevelContents(levelPath, managerIDs);

  for (int id : deactivated)
  {
    Object* object = FindObjectByInstanceID(id);
    // Activating one object may already have activated another in the list, hence the check for an
    // inactive one.
    if (object != nullptr && object->GetClassID() == ClassID::GameObject && !static_cast<GameObject*>(object)->IsActive())
      static_cast<GameObject*>(object)->Activate();
  }
  MessageArgument argument = MessageArgument::FromInt(levelIndex);
  // Sent after reactivation, so survivors are active again when it arrives. The generators are
  // reset afterwards, so numbers drawn in a handler do not shift the level's sequence.
  SendEngineMessageToAllGameObjects(kLevelWasLoaded, argument);
  ResetLevelRandomGenerators();
  if (TimeManager* time = GetTimeManagerPtr())
    time->ResetTimeSinceLevelLoad();
}

// Binds no managers and runs no clean-up. Without a list of loaded IDs the lightmap merge is
// skipped.
void LoadLevelAdditiveContents(const EngineString& levelPath, const InstanceIDVector* loadedObjectIDs)
{
  LoadFileAndAwake(levelPath);
  if (loadedObjectIDs == nullptr)
    return;
  const LevelLoadHooks& hooks = GetLevelLoadHooks();
  for (int id : *loadedObjectIDs)
  {
    Object* loaded = FindObjectByInstanceID(id);
    if (loaded == nullptr || loaded->GetClassID() != ClassID::LightmapSettings)
      continue;
    int loadedCount = hooks.lightmapCount != nullptr ? hooks.lightmapCount(loaded) : 0;
    if (loadedCount > 0)
    {
      Object* current = GetManagerBySlotIfPresent(kLightmapSettingsManager);
      // Read before the append, since it is the offset for the loaded indices. With 3 current
      // lightmaps, a loaded renderer's index 1 becomes 4.
      int count = current != nullptr && hooks.lightmapCount != nullptr ? hooks.lightmapCount(current) : 0;
      for (int other : *loadedObjectIDs)
      {
        Object* object = FindObjectByInstanceID(other);
        if (object == nullptr)
          continue;
        if (ClassDerivesFrom(object->GetClassID(), ClassID::Renderer) && hooks.getLightmapIndex != nullptr && hooks.setLightmapIndex != nullptr)
        {
          int index = hooks.getLightmapIndex(object);
          // 254 and 255 mean no lightmap.
          if (index >= 0 && index < 254)
            hooks.setLightmapIndex(object, index + count);
        }
        else if (object->GetClassID() == ClassID::MonoBehaviour && hooks.isTerrainScript != nullptr && hooks.isTerrainScript(object))
        {
          MessageArgument argument = MessageArgument::FromInt(count);
          const MessageHandler& handler = GetMessageHandler();
          // Terrain scripts hold their lightmap index themselves, so they get the offset as a
          // message.
          if (handler.HasMessageCallback(kShiftLightmapIndex.messageID, object->GetClassID()))
            handler.HandleMessage(object, object->GetClassID(), kShiftLightmapIndex.messageID, argument);
        }
      }
      if (current != nullptr && hooks.appendLightmaps != nullptr)
        hooks.appendLightmaps(current, loaded);
    }
    // The slot keeps the current settings object, so the loaded one is removed even when it
    // brought no lightmaps. The search ends with the first one found.
    DestroyObjectImmediate(loaded);
    break;
  }
}

void IntegrateFirstLevel(const InstanceIDVector& managerIDs)
{
  ResetAllInput();
  // Clears the level managers that LoadFirstLevel bound as defaults, so they do not count as
  // duplicates of the loaded ones.
  DestroyLevelManagers();
  RebindManagerSlots(managerIDs);
  if (PersistentManager* persistent = GetPersistentManagerInstance())
  {
    persistent->AwakeAllThreadLoadedObjects();
    EngineString mainData = MakeEngineString("mainData");
    if (!persistent->HasStreamNamed(mainData))
      persistent->UnloadStream(mainData);
  }
  AfterLoadManagers();
}

namespace
{
// Adapts the table's reference parameter to the nullable pointer of LoadLevelAdditiveContents.
void AddLevelContents(const EngineString& levelPath, const InstanceIDVector& loadedObjectIDs)
{
  LoadLevelAdditiveContents(levelPath, &loadedObjectIDs);
}
}

void InstallLevelIntegrationFunctions()
{
  // Static, because its address is handed over and must stay valid after this function returns.
  static constinit const LevelIntegrationFunctions functions = {
    .replaceLevel = &ReplaceLevel,
    .loadLevelAdditiveContents = &AddLevelContents,
    .integrateFirstLevel = &IntegrateFirstLevel,
  };
  SetLevelIntegrationFunctions(&functions);
}

void LoadFirstLevel()
{
  InstallLevelIntegrationFunctions();
  ClearDontDestroyOnLoad();
  SetLoadedLevel(0);
  // An empty list fills the slots with managers already live or with defaults, so managers exist
  // while the first level loads.
  RebindManagerSlots(InstanceIDVector());
  LoadLevelOperation* operation = QueueLevelLoadOperation(MakeEngineString("mainData"), MakeEngineString("sharedassets0.assets"), 0,
                                                          kLoadLevelFirstAtStartup, true);
  // Blocks until the load is done; the reference to the operation is dropped only after that.
  GetPreloadManager()->WaitForAllOperations();
  if (operation != nullptr)
    operation->RemoveReference();
  // Reset after the wait, so the time spent loading does not count as game time.
  if (TimeManager* time = GetTimeManagerPtr())
    time->ResetTime();
}

