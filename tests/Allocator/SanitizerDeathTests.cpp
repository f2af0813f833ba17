// The address-sanitizer build sees the engine's blocks: overruns, double frees and
// leaks end the process with the sanitizer's report. Only that build has them.
#include "Runtime/Allocator/SanitizerHooks.h"

#if ENGINE_ASAN
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempThreadAllocator.h"

extern "C" void __lsan_do_leak_check();

namespace
{
// Indices the compiler cannot see through, so no access is diagnosed or removed.
volatile int g_Offset = 0;

void RunInChild() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

TEST(SanitizerDeathTest, OneByteOverrunOfNewCharArray)
{
  RunInChild();
  EXPECT_DEATH(
    {
      char* volatile block = new char[10];
      block[10 + g_Offset] = 1;
      delete[] block;
    },
    "heap-buffer-overflow");
}

TEST(SanitizerDeathTest, UnderrunIntoTheHeader)
{
  RunInChild();
  EXPECT_DEATH(
    {
      char* volatile block = new char[32];
      block[-1 + g_Offset] = 1;
      delete[] block;
    },
    "AddressSanitizer");
}

TEST(SanitizerDeathTest, OverrunOfALabelledAllocation)
{
  RunInChild();
  EXPECT_DEATH(
    {
      char* volatile block = static_cast<char*>(ENGINE_MALLOC(kMemSerialization, 24));
      block[24 + g_Offset] = 1;
      ENGINE_FREE(kMemSerialization, block);
    },
    "heap-buffer-overflow");
}

TEST(SanitizerDeathTest, OverrunOfATemporaryAllocation)
{
  RunInChild();
  // Both sizes: one ending inside a word, one ending on the next block's guard.
  for (size_t size : {size_t(13), size_t(32)})
  {
    EXPECT_DEATH(
      {
        GetMemoryManager().ThreadInitialize(64 * 1024);
        ASSERT_NE(GetMemoryManager().GetTempThreadAllocator()->GetCurrentThreadAllocator(), nullptr);
        char* volatile first = static_cast<char*>(ENGINE_MALLOC(kMemDefaultTemp, size));
        char* volatile second = static_cast<char*>(ENGINE_MALLOC(kMemDefaultTemp, 8));
        first[size + g_Offset] = 1;
        ENGINE_FREE(kMemDefaultTemp, second);
        ENGINE_FREE(kMemDefaultTemp, first);
      },
      "use-after-poison") << size;
  }
}

TEST(SanitizerDeathTest, UseOfReleasedTemporaryMemory)
{
  RunInChild();
  EXPECT_DEATH(
    {
      GetMemoryManager().ThreadInitialize(64 * 1024);
      char* volatile block = static_cast<char*>(ENGINE_MALLOC(kMemDefaultTemp, 40));
      ENGINE_FREE(kMemDefaultTemp, block);
      block[g_Offset] = 1;
    },
    "use-after-poison");
}

TEST(SanitizerDeathTest, DoubleDelete)
{
  RunInChild();
  EXPECT_DEATH(
    {
      char* volatile block = new char[10];
      delete[] block;
      delete[] block;
    },
    "heap-use-after-free");
}

__attribute__((noinline)) void PlantLeak()
{
  char* volatile lost = new char[4000];
  lost[g_Offset] = 1;
}

TEST(SanitizerDeathTest, PlantedLeakIsReported)
{
  RunInChild();
  EXPECT_DEATH(
    {
      // On a thread of its own, so no register or stack slot of ours still holds it.
      std::thread(PlantLeak).join();
      __lsan_do_leak_check();
    },
    "Direct leak of [0-9]+ byte");
}
}
#endif
