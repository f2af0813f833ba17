#pragma once
// Base of the per-level managers (slots 18 to 22).

#include "Runtime/BaseClasses/GameManager.h"

class LevelGameManager : public GameManager
{
  DECLARE_ENGINE_CLASS(LevelGameManager, GameManager, 3)
public:
  LevelGameManager(MemoryLabel label, CreationKind kind) : GameManager(label, kind) {}

  const char* GetName() const override { return GetClassName().c_str(); }
  // No fields: the stored form is an empty "Base" root (managers that store
  // fields override these with their own).
  void TransferTypeTree(TypeTreeGenerator& transfer) override;
  void TransferSafeBinaryRead(SafeBinaryRead& transfer) override;
};
