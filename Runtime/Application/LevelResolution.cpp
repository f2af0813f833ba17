/*
 * Turns a level name or index into the file to load and its shared-assets file, checking streamed
 * scenes first and the build's level list second. ResolveLevel reports the index it found but does
 * not record it; the loaded level changes only through SetLoadedLevel, and GetLoadedLevelName
 * looks that number up in the build settings. Without build settings the queries answer with an
 * empty name or a count of zero.
 */
#include "Runtime/Application/LevelResolution.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kLogFile = "Runtime/Misc/Player";

int g_LoadedLevel = 0;

// Only a file is a level: an empty path or a folder (the data folder itself) is not.
bool IsLevelFile(const EngineString& path)
{
  return !path.empty() && FileExists(path);
}
}

bool HasStreamedLevel(const EngineString& levelName)
{
  PersistentManager* manager = GetPersistentManagerInstance();
  return manager != nullptr && manager->HasStreamNamed(FormatToString("BuildPlayer-%s", levelName.c_str()));
}

bool ResolveLevel(const EngineString& levelName, int levelIndex, EngineString& levelPath, EngineString& sharedAssetsPath, int& resolvedIndex)
{
  // Cleared first, so a failed call leaves empty paths and index -1.
  levelPath.clear();
  sharedAssetsPath.clear();
  resolvedIndex = -1;
  const BuildSettings* build = GetBuildSettings();
  int index = levelIndex;
  // Only index -1 searches by name; with any other index the name serves just the error message.
  if (index == -1)
  {
    if (HasStreamedLevel(levelName))
    {
      levelPath = FormatToString("BuildPlayer-%s", levelName.c_str());
      sharedAssetsPath = FormatToString("BuildPlayer-%s.sharedAssets", levelName.c_str());
      // A streamed scene has no build index, so resolvedIndex stays -1 on success.
      return true;
    }
    index = build != nullptr ? build->GetLevelIndexByName(levelName) : -1;
  }
  // Without build settings the path is empty, which fails the file check below.
  EngineString path = build != nullptr ? build->GetLevelPathName(index) : EngineString();
  if (!IsLevelFile(path))
  {
    WriteLogEntryString(FormatToString("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                                       "To add a level to the build settings use the menu File->Build Settings...",
                                       levelName.c_str(), index),
                        0, kLogFile, 259, kLogModeError);
    return false;
  }
  levelPath = path;
  resolvedIndex = index;
  sharedAssetsPath = FormatToString("sharedassets%d.assets", index);
  return true;
}

int GetLoadedLevel()
{
  return g_LoadedLevel;
}

void SetLoadedLevel(int level)
{
  g_LoadedLevel = level;
}

EngineString GetLoadedLevelName()
{
  const BuildSettings* build = GetBuildSettings();
  return build != nullptr ? build->GetLevelName(g_LoadedLevel) : EngineString();
}

int GetLevelCount()
{
  const BuildSettings* build = GetBuildSettings();
  return build != nullptr ? build->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
  return GetPreloadManager()->IsLoading();
}
