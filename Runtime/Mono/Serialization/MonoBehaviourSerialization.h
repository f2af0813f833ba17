#pragma once
// The serialized state of a script instance: its selected fields (ScriptFieldPlan)
// walked for one archive kind. Instantiated for the six archive kinds.

#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"

// The fields of instance, of class klass, parents first. A null instance only
// describes the layout (type trees).
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);

class Object;

// When the stored layout of owner (a script behaviour being read safely from a
// file) equals its current layout, reads instance's fields directly from their
// stored bytes and answers true; otherwise reads nothing and answers false. The
// answer is kept per (stored type, script class).
bool ReadScriptFieldsDirectlyWhenLayoutMatches(SafeBinaryRead& transfer, Object& owner, MonoObject* instance, MonoClass* klass);
