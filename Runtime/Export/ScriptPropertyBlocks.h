#pragma once
// The native block behind a script's MaterialPropertyBlock: null for a null or
// destroyed block.

#include "Runtime/Mono/Binding/MonoTypes.h"

class MaterialPropertyBlock;

MaterialPropertyBlock* GetScriptPropertyBlock(MonoObject* block);
