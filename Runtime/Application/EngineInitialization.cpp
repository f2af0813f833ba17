/*
 * Brings the engine up and takes it down again around a table of manager slots.
 * PlayerInitEngineNoGraphics sets up memory, classes and hooks and preloads a few managers;
 * PlayerInitEngineGraphics then starts the shader and job systems and fills the global slots from
 * "mainData" or with defaults. ValidateManagerSlots has the last word, rebuilding the table from
 * the objects that are alive. ShutdownEngine destroys the objects first and the systems they
 * depend on afterwards. The persistent manager outlives that and is deleted by a separate call.
 */
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Application/GfxDeviceFrameHooks.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Download/CachingManager.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GameCode/GameTimeSource.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/ServiceSlot.h"

const char* const kEngineVersionText = "3.5.1f2";

namespace
{
  const int kMainThreadTempAllocatorSize = 256 * 1024;
  const int kHideFlagKeptOverLoads = 4;
  const ManagerSlot kPreloadOrder[] = {kPlayerSettingsManager, kInputManager, kBuildSettingsManager, kRenderManager,
                                       kQualitySettingsManager};

  bool g_EngineGraphicsInitialized = false;
  ThreadID g_MainThreadID = 0;
  // Made on the first PlayerInitEngineNoGraphics and reused by later calls until
  // DeletePlayerPersistentManager clears it.
  PersistentManager* g_PlayerPersistentManager = nullptr;

  void Run(void (*step)())
  {
    if (step != nullptr)
      step();
  }

  // False for a null object and for a slot whose expected class is -1, so callers need no separate
  // null test.
  bool ClassDerivesFromSlot(const Object* object, int slot)
  {
    int expected = GetGlobalManagerTable().expectedClassIDs[slot];
    return object != nullptr && expected != -1 && ClassDerivesFrom(object->GetClassID(), expected);
  }

  bool CarriesKeptFlag(const Object* object)
  {
    return (object->GetHideFlags() & kHideFlagKeptOverLoads) != 0;
  }

  // One pass over a fresh list: destroying one object may destroy others.
  template<class Predicate, class Action>
  void ForEachLiveObject(int classID, Predicate keep, Action action)
  {
    // Ids are collected instead of pointers and looked up again before each action. An object that
    // went away with an earlier one is then found as null and skipped, where a stored pointer
    // would dangle.
    InstanceIDList ids;
    Object::FindAllDerivedObjects(classID, &ids, false);
    for (int id : ids)
    {
      Object* object = FindObjectByInstanceID(id);
      if (object != nullptr && keep(object))
        action(object);
    }
  }

  bool IsGameManager(const Object* object)
  {
    return ClassDerivesFrom(object->GetClassID(), ClassID::GameManager);
  }
}

