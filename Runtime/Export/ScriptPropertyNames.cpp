#include "Runtime/Export/ScriptPropertyNames.h"
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/FastPropertyNameGeneration.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  using namespace ScriptPropertyNameCache;

  // An entry counts only when its text equals the string's: the collector may move a
  // string that is not pinned or put another at a freed address. It remembers
  // the name table's generation, so a table released since never hands out a stale ID.
  // One cache line an entry; property names are rarely longer than its units.
  struct alignas(64) Entry
  {
    std::uint64_t key; // the length, and the table's generation in the high half
    int id;
    mono_unichar2 units[26];
  };
  static_assert(sizeof(Entry) == 64, "one cache line an entry");
  constexpr std::size_t kUnits = sizeof(Entry::units) / sizeof(mono_unichar2);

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

  // Scripts ask for the same few names every frame; the name table's lookup takes a
  // lock and several ordered-map searches. Entries are keyed by the string's own
  // units, so a hit neither converts nor copies the text. Names built at run time are
  // new objects each time: this table finds them by a hash of their text.
  thread_local Entry t_ByText[kSize];
  // The string last looked up at each address slot: only a string looked up again is
  // pinned and remembered by its address, so names built anew for each call cost no
  // handle.
  thread_local const MonoString* t_Candidates[kSize];
  // The pinning handles of t_ByAddress's strings. A thread's handles outlive it (at
  // most kSize strings); scripts set properties from the main thread.
  thread_local std::uint32_t t_Pins[kSize];

  void RememberByAddress(MonoString* name, std::size_t slot, int id, unsigned generation)
  {
    Remembered& entry = t_ByAddress[slot];
    if (entry.name != name)
    {
      const std::uint32_t pin = gMono.mono_gchandle_new(reinterpret_cast<MonoObject*>(name), true);
      if (pin == 0)
        return;
      if (t_Pins[slot] != 0)
        gMono.mono_gchandle_free(t_Pins[slot]);
      t_Pins[slot] = pin;
      entry.name = name;
    }
    entry.id = id;
    entry.generation = generation;
  }

  // Names mostly share their first unit ('_'): the length, the second, middle and
  // last units tell them apart without a loop over the text; one multiply mixes them.
  inline size_t TextSlot(const mono_unichar2* units, size_t length)
  {
    const std::uint64_t key = std::uint64_t(length) | std::uint64_t(units[length > 1 ? 1 : 0]) << 16 |
                              std::uint64_t(units[length / 2]) << 32 | std::uint64_t(units[length - 1]) << 48;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 58);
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

// The text table, else the name table, looked up before any entry changes (the
// lookup may add to the table).
static int FindByText(MonoString* name, unsigned generation)
{
  const size_t length = size_t(name->length);
  if (length == 0 || length > kUnits)
    return LookUpName(name, length);
  Entry& byText = t_ByText[TextSlot(name->chars, length)];
  if (Matches(byText, name, length, generation))
    return byText.id;
  const int id = LookUpName(name, length);
  std::memcpy(byText.units, name->chars, length * sizeof(mono_unichar2));
  byText.key = Key(length, generation);
  byText.id = id;
  return id;
}

int ScriptPropertyNameCache::LookUpAndRemember(MonoString* name)
{
  if (name == nullptr)
    RaiseNullReferenceException();
  const unsigned generation = ReadFastPropertyNameGeneration();
  const int id = FindByText(name, generation);
  const std::size_t slot = AddressSlot(name);
  if (t_Candidates[slot] == name)
    RememberByAddress(name, slot, id, generation);
  else
    t_Candidates[slot] = name;
  return id;
}
