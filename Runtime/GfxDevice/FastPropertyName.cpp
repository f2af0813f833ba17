#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/FastPropertyNameGeneration.h"
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

std::atomic<unsigned> gFastPropertyNameGeneration{1};

namespace
{
const char kNoName[] = "<noninit>";

typedef std::map<EngineString, int, std::less<>, STLAllocator<std::pair<const EngineString, int>, kMemRenderer> > NameMap;

struct PropertyNameTable
{
  NameMap ids;                               // every name handed out, with the built-in ones
  dynamic_array<const char*> names;          // non-built-in names by id - firstID, pointing into ids' keys
  int firstID = 0;
};

std::mutex s_TableLock;
PropertyNameTable* s_Table = nullptr;
// The next run-time id: it only grows, also over a release of the table, so an id
// still held somewhere never names another property.
int s_NextID = 0;

// Made on first use. Built-in names never enter it: they keep their group index.
PropertyNameTable& GetTableLocked()
{
  if (s_Table == nullptr)
  {
    s_Table = ENGINE_NEW(PropertyNameTable, kMemRenderer);
    s_Table->firstID = s_NextID;
  }
  return *s_Table;
}

// A built-in vector, matrix or texture environment name (aliases included) as its id.
bool FindBuiltinID(const char* name, int& id)
{
  int index = 0;
  if (FindBuiltinVectorParam(name, &index))
    id = int(FastPropertyName::kBuiltinVectorMask | index);
  else if (FindBuiltinMatrixParam(name, &index))
    id = int(FastPropertyName::kBuiltinMatrixMask | index);
  else if (FindBuiltinTexEnvParam(name, &index))
    id = int(FastPropertyName::kBuiltinTextureMask | index);
  else
    return false;
  return true;
}

const char* BuiltinName(int index)
{
  unsigned kind = unsigned(index) & FastPropertyName::kBuiltinKindMask;
  int slot = index & ~int(FastPropertyName::kBuiltinKindMask);
  if (kind == FastPropertyName::kBuiltinVectorMask && slot < kBuiltinVectorParamCount)
    return GetBuiltinVectorParamName(slot);
  if (kind == FastPropertyName::kBuiltinMatrixMask && slot < kBuiltinMatrixParamCount)
    return GetBuiltinMatrixParamName(slot);
  if (kind == FastPropertyName::kBuiltinTextureMask && slot < kBuiltinTexEnvParamCount)
    return GetBuiltinTexEnvParamName(slot);
  return kNoName;
}

void ReleasePropertyNames()
{
  std::lock_guard<std::mutex> lock(s_TableLock);
  ENGINE_DELETE(s_Table, kMemRenderer);
  s_Table = nullptr;
  // 0 stays unused: caches mark their empty entries with it.
  if (gFastPropertyNameGeneration.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
    gFastPropertyNameGeneration.store(1, std::memory_order_relaxed);
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(FastPropertyNames, kRuntimeInitializeShaderNameTables, nullptr, ReleasePropertyNames);
}

void FastPropertyName::Init(const char* name)
{
  if (name == nullptr || *name == '\0')
  {
    index = -1;
    return;
  }
  int builtin = -1;
  if (FindBuiltinID(name, builtin))
  {
    index = builtin;
    return;
  }
  std::lock_guard<std::mutex> lock(s_TableLock);
  PropertyNameTable& table = GetTableLocked();
  NameMap::iterator it = table.ids.find(std::string_view(name));
  if (it == table.ids.end())
  {
    const int id = s_NextID++;
    it = table.ids.emplace(EngineString(name), id).first;
    table.names.push_back(it->first.c_str());
  }
  index = it->second;
}

const char* FastPropertyName::GetName() const
{
  if (index == -1)
    return kNoName;
  if (IsBuiltin())
    return BuiltinName(index);
  std::lock_guard<std::mutex> lock(s_TableLock);
  if (s_Table == nullptr || index < s_Table->firstID || static_cast<size_t>(index - s_Table->firstID) >= s_Table->names.size())
    return kNoName;
  return s_Table->names[size_t(index - s_Table->firstID)];
}

int GetFastPropertyNameCount()
{
  std::lock_guard<std::mutex> lock(s_TableLock);
  return s_NextID;
}

unsigned GetFastPropertyNameGeneration()
{
  return ReadFastPropertyNameGeneration();
}
