#pragma once
// The font engine over FreeType (faces from memory or files) and fontconfig
// (the installed fonts, listed once per engine; family matches and per-character
// fallbacks). Bold and italic are made by FreeType's synthesis when the face
// itself is not bold or italic. FreeType's hinting properties are fixed here so
// that the environment cannot change the glyphs.

#include "Platform/FontEngine/FontEngine.h"

std::unique_ptr<FontEngine> CreateFreeTypeFontEngine();
