#pragma once
// Shader keywords by index. The table starts with the keywords the lighting and
// shadow code relies on (indices 0 to 18) and takes new names up to 64 in all.

#include <cstdint>
#include "Runtime/Utilities/EngineString.h"

enum { kMaxShaderKeywords = 64 };

// The keyword's index; a new name gets the next one. With 64 names known, an unknown
// name gives 64 and is not added.
int GetShaderKeywordIndex(const EngineString& name);
// The name of an index handed out; "" otherwise.
EngineString GetShaderKeywordName(int index);
int GetShaderKeywordCount();

// The keywords enabled for all drawing: bit i is keyword index i. Main thread only.
typedef uint64_t ShaderKeywordSet;
ShaderKeywordSet GetGlobalShaderKeywords();
void SetGlobalShaderKeywords(ShaderKeywordSet keywords);
// An index outside 0..63 (the answer for a name beyond the 64th) names no bit and
// leaves the set unchanged.
void EnableGlobalShaderKeyword(int index);
void DisableGlobalShaderKeyword(int index);
bool IsGlobalShaderKeywordEnabled(int index);
void EnableGlobalShaderKeyword(const EngineString& name);
void DisableGlobalShaderKeyword(const EngineString& name);
