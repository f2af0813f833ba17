#include "FuzzSupport.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <mutex>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
bool WriteSeedFiles(const char* folder, FuzzSeedWriter writer)
{
  FuzzSeeds seeds;
  writer(seeds);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (size_t i = 0; i < seeds.All().size(); ++i)
  {
    const FuzzBytes& bytes = seeds.All()[i];
    std::string path = std::string(folder) + "/seed-" + std::to_string(i);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
      return false;
  }
  std::printf("%zu seeds written to %s\n", seeds.All().size(), folder);
  return true;
}
}

int FuzzInitialize(int* argc, char*** argv, FuzzSeedWriter writer)
{
  RegisterAllClasses();
  InitializeClassRegistry();
  InitializeManagerSlotClassIDs();
  RegisterSafeBinaryReadConversions();
  static const char kFlag[] = "--write-seeds=";
  for (int i = 1; i < *argc; ++i)
  {
    const char* argument = (*argv)[i];
    if (std::strncmp(argument, kFlag, sizeof(kFlag) - 1) == 0)
      std::exit(WriteSeedFiles(argument + sizeof(kFlag) - 1, writer) ? 0 : 1);
  }
  // The engine's console goes to standard output; libFuzzer reports on standard
  // error. Every rejected input logs, and printing that would cost more than reading it.
  std::fflush(stdout);
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull >= 0)
  {
    dup2(devNull, 1);
    close(devNull);
  }
  return 0;
}

// fontconfig's configuration, parsed once when a font engine first looks up a face,
// keeps blocks its own parser no longer points to; they are the library's, made once
// per process (the tests' suppression file names the same library).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
