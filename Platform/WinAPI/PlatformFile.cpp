/*
 * Turns Windows-style file calls on wide paths into POSIX system calls and reports failures as
 * Windows error codes through the calling thread's last error. Path calls convert their text with
 * NativePath, and those that open or change something then let PlatformInjectedFault refuse before
 * the disk is touched. Handles are plain file descriptors. Opening places a lock that stands for
 * the share mode; delete and move probe for it later. Removing or replacing a file also drops its
 * stored attributes, found through a stat taken beforehand.
 */
#include "Platform/WinAPI/PlatformFile.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include "Platform/WinAPI/PlatformPathText.h"
#include "Platform/WinAPI/PlatformFileAttributes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Several errno values share one code, and a value without a case, such as EXDEV from a rename
// across file systems, comes out as access denied.
std::uint32_t ErrorFromErrno(int e)
{
  switch (e)
  {
    case 0: return kPlatformErrorSuccess;
    case ENOENT: return kPlatformErrorFileNotFound;
    case ENOTDIR: return kPlatformErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: return kPlatformErrorAccessDenied;
    case EBADF: return kPlatformErrorInvalidHandle;
    case EEXIST: return kPlatformErrorAlreadyExists;
    case ENOTEMPTY: return kPlatformErrorDirNotEmpty;
    case ENAMETOOLONG: return kPlatformErrorFilenameTooLong;
    case ENOSPC: return kPlatformErrorDiskFull;
    case EAGAIN: return kPlatformErrorSharingViolation;
    case EINVAL: return kPlatformErrorInvalidParameter;
    default: return kPlatformErrorAccessDenied;
  }
}

// Must run straight after the failed call, since a later call, even close, can overwrite errno.
bool FailWithErrno()
{
  PlatformSetLastError(ErrorFromErrno(errno));
  return false;
}

bool Fail(std::uint32_t error)
{
  PlatformSetLastError(error);
  return false;
}

// Converts in the constructor and keeps the result inside the object. The text has meaning only
// while valid is true, so callers test that first.
struct NativePath
{
  char text[kPlatformNativePathSize];
  bool valid;
  explicit NativePath(const char16_t* wide) { valid = wide != nullptr && PlatformWideToNativePath(wide, text, sizeof(text)); if (wide == nullptr) PlatformSetLastError(kPlatformErrorInvalidParameter); }
};

