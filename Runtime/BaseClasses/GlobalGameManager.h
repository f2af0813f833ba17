#pragma once
// Base of the project-wide managers (slots 0 to 17).

#include "Runtime/BaseClasses/GameManager.h"

class GlobalGameManager : public GameManager
{
  DECLARE_ENGINE_CLASS(GlobalGameManager, GameManager, 6)
public:
  GlobalGameManager(MemoryLabel label, CreationKind kind) : GameManager(label, kind) {}

  const char* GetName() const override { return GetClassName().c_str(); }
  // No fields: the stored form is an empty "Base" root (managers that store
  // fields override these with their own).
  void TransferTypeTree(TypeTreeGenerator& transfer) override;
  void TransferSafeBinaryRead(SafeBinaryRead& transfer) override;
};
