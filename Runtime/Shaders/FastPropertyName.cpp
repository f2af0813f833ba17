/*
 * Maps shader property names to integer ids and back through one table, made on first use and
 * guarded by a mutex. Built-in matrix and vector names go in first, with a kind mask in their id;
 * other names get dense ids from 0 in order of first use. Going back, a built-in id is answered
 * without the lock or the table, another id by the table. Cleanup deletes the table, so numbering
 * starts again and ids must not be kept across it.
 */
#include "Runtime/Shaders/FastPropertyName.h"
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
typedef std::map<EngineString, int, std::less<>, STLAllocator<std::pair<const EngineString, int>, kMemRenderer> > NameMap;

struct PropertyNameTable
{
  NameMap ids;                               // every name handed out, with the built-in ones
  // The pointers stay good while names are added, because inserting into a std::map does not move
  // its existing nodes.
  dynamic_array<const char*> names;          // non-built-in names by id, pointing into ids' keys
};

std::mutex s_TableLock;
PropertyNameTable* s_Table = nullptr;

// Made on first use, with the built-in names in it.
PropertyNameTable& GetTableLocked()
{
  if (s_Table == nullptr)
  {
    s_Table = ENGINE_NEW(PropertyNameTable, kMemRenderer);
    for (int i = 0; i < kBuiltinStateMatrixCount; ++i)
      s_Table->ids.emplace(EngineString(GetBuiltinStateMatrixName(i)), int(FastPropertyName::kBuiltinMatrixMask | i));
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
      const char* name = GetBuiltinVectorParamName(i);
      // Init turns an empty name into -1 before it searches, so an entry for one could never be
      // found.
      if (*name != '\0')
        s_Table->ids.emplace(EngineString(name), int(FastPropertyName::kBuiltinVectorMask | i));
    }
  }
  return *s_Table;
}

const char* BuiltinName(int index)
{
  // For example, kBuiltinVectorMask | 3 splits into the vector kind and slot 3.
  int kind = index & int(FastPropertyName::kBuiltinKindMask);
  int slot = index & ~int(FastPropertyName::kBuiltinKindMask);
  if (kind == int(FastPropertyName::kBuiltinMatrixMask) && slot < kBuiltinStateMatrixCount)
    return GetBuiltinStateMatrixName(slot);
  if (kind == int(FastPropertyName::kBuiltinVectorMask) && slot < kBuiltinVectorParamCount)
    return GetBuiltinVectorParamName(slot);
  return "";
}

void ReleasePropertyNames()
{
  std::lock_guard<std::mutex> lock(s_TableLock);
  ENGINE_DELETE(s_Table, kMemRenderer);
  s_Table = nullptr;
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
  std::lock_guard<std::mutex> lock(s_TableLock);
  PropertyNameTable& table = GetTableLocked();
  NameMap::iterator it = table.ids.find(std::string_view(name));
  if (it == table.ids.end())
  {
    // The size before push_back is the new name's position: with 5 names stored, the next gets id
    // 5 and lands in names[5].
    int id = static_cast<int>(table.names.size());
    it = table.ids.emplace(EngineString(name), id).first;
    table.names.push_back(it->first.c_str());
  }
  index = it->second;
}

const char* FastPropertyName::GetName() const
{
  if (index == -1)
    return "";
  if (IsBuiltin())
    return BuiltinName(index);
  std::lock_guard<std::mutex> lock(s_TableLock);
  // An id from before a cleanup can be past the end of a newer, shorter table, or find no table at
  // all.
  if (s_Table == nullptr || static_cast<size_t>(index) >= s_Table->names.size())
    return "";
  return s_Table->names[index];
}

int GetFastPropertyNameCount()
{
  std::lock_guard<std::mutex> lock(s_TableLock);
  return s_Table != nullptr ? static_cast<int>(s_Table->names.size()) : 0;
}
