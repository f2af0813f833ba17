#include "Runtime/Export/ScriptPropertyNames.h"
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/FastPropertyNameGeneration.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Scripts ask for the same few names every frame; the name table's lookup takes a
  // lock and several ordered-map searches. Entries are keyed by the string's own
  // units, so a hit neither converts nor copies the text. An entry remembers the
  // table's generation, so a table released since never hands out a stale ID.
  //
  // Two per-thread tables: one indexed by the string object's address (a literal is
  // one object, so its slot is known before any of its text is read) and one by a
  // hash of the text (names built at run time are new objects each time). Either
  // entry counts only when its text equals the string's: the collector may move a
  // string or put another at a freed address, and then the text decides.
  // One cache line an entry; property names are rarely longer than its units.
  struct alignas(64) CachedName
  {
    std::uint64_t key; // the length, and the table's generation in the high half
    int id;
    mono_unichar2 units[26];
  };
  static_assert(sizeof(CachedName) == 64, "one cache line an entry");
  constexpr size_t kCacheSize = 64;
  constexpr size_t kCachedUnits = sizeof(CachedName::units) / sizeof(mono_unichar2);
  thread_local CachedName t_ByAddress[kCacheSize];
  thread_local CachedName t_ByText[kCacheSize];

  // Objects are at least 8-byte aligned and a string takes more than 16 bytes.
  inline size_t AddressSlot(const MonoString* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 4) % kCacheSize; }

  // Names mostly share their first unit ('_'): the length, the second, middle and
  // last units tell them apart without a loop over the text; one multiply mixes them.
  inline size_t TextSlot(const mono_unichar2* units, size_t length)
  {
    const std::uint64_t key = std::uint64_t(length) | std::uint64_t(units[length > 1 ? 1 : 0]) << 16 |
                              std::uint64_t(units[length / 2]) << 32 | std::uint64_t(units[length - 1]) << 48;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 58);
  }

  template <class T>
  inline T Load(const unsigned char* p)
  {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }

  // Equal bytes (n even, at least 2) in a few word compares: the last word overlaps
  // the one before it rather than reading past the string's own units.
  inline bool SameBytes(const unsigned char* a, const unsigned char* b, size_t n)
  {
    if (n >= 8)
    {
      std::uint64_t difference = 0;
      size_t i = 0;
      for (; i + 16 < n; i += 8)
        difference |= Load<std::uint64_t>(a + i) ^ Load<std::uint64_t>(b + i);
      difference |= (Load<std::uint64_t>(a + i) ^ Load<std::uint64_t>(b + i)) | (Load<std::uint64_t>(a + n - 8) ^ Load<std::uint64_t>(b + n - 8));
      return difference == 0;
    }
    if (n >= 4)
      return ((Load<std::uint32_t>(a) ^ Load<std::uint32_t>(b)) | (Load<std::uint32_t>(a + n - 4) ^ Load<std::uint32_t>(b + n - 4))) == 0;
    return Load<std::uint16_t>(a) == Load<std::uint16_t>(b);
  }

  inline std::uint64_t Key(size_t length, unsigned generation) { return std::uint64_t(length) | std::uint64_t(generation) << 32; }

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

  inline bool Matches(const CachedName& entry, const MonoString* name, size_t length, unsigned generation)
  {
    return entry.key == Key(length, generation) &&
           SameBytes(reinterpret_cast<const unsigned char*>(entry.units), reinterpret_cast<const unsigned char*>(name->chars), length * sizeof(mono_unichar2));
  }
}

namespace
{
  // The miss by address: the text table, else the name table, looked up before any
  // entry changes (the lookup may add to the table).
  __attribute__((noinline)) int LookUpAndRemember(MonoString* name)
  {
    if (name == nullptr)
      RaiseNullReferenceException();
    const size_t length = size_t(name->length);
    if (length == 0 || length > kCachedUnits)
      return LookUpName(name, length);
    const unsigned generation = ReadFastPropertyNameGeneration();
    CachedName& byText = t_ByText[TextSlot(name->chars, length)];
    CachedName& byAddress = t_ByAddress[AddressSlot(name)];
    if (Matches(byText, name, length, generation))
    {
      byAddress = byText;
      return byText.id;
    }
    const int id = LookUpName(name, length);
    std::memcpy(byText.units, name->chars, length * sizeof(mono_unichar2));
    byText.key = Key(length, generation);
    byText.id = id;
    byAddress = byText;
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
      const CachedName& entry = t_ByAddress[AddressSlot(name)];
      if (Matches(entry, name, length, ReadFastPropertyNameGeneration()))
        return entry.id;
    }
  }
  return LookUpAndRemember(name);
}
