/*
 * Moves an object's state through memory by running its transfer routines: writing it to a buffer,
 * reading it back, and doing both to copy one object onto another. Dependencies come from a
 * PPtrVisitor pass instead, where GenerateInstanceID gets the references, records new targets and
 * visits them in turn.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr const char* kTransferUtilitySource = "Runtime/Serialize/TransferUtility";
}

void WriteObjectToBuffer(Object& object, MemoryStreamBuffer& buffer, TransferFlags flags)
{
  buffer.clear_dealloc();
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(flags, -2);
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  // Taken before CompleteWriting; the buffer must then hold just this many bytes, which can be
  // compared because it was emptied first.
  size_t written = writer.GetCachedWriter().GetPosition();
  if (!writer.GetCachedWriter().CompleteWriting() || buffer.size() != written)
    ENGINE_LOG_AT((LogSite{kTransferUtilitySource, __LINE__}), "Error while writing serialized data.", kLogModeError, 0);
}

void ReadObjectFromBuffer(Object& object, const MemoryStreamBuffer& buffer, TransferFlags flags)
{
  VectorCacheReader cacher(buffer);
  DirectBinaryRead reader(flags);
  reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
  object.TransferDirectBinaryRead(reader);
  size_t position = reader.GetCachedReader().EndRead();
  // Reads past the end are stopped at it and reported by the block reader.
  if (position > buffer.size() || reader.GetCachedReader().IsPastEnd())
    ENGINE_LOG_AT((LogSite{kTransferUtilitySource, __LINE__}), "Error while reading serialized data.", kLogModeError, 0);
}

void CopyObjectData(Object& source, Object& destination)
{
  MemoryStreamBuffer buffer(kMemSerializationTemp);
  WriteObjectToBuffer(source, buffer, 0);
  ReadObjectFromBuffer(destination, buffer, 0);
  // Flags of 0 do not ask for hierarchy links to be left out, so the copied ones are cleared
  // before Awake runs.
  destination.ClearCopiedLinks();
  destination.Awake(kAwakeInstantiateOrCreate);
}

namespace
{
Object* FindOrLoad(SInt32 instanceID)
{
  if (instanceID == 0)
    return nullptr;
  Object* object = FindObjectByInstanceID(instanceID);
  if (object == nullptr)
    object = LoadObjectByInstanceID(instanceID);
  return object;
}

class DependencyCollector : public PPtrVisitorFunctor
{
public:
  explicit DependencyCollector(InstanceIDSet& set) : m_Set(set) {}

  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags fieldFlags) override
  {
    // Each path returns the ID as it came, so a visit asks for no change to the references.
    if ((fieldFlags & kStrongPPtrMask) == 0 || instanceID == 0)
      return instanceID;
    Object* target = FindOrLoad(instanceID);
    if (target == nullptr)
      return instanceID;
    // Inserting before visiting ends cycles: with A owning B and B owning A, the second meeting
    // with A finds it in the set and stops.
    if (m_Set.insert(instanceID).second)
      Visit(*target);
    return instanceID;
  }

  void Visit(Object& object)
  {
    PPtrVisitor visitor(*this, 0, false);
    object.TransferPPtrVisit(visitor);
  }

private:
  InstanceIDSet& m_Set;
};
}

void CollectDependencies(Object* object, InstanceIDSet& dependencies)
{
  if (object == nullptr)
    return;
  SInt32 instanceID = object->GetInstanceID();
  Object* live = FindOrLoad(instanceID);
  if (live == nullptr)
    return;
  // An object already in the set counts as collected and its references are not followed again, so
  // objects shared between several calls on one set are visited once.
  if (!dependencies.insert(instanceID).second)
    return;
  DependencyCollector collector(dependencies);
  collector.Visit(*live);
}
