#include "Runtime/Allocator/MemoryManager.h"
#include <atomic>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TempThreadAllocator.h"
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Runtime/Allocator/SanitizerHooks.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------
// The manager and its six allocators live in static storage: the first
// allocation happens during static initialisation, before any heap is usable.

namespace
{
template<class T> struct alignas(T) StaticStorage { unsigned char bytes[sizeof(T)]; };

StaticStorage<MemoryManager> s_ManagerStorage;
StaticStorage<TempThreadAllocator> s_TempThreadStorage;
StaticStorage<ZentuDefaultAllocator> s_HeapStorage[5];

std::atomic<MemoryManager*> s_Manager{nullptr};
// The manager's base-label allocators, for the entry point's direct path; written
// before the manager is published.
EngineAllocator* s_BaseLabelAllocators[kMemBaseLabelCount] = {};
std::atomic<bool> s_ManagerBeingMade{false};

MemoryManager* MakeManager()
{
  InitializeMemoryLabelIDs();
  MemoryManager* manager = new (s_ManagerStorage.bytes) MemoryManager();
  TempThreadAllocator* temp = new (s_TempThreadStorage.bytes) TempThreadAllocator("ALLOC_TEMP_THREAD");
  manager->SetTempThreadAllocator(temp);
  manager->RegisterAllocator(temp);
  static const char* const kHeapNames[5] = {"ALLOC_DEFAULT", "ALLOC_GFX", "ALLOC_TYPETREE", "ALLOC_CACHEOBJECTS", "ALLOC_PROFILER"};
  EngineAllocator* heaps[5];
  for (int i = 0; i < 5; ++i)
  {
    heaps[i] = new (s_HeapStorage[i].bytes) ZentuDefaultAllocator(kHeapNames[i]);
    manager->RegisterAllocator(heaps[i]);
  }
  for (MemoryLabel label = 0; label < kMemBaseLabelCount; ++label)
    manager->SetLabelAllocator(label, heaps[0]);
  for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
    manager->SetLabelAllocator(label, heaps[1]);
  manager->SetLabelAllocator(kMemTypeTree, heaps[2]);
  for (MemoryLabel label : {kMemTextureCache, kMemSerialization, kMemFile})
    manager->SetLabelAllocator(label, heaps[3]);
  for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
    manager->SetLabelAllocator(label, heaps[4]);
  for (MemoryLabel label = kMemLabelSeperator; label < kMemLabelCount; ++label)
    manager->SetLabelAllocator(label, temp);
  return manager;
}

// The first start-up initialiser makes the manager (it is never released) and
// reports a temporary allocator left without its thread-local slot.
bool InitializeMemoryManagerAtStartup()
{
  MemoryManager& manager = GetMemoryManager();
  manager.CreateCustomLabelMap();
  return manager.GetTempThreadAllocator()->HasSlot();
}
// The first initialiser, so its release (the custom-label map) runs last.
void ReleaseMemoryManagerAtExit()
{
  GetMemoryManager().ReleaseCustomLabelMap();
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(MemoryManager, kRuntimeInitializeMemoryManager, InitializeMemoryManagerAtStartup, ReleaseMemoryManagerAtExit);

// Guards the report against itself: a report that cannot get memory must not
// report again.
thread_local bool t_InAllocationReport = false;
}

MemoryManager& GetMemoryManager()
{
  MemoryManager* manager = s_Manager.load(std::memory_order_acquire);
  if (__builtin_expect(manager != nullptr, 1))
    return *manager;
  // Made during static initialisation on one thread; the flag only keeps an
  // unexpected second thread from making it twice.
  bool expected = false;
  if (s_ManagerBeingMade.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
  {
    manager = MakeManager();
    s_Manager.store(manager, std::memory_order_release);
    return *manager;
  }
  while ((manager = s_Manager.load(std::memory_order_acquire)) == nullptr)
  {
  }
  return *manager;
}

MemoryManager::MemoryManager() : m_TempThreadAllocator(nullptr), m_Allocators{}, m_AllocatorCount(0), m_LabelAllocators{} {}

struct MemoryManager::CustomLabelMap
{
  std::map<MemoryLabel, EngineAllocator*, std::less<MemoryLabel>, STLAllocator<std::pair<const MemoryLabel, EngineAllocator*>, kMemDefault> > map;
};

void MemoryManager::CreateCustomLabelMap()
{
  if (m_CustomLabels == nullptr)
    m_CustomLabels = new (AllocateWithLabel(sizeof(CustomLabelMap), alignof(CustomLabelMap), kMemDefault, kAllocateOptionNone, __FILE__, __LINE__)) CustomLabelMap();
}

void MemoryManager::ReleaseCustomLabelMap()
{
  if (m_CustomLabels == nullptr)
    return;
  CustomLabelMap* map = m_CustomLabels;
  m_CustomLabels = nullptr;
  map->~CustomLabelMap();
  FreeWithLabel(map, kMemDefault);
}

bool MemoryManager::RegisterCustomLabelAllocator(MemoryLabel label, EngineAllocator* allocator)
{
  if (label < kMemLabelCount || m_CustomLabels == nullptr)
    return false;
  if (allocator == nullptr)
    m_CustomLabels->map.erase(label);
  else
    m_CustomLabels->map[label] = allocator;
  return true;
}

void MemoryManager::RegisterAllocator(EngineAllocator* allocator)
{
  if (m_AllocatorCount < kMaxAllocators)
    m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::SetLabelAllocator(MemoryLabel label, EngineAllocator* allocator)
{
  if (label >= 0 && label < kMemLabelCount)
    m_LabelAllocators[label] = allocator;
  if (label >= 0 && label < kMemBaseLabelCount && this == reinterpret_cast<MemoryManager*>(s_ManagerStorage.bytes))
    s_BaseLabelAllocators[label] = allocator;
}

EngineAllocator* MemoryManager::GetAllocatorNamed(const char* name) const
{
  for (int i = 0; i < m_AllocatorCount; ++i)
    if (std::strcmp(m_Allocators[i]->GetName(), name) == 0)
      return m_Allocators[i];
  return nullptr;
}

EngineAllocator* MemoryManager::GetAllocator(MemoryLabel label)
{
  if (label < 0)
    return nullptr;
  if (label >= kMemLabelCount)
  {
    if (m_CustomLabels == nullptr)
      return nullptr;
    auto it = m_CustomLabels->map.find(label);
    return it != m_CustomLabels->map.end() ? it->second : nullptr;
  }
  EngineAllocator* allocator = m_LabelAllocators[label];
  if (allocator == m_TempThreadAllocator && m_TempThreadAllocator->GetCurrentThreadAllocator() == nullptr)
    return m_LabelAllocators[kMemDefault];
  return allocator;
}

EngineAllocator* MemoryManager::FindAllocatorContaining(const void* ptr)
{
  for (int i = 0; i < m_AllocatorCount; ++i)
    if (m_Allocators[i]->Contains(ptr))
      return m_Allocators[i];
  if (m_CustomLabels != nullptr)
    for (const auto& [label, allocator] : m_CustomLabels->map)
      if (allocator->Contains(ptr))
        return allocator;
  return nullptr;
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
  if (m_TempThreadAllocator->GetCurrentThreadAllocator() != nullptr)
    return;
  StackAllocator* stack = new StackAllocator(blockSize, "ALLOC_TEMP_THREAD");
  m_TempThreadAllocator->SetCurrentThreadAllocator(stack);
}

void MemoryManager::ThreadCleanup()
{
  StackAllocator* stack = m_TempThreadAllocator->SetCurrentThreadAllocator(nullptr);
  delete stack;
}

namespace
{
void AppendFormat(EngineString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(EngineString& text, const char* format, ...)
{
  char buffer[10240];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0)
    return;
  if (n >= (int)sizeof(buffer))
    n = (int)sizeof(buffer) - 1;
  text.append(buffer, (size_t)n);
}
}

void MemoryManager::DescribeMemoryOverview(EngineString& text, MemoryLabel label)
{
  AppendFormat(text, "Memory overview\n\n");
  EngineAllocator* labelAllocator = GetAllocator(label);
  for (int i = 0; i < m_AllocatorCount; ++i)
  {
    EngineAllocator* allocator = m_Allocators[i];
    AppendFormat(text, "\n[ %s ] used: %lluB | peak: %lluB | reserved: %lluB \n", allocator->GetName(),
      (unsigned long long)allocator->GetUsedBytes(), (unsigned long long)allocator->GetPeakUsedBytes(),
      (unsigned long long)allocator->GetReservedBytes());
    if (allocator != labelAllocator)
      continue;
    int freeCounts[30] = {}, usedCounts[30] = {};
    allocator->GetFreeBlockHistogram(freeCounts, 30);
    allocator->GetUsedBlockHistogram(usedCounts, 30);
    AppendFormat(text, "%-15s|%10s|%10s|\n", "Size", "Num Used", "Num Free");
    for (int j = 0; j < 29; ++j)
    {
      if (usedCounts[j] == 0 && freeCounts[j] == 0)
        continue;
      AppendFormat(text, "%7u-%-7u|%10u|%10u|\n", 1u << j, (1u << (j + 1)) - 1, (unsigned)usedCounts[j], (unsigned)freeCounts[j]);
    }
  }
}

void* ReportAllocationFailure(void* ptr, size_t size, size_t alignment, MemoryLabel label, const char* file, int line)
{
  if (ptr != nullptr || t_InAllocationReport)
    return ptr;
  t_InAllocationReport = true;
  MemoryManager& manager = GetMemoryManager();
  try
  {
    EngineString text{STLAllocator<char>(kMemMemoryProfilerStringTemp)};
    text.reserve(30720);
    AppendFormat(text, "Could not allocate memory: System out of memory!\n");
    AppendFormat(text, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, (int)alignment, GetMemoryLabelName(label));
    AppendFormat(text, "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    manager.DescribeMemoryOverview(text, label);
    ConsolePrintf("%s", text.c_str());
    WriteLogEntry(text.c_str(), 0, __FILE__, __LINE__, kLogModeAllocatorFailure, 0);
  }
  catch (...)
  {
    // Not even the report's own memory could be had: say the essentials from the stack.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer),
      "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %d alignment. MemoryLabel: %s\nAllocation happend at: Line:%d in %s\n",
      size, (int)alignment, GetMemoryLabelName(label), line, file ? file : "");
    ConsolePrintf("%s", buffer);
    WriteLogEntry(buffer, 0, __FILE__, __LINE__, kLogModeAllocatorFailure, 0);
  }
  t_InAllocationReport = false;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Entry points.

namespace
{
inline EngineAllocator* AllocatorForLabel(MemoryManager& manager, MemoryLabel label)
{
  EngineAllocator* allocator = manager.GetAllocator(label);
  // A label without an allocator is served by the default one, so its blocks are
  // still found (and freed) through Contains.
  return allocator != nullptr ? allocator : manager.GetAllocator(kMemDefault);
}

void ReportUnknownPointer(const char* what, const void* ptr)
{
  char buffer[160];
  std::snprintf(buffer, sizeof(buffer), "%s: the memory at %p belongs to no allocator (freed already or not from the engine); left alone", what, ptr);
  WriteLogEntry(buffer, 0, __FILE__, __LINE__, kLogModeError, 0);
}
}

namespace
{
// The calling thread's stack allocator as the temporary allocator's thread-local
// cache holds it, or null (take the full path). The manager's temporary allocator
// always lives in s_TempThreadStorage, and the cache names it only once this
// thread has set it, so neither the manager pointer nor the slot is read here.
inline StackAllocator* CachedThreadStackAllocator()
{
  const TempThreadAllocatorCache& cache = t_TempThreadAllocatorCache;
  return cache.owner == reinterpret_cast<const TempThreadAllocator*>(s_TempThreadStorage.bytes) ? cache.stack : nullptr;
}

__attribute__((noinline)) void* AllocateWithLabelSlow(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line)
{
  MemoryManager& manager = GetMemoryManager();
  if (size == 0)
    return nullptr;
  void* ptr;
  StackAllocator* stack;
  if (IsTempLabel(label) && (stack = manager.GetTempThreadAllocator()->GetCurrentThreadAllocator()) != nullptr)
    ptr = stack->Allocate(size, alignment);
  else
    ptr = AllocatorForLabel(manager, label)->Allocate(size, alignment);
  if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    ReportAllocationFailure(nullptr, size, alignment, label, file, line);
  return ptr;
}

// A base label's allocator does not depend on the thread and is fixed once the
// manager exists: straight to it, with the full path's report on failure.
__attribute__((noinline)) void* AllocateWithBaseLabel(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line)
{
  MemoryManager* manager = s_Manager.load(std::memory_order_acquire);
  EngineAllocator* allocator = manager != nullptr ? s_BaseLabelAllocators[label] : nullptr;
  if (__builtin_expect(allocator == nullptr || allocator == manager->GetTempThreadAllocator(), 0))
    return AllocateWithLabelSlow(size, alignment, label, options, file, line);
  void* ptr = allocator->Allocate(size, alignment);
  if (__builtin_expect(ptr != nullptr, 1) || size == 0)
    return ptr;
  if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    ReportAllocationFailure(nullptr, size, alignment, label, file, line);
  return nullptr;
}
}

namespace
{
  // What the calling thread asked for: a thread's own count needs no atomic.
  thread_local uint64_t t_ThreadAllocationCount = 0;
}

uint64_t GetThreadAllocationCount()
{
  return t_ThreadAllocationCount;
}

void* AllocateWithLabel(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line)
{
  ++t_ThreadAllocationCount;
  // Temporary memory goes straight to the thread's stack allocator, a base
  // label's to its allocator; everything else (and every failure) takes the full path.
  // The fast path makes no call of its own (anything it cannot serve is handed on
  // as a tail call), so it needs no stack frame.
  if (IsTempLabel(label) && size != 0)
  {
    if (StackAllocator* stack = CachedThreadStackAllocator())
    {
      if (void* ptr = stack->TryAllocateInBlock(size, alignment))
        return ptr;
    }
  }
  else if (static_cast<unsigned>(label) < unsigned(kMemBaseLabelCount))
    return AllocateWithBaseLabel(size, alignment, label, options, file, line);
  return AllocateWithLabelSlow(size, alignment, label, options, file, line);
}

void* NewWithLabel(size_t size, MemoryLabel label, const char* file, int line)
{
  return AllocateWithLabel(size, 8, label, kAllocateOptionNone, file, line);
}

namespace
{
__attribute__((noinline)) void FreeWithLabelSlow(void* ptr, MemoryLabel label)
{
  MemoryManager& manager = GetMemoryManager();
  if (ptr == nullptr)
    return;
  if (IsTempLabel(label))
  {
    StackAllocator* stack = manager.GetTempThreadAllocator()->GetCurrentThreadAllocator();
    if (stack != nullptr && stack->Contains(ptr))
    {
      stack->Deallocate(ptr);
      return;
    }
  }
  EngineAllocator* first = AllocatorForLabel(manager, label);
  if (first->TryDeallocate(ptr))
    return;
  for (int i = 0; i < manager.GetAllocatorCount(); ++i)
  {
    EngineAllocator* allocator = manager.GetAllocatorAt(i);
    if (allocator != first && allocator->TryDeallocate(ptr))
      return;
  }
  // Every block the engine hands out is known to its allocator from the first
  // allocation of the process on, so this is a double free or foreign memory:
  // giving it to the C runtime could corrupt its heap. A sanitizer build has the
  // sanitizer describe it first (a block freed twice is in its quarantine).
  ReportBadFreeToSanitizer(ptr);
  ReportUnknownPointer("FreeWithLabel", ptr);
}
}


void FreeWithLabel(void* ptr, MemoryLabel label)
{
  if (IsTempLabel(label))
  {
    StackAllocator* stack = CachedThreadStackAllocator();
    if (stack != nullptr && stack->TryReleaseTop(ptr))
      return;
  }
  FreeWithLabelSlow(ptr, label);
}

void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line)
{
  ++t_ThreadAllocationCount;
  MemoryManager& manager = GetMemoryManager();
  if (ptr == nullptr)
    return AllocateWithLabel(size, alignment, label, options, file, line);
  if (size == 0)
  {
    FreeWithLabel(ptr, label);
    return nullptr;
  }
  EngineAllocator* allocator = AllocatorForLabel(manager, label);
  if (!allocator->Contains(ptr))
    allocator = manager.FindAllocatorContaining(ptr);
  if (allocator == nullptr)
  {
    ReportUnknownPointer("ReallocateWithLabel", ptr);
    return nullptr;
  }
  void* result = allocator->Reallocate(ptr, size, alignment);
  if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    ReportAllocationFailure(nullptr, size, alignment, label, file, line);
  return result;
}
