/*
 * Combines what a stat shows with a mutex-guarded table, keyed by device and inode, of the
 * attributes a file mode cannot hold. Setting a file's attributes writes the table, queries merge
 * it with the mode, and removing the file's last name erases its entry, so a reused inode does not
 * inherit old bits.
 */
#include "Platform/WinAPI/PlatformFileAttributes.h"
#include "Platform/WinAPI/PlatformFile.h"
#include <map>
#include <mutex>
#include <utility>

namespace
{
constexpr std::uint32_t kStoredBits = kPlatformAttributeHidden | kPlatformAttributeTemporary | kPlatformAttributeNotContentIndexed;

typedef std::pair<dev_t, ino_t> FileIdentity;
typedef std::map<FileIdentity, std::uint32_t> AttributeTable;

struct Store
{
  std::mutex lock;
  AttributeTable table;
};

Store& GetStore()
{
  static Store* store = new Store();   // used until the process ends
  return *store;
}

std::uint32_t StoredBits(const struct stat& st)
{
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  AttributeTable::iterator it = store.table.find(FileIdentity(st.st_dev, st.st_ino));
  // No entry means no stored bits.
  return it == store.table.end() ? 0 : it->second;
}
}

std::uint32_t PlatformAttributesOf(const char* nativePath, const struct stat& linkStat)
{
  if (S_ISLNK(linkStat.st_mode))
  {
    struct stat target;
    bool isDirectory = stat(nativePath, &target) == 0 && S_ISDIR(target.st_mode);
    return kPlatformAttributeReparsePoint | (isDirectory ? (std::uint32_t)kPlatformAttributeDirectory : 0u);
  }
  std::uint32_t attributes = StoredBits(linkStat);
  if (S_ISDIR(linkStat.st_mode))
    attributes |= kPlatformAttributeDirectory;
  else if (!(linkStat.st_mode & S_IWUSR))
    attributes |= kPlatformAttributeReadOnly;
  // Normal appears only alone: a plain 0644 file gives 0x80, while a hidden one without owner
  // write gives 0x3.
  return attributes == 0 ? kPlatformAttributeNormal : attributes;
}

void StorePlatformFileAttributes(const struct stat& st, std::uint32_t attributes)
{
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // Other bits, read-only included, are dropped; storing none erases the entry.
  std::uint32_t bits = attributes & kStoredBits;
  if (bits == 0)
    store.table.erase(FileIdentity(st.st_dev, st.st_ino));
  else
    store.table[FileIdentity(st.st_dev, st.st_ino)] = bits;
}

// Needs the stat from before the removal, when a last name still counts as 1.
void ForgetPlatformFileAttributes(const struct stat& st)
{
  // Only the last name of a file takes its attributes with it.
  if (!S_ISDIR(st.st_mode) && st.st_nlink > 1)
    return;
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  store.table.erase(FileIdentity(st.st_dev, st.st_ino));
}
