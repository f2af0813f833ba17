/*
 * Finds the folder holding "mainData" by testing two candidates beside the executable.
 */
#include "Runtime/Application/DataFolder.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

EngineString FindDataFolderFor(const EngineString& applicationPath)
{
  if (applicationPath.empty())
    return EngineString();
  // For "Games/Foo.exe" this tries "Games/Foo_Data" first, then "Games/Data".
  EngineString named = StripExtension(applicationPath);
  named += "_Data";
  if (FileExists(JoinPath(named, MakeEngineString("mainData"))))
    return named;
  EngineString plain = JoinPath(ParentPathOf(applicationPath), MakeEngineString("Data"));
  if (FileExists(JoinPath(plain, MakeEngineString("mainData"))))
    return plain;
  return EngineString();
}

EngineString FindDataFolder()
{
  return FindDataFolderFor(GetApplicationPath());
}

EngineString GetDataFolderPath()
{
  // An empty result is cached too, so a folder created later is not noticed.
  static EngineString* folder = new EngineString(FindDataFolder());   // lives to the end of the process
  return *folder;
}
