/*
 * Registers the abstract manager base, whose destructor clears each slot that still holds the
 * dying manager, leaving no dangling pointer.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(GameManager, nullptr, nullptr)

GameManager::~GameManager()
{
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    if (GetManagerBySlot(ManagerSlot(slot)) == this)
      SetManagerInSlot(ManagerSlot(slot), nullptr);
  }
}
