#pragma once
// Shader tag names and values ("Queue", "Transparent", ...) as small ids, matched
// without regard to case. Names and values share one id space.

#include "Runtime/Utilities/EngineString.h"

// The text's id; a new text gets the number of texts registered before it.
int GetShaderTagID(const char* text);
// The text as first registered; "<unknown tag>" for an id never handed out.
EngineString GetShaderTagName(int id);