ThreadID GetMainThreadID()
{
  return g_MainThreadID;
}

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder)
{
  // Tested before anything is created, so a wrong folder fails without leaving state behind.
  if (!FileExists(JoinPath(dataFolder, MakeEngineString("mainData"))))
  {
    ConsolePrintf("No mainData file was found, quitting player!\n");
    return false;
  }

  if (g_PlayerPersistentManager == nullptr)
    g_PlayerPersistentManager = ENGINE_NEW(PersistentManager, kMemSerialization, 2);
  // Must come before the preload, which names "mainData" by a relative path.
  SetEngineCurrentDirectory(dataFolder);
  g_PlayerPersistentManager->SetPathRemap(MakeEngineString(kBuiltinResourcesPathName),
                                          JoinPath(resourcesFolder, MakeEngineString("Resources/zentu default resources")));

  if (!InitializeEngine())
  {
    ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
    return false;
  }

  EngineString error = PreloadGlobalManagers(MakeEngineString("mainData"));
  if (!error.empty())
  {
    LogErrorDetail(error);
    ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool InitializeEngine()
{
  MemoryManager& memory = GetMemoryManager();
  // Gives this thread a temporary allocator of 256 KB; the matching ThreadCleanup is the last step
  // of DestroyAllObjects.
  memory.ThreadInitialize(kMainThreadTempAllocatorSize);
  // The calling thread becomes the main thread, so this must be called from the thread that will
  // run the engine.
  g_MainThreadID = Thread::GetCurrentThreadID();
  SetMainThreadToCurrent();

  // Once per process: a host that built the registry itself keeps it.
  if (!GetClassRegistry().IsInitialized())
  {
    RegisterAllClasses();
    InitializeClassRegistry();
  }
  GetMessageHandler().InitializeMessageIdentifiers();
  InitializeManagerSlotClassIDs();
  RegisterDefaultTagsAndLayers();
  SetUsePlayerLogQuery(&QueryUsePlayerLog);
  SetGameTimeSource(&GetTimeManagerTimeSource());
  InstallGfxDeviceListeners();

  EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
  InitializeRenderBufferManager();
  // The shell installs its window's screen; without one the screen has no window.
  if (hooks.initScreenManager != nullptr)
    hooks.initScreenManager();
  else
    InitScreenManager();
  Run(hooks.initGUIManager);
  Run(hooks.initGUIClipState);
  return true;
}

// Stops at the first manager that is missing or of the wrong class and returns the text for it;
// later slots in the list are then not touched. Without a persistent manager the id stays 0 and
// the first slot already fails.
EngineString PreloadGlobalManagers(const EngineString& path)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  for (ManagerSlot slot : kPreloadOrder)
  {
    // Managers are stored in slot order with local ids that start at 1, so slot 4 is read from
    // local id 5.
    int id = persistent != nullptr ? persistent->InstanceIDForPathAndLocalID(path, slot + 1) : 0;
    Object* manager = nullptr;
    if (id != 0)
    {
      // An object already in memory is reused, so the file is read only for those not yet loaded.
      manager = FindObjectByInstanceID(id);
      if (manager == nullptr)
        manager = LoadObjectByInstanceID(id);
    }
    SetManagerInSlot(slot, manager);
    if (!ClassDerivesFromSlot(manager, slot))
      return FormatToString("Could not preload global game manager #%i", int(slot));
  }
  return EngineString();
}

// The graphics half must succeed before the managers are loaded, and the static batch hook runs
// only once both have.
bool PlayerInitEngineGraphics()
{
  if (!InitializeEngineGraphics())
  {
    LogErrorDetail("InitializeEngineGraphics failed");
    ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
    return false;
  }
  EngineString error = PlayerLoadGlobalManagers("mainData");
  if (!error.empty())
  {
    ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
    return false;
  }
  Run(GetEngineLifecycleHooks().createStaticBatchIdentityTransform);
  return true;
}

bool InitializeEngineGraphics()
{
  if (g_EngineGraphicsInitialized)
    return true;
  ConsolePrintf("Initialize engine version: %s\n", kEngineVersionText);
  CreateJobScheduler();
  InitializeShaderSystem();
  RunClassInitCallbacks();
  BuildMessageHandlerTables();
  GetBuiltinResourceManager().InitializeResources();
  CreateDefaultShader();
  g_EngineGraphicsInitialized = true;
  return true;
}

// Each slot takes one of three ways: left empty when its class is not expected, loaded when the
// file holds a global manager at that local id, or created with defaults. A stored object that
// cannot be loaded or has the wrong class is an error and is not replaced by a default one.
EngineString PlayerLoadGlobalManagers(const char* mainDataPath)
{
  EngineString path = MakeEngineString(mainDataPath != nullptr ? mainDataPath : "");
  PersistentManager* persistent = GetPersistentManagerInstance();
  for (int i = 0; i < kGlobalManagerCount; ++i)
  {
    ManagerSlot slot = ManagerSlot(i);
    int expected = GetGlobalManagerTable().expectedClassIDs[i];
    // Without a persistent manager this is -1 for every slot, so all expected managers are made
    // with defaults.
    int stored = persistent != nullptr ? persistent->StoredClassIDOf(path, i + 1) : -1;
    Object* manager = nullptr;
    if (expected == -1)
    {
      // The slot's class is not in this player: the slot stays empty.
    }
    else if (stored != -1 && ClassDerivesFrom(stored, ClassID::GlobalGameManager))
    {
      // The pointer needs no test here: a stored id other than -1 can only have come from a
      // persistent manager.
      int id = persistent->InstanceIDForPathAndLocalID(path, i + 1);
      Object* object = dynamic_instanceID_cast<Object>(id);
      if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), expected))
        return FormatToString("Could not load global game manager #%i\n", i);
      manager = dynamic_pptr_cast<GameManager>(object);
    }
    else
    {
      // Not in the file: made with its defaults.
      manager = CreateObjectOfClass(expected, 0, kMemDefault, kCreateObjectDefault);
      // If creation fails the slot stays empty, and the validation below reports the class as
      // missing.
      if (manager != nullptr)
      {
        // A new object has no data from the file, so Reset sets its defaults before Awake acts on
        // them.
        manager->Reset();
        manager->Awake(kAwakeNoReason);
        manager->SetName(GetClassNameByID(expected).c_str());
      }
    }
    SetManagerInSlot(slot, manager);
  }

  // Needs all slots processed first, since it counts the live managers for each class.
  EngineString problems = ValidateManagerSlots();
  if (!problems.empty())
    return FormatToString("PlayerLoadGlobalManagers: %s\n", problems.c_str());
  if (persistent != nullptr)
    persistent->RaiseInstanceIDCounters();
  return EngineString();
}

