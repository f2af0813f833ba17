#include "Runtime/Export/ScriptPropertyNames.h"
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Scripts ask for the same few names every frame; the name table's lookup takes a
  // lock and several ordered-map searches. An entry remembers the table's generation,
  // so a table released since never hands out a stale ID.
  struct CachedName
  {
    char text[32];
    int id;
    unsigned generation;
  };
  constexpr size_t kCacheSize = 64;
  thread_local CachedName t_Cache[kCacheSize];

  size_t HashUnits(const char* text, size_t length)
  {
    size_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
      hash = (hash ^ uint8_t(text[i])) * 16777619u;
    return hash % kCacheSize;
  }

  int CachedPropertyID(const char* text, size_t length)
  {
    if (length >= sizeof(CachedName::text))
      return FastPropertyName(text).index;
    CachedName& entry = t_Cache[HashUnits(text, length)];
    const unsigned generation = GetFastPropertyNameGeneration();
    if (entry.generation == generation && std::memcmp(entry.text, text, length + 1) == 0)
      return entry.id;
    const int id = FastPropertyName(text).index;
    std::memcpy(entry.text, text, length + 1);
    entry.id = id;
    entry.generation = generation;
    return id;
  }
}

int ScriptPropertyID(MonoString* name)
{
  if (name == nullptr)
    RaiseNullReferenceException();
  const size_t length = size_t(name->length);
  if (length < 256)
  {
    char buffer[256];
    if (TryCopyAsciiFromUTF16(buffer, name->chars, length))
    {
      buffer[length] = '\0';
      return CachedPropertyID(buffer, length);
    }
  }
  char* utf8 = gMono.mono_string_to_utf8(name);
  const int id = FastPropertyName(utf8 != nullptr ? utf8 : "").index;
  if (utf8 != nullptr)
    gMono.g_free(utf8);
  return id;
}