// Whole-file lock standing in for a share mode: handles that share everything hold
// a read lock, handles that share nothing a write lock.
bool LockForShareMode(int fd, std::uint32_t access, std::uint32_t share)
{
  struct flock lock;
  // The zeros matter: l_start and l_len of 0 cover the whole file however far it grows, and
  // open-file-description locks require l_pid to be 0.
  std::memset(&lock, 0, sizeof(lock));
  lock.l_whence = SEEK_SET;
  // Read and write access with share 7 takes a read lock, and with share 0 a write lock. Read
  // access alone with share 0 falls back to a read lock, and write access alone with share 7 takes
  // none.
  bool exclusive = share != kPlatformShareAll;
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  // A lock needs the matching access on the descriptor; without it the handle
  // cannot take part in sharing.
  if (exclusive && !(access & kPlatformGenericWrite))
    lock.l_type = F_RDLCK;
  if (lock.l_type == F_RDLCK && !(access & kPlatformGenericRead))
    return true;
  // Does not wait: a conflicting lock fails the call at once. The lock belongs to this open and
  // not to the process, so two handles in one process can conflict too.
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when some handle holds the file without sharing deletion.
bool HeldWithoutDeleteSharing(const char* native)
{
  // A file that cannot be opened for reading counts as not held, and O_NOFOLLOW keeps the probe
  // off a link's target.
  int fd = open(native, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct flock lock;
  std::memset(&lock, 0, sizeof(lock));
  lock.l_whence = SEEK_SET;
  lock.l_type = F_RDLCK;
  // F_OFD_GETLK places nothing; it sets F_UNLCK when the read lock could have been placed. Other
  // read locks do not stand in its way, so only a write lock counts as held.
  bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  // Closing the probe leaves the locks of this process's other handles in place, which classic
  // POSIX record locks would not.
  close(fd);
  return held;
}
}

bool PlatformFormatErrorText(std::uint32_t error, char* buffer, std::size_t size)
{
  const char* text = nullptr;
  switch (error)
  {
    case kPlatformErrorSuccess: text = "The operation completed successfully."; break;
    case kPlatformErrorFileNotFound: text = "The system cannot find the file specified."; break;
    case kPlatformErrorPathNotFound: text = "The system cannot find the path specified."; break;
    case kPlatformErrorAccessDenied: text = "Access is denied."; break;
    case kPlatformErrorInvalidHandle: text = "The handle is invalid."; break;
    case kPlatformErrorNoMoreFiles: text = "There are no more files."; break;
    case kPlatformErrorWriteFault: text = "The system cannot write to the specified device."; break;
    case kPlatformErrorReadFault: text = "The system cannot read from the specified device."; break;
    case kPlatformErrorSharingViolation: text = "The process cannot access the file because it is being used by another process."; break;
    case kPlatformErrorFileExists: text = "The file exists."; break;
    case kPlatformErrorInvalidParameter: text = "The parameter is incorrect."; break;
    case kPlatformErrorDiskFull: text = "There is not enough space on the disk."; break;
    case kPlatformErrorInvalidName: text = "The filename, directory name, or volume label syntax is incorrect."; break;
    case kPlatformErrorDirNotEmpty: text = "The directory is not empty."; break;
    case kPlatformErrorAlreadyExists: text = "Cannot create a file when that file already exists."; break;
    case kPlatformErrorFilenameTooLong: text = "The filename or extension is too long."; break;
    // The buffer is untouched here, so callers must test the result before reading it.
    default: return false;
  }
  // A text longer than the buffer is cut to size - 1 characters and still terminated.
  std::snprintf(buffer, size, "%s", text);
  return true;
}

PlatformFileHandle PlatformCreateFile(const char16_t* path, std::uint32_t access, std::uint32_t share, std::uint32_t creation)
{
  NativePath native(path);
  if (!native.valid)
    return kPlatformInvalidHandle;
  // Refusing before open means that a create made to fail leaves no new file behind.
  if (PlatformInjectedFault(kPlatformOpOpen, native.text))
    return kPlatformInvalidHandle;
  int flags = O_CLOEXEC;
  // Access without the write bit, 0 included, opens read-only.
  if ((access & kPlatformGenericRead) && (access & kPlatformGenericWrite))
    flags |= O_RDWR;
  else if (access & kPlatformGenericWrite)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  if (creation == kPlatformCreateAlways || creation == kPlatformOpenAlways)
    flags |= O_CREAT;
  else if (creation != kPlatformOpenExisting)
  {
    Fail(kPlatformErrorInvalidParameter);
    return kPlatformInvalidHandle;
  }
  // The umask narrows 0666 for a new file; an existing file keeps its mode.
  int fd = open(native.text, flags, 0666);
  if (fd < 0)
  {
    FailWithErrno();
    return kPlatformInvalidHandle;
  }
  struct stat st;
  // Directories do not open as files, and a read-only file refuses write access
  // (for root as well, as the attribute does).
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || ((access & kPlatformGenericWrite) && !(st.st_mode & S_IWUSR)))
  {
    close(fd);
    Fail(kPlatformErrorAccessDenied);
    return kPlatformInvalidHandle;
  }
  if (!LockForShareMode(fd, access, share))
  {
    close(fd);
    Fail(kPlatformErrorSharingViolation);
    return kPlatformInvalidHandle;
  }
  // Truncate only once the share check has passed, as CREATE_ALWAYS does.
  if (creation == kPlatformCreateAlways && ftruncate(fd, 0) != 0)
  {
    // The error is recorded before close can change errno.
    FailWithErrno();
    close(fd);
    return kPlatformInvalidHandle;
  }
  // Opening is the one call here that clears the last error on success.
  PlatformSetLastError(0);
  return (PlatformFileHandle)fd;
}

bool PlatformCloseHandle(PlatformFileHandle handle)
{
  if (handle < 0)
    return Fail(kPlatformErrorInvalidHandle);
  if (PlatformInjectedFault(kPlatformOpClose, nullptr))
  {
    // The descriptor is closed even when the fault reports failure, so injected faults do not leak
    // descriptors.
    close((int)handle);
    return false;
  }
  if (close((int)handle) != 0)
    return FailWithErrno();
  return true;
}

bool PlatformReadFile(PlatformFileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done)
{
  *done = 0;
  if (handle < 0)
    return Fail(kPlatformErrorInvalidHandle);
  if (PlatformInjectedFault(kPlatformOpRead, nullptr))
    return false;
  char* out = (char*)buffer;
  // One read may return less than was asked, so the loop goes on from *done. With size 10 and 4
  // bytes left in the file, it reads 4, then 0, and returns true with *done at 4.
  while (*done < size)
  {
    ssize_t n = read((int)handle, out + *done, size - *done);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      // Bytes read before the error stay counted in *done.
      return FailWithErrno();
    }
    if (n == 0)
      break;   // end of file: success with fewer bytes, as ReadFile
    *done += (std::uint32_t)n;
  }
  return true;
}

