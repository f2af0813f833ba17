#pragma once
// The serialized state of a script instance: its selected fields (ScriptFieldPlan)
// walked for one archive kind. Instantiated for the six archive kinds.

#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"

// The fields of instance, of class klass, parents first. A null instance only
// describes the layout (type trees).
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);

#include "Runtime/Serialize/StoredLayoutMatches.h"

class Object;
class TypeTree;

#include "Runtime/Serialize/TransferFlags.h"

// The flags a layout for comparison with a safe reader's stored tree is made with.
TransferFlags StoredLayoutFlags(const SafeBinaryRead& transfer);
// Whether the whole stored layout is owner's with its script class klass; found
// once per (stored type, script class). kUnknown when the reader has no matches.
StoredLayoutMatches::Match MatchStoredScriptLayout(SafeBinaryRead& transfer, Object& owner, MonoClass* klass);
// The same for a stored tree and its matches given as they are (flags: the read's).
StoredLayoutMatches::Match MatchStoredScriptLayout(StoredLayoutMatches* matches, const TypeTree& storedRoot, TransferFlags flags, Object& owner, MonoClass* klass);
TransferFlags StoredLayoutFlags(TransferFlags readFlags);
