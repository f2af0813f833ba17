#include "Runtime/Export/ScriptPropertyNames.h"
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Scripts ask for the same few names every frame; the name table's lookup takes a
  // lock and several ordered-map searches. Entries are keyed by the string's own
  // units, so a hit neither converts nor copies the text. An entry remembers the
  // table's generation, so a table released since never hands out a stale ID.
  struct CachedName
  {
    mono_unichar2 units[31];
    std::uint8_t length;
    int id;
    unsigned generation;
  };
  constexpr size_t kCacheSize = 64;
  constexpr size_t kCachedUnits = sizeof(CachedName::units) / sizeof(mono_unichar2);
  thread_local CachedName t_Cache[kCacheSize];

  // Names mostly share their first unit ('_'): the length, the second, middle and
  // last units tell them apart without a loop over the text.
  size_t Slot(const mono_unichar2* units, size_t length)
  {
    std::uint32_t hash = std::uint32_t(length) * 0x9E3779B1u;
    hash ^= std::uint32_t(units[length > 1 ? 1 : 0]) * 0x85EBCA6Bu;
    hash ^= std::uint32_t(units[length / 2]) * 0xC2B2AE35u;
    hash ^= std::uint32_t(units[length - 1]) * 0x27D4EB2Fu;
    return (hash >> 26) % kCacheSize;
  }

  // Short names: a call of memcmp costs more than the comparison.
  bool SameUnits(const mono_unichar2* a, const mono_unichar2* b, size_t length)
  {
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      if (x != y)
        return false;
    }
    for (; i < length; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }

  int LookUpName(MonoString* name, size_t length)
  {
    if (length < 256)
    {
      char buffer[256];
      if (TryCopyAsciiFromUTF16(buffer, name->chars, length))
      {
        buffer[length] = '\0';
        return FastPropertyName(buffer).index;
      }
    }
    char* utf8 = gMono.mono_string_to_utf8(name);
    const int id = FastPropertyName(utf8 != nullptr ? utf8 : "").index;
    if (utf8 != nullptr)
      gMono.g_free(utf8);
    return id;
  }
}

namespace
{
  // The miss: looked up before the entry changes (the lookup may add to the table).
  __attribute__((noinline)) int LookUpAndRemember(MonoString* name)
  {
    if (name == nullptr)
      RaiseNullReferenceException();
    const size_t length = size_t(name->length);
    if (length == 0 || length > kCachedUnits)
      return LookUpName(name, length);
    const unsigned generation = GetFastPropertyNameGeneration();
    const int id = LookUpName(name, length);
    CachedName& entry = t_Cache[Slot(name->chars, length)];
    std::memcpy(entry.units, name->chars, length * sizeof(mono_unichar2));
    entry.length = std::uint8_t(length);
    entry.id = id;
    entry.generation = generation;
    return id;
  }
}

int ScriptPropertyID(MonoString* name)
{
  if (name != nullptr)
  {
    const size_t length = size_t(name->length);
    if (length - 1 < kCachedUnits)
    {
      const CachedName& entry = t_Cache[Slot(name->chars, length)];
      if (entry.length == length && SameUnits(entry.units, name->chars, length) && entry.generation == GetFastPropertyNameGeneration())
        return entry.id;
    }
  }
  return LookUpAndRemember(name);
}
