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

// The keywords switched on for every draw: bit i is keyword index i. Main thread.
uint64_t GetGlobalShaderKeywordMask();
void SetGlobalShaderKeywordMask(uint64_t mask);
// The same set by index; an index outside 0..63 (the answer for a name beyond the
// 64th) names no bit and leaves the set unchanged.
typedef uint64_t ShaderKeywordSet;
inline ShaderKeywordSet GetGlobalShaderKeywords() { return GetGlobalShaderKeywordMask(); }
inline void SetGlobalShaderKeywords(ShaderKeywordSet keywords) { SetGlobalShaderKeywordMask(keywords); }
void EnableGlobalShaderKeyword(int index);
void DisableGlobalShaderKeyword(int index);
bool IsGlobalShaderKeywordEnabled(int index);
void EnableGlobalShaderKeyword(const EngineString& name);
void DisableGlobalShaderKeyword(const EngineString& name);
