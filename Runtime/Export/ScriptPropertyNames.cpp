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

  // Scripts ask for the same few names every frame; the name table's lookup takes a
  // lock and several ordered-map searches. Entries are keyed by the string's own
  // units, so a hit neither converts nor copies the text. Names built at run time are
  // new objects each time: this table finds them by a hash of their text.
  thread_local Entry t_ByText[kSize];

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

// The miss by address: the text table, else the name table, looked up before any
// entry changes (the lookup may add to the table).
int ScriptPropertyNameCache::LookUpAndRemember(MonoString* name)
{
  if (name == nullptr)
    RaiseNullReferenceException();
  const size_t length = size_t(name->length);
  if (length == 0 || length > kUnits)
    return LookUpName(name, length);
  const unsigned generation = ReadFastPropertyNameGeneration();
  Entry& byText = t_ByText[TextSlot(name->chars, length)];
  Entry& byAddress = t_ByAddress[AddressSlot(name)];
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
