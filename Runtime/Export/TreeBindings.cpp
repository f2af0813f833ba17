// Script access to scene trees (ZentuEngine.Tree): their data reads as null and
// writes are dropped.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
  MonoObject* GetData(MonoObject* self)
  {
    ResolveScriptObjectOrRaise<Tree>(self);
    return nullptr;
  }
  void SetData(MonoObject* self, MonoObject*) { ResolveScriptObjectOrRaise<Tree>(self); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Tree::get_data", &GetData);
REGISTER_INTERNAL_CALL("ZentuEngine.Tree::set_data", &SetData);
