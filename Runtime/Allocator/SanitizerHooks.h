#pragma once
// What the allocators tell AddressSanitizer about their blocks. In builds without
// it every hook is empty and ENGINE_ASAN is 0.
//
// With it, a block's header and alignment gap are poisoned (the allocators read
// and write them through the unchecked copies below), released temporary memory is
// poisoned again, and the default heap hands each block to the C runtime sized
// exactly, so the sanitizer's own guard zones follow every block.

#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ASAN 1
#endif
#endif
#ifndef ENGINE_ASAN
#define ENGINE_ASAN 0
#endif

#if ENGINE_ASAN
// The sanitizer's public interface, declared here so no back-end header is needed.
extern "C" {
void __asan_poison_memory_region(void const volatile* addr, size_t size);
void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
int __asan_address_is_poisoned(void const volatile* addr);
}
#endif

inline void PoisonForSanitizer(const void* address, size_t size)
{
#if ENGINE_ASAN
  if (size != 0)
    __asan_poison_memory_region(address, size);
#else
  (void)address;
  (void)size;
#endif
}

inline void UnpoisonForSanitizer(const void* address, size_t size)
{
#if ENGINE_ASAN
  if (size != 0)
    __asan_unpoison_memory_region(address, size);
#else
  (void)address;
  (void)size;
#endif
}

#if ENGINE_ASAN
// Byte by byte through volatile pointers: neither instrumented nor turned into a
// library call the sanitizer intercepts.
__attribute__((no_sanitize_address, noinline)) inline void CopyUnchecked(void* to, const void* from, size_t size)
{
  volatile unsigned char* out = static_cast<volatile unsigned char*>(to);
  const volatile unsigned char* in = static_cast<const volatile unsigned char*>(from);
  for (size_t i = 0; i < size; ++i)
    out[i] = in[i];
}
#else
inline void CopyUnchecked(void* to, const void* from, size_t size) { std::memcpy(to, from, size); }
#endif

// A freed or guarded address the engine was asked to free: a read of it makes the
// sanitizer report the block with the places it was allocated and freed.
inline void ReportBadFreeToSanitizer(const void* address)
{
#if ENGINE_ASAN
  if (address != nullptr && __asan_address_is_poisoned(address))
    (void)*static_cast<const volatile unsigned char*>(address);
#else
  (void)address;
#endif
}
