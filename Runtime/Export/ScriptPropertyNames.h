#pragma once
// A shader property name from a script, as its int ID. Names of up to 26 units are
// first looked for in small per-thread caches of recent names, by their units;
// short ASCII names are copied onto the stack for the table's lookup; others go through
// the runtime's UTF-8 copy, freed before anything can raise. A null name raises the
// empty NullReferenceException (nothing is owned then).
//
// The hit is inline in the bindings: scripts pass the same literals every frame, and
// the call into a lookup cost as much as the lookup.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyNameGeneration.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

namespace ScriptPropertyNameCache
{
  // An entry counts only when its text equals the string's: the collector may move a
  // string or put another at a freed address, and then the text decides. It remembers
  // the name table's generation, so a table released since never hands out a stale ID.
  // One cache line an entry; property names are rarely longer than its units.
  struct alignas(64) Entry
  {
    std::uint64_t key; // the length, and the table's generation in the high half
    int id;
    mono_unichar2 units[26];
  };
  static_assert(sizeof(Entry) == 64, "one cache line an entry");
  constexpr std::size_t kSize = 64;
  constexpr std::size_t kUnits = sizeof(Entry::units) / sizeof(mono_unichar2);

  // Indexed by the string object's address: a literal is one object, so its slot is
  // known before any of its text is read.
  inline thread_local Entry t_ByAddress[kSize];

  // Objects are at least 8-byte aligned and a string takes more than 16 bytes.
  inline std::size_t AddressSlot(const MonoString* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 4) % kSize; }

  inline std::uint64_t Key(std::size_t length, unsigned generation) { return std::uint64_t(length) | std::uint64_t(generation) << 32; }

  template <class T>
  inline T Load(const unsigned char* p)
  {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }

  // Equal bytes (n even, at least 2) in a few word compares: the last word overlaps
  // the one before it rather than reading past the string's own units.
  inline bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t n)
  {
    if (n >= 8)
    {
      std::uint64_t difference = 0;
      std::size_t i = 0;
      for (; i + 16 < n; i += 8)
        difference |= Load<std::uint64_t>(a + i) ^ Load<std::uint64_t>(b + i);
      difference |= (Load<std::uint64_t>(a + i) ^ Load<std::uint64_t>(b + i)) | (Load<std::uint64_t>(a + n - 8) ^ Load<std::uint64_t>(b + n - 8));
      return difference == 0;
    }
    if (n >= 4)
      return ((Load<std::uint32_t>(a) ^ Load<std::uint32_t>(b)) | (Load<std::uint32_t>(a + n - 4) ^ Load<std::uint32_t>(b + n - 4))) == 0;
    return Load<std::uint16_t>(a) == Load<std::uint16_t>(b);
  }

  inline bool Matches(const Entry& entry, const MonoString* name, std::size_t length, unsigned generation)
  {
    return entry.key == Key(length, generation) &&
           SameBytes(reinterpret_cast<const unsigned char*>(entry.units), reinterpret_cast<const unsigned char*>(name->chars), length * sizeof(mono_unichar2));
  }

  // Everything but a hit by address (null names included).
  int LookUpAndRemember(MonoString* name);
}

// The hit alone: false leaves id alone and asks for ScriptPropertyID.
inline bool TryCachedScriptPropertyID(MonoString* name, int& id)
{
  using namespace ScriptPropertyNameCache;
  if (name == nullptr)
    return false;
  const std::size_t length = std::size_t(name->length);
  if (length - 1 >= kUnits)
    return false;
  const Entry& entry = t_ByAddress[AddressSlot(name)];
  if (!Matches(entry, name, length, ReadFastPropertyNameGeneration()))
    return false;
  id = entry.id;
  return true;
}

inline int ScriptPropertyID(MonoString* name)
{
  int id;
  return TryCachedScriptPropertyID(name, id) ? id : ScriptPropertyNameCache::LookUpAndRemember(name);
}
