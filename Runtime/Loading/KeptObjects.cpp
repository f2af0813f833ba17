/*
 * Holds one process-wide set of the instance IDs to keep over level loads. It stores IDs, not
 * pointers, so a destroyed object leaves no dangling entry, and marking an object twice adds
 * nothing.
 */
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
std::set<int>& KeptIDs()
{
  static std::set<int>* ids = new std::set<int>();   // lives to the end of the process
  return *ids;
}
}

void MarkDontDestroyOnLoad(Object* object)
{
  if (object != nullptr && IsApplicationPlaying())
    KeptIDs().insert(object->GetInstanceID());
}

void DontDestroyOnLoad(Object* object)
{
  if (object != nullptr)
    KeptIDs().insert(object->GetInstanceID());
}

const std::set<int>& GetDontDestroyOnLoadIDs()
{
  return KeptIDs();
}

void ClearDontDestroyOnLoad()
{
  KeptIDs().clear();
}
