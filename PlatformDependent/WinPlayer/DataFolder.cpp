/*
 * Tests two folders in turn: for /games/foo.exe, a foo_Data that holds mainData wins over Data,
 * and an empty string means neither does. The running game's answer, even an empty one, is kept.
 */
#include "PlatformDependent/WinPlayer/DataFolder.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

EngineString FindDataFolderForExecutable(const EngineString& executablePath)
{
  if (executablePath.empty())
    return EngineString();
  EngineString named = StripExtension(executablePath) + "_Data";
  if (FileExists(JoinPath(named, "mainData")))
    return named;
  EngineString beside = JoinPath(ParentPathOf(executablePath), "Data");
  if (FileExists(JoinPath(beside, "mainData")))
    return beside;
  return EngineString();
}

EngineString GetDataFolderPath()
{
  static const EngineString folder = FindDataFolderForExecutable(GetApplicationPath());
  return folder;
}