bool PlatformWriteFile(PlatformFileHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done)
{
  *done = 0;
  if (handle < 0)
    return Fail(kPlatformErrorInvalidHandle);
  if (PlatformInjectedFault(kPlatformOpWrite, nullptr))
    return false;
  const char* in = (const char*)buffer;
  // A short write is continued from *done. After a failure *done tells how much was already
  // written; nothing is rolled back.
  while (*done < size)
  {
    ssize_t n = write((int)handle, in + *done, size - *done);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      return FailWithErrno();
    }
    *done += (std::uint32_t)n;
  }
  return true;
}

bool PlatformSetFilePointer(PlatformFileHandle handle, std::int64_t distance, std::int64_t* newPosition, std::uint32_t method)
{
  if (handle < 0)
    return Fail(kPlatformErrorInvalidHandle);
  // A method other than begin or current counts from the end: distance -4 on a 10-byte file gives
  // position 6.
  int whence = method == kPlatformFileBegin ? SEEK_SET : method == kPlatformFileCurrent ? SEEK_CUR : SEEK_END;
  off_t result = lseek((int)handle, (off_t)distance, whence);
  if (result < 0)
    return FailWithErrno();
  if (newPosition)
    *newPosition = (std::int64_t)result;
  return true;
}

bool PlatformGetFileSize(PlatformFileHandle handle, std::int64_t* size)
{
  struct stat st;
  // Any fstat failure is reported as an invalid handle, and *size is then left unset.
  if (handle < 0 || fstat((int)handle, &st) != 0)
    return Fail(kPlatformErrorInvalidHandle);
  *size = (std::int64_t)st.st_size;
  return true;
}

bool PlatformDeleteFile(const char16_t* path)
{
  NativePath native(path);
  if (!native.valid)
    return false;
  if (PlatformInjectedFault(kPlatformOpDelete, native.text))
    return false;
  struct stat st;
  // lstat describes a link itself, not its target. The result is kept for
  // ForgetPlatformFileAttributes, because the name is gone after unlink.
  if (lstat(native.text, &st) != 0)
    return FailWithErrno();
  if (S_ISDIR(st.st_mode))
    return Fail(kPlatformErrorAccessDenied);
  if (!S_ISLNK(st.st_mode))
  {
    // unlink asks for write permission on the folder, not on the file, so the read-only refusal
    // has to be made here.
    if (!(st.st_mode & S_IWUSR))
      return Fail(kPlatformErrorAccessDenied);   // the read-only attribute
    if (HeldWithoutDeleteSharing(native.text))
      return Fail(kPlatformErrorSharingViolation);
  }
  if (unlink(native.text) != 0)
    return FailWithErrno();
  ForgetPlatformFileAttributes(st);
  return true;
}

bool PlatformCreateDirectory(const char16_t* path)
{
  NativePath native(path);
  if (!native.valid)
    return false;
  if (PlatformInjectedFault(kPlatformOpCreateDirectory, native.text))
    return false;
  // An existing name gives EEXIST, which is reported as already exists.
  if (mkdir(native.text, 0777) != 0)
  {
    // A missing parent is a missing path, as CreateDirectoryW reports it.
    if (errno == ENOENT)
      return Fail(kPlatformErrorPathNotFound);
    return FailWithErrno();
  }
  return true;
}

bool PlatformRemoveDirectory(const char16_t* path)
{
  NativePath native(path);
  if (!native.valid)
    return false;
  if (PlatformInjectedFault(kPlatformOpRemoveDirectory, native.text))
    return false;
  struct stat st;
  if (lstat(native.text, &st) != 0)
    return FailWithErrno();
  // rmdir does not accept a link, so a link is unlinked instead, but only when it leads to a
  // directory; a dangling one gives path not found. The target and its stored attributes stay.
  if (S_ISLNK(st.st_mode))
  {
    struct stat target;
    if (stat(native.text, &target) != 0 || !S_ISDIR(target.st_mode))
      return Fail(kPlatformErrorPathNotFound);
    if (unlink(native.text) != 0)
      return FailWithErrno();
    return true;
  }
  if (!S_ISDIR(st.st_mode))
    return Fail(kPlatformErrorPathNotFound);
  if (rmdir(native.text) != 0)
    return FailWithErrno();
  ForgetPlatformFileAttributes(st);
  return true;
}

