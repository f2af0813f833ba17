#pragma once
// What the engine and scripts learn about the machine. Texts that cannot change while
// the process runs are computed once, thread-safely, and then returned unchanged.
#include "Runtime/Utilities/EngineString.h"

int GetProcessorCount();
int GetSystemMemorySizeMB();          // rounded up to whole MiB
int GetSystemLanguage();              // the engine's language numbers, 40 for any other
EngineString GetOperatingSystemText();
EngineString GetProcessorName();      // "Unknown" when the machine does not say
EngineString GetDeviceName();         // "." when it cannot be read
EngineString GetDeviceModel();        // "<processor> (<memory> MB)"
EngineString GetDeviceUniqueIdentifier();   // 40 lowercase hexadecimal digits
EngineString GetLocalAppDataLowFolder();
EngineString GetTempFolder();         // ends in '/'

// The pure rules behind the answers.
int SystemLanguageFromLocaleName(const char* locale);
EngineString TidyProcessorName(const char* text);
int MemoryBytesToMB(unsigned long long bytes);
