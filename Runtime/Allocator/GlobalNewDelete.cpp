// The process's global allocation functions, all forms, over the memory manager
// under the label NewDelete.
#include <new>
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* NewThrowing(size_t size, size_t alignment, const char* file)
{
  GetMemoryManager();   // fills the label IDs on the very first call
  if (size == 0)
    size = 4;
  void* ptr = AllocateWithLabel(size, alignment, g_MemoryLabelIDs[kMemNewDelete], kAllocateOptionNone, file, 0);
  while (ptr == nullptr)
  {
    // Reported already; a constructor must never run on null, so give the
    // new-handler its chance and otherwise throw.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
    ptr = AllocateWithLabel(size, alignment, g_MemoryLabelIDs[kMemNewDelete], kAllocateOptionReturnNullIfOutOfMemory, file, 0);
  }
  return ptr;
}

void* NewNoThrow(size_t size, size_t alignment, const char* file) noexcept
{
  if (size == 0)
    return nullptr;
  try
  {
    return NewThrowing(size, alignment, file);
  }
  catch (...)
  {
    return nullptr;
  }
}

inline void Delete(void* ptr) noexcept { FreeWithLabel(ptr, g_MemoryLabelIDs[kMemNewDelete]); }

// The compiler allocates every type aligned up to this with the plain forms and
// may use aligned vector stores on the result.
constexpr size_t kPlainNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

void* operator new(size_t size) { return NewThrowing(size, kPlainNewAlignment, "Overloaded New"); }
void* operator new[](size_t size) { return NewThrowing(size, kPlainNewAlignment, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, kPlainNewAlignment, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, kPlainNewAlignment, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment) { return NewThrowing(size, (size_t)alignment, "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewThrowing(size, (size_t)alignment, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewNoThrow(size, (size_t)alignment, "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewNoThrow(size, (size_t)alignment, "Overloaded New[]"); }

void operator delete(void* ptr) noexcept { Delete(ptr); }
void operator delete[](void* ptr) noexcept { Delete(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { Delete(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { Delete(ptr); }
void operator delete(void* ptr, size_t) noexcept { Delete(ptr); }
void operator delete[](void* ptr, size_t) noexcept { Delete(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { Delete(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { Delete(ptr); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { Delete(ptr); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { Delete(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Delete(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Delete(ptr); }