bool PlatformMoveFileReplace(const char16_t* from, const char16_t* to)
{
  NativePath source(from);
  if (!source.valid)
    return false;
  NativePath target(to);
  if (!target.valid)
    return false;
  // One move can call the hook twice, first with the source and then with the target; a refused
  // source skips the second call.
  if (PlatformInjectedFault(kPlatformOpMove, source.text) || PlatformInjectedFault(kPlatformOpMove, target.text))
    return false;
  struct stat st;
  if (lstat(source.text, &st) != 0)
    return FailWithErrno();
  struct stat old;
  // A missing target is no error. Its stat must be taken now, since after the rename this name
  // leads to the moved file.
  bool targetExists = lstat(target.text, &old) == 0;
  if (targetExists && S_ISDIR(old.st_mode))
    return Fail(kPlatformErrorAccessDenied);   // never replaces a directory
  if (!S_ISDIR(st.st_mode) && HeldWithoutDeleteSharing(source.text))
    return Fail(kPlatformErrorSharingViolation);
  // rename would replace a read-only or locked file without complaint, so both are checked first.
  // A link at the target is itself replaced, whatever it points to.
  if (targetExists && !S_ISLNK(old.st_mode))
  {
    if (!(old.st_mode & S_IWUSR))
      return Fail(kPlatformErrorAccessDenied);
    if (HeldWithoutDeleteSharing(target.text))
      return Fail(kPlatformErrorSharingViolation);
  }
  // The moved file's stored attributes need no update: they are keyed by device and inode, which a
  // rename keeps.
  if (rename(source.text, target.text) != 0)
    return FailWithErrno();
  if (targetExists)
    ForgetPlatformFileAttributes(old);
  return true;
}

std::uint32_t PlatformGetFileAttributes(const char16_t* path)
{
  NativePath native(path);
  if (!native.valid)
    return kPlatformInvalidAttributes;
  struct stat st;
  // PlatformAttributesOf expects the stat of the link itself, so that it can report a reparse
  // point.
  if (lstat(native.text, &st) != 0)
  {
    FailWithErrno();
    return kPlatformInvalidAttributes;
  }
  return PlatformAttributesOf(native.text, st);
}

bool PlatformSetFileAttributes(const char16_t* path, std::uint32_t attributes)
{
  NativePath native(path);
  if (!native.valid)
    return false;
  if (PlatformInjectedFault(kPlatformOpSetAttributes, native.text))
    return false;
  struct stat st;
  // Unlike the getter, this follows a link, so the change lands on its target.
  if (stat(native.text, &st) != 0)
    return FailWithErrno();
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes write permission from everyone, and clearing it gives it back to the
  // owner alone: 0664 becomes 0444, then 0644. Directories keep their mode.
  mode_t wanted = (attributes & kPlatformAttributeReadOnly) ? (mode & ~(mode_t)0222) : (mode | S_IWUSR);
  if (!S_ISDIR(st.st_mode) && wanted != mode && chmod(native.text, wanted) != 0)
    return FailWithErrno();
  StorePlatformFileAttributes(st, attributes);
  return true;
}

bool PlatformPathFileExists(const char16_t* path)
{
  NativePath native(path);
  struct stat st;
  // The order of the tests matters: text is read only after valid holds. stat follows links, so a
  // dangling link does not exist here.
  return native.valid && native.text[0] != 0 && stat(native.text, &st) == 0;
}

bool PlatformPathIsDirectory(const char16_t* path)
{
  NativePath native(path);
  struct stat st;
  // A link to a directory counts as a directory.
  return native.valid && native.text[0] != 0 && stat(native.text, &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint32_t PlatformGetModuleFileName(char16_t* buffer, std::uint32_t size)
{
  char native[kPlatformNativePathSize];
  // readlink writes no terminator, so one byte is held back for the zero added below.
  ssize_t n = readlink("/proc/self/exe", native, sizeof(native) - 1);
  if (n <= 0 || size == 0)
    return 0;
  native[n] = 0;
  if (!PlatformNativeNameToWide(native, buffer, size))
  {
    Fail(kPlatformErrorFilenameTooLong);
    // size is at least 1 by now, so the empty string fits.
    buffer[0] = 0;
    return 0;
  }
  std::uint32_t length = 0;
  // Counts the units up to the terminator while turning '/' into '\', so the returned length
  // leaves the terminator out.
  for (; buffer[length] != 0; ++length)
    if (buffer[length] == u'/')
      buffer[length] = u'\\';
  return length;
}
