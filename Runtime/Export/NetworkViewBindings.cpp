// Script access to network views (ZentuEngine.NetworkView): RPCs, the observed
// component, the synchronisation mode, the view id, the group, scope and Find; the null view
// of a message without one.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
  // Resolves the managed view to its native NetworkView and forwards the script's call to it. The
  // instance bindings go through this helper, which raises for an unusable object, so they can use
  // the reference without a null check. Find is the exception that starts from an id and asks the
  // network manager instead.
  NetworkView& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<NetworkView>(self); }

  void RPC(MonoObject* self, MonoString* name, int mode, MonoArray* arguments)
  {
    NetworkView& view = Self(self);
    // The converted name is a temporary that lasts only until this statement ends, so RPC has to
    // copy it if it is needed later. The managed argument array is passed on unconverted.
    view.RPC(ConvertMonoStringToUTF8(name).c_str(), mode, arguments);
  }
  // Sends to one player number where RPC takes a mode; both are ints, so the two bindings are easy
  // to mix up.
  void RPCTarget(MonoObject* self, MonoString* name, int player, MonoArray* arguments)
  {
    NetworkView& view = Self(self);
    view.RPCToPlayer(ConvertMonoStringToUTF8(name).c_str(), player, arguments);
  }
  MonoObject* GetObserved(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetObserved()); }
  void SetObserved(MonoObject* self, MonoObject* component)
  {
    NetworkView& view = Self(self);
    // The resolver used here does not raise: a null or destroyed component reaches SetObserved as
    // null, while an unusable view has already raised above.
    view.SetObserved(ResolveScriptObject<Component>(component));
  }
  int GetStateSynchronization(MonoObject* self) { return Self(self).GetStateSynchronization(); }
  void SetStateSynchronization(MonoObject* self, int mode) { Self(self).SetStateSynchronization(mode); }
  int GetGroup(MonoObject* self) { return Self(self).GetGroup(); }
  void SetGroup(MonoObject* self, int group) { Self(self).SetGroup(group); }
  // The id is a struct, so it is copied out through the pointer instead of being returned.
  void GetViewID(MonoObject* self, NetworkViewID* out) { *out = Self(self).GetViewID(); }
  void SetViewID(MonoObject* self, const NetworkViewID* id) { Self(self).SetViewID(*id); }
  bool SetScope(MonoObject* self, int player, bool relevant) { return Self(self).SetScopeForPlayer(player, relevant); }
  // Returns null without a manager.
  MonoObject* Find(const NetworkViewID* id)
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? GetOrCreateScriptWrapper(manager->FindNetworkView(*id)) : nullptr;
  }
  // The view of a message that names none.
  MonoObject* NullNetworkView() { return nullptr; }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::Internal_RPC", &RPC);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::Internal_RPC_Target", &RPCTarget);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::get_observed", &GetObserved);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::set_observed", &SetObserved);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::get_stateSynchronization", &GetStateSynchronization);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::set_stateSynchronization", &SetStateSynchronization);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::get_group", &GetGroup);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::set_group", &SetGroup);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::Internal_GetViewID", &GetViewID);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID", &SetViewID);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::SetScope", &SetScope);
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkView::INTERNAL_CALL_Find", &Find);
// Bound to NetworkMessageInfo, not NetworkView, although it lives with the view bindings.
REGISTER_INTERNAL_CALL("ZentuEngine.NetworkMessageInfo::NullNetworkView", &NullNetworkView);
