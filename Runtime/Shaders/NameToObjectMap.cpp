/*
 * Keeps a serialized map from shader reference to name in step with a lookup index from name to
 * instance ID. The first is the source of truth and the index is derived from it, so whatever
 * replaces the stored map must rebuild the index before the next lookup by name. Add and
 * RemoveObject update both directly, without a rebuild.
 */
#include "Runtime/Shaders/NameToObjectMap.h"

#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

const char* GetPPtrShaderTypeName()
{
  // Never deleted, so the returned pointer stays valid even while other statics are destroyed at
  // exit.
  static const EngineString* name = new EngineString(EngineString("PPtr<") + "Shader" + ">");
  return name->c_str();
}

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // Keys cannot change in place: with write-back the container is rebuilt
    // under the answers, the first name kept when two references become one.
    ObjectToName remapped;
    for (auto& entry : m_ObjectToName)
    {
      ShaderReference key = entry.first;
      transfer.Transfer(key, "first");
      remapped.insert(std::make_pair(key, entry.second));
    }
    // A visitor that only looks leaves both containers as they were. The swap has to come first,
    // because the rebuild reads m_ObjectToName.
    if (transfer.IsWriteBack())
    {
      m_ObjectToName.swap(remapped);
      RebuildNameToObject();
    }
  }
  else
  {
    // The readers empty the container and insert each element: a reference met
    // again keeps its first name.
    transfer.TransferSTLStyleMap(m_ObjectToName);
    if constexpr (TransferFunction::kIsReading)
      RebuildNameToObject();
  }
}

// The template body is visible only here, so a further transfer type needs its own line to link.
template void NameToObjectMap::Transfer<TypeTreeGenerator>(TypeTreeGenerator&);
template void NameToObjectMap::Transfer<DirectBinaryRead>(DirectBinaryRead&);
template void NameToObjectMap::Transfer<DirectBinaryReadSwapped>(DirectBinaryReadSwapped&);
template void NameToObjectMap::Transfer<DirectBinaryWrite>(DirectBinaryWrite&);
template void NameToObjectMap::Transfer<PPtrVisitor>(PPtrVisitor&);
template void NameToObjectMap::Transfer<SafeBinaryRead>(SafeBinaryRead&);

void NameToObjectMap::Add(SInt32 instanceID, const EngineString& name)
{
  ShaderReference key;
  key.instanceID = instanceID;
  // After Add(7, "A"), Add(7, "B") changes neither container, while Add(9, "A") gives the name "A"
  // two entries.
  if (m_ObjectToName.insert(std::make_pair(key, name)).second)
    m_NameToObject.insert(std::make_pair(name, instanceID));
}

void NameToObjectMap::RebuildNameToObject()
{
  m_NameToObject.clear();
  // The walk is in ascending ID order and a multimap appends equal keys, so after a rebuild the
  // highest ID of a name comes last.
  for (const auto& entry : m_ObjectToName)
    m_NameToObject.insert(std::make_pair(entry.second, entry.first.instanceID));
}

Object* NameToObjectMap::FindObjectByName(const EngineString& name) const
{
  const int kHiddenAndUnsaved = 1 | 4 | 8;
  Object* found = nullptr;
  auto range = m_NameToObject.equal_range(name);
  for (auto it = range.first; it != range.second; ++it)
  {
    if (it->second == 0)
      continue;
    Object* object = FindObjectByInstanceID(it->second);
    if (object == nullptr)
      object = LoadObjectByInstanceID(it->second);
    if (object == nullptr)
      continue;
    // All three bits must be set: flags 13 cannot displace an earlier hit, flags 5 can.
    if (found != nullptr && (object->GetHideFlags() & kHiddenAndUnsaved) == kHiddenAndUnsaved)
      continue;
    found = object;
  }
  return found;
}

bool NameToObjectMap::RemoveObject(SInt32 instanceID)
{
  // The index is keyed by name, so finding an ID takes a full scan.
  for (auto it = m_NameToObject.begin(); it != m_NameToObject.end();)
    it = it->second == instanceID ? m_NameToObject.erase(it) : std::next(it);
  ShaderReference key;
  key.instanceID = instanceID;
  return m_ObjectToName.erase(key) != 0;
}
