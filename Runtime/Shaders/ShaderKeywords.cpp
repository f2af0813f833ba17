/*
 * Gives keyword names their bit indices through a map built on the first lookup, and holds the
 * 64-bit mask of the globally enabled ones. One mutex guards the map, while the mask is read and
 * written without it. Switching a keyword by name resolves the index first, which registers a new
 * name even when it is being disabled. Cleanup frees the map, and a later lookup rebuilds it from
 * the seeds alone.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include <functional>
#include <map>
#include <mutex>
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
// std::less<> lets find take a string_view without making an EngineString key.
typedef std::map<EngineString, int, std::less<>, STLAllocator<std::pair<const EngineString, int>, kMemRenderer> > KeywordMap;

// The position is the index, from SPOT at 0 to HDR_LIGHT_PREPASS_ON at 18, so reordering or
// inserting here changes the mask bits.
const char* const kSeedKeywords[] = {
  "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
  "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
  "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON",
  "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON"};

std::mutex s_KeywordLock;
KeywordMap* s_Keywords = nullptr;

// The caller must hold s_KeywordLock; locking it again here would be wrong, since std::mutex is
// not recursive.
KeywordMap& GetKeywordsLocked()
{
  if (s_Keywords == nullptr)
  {
    s_Keywords = ENGINE_NEW(KeywordMap, kMemRenderer);
    int index = 0;
    for (const char* name : kSeedKeywords)
      s_Keywords->emplace(EngineString(name), index++);
  }
  return *s_Keywords;
}

void ReleaseKeywords()
{
  std::lock_guard<std::mutex> lock(s_KeywordLock);
  ENGINE_DELETE(s_Keywords, kMemRenderer);
  s_Keywords = nullptr;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ShaderKeywords, kRuntimeInitializeShaderNameTables, nullptr, ReleaseKeywords);
}

int GetShaderKeywordIndex(const EngineString& name)
{
  std::lock_guard<std::mutex> lock(s_KeywordLock);
  KeywordMap& keywords = GetKeywordsLocked();
  KeywordMap::const_iterator it = keywords.find(std::string_view(name));
  if (it != keywords.end())
    return it->second;
  // Names are never removed singly, so the size is the next free index: the first name after the
  // seeds gets 19.
  int count = static_cast<int>(keywords.size());
  if (count >= kMaxShaderKeywords)
    return kMaxShaderKeywords;
  keywords.emplace(name, count);
  return count;
}

EngineString GetShaderKeywordName(int index)
{
  std::lock_guard<std::mutex> lock(s_KeywordLock);
  if (s_Keywords != nullptr)
    for (const auto& entry : *s_Keywords)
      if (entry.second == index)
        return entry.first;
  return EngineString();
}

int GetShaderKeywordCount()
{
  std::lock_guard<std::mutex> lock(s_KeywordLock);
  // Before the map exists the seed count answers, the same 19 that building it would give.
  return s_Keywords != nullptr ? static_cast<int>(s_Keywords->size()) : static_cast<int>(sizeof(kSeedKeywords) / sizeof(kSeedKeywords[0]));
}

namespace
{
uint64_t s_GlobalKeywordMask = 0;
}

uint64_t GetGlobalShaderKeywordMask() { return s_GlobalKeywordMask; }
void SetGlobalShaderKeywordMask(uint64_t mask) { s_GlobalKeywordMask = mask; }

void EnableGlobalShaderKeyword(const EngineString& name)
{
  const int index = GetShaderKeywordIndex(name);
  // A full table answers 64, and shifting a 64-bit value by 64 is undefined, hence the range
  // check.
  if (index >= 0 && index < kMaxShaderKeywords)
    s_GlobalKeywordMask |= uint64_t(1) << index;
}

void DisableGlobalShaderKeyword(const EngineString& name)
{
  const int index = GetShaderKeywordIndex(name);
  if (index >= 0 && index < kMaxShaderKeywords)
    s_GlobalKeywordMask &= ~(uint64_t(1) << index);
}

void EnableGlobalShaderKeyword(int index)
{
  if (index >= 0 && index < kMaxShaderKeywords)
    s_GlobalKeywordMask |= uint64_t(1) << index;
}

void DisableGlobalShaderKeyword(int index)
{
  if (index >= 0 && index < kMaxShaderKeywords)
    s_GlobalKeywordMask &= ~(uint64_t(1) << index);
}

bool IsGlobalShaderKeywordEnabled(int index)
{
  return index >= 0 && index < kMaxShaderKeywords && (s_GlobalKeywordMask & (uint64_t(1) << index)) != 0;
}
