/*
 * Exercises the process-wide memory manager from end to end: label routing, the labelled allocate,
 * reallocate and free calls, the overloaded new and delete, the containers and the out-of-memory
 * report. The manager and its allocators are shared by all the tests here, so statistics are
 * compared with a value read beforehand, unless the test made the allocator itself. Tests that
 * need a stack allocator run in a short-lived thread, which sets it up with ThreadInitialize and
 * drops it with ThreadCleanup. Report text is checked by capturing standard output around the
 * failing call.
 */
#include <gtest/gtest.h>
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerHooks.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/TempThreadAllocator.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns a missing allocator into "(none)", so the routing tables can expect that case as plain
// text.
const char* AllocatorName(MemoryLabel label)
{
  EngineAllocator* allocator = GetMemoryManager().GetAllocator(label);
  return allocator ? allocator->GetName() : "(none)";
}

// Callers use the result without checking it, so the name has to be one of the registered ones.
EngineAllocator* Named(const char* name) { return GetMemoryManager().GetAllocatorNamed(name); }

// 2^40 bytes, which the report prints as 1099511627776B. The shift needs a 64-bit size_t.
const size_t kTooBig = size_t(1) << 40;
}

TEST(MemoryManager, SixAllocatorsInRegistrationOrderWithIDsFromSixteen)
{
  MemoryManager& manager = GetMemoryManager();
  const char* names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "ALLOC_GFX", "ALLOC_TYPETREE", "ALLOC_CACHEOBJECTS", "ALLOC_PROFILER"};
  // Must be an ASSERT, because the loop below dereferences six entries.
  ASSERT_EQ(manager.GetAllocatorCount(), 6);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_STREQ(manager.GetAllocatorAt(i)->GetName(), names[i]);
    // IDs follow the registration index, so the last allocator, at index 5, has ID 21.
    EXPECT_EQ(manager.GetAllocatorAt(i)->GetAllocatorID(), 16 + i);
  }
}

