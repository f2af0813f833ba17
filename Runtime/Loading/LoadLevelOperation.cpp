#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  constinit ServiceSlot<const LevelIntegrationFunctions> g_LevelIntegration;
  constinit const LevelIntegrationFunctions kNoLevelIntegration;

  enum
  {
    kGlobalGameManagerClassID = 6,
    kLevelGameManagerClassID = 3,
    kLightmapSettingsClassID = 157,
    kPreloadDataClassID = 150
  };

  // Loading stops at this share until the main thread has put the level in place.
  const float kLoadingProgressWeight = 0.9f;
}

const LevelIntegrationFunctions* SetLevelIntegrationFunctions(const LevelIntegrationFunctions* functions)
{
  return g_LevelIntegration.Install(functions);
}

const LevelIntegrationFunctions& GetLevelIntegrationFunctions()
{
  const LevelIntegrationFunctions* functions = g_LevelIntegration.Get();
  return functions != nullptr ? *functions : kNoLevelIntegration;
}

LoadLevelOperation::LoadLevelOperation()
  : m_LevelIndex(-1)
  , m_Mode(kLoadLevelSingle)
  , m_MustCompleteNextFrame(false)
{
}

LoadLevelOperation::~LoadLevelOperation()
{
}

LoadLevelOperation* QueueLevelLoadOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath, int levelIndex, int mode, bool mustCompleteNextFrame)
{
  LoadLevelOperation* operation = new LoadLevelOperation();
  operation->m_LevelPath = levelPath;
  operation->m_SharedAssetsPath = sharedAssetsPath;
  operation->m_LevelIndex = levelIndex;
  operation->m_Mode = mode;
  operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
  GetPreloadManager()->AddOperation(operation);
  return operation;
}

bool CollectLevelObjects(const EngineString& levelPath, int mode, LevelLocalIDList& localIDs, LevelLocalIDList& managerIndices)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
    return false;
  persistent->LockStreams();
  bool unreadable = false, reported = false;
  SerializedFile* file = persistent->GetSerializedFile(levelPath, unreadable, reported);
  // A level must not be replaced by nothing in silence: a file cut short (its header
  // refused without a word) or gone is named here.
  if (file == nullptr && !reported)
  {
    const char* why = unreadable ? "because it is corrupted." : "because it does not exist.";
    ErrorString(FormatToString("Failed to read file '%s' %s", persistent->RemapToAbsolutePath(levelPath).c_str(), why));
  }
  if (file != nullptr)
  {
    // One walk of the file's table, as the file lists its loadable objects, with
    // the class questions asked once a stretch: a level's table runs in long
    // stretches of one class, and a look-up per object showed in the loading
    // thread's profile of a large level.
    const SerializedFile::ObjectTable& records = file->GetObjects();
    localIDs.reserve(localIDs.size() + records.size());
    int lastClassID = -1;
    bool loadable = false, global = false, levelManager = false;
    for (const SerializedObjectRecord& record : records)
    {
      if (record.destroyed != 0)
        continue;
      const int classID = record.classID;
      if (classID != lastClassID)
      {
        lastClassID = classID;
        const ClassInfo* info = GetClassInfo(classID);
        loadable = info != nullptr && info->factory != nullptr;
        global = ClassDerivesFrom(classID, kGlobalGameManagerClassID);
        levelManager = !global && ClassDerivesFrom(classID, kLevelGameManagerClassID);
      }
      if (!loadable || global)
        continue;
      if (levelManager)
      {
        // An added level keeps the current level's managers, except for its lightmaps.
        if (mode == kLoadLevelAdditive && classID != kLightmapSettingsClassID)
          continue;
        managerIndices.push_back(int(localIDs.size()));
      }
      localIDs.push_back(record.localID);
    }
  }
  persistent->UnlockStreams();
  return file != nullptr;
}

namespace
{
// The procedural textures the load queued are made before the level counts as loaded.
void WaitForQueuedProceduralMaterials(LoadProgress& progress)
{
  const LoadingProceduralMaterials& procedural = GetLoadingProceduralMaterials();
  if (procedural.waitForQueuedMaterials != nullptr)
    procedural.waitForQueuedMaterials(&progress);
}
}

