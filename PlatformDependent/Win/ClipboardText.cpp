/*
 * Moves text between the engine's UTF-8 strings and the clipboard's UTF-16, converting through a
 * temporary labelled buffer. Once the clipboard has been opened, each path out closes it again.
 */
#include "PlatformDependent/Win/ClipboardText.h"
#include "Platform/WinAPI/Clipboard.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTF8.h"

void SetClipboardText(const EngineString& text)
{
  if (!PlatformOpenClipboard())
    return;
  PlatformEmptyClipboard();
  // UTF-16 needs no more units than UTF-8 has bytes, so the byte count is enough; the extra unit
  // keeps the size above zero for empty text.
  std::size_t capacity = text.size() + 1;
  char16_t* units = static_cast<char16_t*>(AllocateWithLabel(capacity * sizeof(char16_t), 8, kMemUTF16String, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
  if (units == nullptr)
  {
    PlatformCloseClipboard();
    return;
  }
  std::size_t count = 0;
  if (!ConvertUTF8ToUTF16Bounded(text.data(), text.size(), units, capacity, count))
    count = 0;   // not UTF-8: an empty text
  PlatformSetClipboardUnicodeText(units, count);
  FreeWithLabel(units, kMemUTF16String);
  PlatformCloseClipboard();
}

EngineString GetClipboardText()
{
  EngineString result;
  if (!PlatformIsClipboardUnicodeTextAvailable() || !PlatformOpenClipboard())
    return result;
  std::size_t count = 0;
  const char16_t* units = PlatformGetClipboardUnicodeText(&count);
  if (units != nullptr)
  {
    // One unit yields at most three UTF-8 bytes and a surrogate pair four, so four per unit is
    // ample.
    char* bytes = static_cast<char*>(AllocateWithLabel(4 * count + 1, 8, kMemUTF16String, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bytes != nullptr)
    {
      std::size_t length = 0;
      ConvertUTF16ToUTF8(units, count, bytes, length);
      result.assign(bytes, length);
      FreeWithLabel(bytes, kMemUTF16String);
    }
  }
  PlatformCloseClipboard();
  return result;
}
