#pragma once
// Stand-in for the Windows clipboard's CF_UNICODETEXT: an in-process store until a
// window system brings a real one. Open/Close pair as OpenClipboard/CloseClipboard.
#include <cstddef>

bool PlatformOpenClipboard();
bool PlatformCloseClipboard();
bool PlatformEmptyClipboard();
bool PlatformIsClipboardUnicodeTextAvailable();
// Copies units (without terminator) onto the clipboard; the clipboard must be open.
bool PlatformSetClipboardUnicodeText(const char16_t* units, std::size_t count);
// The clipboard's text while it is open; null when there is none.
const char16_t* PlatformGetClipboardUnicodeText(std::size_t* count);
