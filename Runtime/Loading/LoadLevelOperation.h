#pragma once
// Loads one level file and its shared assets file on the loading thread, then
// lets the main thread put the level in place (replace, add or, at start-up,
// integrate the first level). Without a level path it loads only objects an
// asset bundle asset needs (mode 3) and completes on the loading thread.
//
// Progress rises to 0.9 while loading and becomes 1 with done, once the main
// thread part has run.

#include <atomic>
#include <cstddef>
#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/EngineString.h"

enum LoadLevelMode
{
  kLoadLevelSingle = 0,
  kLoadLevelAdditive = 1,
  kLoadLevelFirstAtStartup = 2,
  kLoadAssetBundleObjects = 3
};

// What the player does with a loaded level on the main thread. The level code
// installs these; where one is missing the loaded objects are awoken in bucket
// order and the level's file is closed, and nothing else happens.
struct LevelIntegrationFunctions
{
  void (*replaceLevel)(int levelIndex, const EngineString& levelPath, const InstanceIDVector& levelManagerIDs) = nullptr;
  void (*loadLevelAdditiveContents)(const EngineString& levelPath, const InstanceIDVector& levelObjectIDs) = nullptr;
  void (*integrateFirstLevel)(const InstanceIDVector& levelManagerIDs) = nullptr;
};

// Installs the table, which must outlive its installation; null uninstalls. Returns
// the table installed before.
const LevelIntegrationFunctions* SetLevelIntegrationFunctions(const LevelIntegrationFunctions* functions);
// The installed table, or one of null entries.
const LevelIntegrationFunctions& GetLevelIntegrationFunctions();

class LoadLevelOperation : public PreloadOperation
{
public:
  LoadLevelOperation();
  ~LoadLevelOperation() override;

  void Perform() override;
  void IntegrateMainThread() override;
  bool NeedsMainThreadIntegration() override { return !m_LevelPath.empty(); }
  bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
  void PrepareIntegration() override;

  InstanceIDVector m_PreloadIDs;
  int m_LevelIndex;
  EngineString m_LevelPath;
  EngineString m_SharedAssetsPath;
  int m_Mode;
  bool m_MustCompleteNextFrame;
  InstanceIDVector m_LevelManagerIDs;
  InstanceIDVector m_LevelObjectIDs;
  // False when the level file could not be read: the current level stays.
  bool m_LevelFileRead = true;

private:
  // How many objects the hand-over will enter; set by Perform, taken by the main thread.
  std::atomic<size_t> m_ObjectsToEnter{0};
};

// Makes the operation, queues it on the preload manager and returns it with the
// caller's reference.
LoadLevelOperation* QueueLevelLoadOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath, int levelIndex, int mode, bool mustCompleteNextFrame);

typedef SerializedFile::LocalIDList LevelLocalIDList;
// The local IDs of a level file to load, in object-table order, without global
// managers and (additive loads) level managers other than LightmapSettings;
// managerIndices gets the position in localIDs of every level manager kept. False when
// the file is missing or unreadable (nothing collected).
bool CollectLevelObjects(const EngineString& levelPath, int mode, LevelLocalIDList& localIDs, LevelLocalIDList& managerIndices);

// The default level hand-over: every thread-loaded object enters the ID map and
// is awoken in bucket order; with closeLevelFile the level's file is closed
// (its objects belong to no file) unless it is a stream of a loaded bundle.
void AwakeLoadedLevelObjects(const EngineString& levelPath, bool closeLevelFile);
