#pragma once
// Labelled allocation entry points. Every engine allocation goes through these;
// the caller's file and line only ever appear in the out-of-memory report.

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"

class EngineAllocator;
class TempThreadAllocator;
template<class T, MemoryLabel DefaultLabel> class STLAllocator;

enum AllocateOptions
{
  kAllocateOptionNone = 0,
  kAllocateOptionReturnNullIfOutOfMemory = 1   // may fail: no report
};

constexpr size_t kDefaultMemoryAlignment = 16;

void* AllocateWithLabel(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line);
void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line);
void FreeWithLabel(void* ptr, MemoryLabel label);
void* NewWithLabel(size_t size, MemoryLabel label, const char* file, int line);
// Allocations and reallocations the calling thread has asked the manager for (global
// new included): a path that leaves it unchanged allocated nothing.
uint64_t GetThreadAllocationCount();

#define ENGINE_MALLOC(label, size) AllocateWithLabel((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ENGINE_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ENGINE_REALLOC(label, ptr, size) ReallocateWithLabel((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ENGINE_REALLOC_ALIGNED(label, ptr, size, align) ReallocateWithLabel((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ENGINE_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Labelled object creation. Returns null (and constructs nothing) when the memory
// could not be had; the failure has been reported by then.
template<class T, class... Args>
T* NewObjectWithLabel(MemoryLabel label, const char* file, int line, Args&&... args)
{
  void* mem = AllocateWithLabel(sizeof(T), alignof(T) > 8 ? alignof(T) : 8, label, kAllocateOptionNone, file, line);
  if (mem == nullptr)
    return nullptr;
  return new (mem) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteObjectWithLabel(T* object, MemoryLabel label)
{
  if (object == nullptr)
    return;
  object->~T();
  FreeWithLabel(const_cast<void*>(static_cast<const void*>(object)), label);
}

#define ENGINE_NEW(T, label, ...) NewObjectWithLabel<T>((label), __FILE__, __LINE__ __VA_OPT__(,) __VA_ARGS__)
#define ENGINE_DELETE(ptr, label) DeleteObjectWithLabel((ptr), (label))

// Runs the out-of-memory report for a null ptr (and returns null); a non-null ptr
// is returned unchanged.
void* ReportAllocationFailure(void* ptr, size_t size, size_t alignment, MemoryLabel label, const char* file, int line);

// Routes every label to one of its allocators. Made in static storage by the first
// allocation of the process and never destroyed.
class MemoryManager
{
public:
  static constexpr int kMaxAllocators = 16;

  MemoryManager();

  // The allocator serving label; temporary labels on a thread without its own stack
  // allocator get the Default label's allocator. Null for labels without one.
  EngineAllocator* GetAllocator(MemoryLabel label);
  // The first allocator, in registration order, that holds ptr; null when none does.
  EngineAllocator* FindAllocatorContaining(const void* ptr);

  // Gives the calling thread its own stack allocator for temporary memory (nothing
  // when it has one already) and takes it away again.
  void ThreadInitialize(size_t blockSize);
  void ThreadCleanup();
  void FrameMaintenance() {}

  // Appends the memory overview, with the size table after label's allocator.
  void DescribeMemoryOverview(std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemSTL> >& text, MemoryLabel label);

  int GetAllocatorCount() const { return m_AllocatorCount; }
  EngineAllocator* GetAllocatorAt(int index) const { return index >= 0 && index < m_AllocatorCount ? m_Allocators[index] : nullptr; }
  TempThreadAllocator* GetTempThreadAllocator() const { return m_TempThreadAllocator; }
  // The allocator with this name ("ALLOC_DEFAULT", ...), null when none.
  EngineAllocator* GetAllocatorNamed(const char* name) const;

  // The custom-label map: labels above 146 routed to further allocators. Made by
  // start-up initialisation and released at exit after every other global; the
  // player registers nothing. Registration happens before other threads allocate
  // with the label; null unregisters. False for a built-in or negative label.
  bool RegisterCustomLabelAllocator(MemoryLabel label, EngineAllocator* allocator);
  void CreateCustomLabelMap();
  void ReleaseCustomLabelMap();

  // Used while the manager is made.
  void RegisterAllocator(EngineAllocator* allocator);
  void SetTempThreadAllocator(TempThreadAllocator* allocator) { m_TempThreadAllocator = allocator; }
  void SetLabelAllocator(MemoryLabel label, EngineAllocator* allocator);

private:
  TempThreadAllocator* m_TempThreadAllocator;
  EngineAllocator* m_Allocators[kMaxAllocators];
  int m_AllocatorCount;
  EngineAllocator* m_LabelAllocators[kMemLabelCount];
  struct CustomLabelMap;
  CustomLabelMap* m_CustomLabels = nullptr;
};

MemoryManager& GetMemoryManager();
