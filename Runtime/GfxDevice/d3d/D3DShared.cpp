/*
 * Builds the full path of a run-time library and loads it from there, so the system's search order
 * does not pick the file.
 */
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Platform/WinAPI/PlatformFile.h"

std::string D3DLibraryLocation::PathOf(const char* file) const
{
  std::string at = folder;
  if (!folderSet)
  {
    char16_t wide[1024];
    uint32_t units = PlatformGetModuleFileName(wide, 1024);
    std::string path;
    for (uint32_t i = 0; i < units; ++i)
      path += char(wide[i] < 0x80 ? wide[i] : '?');
    // The module name comes with Windows separators.
    size_t slash = path.find_last_of("/\\");
    // "C:\Game\player.exe" gives "C:\Game"; a name without any separator gives the current folder.
    at = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  }
  return at + "/" + file;
}

PlatformLibraryHandle D3DLibraryLocation::Load(const char* file) const
{
  std::string path = PathOf(file);
  std::u16string wide(path.begin(), path.end());
  return PlatformLoadLibrary(wide.c_str());
}
