/*
 * Stores an object's name and replaces it only when the text changes.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

NamedObject::NamedObject(MemoryLabel label, CreationKind kind) : EditorExtension(label, kind), m_Name(STLAllocator<char>(kMemSTL))
{
}

NamedObject::~NamedObject()
{
}

void NamedObject::SetName(const char* name)
{
  // strcmp must not receive null, so a null name is replaced before the comparison.
  if (name == nullptr)
    name = "";
  if (std::strcmp(m_Name.c_str(), name) != 0)
    m_Name = name;
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_ABSTRACT_ENGINE_CLASS(NamedObject, nullptr, nullptr)
