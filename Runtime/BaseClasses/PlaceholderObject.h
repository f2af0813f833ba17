#pragma once
// Stand-in for an engine class whose code is not part of this build: an object
// of the nearest ancestor class that is, answering the stand-in's class ID. A
// checked cast to any built ancestor therefore stays sound.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"

template<class BuiltBase>
class PlaceholderObject : public BuiltBase
{
public:
  PlaceholderObject(MemoryLabel label, CreationKind kind, int classID)
    : BuiltBase(label, kind), m_PlaceholderClassID(classID) {}

  int GetClassID() const override { return m_PlaceholderClassID; }
  bool IsStandIn() const override { return true; }

private:
  int m_PlaceholderClassID;
};

typedef Object* (*PlaceholderMaker)(MemoryLabel label, CreationKind kind, int classID);

template<class BuiltBase>
Object* MakePlaceholderObject(MemoryLabel label, CreationKind kind, int classID)
{
  return NewObjectWithLabel<PlaceholderObject<BuiltBase> >(label, __FILE__, __LINE__, label, kind, classID);
}
