#pragma once
// A tree placed as an ordinary game object (class 193): before its mesh renderer draws,
// the wind at the renderer's bounds goes to the renderer's "_Wind" property.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Tree : public Component
{
  DECLARE_ENGINE_CLASS(Tree, Component, 193)
  DECLARE_OBJECT_SERIALIZE()
public:
  Tree(MemoryLabel label, CreationKind kind);
  static void InitializeClass();
  int GetHandledMessages() override { return 16; }
  void OnWillRenderObject();
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}