// Ignores what the slots held and matches live managers to them by class, derived classes
// included. A slot is filled only when exactly one object matches: with two, it stays empty and "
// Too many instances of " plus the class name is added to the result. Slots from
// kGlobalManagerCount up are refilled in the same way, but a missing or duplicate manager there is
// not reported.
EngineString ValidateManagerSlots()
{
  ObjectList managers;
  FindObjectsOfClass(ClassID::GameManager, &managers, false);
  EngineString problems;
  GlobalManagerTable& table = GetGlobalManagerTable();
  for (int i = 0; i < kManagerCount; ++i)
  {
    ManagerSlot slot = ManagerSlot(i);
    // Emptied first, so a slot without a single clear match does not keep its old pointer.
    SetManagerInSlot(slot, nullptr);
    int expected = table.expectedClassIDs[i];
    if (expected == -1)
      continue;
    Object* found = nullptr;
    int count = 0;
    for (Object* object : managers)
    {
      if (ClassDerivesFrom(object->GetClassID(), expected))
      {
        found = object;
        ++count;
      }
    }
    if (count == 1)
      SetManagerInSlot(slot, found);
    else if (i < kGlobalManagerCount)
    {
      problems += count == 0 ? " Missing " : " Too many instances of ";
      problems += GetClassNameByID(expected);
    }
  }
  return problems;
}

namespace
{
  constinit ServiceSlot<void(ShutdownPass)> g_ShutdownPassProbe;

  void Probe(ShutdownPass pass)
  {
    if (auto probe = g_ShutdownPassProbe.Get())
      probe(pass);
  }
}

void SetShutdownPassProbe(void (*probe)(ShutdownPass pass))
{
  g_ShutdownPassProbe.Install(probe);
}

