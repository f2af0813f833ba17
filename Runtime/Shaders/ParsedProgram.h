#pragma once
// A pass's vertex or fragment program: its variants for the current graphics API.

#include <vector>
#include "Runtime/Shaders/ParsedSubProgram.h"

struct ParsedProgram
{
  std::vector<ParsedSubProgram> subPrograms;
};
