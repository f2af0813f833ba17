#pragma once
// Clipboard text, UTF-8 on the engine side.
#include "Runtime/Utilities/EngineString.h"

void SetClipboardText(const EngineString& text);
// Empty when there is no text or the clipboard cannot be opened.
EngineString GetClipboardText();
