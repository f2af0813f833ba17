#include "Platform/WinAPI/Clipboard.h"
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include "Runtime/Allocator/STLAllocator.h"

namespace
{
typedef std::basic_string<char16_t, std::char_traits<char16_t>, STLAllocator<char16_t, kMemUTF16String> > ClipboardText;

struct ClipboardStore
{
  std::mutex lock;       // held between open and close, like the system clipboard
  ClipboardText text;
  std::atomic<bool> hasText{false};
  std::atomic<std::thread::id> owner{};
};

ClipboardStore& Store()
{
  static ClipboardStore* store = new ClipboardStore();   // lives to the end of the process
  return *store;
}

bool OpenedByThisThread() { return Store().owner.load() == std::this_thread::get_id(); }
}

bool PlatformOpenClipboard()
{
  if (!Store().lock.try_lock())
    return false;
  Store().owner.store(std::this_thread::get_id());
  return true;
}

bool PlatformCloseClipboard()
{
  if (!OpenedByThisThread())
    return false;
  Store().owner.store(std::thread::id());
  Store().lock.unlock();
  return true;
}

bool PlatformEmptyClipboard()
{
  if (!OpenedByThisThread())
    return false;
  Store().text.clear();
  Store().hasText = false;
  return true;
}

bool PlatformIsClipboardUnicodeTextAvailable()
{
  return Store().hasText.load();
}

bool PlatformSetClipboardUnicodeText(const char16_t* units, std::size_t count)
{
  if (!OpenedByThisThread())
    return false;
  Store().text.assign(units, count);
  Store().hasText = true;
  return true;
}

const char16_t* PlatformGetClipboardUnicodeText(std::size_t* count)
{
  if (!OpenedByThisThread() || !Store().hasText)
    return nullptr;
  *count = Store().text.size();
  return Store().text.c_str();
}
