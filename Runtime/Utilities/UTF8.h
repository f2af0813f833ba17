#pragma once
// UTF-8 <-> UTF-16 conversion: the reference algorithm, strict about illegal input.

#include <cstddef>
#include <vector>
#include "Runtime/Utilities/EngineString.h"

typedef std::vector<char16_t, STLAllocator<char16_t, kMemUTF16String> > UTF16Array;

// out must hold at least byteCount units. An illegal sequence gives false and
// outCount 0; a sequence cut off by the end stops the conversion (true).
bool ConvertUTF8ToUTF16(const char* text, std::size_t byteCount, char16_t* out, std::size_t& outCount);
// The same into an array of outCapacity units: false (outCount 0) also when the
// result does not fit. consumed (when given) receives the bytes converted.
bool ConvertUTF8ToUTF16Bounded(const char* text, std::size_t byteCount, char16_t* out, std::size_t outCapacity, std::size_t& outCount, std::size_t* consumed = nullptr);
bool UTF8ToUTF16Array(const EngineString& text, UTF16Array& array);

// out holds at least 4 bytes per unit. Always true: a lone surrogate is encoded on its own.
bool ConvertUTF16ToUTF8(const char16_t* units, std::size_t count, char* out, std::size_t& outCount);
bool UTF16ArrayToUTF8(const UTF16Array& array, EngineString& text);
