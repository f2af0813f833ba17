#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int g_ArgumentCount = 0;
const char* const* g_Arguments = nullptr;
bool g_BatchMode = false;
bool g_Automated = false;

bool IsOption(const char* argument, const char* name)
{
  return argument != nullptr && name != nullptr && argument[0] == '-' && CompareIgnoringCase(argument + 1, name) == 0;
}

bool EndsValues(const char* argument)
{
  // Any argument starting with '-' is the next option, a negative number too.
  return argument == nullptr || argument[0] == '-';
}
}

void StoreCommandLine(int count, const char* const* arguments)
{
  g_ArgumentCount = arguments != nullptr && count > 0 ? count : 0;
  g_Arguments = arguments;
  g_BatchMode = HasCommandLineOption("batchmode");
  g_Automated = HasCommandLineOption("automated");
}

bool HasCommandLineOption(const char* name)
{
  for (int i = 0; i < g_ArgumentCount; ++i)
    if (IsOption(g_Arguments[i], name))
      return true;
  return false;
}

CommandLineValues GetCommandLineOptionValues(const char* name)
{
  CommandLineValues values;
  for (int i = 0; i < g_ArgumentCount; ++i)
  {
    if (!IsOption(g_Arguments[i], name))
      continue;
    for (int j = i + 1; j < g_ArgumentCount && !EndsValues(g_Arguments[j]); ++j)
      values.push_back(EngineString(g_Arguments[j]));
    break;
  }
  return values;
}

EngineString GetCommandLineOptionValue(const char* name)
{
  CommandLineValues values = GetCommandLineOptionValues(name);
  return values.empty() ? EngineString() : values.front();
}

bool IsBatchMode()
{
  return g_BatchMode;
}

bool IsInteractiveRun()
{
  return !g_BatchMode && !g_Automated;
}
