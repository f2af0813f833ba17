#pragma once
// The serialized state of a script instance: its selected fields (ScriptFieldPlan)
// walked for one archive kind. Instantiated for the six archive kinds.

#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"

// The fields of instance, of class klass, parents first. A null instance only
// describes the layout (type trees).
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);