void LoadLevelOperation::Perform()
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
  {
    if (m_LevelPath.empty())
      SetDone();
    return;
  }

  if (!m_SharedAssetsPath.empty())
  {
    SInt32 id = persistent->InstanceIDForPathAndLocalID(m_SharedAssetsPath, 1);
    Object* object = FindObjectByInstanceIDLocked(id);
    if (object == nullptr)
      object = persistent->LoadObjectInBackground(id);
    if (object != nullptr && ClassDerivesFrom(object->GetClassID(), kPreloadDataClassID))
    {
      const PreloadData::AssetList& assets = static_cast<PreloadData*>(object)->m_Assets;
      m_PreloadIDs.clear();
      m_PreloadIDs.reserve(assets.size());
      for (const PPtr<Object>& asset : assets)
        m_PreloadIDs.push_back(asset.GetInstanceID());
    }
  }

  LevelLocalIDList localIDs;
  LevelLocalIDList managerIndices;
  if (!m_LevelPath.empty())
  {
    m_LevelFileRead = CollectLevelObjects(m_LevelPath, m_Mode, localIDs, managerIndices);
    m_ObjectsToEnter.store(localIDs.size(), std::memory_order_release);
  }

  LoadProgress progress;
  progress.shown = &GetProgressCell();
  progress.scale = kLoadingProgressWeight;
  progress.total = float(m_PreloadIDs.size() + localIDs.size());
  progress.done = 0;

  persistent->LoadObjectsThreaded(m_PreloadIDs.data(), int(m_PreloadIDs.size()), &progress);

  if (!m_LevelPath.empty())
  {
    if (!m_SharedAssetsPath.empty())
      persistent->LoadWholeFile(m_SharedAssetsPath, nullptr, nullptr, -1, false, &progress);
    // The shared assets are awoken by the main thread's frame budget meanwhile.
    persistent->WaitForIntegration();

    m_LevelObjectIDs.assign(localIDs.size(), 0);
    if (m_LevelFileRead)   // another try would read the damaged file and report it again
      persistent->LoadWholeFile(m_LevelPath, localIDs.data(), m_LevelObjectIDs.data(), int(localIDs.size()), true, &progress);
    WaitForQueuedProceduralMaterials(progress);

    m_LevelManagerIDs.clear();
    for (int index : managerIndices)
      m_LevelManagerIDs.push_back(m_LevelObjectIDs[size_t(index)]);
    SetProgress(kLoadingProgressWeight);
  }
  else
  {
    persistent->WaitForIntegration();
    WaitForQueuedProceduralMaterials(progress);
    SetDone();
  }
}

void AwakeLoadedLevelObjects(const EngineString& levelPath, bool closeLevelFile)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
    return;
  AwakeQueue queue;
  persistent->CollectThreadLoadedObjects(queue);
  // The level's objects belong to no file any more.
  if (closeLevelFile && !levelPath.empty() && !persistent->HasStreamNamed(levelPath))
    persistent->UnloadStream(levelPath);
  persistent->AwakeCollectedObjects(queue);
}

void LoadLevelOperation::PrepareIntegration()
{
  size_t count = m_ObjectsToEnter.exchange(0, std::memory_order_acquire);
  if (count == 0)
    return;
  // The hand-over enters the whole level in one batch: the ID map grows now,
  // while the loading thread reads, instead of inside that frame.
  EnterObjectLock();
  CreateInstanceIDMapIfNeeded().Reserve(count);
  LeaveObjectLock();
}

void LoadLevelOperation::IntegrateMainThread()
{
  const LevelIntegrationFunctions& level = GetLevelIntegrationFunctions();
  // A level that could not be read replaces nothing and adds nothing: the game goes on
  // in the current level, no OnLevelWasLoaded is sent and the loaded level stays.
  if (!m_LevelFileRead && (m_Mode == kLoadLevelSingle || m_Mode == kLoadLevelAdditive))
  {
    AwakeLoadedLevelObjects(m_LevelPath, false);
    SetDone();
    return;
  }
  switch (m_Mode)
  {
    case kLoadLevelSingle:
      if (level.replaceLevel != nullptr)
        level.replaceLevel(m_LevelIndex, m_LevelPath, m_LevelManagerIDs);
      else
        AwakeLoadedLevelObjects(m_LevelPath, true);
      break;
    case kLoadLevelAdditive:
      if (level.loadLevelAdditiveContents != nullptr)
        level.loadLevelAdditiveContents(m_LevelPath, m_LevelObjectIDs);
      else
        AwakeLoadedLevelObjects(m_LevelPath, true);
      break;
    case kLoadLevelFirstAtStartup:
      if (level.integrateFirstLevel != nullptr)
        level.integrateFirstLevel(m_LevelManagerIDs);
      else
        AwakeLoadedLevelObjects(m_LevelPath, false);   // the global managers' file stays open
      break;
    default:
      AwakeLoadedLevelObjects(m_LevelPath, false);
      break;
  }
  SetDone();
}