// Works from dependants to what they depend on: scene objects, then assets and other objects, then
// managers. Within the first two groups, objects carrying the kept flag go in a second pass, after
// the ordinary ones. The object lock is taken once the scene objects are gone and held to the end,
// except while a manager is detached from its file.
void DestroyAllObjects()
{
  EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
  auto destroy = [](Object* object) { DestroyObjectImmediate(object); };
  // Persistent game objects are left out of both passes and go with the general sweep further
  // down.
  ForEachLiveObject(ClassID::GameObject, [](Object* o) { return !o->IsPersistent() && !CarriesKeptFlag(o); }, destroy);
  ForEachLiveObject(ClassID::GameObject, [](Object* o) { return !o->IsPersistent(); }, destroy);

  Run(hooks.destroyStaticBatchIdentityTransform);
  EnterObjectLock();
  Run(hooks.clearTextMeshGeneratorCache);
  DestroyAllRenderBuffers();
  ResetGrabTextures();
  Probe(ShutdownPass::kAssets);

  auto remove = [](Object* object) { DeleteObjectInternal(object); };
  // Managers are spared here so that they are still present while the other objects are deleted.
  ForEachLiveObject(ClassID::Object, [](Object* o) { return !IsGameManager(o) && !CarriesKeptFlag(o); }, remove);
  ForEachLiveObject(ClassID::Object, [](Object* o) { return !IsGameManager(o); }, remove);

  // The managers last to first; the player settings go with the final sweep.
  for (int i = kManagerCount - 1; i >= 1; --i)
  {
    ManagerSlot slot = ManagerSlot(i);
    Object* manager = GetManagerBySlot(slot);
    if (manager == nullptr)
      continue;
    if (PersistentManagerHooks* persistent = GetPersistentManagerHooks())
    {
      // The stream locks are taken before the object lock, never inside it (LockRank.h).
      LeaveObjectLock();
      // Detaching needs the instance id, so it has to happen before the manager is deleted.
      persistent->DetachObjectFromFile(manager->GetInstanceID(), kDetachForgetID);
      EnterObjectLock();
    }
    DeleteObjectInternal(manager);
    // Cleared at once, so that code run by the deletion of the next managers does not find a
    // deleted one in this slot.
    SetManagerInSlot(slot, nullptr);
  }
  // Takes whatever is left, including slot 0 and managers that sit in no slot.
  ForEachLiveObject(ClassID::Object, [](Object*) { return true; }, remove);

  ObjectList materials;
  FindObjectsOfClass(ClassID::Material, &materials, false);
  for (Object* material : materials)
    if (material->GetClassID() == ClassID::Material)
      static_cast<Material*>(material)->DropPropertySheet();
  Probe(ShutdownPass::kScreenshotWriter);
  // Waits for a screenshot still being written, so its file is complete before this thread's
  // memory is cleaned up.
  WaitForScreenshotWriter();
  LeaveObjectLock();
  GetMemoryManager().ThreadCleanup();
}

void DeletePlayerPersistentManager()
{
  if (g_PlayerPersistentManager == nullptr)
    return;
  ENGINE_DELETE(g_PlayerPersistentManager, kMemSerialization);
  // Null makes a second call harmless and lets the next initialisation create a new manager.
  g_PlayerPersistentManager = nullptr;
}

// The order matters: DestroyAllObjects asks for class relations, destroys render buffers and reads
// the hooks, so the class registry and the render buffer manager are cleaned up only after it.
void ShutdownEngine()
{
  EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
  // Rendering is finished first, before the objects it may still use are destroyed.
  if (HasGfxDevice())
    GetGfxDevice().FinishRendering();
  Run(hooks.clearTextMeshGeneratorCache);
  DestroyAllObjects();
  // Joins the cache's start-up scan; nothing downloads once the objects are gone.
  ShutdownCachingManager();
  CleanupMessageIdentifiers();
  CleanupClassRegistry();
  CleanupShaderSystem();
  CleanupRenderBufferManager();
  Run(hooks.cleanupGUIManager);
  DestroyJobScheduler();
  Run(hooks.cleanupGUIClipState);
  ReleaseScreenManager();
  // From here on the listeners, time source and log query that InitializeEngine installed are
  // taken out again.
  UninstallGfxDeviceListeners();
  SetGameTimeSource(nullptr);
  SetUsePlayerLogQuery(nullptr);
  ClearLogListeners();
}
