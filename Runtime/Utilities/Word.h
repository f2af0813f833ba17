#pragma once
// Byte-wise text helpers shared by the whole engine: ASCII case, numbers, version
// texts, search/replace/trim/split.

#include <cstddef>
#include <string_view>
#include <vector>
#include "Runtime/Utilities/EngineString.h"

typedef std::vector<EngineString, STLAllocator<EngineString> > EngineStringList;

inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + ('a' - 'A')) : c; }
inline char ToUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - ('a' - 'A')) : c; }

// Difference of the first differing (folded, signed) bytes; 0 when equal.
int CompareIgnoringCase(const char* a, const char* b);
int CompareIgnoringCase(const EngineString& a, const EngineString& b);
bool TextStartsWith(const char* text, const char* prefix);

EngineString IntegerToText(int value);
EngineString ConcatTexts(std::string_view a, std::string_view b);

int ParseDecimalInt(const char* text);
bool IsNumericText(const char* text);
bool IsNumericText(const EngineString& text);
// Sign, digits, optional '.' and digits; no exponent. consumed gets the characters read.
float ParseSimpleFloat(const char* text, int* consumed = nullptr);

// Packed form of "3.5.1f2": major (two BCD digits), minor, patch, release type, build.
int VersionTextToNumber(const char* text);
inline int VersionTextToNumber(const EngineString& text) { return VersionTextToNumber(text.c_str()); }

void ReplaceAllInString(EngineString& text, const EngineString& search, const EngineString& replacement, std::size_t start = 0);
EngineString TrimCharacters(const EngineString& text, const char* set);
EngineStringList SplitText(const char* text, std::size_t length, char separator);
// Position after the run of line breaks that follows needle; -1 when there is none.
int FindLineAfter(const EngineString& text, const char* needle);
bool IsArrayElementZeroName(const char* name, std::size_t length, int arraySize, bool* endsWithZero);
