/*
 * Keeps each product's preferences as one length-prefixed binary file that is read whole and
 * replaced whole. An update locks, reads and parses the current file, lets the caller change the
 * map, then serializes it to a temporary file and renames that into place. Plain reads take no
 * lock, since the rename swaps complete files; only a file that looks damaged makes a reader lock
 * and look again. Serialize and Parse must stay in step, and a layout change needs a new format
 * version.
 */
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/WinAPI/PlatformSystemInfo.h"

namespace
{
const char kMagic[4] = {'Z', 'P', 'R', 'F'};
const std::uint32_t kFormatVersion = 1;
const std::size_t kMaxFileSize = kPreferenceFileMaximumSize;

// Letters, digits, blank, '_', '-' and inner '.' stay; every other byte (and a
// leading '.') becomes %XX, so "..", "/" and "\" can never name another folder.
std::string EncodeName(const std::string& name)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i)
  {
    unsigned char c = (unsigned char)name[i];
    // Since '%' is itself encoded, different names cannot end up as the same file name. Example:
    // "a/b" becomes "a%2Fb" and ".." becomes "%2E.".
    bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '_' || c == '-' || (c == '.' && i != 0);
    if (keep)
      out.push_back(char(c));
    else
    {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool CompanyFolder(const std::string& company, std::string& folder)
{
  std::string root = PlatformPreferenceRoot();
  if (root.empty() || company.empty())
    return false;
  folder = root + "/" + EncodeName(company);
  return true;
}

bool MakeFolders(const std::string& path)
{
  // The search starts at 1 to skip the root slash. For "/a/b" it makes "/a" and then "/a/b", where
  // find returns npos and substr takes the whole path.
  for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
  {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
    if (slash == std::string::npos)
      return true;
  }
}

// Lowest byte first whatever the host's byte order: 258 is stored as 02 01 00 00.
void PutU32(std::string& out, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(char((value >> (8 * i)) & 0xFF));
}

bool GetU32(const std::string& in, std::size_t& at, std::uint32_t& value)
{
  // Comparing with the bytes left, rather than adding to the offset, cannot wrap however large a
  // size the file claims.
  if (at > in.size() || in.size() - at < 4)
    return false;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t((unsigned char)in[at + i]) << (8 * i);
  at += 4;
  return true;
}

bool GetBytes(const std::string& in, std::size_t& at, std::uint32_t size, std::string& out)
{
  if (at > in.size() || in.size() - at < size)
    return false;
  out.assign(in, at, size);
  at += size;
  return true;
}

// Layout: magic, version, entry count, then for each entry the name size, name, type, data size
// and data. The map keeps names sorted, so equal values give equal files.
std::string Serialize(const PreferenceValues& values)
{
  std::string out(kMagic, 4);
  PutU32(out, kFormatVersion);
  PutU32(out, std::uint32_t(values.size()));
  for (const auto& entry : values)
  {
    PutU32(out, std::uint32_t(entry.first.size()));
    out += entry.first;
    PutU32(out, entry.second.type);
    PutU32(out, std::uint32_t(entry.second.data.size()));
    out += entry.second.data;
  }
  return out;
}

// The entry count needs no check of its own: a count that is too large fails at the first entry
// that runs past the end. The map may hold entries after a false return, so callers clear or drop
// it.
bool Parse(const std::string& in, PreferenceValues& values)
{
  values.clear();
  std::size_t at = 4;
  std::uint32_t version = 0, count = 0;
  if (in.size() < 4 || std::memcmp(in.data(), kMagic, 4) != 0 || !GetU32(in, at, version) || version != kFormatVersion || !GetU32(in, at, count))
    return false;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    std::uint32_t nameSize = 0, dataSize = 0;
    std::string name;
    PreferenceValue value;
    if (!GetU32(in, at, nameSize) || !GetBytes(in, at, nameSize, name) || !GetU32(in, at, value.type) ||
        !GetU32(in, at, dataSize) || !GetBytes(in, at, dataSize, value.data))
    {
      values.clear();
      return false;
    }
    values[name] = value;
  }
  // Bytes left over after the last entry also make the file damaged.
  return at == in.size();
}

enum FileState
{
  kFileUnreadable = -1,
  kFileMissing = 0,
  kFileRead = 1,
  kFileTooLarge = 2,   // never read: damaged
};

FileState ReadFile(const std::string& path, std::string& contents)
{
  contents.clear();
  // With O_NOFOLLOW a symbolic link at this path fails to open and counts as unreadable, so it is
  // not moved aside as damaged.
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0)
    return errno == ENOENT ? kFileMissing : kFileUnreadable;
  struct stat status;
  if (fstat(descriptor, &status) == 0 && status.st_size > off_t(kMaxFileSize))
  {
    close(descriptor);
    return kFileTooLarge;
  }
  char buffer[8192];
  for (;;)
  {
    ssize_t count = read(descriptor, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
    {
      close(descriptor);
      return kFileUnreadable;
    }
    if (count == 0)
      break;
    if (contents.size() + std::size_t(count) > kMaxFileSize)
    {
      // Grew past the bound while being read (not one of ours).
      close(descriptor);
      contents.clear();
      return kFileTooLarge;
    }
    contents.append(buffer, std::size_t(count));
  }
  close(descriptor);
  return kFileRead;
}

// A file that cannot be taken as preferences: too large, or not in the format.
bool IsDamaged(FileState state, const std::string& contents, PreferenceValues& values)
{
  return state == kFileTooLarge || (state == kFileRead && !Parse(contents, values));
}

// The lock sits on a file of its own because every update renames a new product file into place; a
// lock on the product file would stay with the replaced one. Closing the returned descriptor
// releases it.
int LockProduct(const std::string& path)
{
  std::string lockPath = path + ".lock";
  int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0)
    return -1;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR)
  {
  }
  return lock;
}

