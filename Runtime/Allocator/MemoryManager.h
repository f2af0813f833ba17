#pragma once
// Labelled allocation entry points. Every engine allocation goes through these;
// the caller's file and line only ever appear in the out-of-memory report.

#include <cstddef>
#include <new>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"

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
