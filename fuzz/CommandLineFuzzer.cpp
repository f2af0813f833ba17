// The command line store and its queries on arbitrary arguments (separated by NUL).
#include <string>
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Arguments separated by NUL; the literal's own length keeps the inner NULs.
#define COMMAND_LINE_SEED(text) std::string(text, sizeof(text) - 1)

void WriteSeeds(FuzzSeeds& seeds)
{
  seeds.Add(COMMAND_LINE_SEED("player\0-batchmode\0-logFile\0/tmp/log.txt"));
  seeds.Add(COMMAND_LINE_SEED("player\0-screen-width\0" "800\0-screen-height\0" "600"));
  seeds.Add(COMMAND_LINE_SEED("player\0-force-opengl\0-adapter\0" "2\0-"));
  seeds.Add(COMMAND_LINE_SEED("player\0--\0-logFile"));
  seeds.Add(std::string());
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i)
  {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back().push_back(char(data[i]));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  StoreCommandLine(int(pointers.size()), pointers.data());
  for (const std::string& argument : arguments)
  {
    (void)HasCommandLineOption(argument.c_str());
    (void)GetCommandLineOptionValue(argument.c_str());
    (void)GetCommandLineOptionValues(argument.c_str());
  }
  (void)IsBatchMode();
  (void)IsInteractiveRun();
  return 0;
}
