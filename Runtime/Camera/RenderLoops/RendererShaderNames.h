#pragma once
// The shader property names and keywords the renderers use every frame, resolved
// once at start-up. Until their owners (render loops, lights, halos, flares, GUI,
// terrain, grab pass) are built they live here as plain tables, in start-up order.

#include "Runtime/GfxDevice/FastPropertyName.h"

enum { kRendererPropertyNameCount = 38, kRendererKeywordCount = 15 };

// The names, in the order they are resolved; a name may appear more than once.
extern const char* const kRendererPropertyNameTexts[kRendererPropertyNameCount];
extern FastPropertyName g_RendererPropertyNames[kRendererPropertyNameCount];

extern const char* const kRendererKeywordTexts[kRendererKeywordCount];
// Keyword indices; -1 until start-up has run.
extern int g_RendererKeywords[kRendererKeywordCount];
