#pragma once
// Thread-local storage slots (TlsAlloc/TlsGetValue/TlsSetValue/TlsFree). A slot
// holds one pointer per thread, null until the thread sets it. Allocating a slot
// never goes through the engine's operator new, so the memory manager may use it.

typedef unsigned int ThreadLocalSlot;
constexpr ThreadLocalSlot kInvalidThreadLocalSlot = 0xFFFFFFFFu;

// kInvalidThreadLocalSlot when the system has no slot left.
ThreadLocalSlot AllocateThreadLocalSlot();
void FreeThreadLocalSlot(ThreadLocalSlot slot);
void* GetThreadLocalValue(ThreadLocalSlot slot);
// False when the value could not be stored.
bool SetThreadLocalValue(ThreadLocalSlot slot, void* value);
