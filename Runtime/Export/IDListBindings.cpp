// Script access to control-id lists (ZentuEngine.IDList): the managed list holds the
// native list's address; a behaviour that is gone leaves it null.
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"

namespace
{
  void SkipToControlID(IDList* list, int id)
  {
    if (list == nullptr)
      RaiseNullReferenceExceptionFormat("SkipToControlID accessing GUI state from destroyed monobehaviour");
    list->SkipToControlID(id);
  }
  int CalculateNextFromHintList(IDList* list, int hint)
  {
    if (list == nullptr)
      RaiseNullReferenceExceptionFormat("CalculateNextFromHintList accessing GUI state from destroyed monobehaviour");
    return list->CalculateNextFromHintList(hint);
  }
  void ResetIdx(IDList* list)
  {
    if (list == nullptr)
      RaiseNullReferenceExceptionFormat("ResetIDx accessing GUI state from destroyed monobehaviour");
    list->ResetIdx();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.IDList::Internal_SkipToControlID", &SkipToControlID);
REGISTER_INTERNAL_CALL("ZentuEngine.IDList::CalculateNextFromHintList", &CalculateNextFromHintList);
REGISTER_INTERNAL_CALL("ZentuEngine.IDList::ResetIdx", &ResetIdx);
