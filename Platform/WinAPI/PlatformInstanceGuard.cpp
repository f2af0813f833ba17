/*
 * Lets one process hold a named lock and receive short texts from later ones. After
 * PlatformInstanceGuardAcquire, the holder calls Listen and then Receive whenever it wants to take
 * a text, while a process that was told the lock is held elsewhere calls Connect and then Send. A
 * text travels as its bytes plus a zero terminator, and the receiver answers with a single byte of
 * 1. The guard structure carries the paths and descriptors between these calls, with -1 marking a
 * closed descriptor.
 */
#include "Platform/WinAPI/PlatformInstanceGuard.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "Platform/WinAPI/PlatformSystemInfo.h"

namespace
{
bool FillAddress(const std::string& path, sockaddr_un& address)
{
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The terminator must fit too, so a path as long as sun_path is refused rather than cut.
  if (path.size() >= sizeof(address.sun_path))
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool WaitFor(int descriptor, short events, int timeoutMs)
{
  pollfd entry = {descriptor, events, 0};
  for (;;)
  {
    // A signal restarts the wait with the full timeout, so the total can exceed timeoutMs.
    int result = poll(&entry, 1, timeoutMs);
    if (result < 0 && errno == EINTR)
      continue;
    return result > 0 && (entry.revents & events) != 0;
  }
}

void CloseDescriptor(int& descriptor)
{
  if (descriptor >= 0)
    close(descriptor);
  descriptor = -1;
}
}

std::string PlatformInstanceGuardFolder()
{
  std::string folder = PlatformGetRuntimeFolder();
  if (!folder.empty())
    return folder;
  // No runtime folder: a folder of our own that only this user may enter.
  folder = PlatformGetTempFolder() + "/zentu-player-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::string();
  struct stat info;
  // An existing folder is accepted only if it is a real directory, not a link, owned by this user
  // and closed to others: mode 0700 passes, 0755 leaves 055 and fails.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
    return std::string();
  return folder;
}

bool PlatformInstanceGuardAcquire(PlatformInstanceGuard& guard, const std::string& name)
{
  std::string folder = PlatformInstanceGuardFolder();
  if (folder.empty())
    return false;
  guard.lockPath = folder + "/" + name + ".lock";
  guard.socketPath = folder + "/" + name + ".socket";
  guard.lockDescriptor = open(guard.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (guard.lockDescriptor < 0)
    return false;
  // Success returns false because this process is now the holder; the open descriptor keeps the
  // lock.
  if (flock(guard.lockDescriptor, LOCK_EX | LOCK_NB) == 0)
    return false;
  // errno is read before closing the descriptor can change it.
  bool heldElsewhere = errno == EWOULDBLOCK;
  CloseDescriptor(guard.lockDescriptor);
  return heldElsewhere;
}

bool PlatformInstanceGuardListen(PlatformInstanceGuard& guard)
{
  // A repeated call reports true while already listening; without the lock nothing is opened.
  if (guard.lockDescriptor < 0 || guard.listenDescriptor >= 0)
    return guard.listenDescriptor >= 0;
  sockaddr_un address;
  if (!FillAddress(guard.socketPath, address))
    return false;
  int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0)
    return false;
  // We hold the lock, so a socket file left there belongs to a finished instance.
  unlink(guard.socketPath.c_str());
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(descriptor, 4) != 0)
  {
    close(descriptor);
    return false;
  }
  guard.listenDescriptor = descriptor;
  return true;
}

bool PlatformInstanceGuardConnect(PlatformInstanceGuard& guard)
{
  sockaddr_un address;
  if (!FillAddress(guard.socketPath, address))
    return false;
  int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0)
    return false;
  if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
  {
    close(descriptor);
    return false;
  }
  // An earlier connection is dropped only once the new one stands.
  CloseDescriptor(guard.peerDescriptor);
  guard.peerDescriptor = descriptor;
  return true;
}

bool PlatformInstanceGuardSend(PlatformInstanceGuard& guard, const std::string& text, int timeoutMs)
{
  if (guard.peerDescriptor < 0)
    return false;
  const char* bytes = text.c_str();
  // The extra byte is the terminator, which tells the receiver that the text is complete.
  std::size_t left = text.size() + 1;
  while (left > 0)
  {
    // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that could end the
    // process.
    ssize_t written = send(guard.peerDescriptor, bytes, left, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    left -= std::size_t(written);
  }
  char answer = 0;
  if (!WaitFor(guard.peerDescriptor, POLLIN, timeoutMs))
    return false;
  return recv(guard.peerDescriptor, &answer, 1, 0) == 1 && answer == 1;
}

bool PlatformInstanceGuardReceive(PlatformInstanceGuard& guard, std::string& text)
{
  if (guard.listenDescriptor < 0)
    return false;
  // The listening socket is non-blocking, so this returns at once when nobody waits.
  int descriptor = accept4(guard.listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
  if (descriptor < 0)
    return false;
  // The sender writes its text at once; a peer that sends nothing is dropped.
  text.clear();
  bool complete = false;
  // The size is tested before each read of up to 256 bytes, so text can reach 4095 + 256 = 4351
  // characters. Each wait lasts up to 100 ms.
  while (!complete && text.size() < 4096 && WaitFor(descriptor, POLLIN, 100))
  {
    char buffer[256];
    ssize_t count = recv(descriptor, buffer, sizeof(buffer), 0);
    if (count <= 0)
      break;
    for (ssize_t i = 0; i < count && !complete; ++i)
    {
      if (buffer[i] == '\0')
        complete = true;
      else
        text.push_back(buffer[i]);
    }
  }
  // An unfinished text gets no answer, so the sender's call fails as well.
  if (complete)
  {
    char answer = 1;
    send(descriptor, &answer, 1, MSG_NOSIGNAL);
  }
  close(descriptor);
  return complete;
}

void PlatformInstanceGuardClose(PlatformInstanceGuard& guard)
{
  CloseDescriptor(guard.peerDescriptor);
  CloseDescriptor(guard.listenDescriptor);
  // The lock goes last, so no other process can take it while this one's socket is still
  // listening.
  CloseDescriptor(guard.lockDescriptor);
}
