/*
 * Keeps one UTF-16 text in process memory behind an owner slot that holds the id of the thread
 * with the clipboard open. Opening claims the slot, emptying, setting and reading work only for
 * that thread, and closing frees the slot. Availability alone can be asked without opening.
 */
#include "Platform/WinAPI/Clipboard.h"
#include <atomic>
#include <string>
#include <thread>

namespace
{
typedef std::u16string ClipboardText;

struct ClipboardStore
{
  ClipboardText text;
  // Atomic because the availability query reads it without owning the clipboard.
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
  // One thread at a time has it open, between open and close; a second open fails.
  std::thread::id none;
  return Store().owner.compare_exchange_strong(none, std::this_thread::get_id());
}

bool PlatformCloseClipboard()
{
  if (!OpenedByThisThread())
    return false;
  Store().owner.store(std::thread::id());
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
  // Kept apart from the text, so a stored empty string still counts as available.
  Store().hasText = true;
  return true;
}

const char16_t* PlatformGetClipboardUnicodeText(std::size_t* count)
{
  if (!OpenedByThisThread() || !Store().hasText)
    return nullptr;
  *count = Store().text.size();
  // Points into the store, so a later set or empty call can invalidate it.
  return Store().text.c_str();
}
