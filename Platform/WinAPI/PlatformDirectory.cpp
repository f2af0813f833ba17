/*
 * Lists a directory with readdir behind a handle that is really a pointer to a heap-allocated
 * FindState. PlatformFindFirstFile opens the directory and already delivers the first entry,
 * PlatformFindNextFile continues from there, and PlatformFindClose frees the stream and the state.
 * Both reading calls share NextEntry, which completes each entry's full path in the state's buffer
 * to look up its attributes.
 */
#include "Platform/WinAPI/PlatformDirectory.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include "Platform/WinAPI/PlatformFile.h"
#include "Platform/WinAPI/PlatformFileAttributes.h"
#include "Platform/WinAPI/PlatformPathText.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
struct FindState
{
  DIR* dir;
  std::size_t directoryLength;    // of the native directory path, with its '/'
  // The directory part stays in place, and each entry's name overwrites the one before it.
  char path[kPlatformNativePathSize];
};

// Fills data from the next entry that has a UTF-16 name; names that are not UTF-8
// cannot be named through this API and are passed over.
bool NextEntry(FindState* state, PlatformFindData* data)
{
  for (;;)
  {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be zero beforehand.
    errno = 0;
    dirent* entry = readdir(state->dir);
    if (entry == nullptr)
    {
      PlatformSetLastError(errno == 0 ? kPlatformErrorNoMoreFiles : kPlatformErrorAccessDenied);
      return false;
    }
    if (!PlatformNativeNameToWide(entry->d_name, data->name, sizeof(data->name) / sizeof(data->name[0])))
      continue;
    std::size_t nameLength = std::strlen(entry->d_name);
    // The extra 1 is the terminator; an entry whose full path does not fit is passed over.
    if (state->directoryLength + nameLength + 1 > sizeof(state->path))
      continue;
    std::memcpy(state->path + state->directoryLength, entry->d_name, nameLength + 1);
    struct stat st;
    // lstat describes a symbolic link itself, so a link with a missing target is still listed.
    if (lstat(state->path, &st) != 0)
      continue;   // gone since it was listed
    data->attributes = PlatformAttributesOf(state->path, st);
    return true;
  }
}
}

PlatformFindHandle PlatformFindFirstFile(const char16_t* search, PlatformFindData* data)
{
  FindState* state = new FindState();
  if (search == nullptr || !PlatformWideToNativePath(search, state->path, sizeof(state->path)))
  {
    delete state;
    return kPlatformInvalidFindHandle;
  }
  // Only the "every entry" pattern is needed: "<directory>/*".
  std::size_t length = std::strlen(state->path);
  if (length < 2 || state->path[length - 1] != '*' || state->path[length - 2] != '/')
  {
    delete state;
    PlatformSetLastError(kPlatformErrorInvalidName);
    return kPlatformInvalidFindHandle;
  }
  state->path[length - 1] = 0;
  state->directoryLength = length - 1;
  state->dir = opendir(state->path);
  if (state->dir == nullptr)
  {
    PlatformSetLastError(errno == ENOENT ? kPlatformErrorPathNotFound : errno == ENOTDIR ? kPlatformErrorPathNotFound : kPlatformErrorAccessDenied);
    delete state;
    return kPlatformInvalidFindHandle;
  }
  // The caller gets no handle on this path, so stream and state are released here. The error is
  // set last and replaces the one NextEntry left.
  if (!NextEntry(state, data))
  {
    closedir(state->dir);
    delete state;
    PlatformSetLastError(kPlatformErrorFileNotFound);
    return kPlatformInvalidFindHandle;
  }
  return (PlatformFindHandle)state;
}

bool PlatformFindNextFile(PlatformFindHandle handle, PlatformFindData* data)
{
  if (handle == kPlatformInvalidFindHandle)
  {
    PlatformSetLastError(kPlatformErrorInvalidHandle);
    return false;
  }
  FindState* state = (FindState*)handle;
  // Cuts off the previous entry's name so that the fault check gets the directory path.
  state->path[state->directoryLength] = 0;
  if (PlatformInjectedFault(kPlatformOpFindNext, state->path))
    return false;
  return NextEntry(state, data);
}

// A valid handle must be closed exactly once and not used afterwards, because it points to the
// state deleted here.
bool PlatformFindClose(PlatformFindHandle handle)
{
  if (handle == kPlatformInvalidFindHandle)
    return false;
  FindState* state = (FindState*)handle;
  closedir(state->dir);
  delete state;
  return true;
}