// Keeps the damaged file for whoever wants to look at it; never writes over it.
bool MoveAside(const std::string& path)
{
  std::string kept = path + ".damaged";
  return rename(path.c_str(), kept.c_str()) == 0;
}

bool WriteWhole(int descriptor, const std::string& contents)
{
  const char* bytes = contents.data();
  std::size_t left = contents.size();
  while (left > 0)
  {
    ssize_t written = write(descriptor, bytes, left);
    if (written < 0 && errno == EINTR)
      continue;
    // A write of zero bytes is treated as failure, since retrying it could loop forever.
    if (written <= 0)
      return false;
    bytes += written;
    left -= std::size_t(written);
  }
  return true;
}
}

std::string PlatformPreferenceRoot()
{
  std::string config = PlatformGetUserConfigFolder();
  return config.empty() ? std::string() : config + "/zentu-player/preferences";
}

bool PlatformPreferenceFilePath(const std::string& company, const std::string& product, std::string& path)
{
  std::string folder;
  if (product.empty() || !CompanyFolder(company, folder))
    return false;
  path = folder + "/" + EncodeName(product) + ".prefs";
  return true;
}

bool PlatformReadPreferences(const std::string& company, const std::string& product, PreferenceValues& values)
{
  values.clear();
  std::string path, contents;
  if (!PlatformPreferenceFilePath(company, product, path))
    return false;
  FileState state = ReadFile(path, contents);
  // An unreadable file is reported like a missing key and left where it is, as its contents are
  // unknown.
  if (state == kFileMissing || state == kFileUnreadable)
    return false;
  // For a good file this call has already filled the values.
  if (!IsDamaged(state, contents, values))
    return true;
  // A damaged file is an existing key without readable values. It goes aside under
  // the lock, after a second look: a writer may have replaced it meanwhile.
  values.clear();
  int lock = LockProduct(path);
  if (lock >= 0)
  {
    PreferenceValues again;
    // If the file was deleted meanwhile, this is false and the result is an existing key without
    // values.
    if (IsDamaged(ReadFile(path, contents), contents, again))
      MoveAside(path);
    else
      values = again;
    close(lock);
  }
  return true;
}

bool PlatformUpdatePreferences(const std::string& company, const std::string& product,
  const std::function<void(PreferenceValues&)>& change, bool* tooLarge)
{
  if (tooLarge != nullptr)
    *tooLarge = false;
  std::string path, folder;
  if (!PlatformPreferenceFilePath(company, product, path) || !CompanyFolder(company, folder) || !MakeFolders(folder))
    return false;
  int lock = LockProduct(path);
  if (lock < 0)
    return false;
  PreferenceValues values;
  std::string contents;
  FileState state = ReadFile(path, contents);
  // A missing file is fine and starts from an empty map. An unreadable one stops the update,
  // because the rename would replace values that were never seen.
  bool ok = state != kFileUnreadable;
  if (IsDamaged(state, contents, values))
  {
    // If the damaged file cannot be moved aside, the update fails rather than replace it.
    ok = MoveAside(path);
    values.clear();
  }
  if (ok)
  {
    // Runs with the lock held, so the callback must not update or delete the same product: flock
    // on a second descriptor would wait for this one forever.
    change(values);
    std::string serialized = Serialize(values);
    if (serialized.size() > kMaxFileSize)
    {
      // Written, it could never be read again: every value of the product would be lost.
      if (tooLarge != nullptr)
        *tooLarge = true;
      ok = false;
    }
    else
    {
      // Same folder as the target, so the rename stays within one file system. The fixed name is
      // not contested because writers hold the lock.
      std::string temporary = path + ".new";
      int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
      ok = descriptor >= 0;
      if (ok)
      {
        // The data is synced before the rename, so the final name does not come to point at
        // contents still unwritten after a crash.
        ok = WriteWhole(descriptor, serialized) && fsync(descriptor) == 0;
        // close comes first in the condition so that the descriptor is released even when writing
        // failed.
        ok = close(descriptor) == 0 && ok;
        ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok)
          unlink(temporary.c_str());
      }
    }
  }
  close(lock);
  return ok;
}

bool PlatformDeletePreferences(const std::string& company, const std::string& product)
{
  std::string path;
  if (!PlatformPreferenceFilePath(company, product, path))
    return false;
  std::string lockPath = path + ".lock";
  // Opened without O_CREAT, so deleting a product that was never written leaves no lock file
  // behind; the removal then goes ahead without a lock.
  int lock = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (lock >= 0)
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR)
    {
    }
  // A key that is already gone counts as deleted.
  bool ok = unlink(path.c_str()) == 0 || errno == ENOENT;
  unlink((path + ".damaged").c_str());
  // The lock file stays: a writer may be waiting on it.
  if (lock >= 0)
    close(lock);
  return ok;
}
