#pragma once
// A shader property name from a script, as its int ID. A string passed again and again
// (a literal) is found by its address alone; names of up to 26 units are next looked
// for in a small per-thread cache by their units; short ASCII names are copied onto
// the stack for the table's lookup; others go through the runtime's UTF-8 copy, freed
// before anything can raise. A null name raises the empty NullReferenceException
// (nothing is owned then).
//
// The hit is inline in the bindings: scripts pass the same literals every frame, and
// the call into a lookup cost as much as the lookup.

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/FastPropertyNameGeneration.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

namespace ScriptPropertyNameCache
{
  constexpr std::size_t kSize = 64;

  // A string remembered by its address is pinned by a handle while its entry holds it:
  // it can neither move nor be freed, so another string never appears at that address
  // and the address alone decides (strings do not change). Indexed by that address.
  struct alignas(16) Remembered
  {
    const MonoString* name;
    unsigned generation; // the name table's; 0 never matches, the table starts at 1
    int id;
  };
  inline thread_local Remembered t_ByAddress[kSize];

  // Objects are at least 8-byte aligned and a string takes more than 16 bytes.
  inline std::size_t AddressSlot(const MonoString* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 4) % kSize; }

  // Everything but a hit by address (null names included).
  int LookUpAndRemember(MonoString* name);
}

// The hit alone: false leaves id alone and asks for ScriptPropertyID.
inline bool TryCachedScriptPropertyID(MonoString* name, int& id)
{
  using namespace ScriptPropertyNameCache;
  // A null name finds no entry: empty ones hold null with generation 0.
  const Remembered& entry = t_ByAddress[AddressSlot(name)];
  if (entry.name != name || entry.generation != ReadFastPropertyNameGeneration())
    return false;
  id = entry.id;
  return true;
}

inline int ScriptPropertyID(MonoString* name)
{
  int id;
  return TryCachedScriptPropertyID(name, id) ? id : ScriptPropertyNameCache::LookUpAndRemember(name);
}