TEST(MemoryManager, LabelsAreRoutedToTheirAllocators)
{
  struct Row { MemoryLabel label; const char* allocator; };
  // The last two rows are just past the built-in labels and below zero. Label 147 has no allocator
  // only as long as no test leaves a custom registration behind for it.
  const Row rows[] = {
    {kMemDefault, "ALLOC_DEFAULT"}, {kMemNewDelete, "ALLOC_DEFAULT"}, {kMemSTL, "ALLOC_DEFAULT"},
    {kMemTempOverflow, "ALLOC_DEFAULT"}, {kMemPS3RSXBuffers, "ALLOC_DEFAULT"},
    {kMemDynamicGeometry, "ALLOC_GFX"}, {kMemVertexData, "ALLOC_GFX"}, {kMemImmediateGeometry, "ALLOC_GFX"},
    {kMemGeometry, "ALLOC_GFX"}, {kMemBatchedGeometry, "ALLOC_GFX"}, {kMemTexture, "ALLOC_GFX"},
    {kMemParticles, "ALLOC_DEFAULT"}, {kMemTypeTree, "ALLOC_TYPETREE"},
    {kMemTextureCache, "ALLOC_CACHEOBJECTS"}, {kMemSerialization, "ALLOC_CACHEOBJECTS"}, {kMemFile, "ALLOC_CACHEOBJECTS"},
    {kMemProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
    {147, "(none)"}, {-1, "(none)"},
  };
  for (const Row& row : rows)
    EXPECT_STREQ(AllocatorName(row.label), row.allocator) << "label " << row.label;
}

TEST(MemoryManager, TemporaryLabelsUseTheThreadsStackAllocatorOnlyWhenItHasOne)
{
  MemoryManager& manager = GetMemoryManager();
  // A new thread starts without a stack allocator, so both states can be seen without touching the
  // thread that runs the other tests.
  std::thread([&] {
    EXPECT_STREQ(AllocatorName(kMemSTLTemp), "ALLOC_DEFAULT");
    void* p = ENGINE_MALLOC(kMemSTLTemp, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Named("ALLOC_DEFAULT")->Contains(p));
    ENGINE_FREE(kMemSTLTemp, p);
    EXPECT_FALSE(Named("ALLOC_DEFAULT")->Contains(p));

    manager.ThreadInitialize(0x20000);
    EXPECT_STREQ(AllocatorName(kMemSTLTemp), "ALLOC_TEMP_THREAD");
    EXPECT_STREQ(AllocatorName(kMemDefaultTemp), "ALLOC_TEMP_THREAD");
    EXPECT_EQ(manager.GetTempThreadAllocator()->GetReservedBytes(), 0x20000u);
    void* a = ENGINE_MALLOC(kMemSTLTemp, 100);
    void* b = ENGINE_MALLOC(kMemDynamicArrayTemp, 200);
    EXPECT_TRUE(manager.GetTempThreadAllocator()->Contains(a));
    // Used bytes count the requested sizes, 100 + 200, without headers or padding.
    EXPECT_EQ(manager.GetTempThreadAllocator()->GetUsedBytes(), 300u);
    // The search answers with the registered ALLOC_TEMP_THREAD entry in slot 0, which stands for
    // the stack allocators of the threads.
    EXPECT_EQ(manager.FindAllocatorContaining(b), manager.GetAllocatorAt(0));
    // Freed in reverse order of allocation, and b under a different temporary label from the one
    // it was allocated with.
    ENGINE_FREE(kMemSTLTemp, b);
    ENGINE_FREE(kMemSTLTemp, a);
    EXPECT_EQ(manager.GetTempThreadAllocator()->GetUsedBytes(), 0u);
    manager.ThreadInitialize(0x40000);   // has one already: nothing
    EXPECT_EQ(manager.GetTempThreadAllocator()->GetReservedBytes(), 0x20000u);
    manager.ThreadCleanup();
    EXPECT_STREQ(AllocatorName(kMemSTLTemp), "ALLOC_DEFAULT");
    EXPECT_EQ(manager.GetTempThreadAllocator()->GetReservedBytes(), 0u);
  }).join();
}

TEST(MemoryManager, EveryStackAllocatorTakesTheNextAllocatorID)
{
  // ThreadInitialize uses up one ID and ThreadCleanup does not give it back. The join makes sure
  // that the thread is done before the counter is read again.
  int before = EngineAllocator::PeekNextAllocatorID();
  std::thread([] {
    GetMemoryManager().ThreadInitialize(0x1000);
    GetMemoryManager().ThreadCleanup();
  }).join();
  EXPECT_EQ(EngineAllocator::PeekNextAllocatorID(), before + 1);
}

TEST(MemoryManager, FreeingUnderAnotherLabelReleasesFromTheRealAllocator)
{
  EngineAllocator* gfx = Named("ALLOC_GFX");
  // Earlier allocations may still be live in this shared allocator, so only the difference of 1000
  // bytes is checked.
  uint64_t used = gfx->GetUsedBytes();
  void* p = ENGINE_MALLOC(kMemTexture, 1000);
  EXPECT_TRUE(gfx->Contains(p));
  EXPECT_EQ(gfx->GetUsedBytes(), used + 1000);
  // The label is deliberately wrong: the block must be released by the allocator that contains it,
  // not by the one the label is routed to.
  ENGINE_FREE(kMemTypeTree, p);
  EXPECT_FALSE(gfx->Contains(p));
  EXPECT_EQ(gfx->GetUsedBytes(), used);

  void* q = ENGINE_MALLOC(kMemFile, 64);
  q = ENGINE_REALLOC(kMemDefault, q, 5000);   // wrong label: still its own allocator
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(Named("ALLOC_CACHEOBJECTS")->Contains(q));
  ENGINE_FREE(kMemDefault, q);
}

TEST(MemoryManager, ZeroSizesFollowEachEntryPoint)
{
  EngineAllocator* heap = Named("ALLOC_DEFAULT");
  int blocks = heap->GetLiveBlockCount();
  EXPECT_EQ(AllocateWithLabel(0, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(heap->GetLiveBlockCount(), blocks);

  volatile size_t zero = 0;   // keeps the compiler from reasoning about a 0-byte object
  // Throwing new may not return null for zero bytes, so it hands out a real block, here of 4
  // bytes, which must be deleted like any other.
  char* p = static_cast<char*>(::operator new(zero));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap->GetBlockSize(p), 4u);
  std::memset(p, 1, 4);
  ::operator delete(p);
  // The no-throw form answers zero with null, as AllocateWithLabel does above, so there is nothing
  // to delete and the block count stays level.
  EXPECT_EQ(::operator new(0, std::nothrow), nullptr);
  EXPECT_EQ(heap->GetLiveBlockCount(), blocks);
}

TEST(MemoryManager, EveryFormOfNewAndDeleteGoesThroughTheNewDeleteLabel)
{
  EngineAllocator* heap = Named("ALLOC_DEFAULT");
  // 128 exceeds the default new alignment, which makes the compiler pick the std::align_val_t
  // overloads for Wide.
  struct alignas(128) Wide { char bytes[128]; };
  int* single = new int(5);
  int* array = new int[10];
  int* nothrow = new (std::nothrow) int(7);
  Wide* wide = new Wide;
  Wide* wideArray = new Wide[3];
  void* aligned = ::operator new(100, std::align_val_t(4096));
  void* alignedNothrow = ::operator new[](100, std::align_val_t(64), std::nothrow);
  for (void* p : {(void*)single, (void*)array, (void*)nothrow, (void*)aligned, (void*)alignedNothrow})
    EXPECT_TRUE(heap->Contains(p));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 4096, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(alignedNothrow) % 64, 0u);
  // The deletes mix plain, array, sized, aligned and no-throw forms, so each of those overloads
  // has to find the block again from its pointer.
  delete single;
  delete[] array;
  ::operator delete(nothrow, sizeof(int));
  delete wide;
  delete[] wideArray;
  ::operator delete(aligned, 100, std::align_val_t(4096));
  ::operator delete[](alignedNothrow, std::align_val_t(64), std::nothrow);
  // Only the address values are looked up here; the freed memory is not read.
  EXPECT_FALSE(heap->Contains(single));
  EXPECT_FALSE(heap->Contains(aligned));
}

// The compiler uses plain new for every type aligned up to the default new
// alignment and may store to it with aligned vector moves.
TEST(MemoryManager, PlainNewGivesTheDefaultNewAlignment)
{
  // Aligned to exactly the default, so new Packet[7] still goes through the plain overload without
  // an alignment argument.
  struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Packet { float lanes[4]; };
  std::vector<void*> blocks;
  for (size_t size : {1, 8, 24, 40, 100, 1000, 70000})
  {
    blocks.push_back(::operator new(size));
    blocks.push_back(::operator new[](size, std::nothrow));
  }
  Packet* packets = new Packet[7];
  for (void* p : blocks)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(packets) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
  delete[] packets;
  // Each size pushed two pointers, a plain one at the even index and an array one at the odd
  // index, so the loop steps by two and gives each its matching delete.
  for (size_t i = 0; i < blocks.size(); i += 2)
  {
    ::operator delete(blocks[i]);
    ::operator delete[](blocks[i + 1], std::nothrow);
  }
}

TEST(MemoryManager, AFailedThrowingNewThrowsAndTheNoThrowFormReturnsNull)
{
  // The throwing forms print a report before they throw, so capturing starts ahead of them.
  testing::internal::CaptureStdout();
  EXPECT_THROW((void)::operator new(kTooBig), std::bad_alloc);
  EXPECT_THROW((void)::operator new[](kTooBig), std::bad_alloc);
  // The size is small here; it is the alignment of 1 MiB that gets refused.
  EXPECT_THROW((void)::operator new(64, std::align_val_t(size_t(1) << 20)), std::bad_alloc);
  EXPECT_EQ(::operator new(kTooBig, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](kTooBig, std::nothrow), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Allocation happend at: Line:0 in Overloaded New\n"), std::string::npos);
  EXPECT_NE(out.find("Allocation happend at: Line:0 in Overloaded New[]\n"), std::string::npos);
  EXPECT_NE(out.find("MemoryLabel: NewDelete\n"), std::string::npos);
}

TEST(MemoryManager, HugeRequestsFailWithoutWrappingAndLeaveTheOldBlock)
{
  testing::internal::CaptureStdout();
  // 4 GiB is 2^32, which would become 0 if cut to 32 bits, and 4 GiB + 8 would become 8. Near
  // SIZE_MAX, adding a header or padding would wrap round to a tiny size. Each of these would then
  // seem to succeed with a block far too small.
  for (size_t size : {size_t(4) << 30, (size_t(4) << 30) + 8, SIZE_MAX, SIZE_MAX - 15})
    EXPECT_EQ(AllocateWithLabel(size, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
  std::string quiet = testing::internal::GetCapturedStdout();
  EXPECT_EQ(quiet, "");   // may-fail requests are not reported

  char* p = static_cast<char*>(ENGINE_MALLOC(kMemDefault, 32));
  std::memset(p, 0x5A, 32);
  testing::internal::CaptureStdout();
  // The result is not assigned to p, because on failure the caller still owns the old block and
  // has to free it.
  EXPECT_EQ(ENGINE_REALLOC(kMemDefault, p, size_t(4) << 30), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Trying to allocate: 4294967296B with 16 alignment. MemoryLabel: Default\n"), std::string::npos);
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(p[i], 0x5A);
  ENGINE_FREE(kMemDefault, p);
}

TEST(MemoryManager, TheOutOfMemoryReportListsItsLinesInOrder)
{
  testing::internal::CaptureStdout();
  void* p = AllocateWithLabel(kTooBig, 16, kMemTexture, 0, "SomeFile.cpp", 42);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p, nullptr);

  // The size is kTooBig in decimal, and the file and line are the ones passed to the call.
  const std::string head =
    "Could not allocate memory: System out of memory!\n"
    "Trying to allocate: 1099511627776B with 16 alignment. MemoryLabel: Texture\n"
    "Allocation happend at: Line:42 in SomeFile.cpp\n"
    "Memory overview\n\n";
  // Compares from offset 0, so nothing may be printed ahead of the report.
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;

  // One line per allocator in registration order, the size table header after the
  // failed label's allocator (ALLOC_GFX) and nowhere else.
  const char* order[] = {"\n[ ALLOC_TEMP_THREAD ] used: ", "\n[ ALLOC_DEFAULT ] used: ", "\n[ ALLOC_GFX ] used: ",
    "Size           |  Num Used|  Num Free|\n", "\n[ ALLOC_TYPETREE ] used: ", "\n[ ALLOC_CACHEOBJECTS ] used: ", "\n[ ALLOC_PROFILER ] used: "};
  // Each search starts behind the previous match, which is what enforces the order. The head ends
  // in a blank line and the first piece brings its own newline, so three newlines follow "Memory
  // overview".
  size_t at = head.size();
  for (const char* piece : order)
  {
    size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found + std::strlen(piece);
  }
  // The report appears twice in the output, so the table header must occur exactly twice: the next
  // match after the first has to be the last one as well.
  size_t firstTable = out.find("Size           |");
  EXPECT_EQ(out.find("Size           |", firstTable + 1) , out.rfind("Size           |"));

  // The whole text is printed plain, then logged as an entry from the manager.
  std::string report = out.substr(0, out.find("\n[ ALLOC_PROFILER ]"));
  // Starting at 1 skips the plain copy at offset 0 and finds the logged one.
  size_t second = out.find("Could not allocate memory", 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(out.compare(second, report.size(), report), 0);
  EXPECT_NE(out.find("(Filename: ", second), std::string::npos);
  EXPECT_NE(out.find("MemoryManager.cpp Line: ", second), std::string::npos);

  EngineString overview;
  GetMemoryManager().DescribeMemoryOverview(overview, kMemTexture);
  // rfind with position 0 tries only the start of the string, so this is a starts-with check.
  EXPECT_EQ(overview.rfind("Memory overview\n\n\n[ ALLOC_TEMP_THREAD ] used: ", 0), 0u);
  EXPECT_NE(overview.find(" | reserved: 0B \n"), std::string::npos);
}

TEST(MemoryManager, OverviewLineShowsTheStatistics)
{
  std::thread([] {
    GetMemoryManager().ThreadInitialize(0x20000);
    void* p = ENGINE_MALLOC(kMemSTLTemp, 1234);
    EngineString overview;
    GetMemoryManager().DescribeMemoryOverview(overview, kMemSTLTemp);
    // 1234 is the requested size and 131072 is 0x20000, the size given to ThreadInitialize. The
    // size table header follows directly because this label's own allocator is the one being
    // described.
    EXPECT_NE(overview.find("\n[ ALLOC_TEMP_THREAD ] used: 1234B | peak: 0B | reserved: 131072B \nSize           |"), std::string::npos) << overview;
    ENGINE_FREE(kMemSTLTemp, p);
    GetMemoryManager().ThreadCleanup();
  }).join();
}

TEST(MemoryManager, UnknownAndFreedPointersAreNeverHandedToTheCRuntime)
{
  testing::internal::CaptureStdout();
  // Memory that no allocator has handed out, so the manager must recognise it as foreign by
  // looking it up.
  alignas(16) char onStack[64];
  FreeWithLabel(onStack, kMemDefault);   // a real free() would abort under ASan
  void* p = ENGINE_MALLOC(kMemDefault, 48);
  ENGINE_FREE(kMemDefault, p);
  if (!ENGINE_ASAN)
    ENGINE_FREE(kMemDefault, p);         // double free: the sanitizer build reports it and dies
  // With no owner there is no old size to copy from, so the reallocation is refused with null.
  EXPECT_EQ(ReallocateWithLabel(onStack, 100, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FreeWithLabel: the memory at "), std::string::npos);
  EXPECT_NE(out.find("ReallocateWithLabel: the memory at "), std::string::npos);
  // An unknown pointer has its own message and must not be mistaken for a shortage of memory.
  EXPECT_EQ(out.find("Could not allocate memory"), std::string::npos);
}

TEST(MemoryManager, ReportAllocationFailurePassesAPointerThrough)
{
  int x = 0;
  testing::internal::CaptureStdout();
  // Only null counts as a failure, so callers can wrap an allocation in this call and use what it
  // returns.
  EXPECT_EQ(ReportAllocationFailure(&x, 8, 8, kMemDefault, __FILE__, __LINE__), &x);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MemoryManager, ContainersKeepTheirLabel)
{
  // The label travels inside the allocator object, and the vector hands it on to each later
  // growth.
  std::vector<int, STLAllocator<int> > tree{STLAllocator<int>(kMemTypeTree)};
  tree.resize(100);
  EXPECT_TRUE(Named("ALLOC_TYPETREE")->Contains(tree.data()));

  // 100 characters are too many for a string's internal buffer. A short text would sit inside the
  // object itself, and Contains would not find it.
  EngineString text(100, 'x');
  EXPECT_EQ(text.get_allocator().GetLabel(), kMemSTL);
  EXPECT_TRUE(Named("ALLOC_DEFAULT")->Contains(text.data()));
  EngineString cached = MakeEngineString(std::string(200, 'y'), kMemFile);
  // Copy construction takes over the source's allocator and with it the label, so the copy's
  // characters come from the same place.
  EngineString copy = cached;
  EXPECT_EQ(copy.get_allocator().GetLabel(), kMemFile);
  EXPECT_TRUE(Named("ALLOC_CACHEOBJECTS")->Contains(copy.data()));
  // Containers rebind their allocator to other element types, so converting from the char version
  // must keep the label.
  std::vector<double, STLAllocator<double> > rebound{STLAllocator<double>(STLAllocator<char>(kMemGeometry))};
  EXPECT_EQ(rebound.get_allocator().GetLabel(), kMemGeometry);
}

TEST(MemoryManager, BlocksMayBeFreedOnAnotherThread)
{
  std::vector<void*> blocks(2000);
  // Sizes run from 16 to 315 bytes. The join ensures that the vector is completely filled before
  // any freeing thread reads it.
  std::thread([&] {
    for (size_t i = 0; i < blocks.size(); ++i)
      blocks[i] = ENGINE_MALLOC(kMemGeometry, 16 + i % 300);
  }).join();
  std::vector<std::thread> freers;
  for (int t = 0; t < 4; ++t)
    freers.emplace_back([&, t] {
      // Thread t takes the slots t, t + 4, t + 8 and so on, 500 each, so no block is freed twice
      // and the threads share no slot. t is captured by value because the loop goes on changing
      // it.
      for (size_t i = t; i < blocks.size(); i += 4)
        ENGINE_FREE(kMemGeometry, blocks[i]);
    });
  for (std::thread& t : freers)
    t.join();
  for (void* p : blocks)
    EXPECT_FALSE(Named("ALLOC_GFX")->Contains(p));
}

namespace
{
// Runs while the failure report is being logged. Its own request carries no may-fail option, so
// outside a report it would be reported as well.
void AllocatingListener(LogType, const char*, va_list)
{
  // An allocation failing while the report is being written must not start a
  // second report (and must not crash).
  void* p = AllocateWithLabel(kTooBig, 16, kMemDefault, kAllocateOptionNone, "Listener.cpp", 1);
  EXPECT_EQ(p, nullptr);
}

// Moves on by one character after each match, so overlapping matches would count too.
size_t CountOf(const std::string& text, const std::string& piece)
{
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}
}

TEST(MemoryManager, AFailureInsideTheReportDoesNotReportAgain)
{
  AddLogListener(AllocatingListener);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AllocateWithLabel(kTooBig, 16, kMemDefault, kAllocateOptionNone, "Outer.cpp", 9), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  // Removed before the checks so that log output from later tests does not call the listener
  // again.
  ClearLogListeners();
  // Once printed plain and once as the log entry; nothing from the listener.
  EXPECT_EQ(CountOf(out, "Could not allocate memory: System out of memory!\n"), 2u);
  EXPECT_EQ(out.find("Listener.cpp"), std::string::npos);
}

// Labels above the built-in ones reach an allocator only through the custom-label
// map, which start-up made empty.
TEST(MemoryManagerCustomLabels, ARegisteredLabelIsServedAndFoundByItsAllocatorUntilRemoved)
{
  MemoryManager& manager = GetMemoryManager();
  const MemoryLabel custom = 200;
  EXPECT_EQ(manager.GetAllocator(custom), nullptr);
  // Only labels above the built-in range go into the map; a built-in one is turned down with
  // false.
  EXPECT_FALSE(manager.RegisterCustomLabelAllocator(kMemDefault, nullptr)) << "built-in labels stay in the table";

  // The map refers to this local heap by address, so the label has to be taken out again before
  // the heap goes out of scope.
  ZentuDefaultAllocator heap("TEST_CUSTOM_HEAP");
  ASSERT_TRUE(manager.RegisterCustomLabelAllocator(custom, &heap));
  EXPECT_EQ(manager.GetAllocator(custom), &heap);
  void* block = heap.Allocate(64, 16);
  ASSERT_NE(block, nullptr);
  // The block came straight from the heap without any label, so the search by address must cover
  // the registered custom allocators too.
  EXPECT_EQ(manager.FindAllocatorContaining(block), &heap);
  heap.Deallocate(block);

  // Registering null removes the entry, and the label is back to having no allocator.
  ASSERT_TRUE(manager.RegisterCustomLabelAllocator(custom, nullptr));
  EXPECT_EQ(manager.GetAllocator(custom), nullptr);
  EXPECT_EQ(manager.GetAllocator(-3), nullptr);
}
