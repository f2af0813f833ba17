#include "PlatformDependent/Win/Win32ErrorText.h"
#include "Platform/WinAPI/PlatformFile.h"
#include "Runtime/Utilities/FormatToString.h"

EngineString GetWin32ErrorText(std::uint32_t error)
{
  char text[512];
  if (PlatformFormatErrorText(error, text, sizeof(text)))
    return EngineString(text);
  return FormatToString("Unknown error [%i]", (int)error);
}
