#pragma once
// The engine's narrow string: std::basic_string on the labelled STL allocator.

#include <string>
#include <string_view>
#include "Runtime/Allocator/STLAllocator.h"

typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char> > EngineString;

inline EngineString MakeEngineString(std::string_view text, MemoryLabel label = kMemSTL)
{
  return EngineString(text.data(), text.size(), STLAllocator<char>(label));
}
