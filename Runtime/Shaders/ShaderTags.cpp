/*
 * Numbers tag texts through a map made on the first request, with one lock around lookup, reverse
 * lookup and release. Release drops every id, so numbering then starts from 0 again.
 */
#include "Runtime/Shaders/ShaderTags.h"
#include <map>
#include <mutex>
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct IgnoringCase
{
  // Texts that differ only in case are one key, so "queue" finds the id of "Queue" and the first
  // spelling stays.
  bool operator()(const EngineString& a, const EngineString& b) const { return CompareIgnoringCase(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<EngineString, int, IgnoringCase, STLAllocator<std::pair<const EngineString, int>, kMemRenderer> > TagMap;

std::mutex s_TagLock;
TagMap* s_Tags = nullptr;

void ReleaseTags()
{
  std::lock_guard<std::mutex> lock(s_TagLock);
  ENGINE_DELETE(s_Tags, kMemRenderer);
  s_Tags = nullptr;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ShaderTags, kRuntimeInitializeShaderNameTables, nullptr, ReleaseTags);
}

int GetShaderTagID(const char* text)
{
  // Null is treated as the empty text, which gets an id like any other.
  EngineString key(text != nullptr ? text : "");
  std::lock_guard<std::mutex> lock(s_TagLock);
  if (s_Tags == nullptr)
    s_Tags = ENGINE_NEW(TagMap, kMemRenderer);
  TagMap::iterator it = s_Tags->find(key);
  // The size is read before the insertion, so ids run 0, 1, 2 without gaps.
  if (it == s_Tags->end())
    it = s_Tags->emplace(key, static_cast<int>(s_Tags->size())).first;
  return it->second;
}

EngineString GetShaderTagName(int id)
{
  std::lock_guard<std::mutex> lock(s_TagLock);
  if (s_Tags != nullptr)
    for (const auto& entry : *s_Tags)
      if (entry.second == id)
        return entry.first;
  return EngineString("<unknown tag>");
}
