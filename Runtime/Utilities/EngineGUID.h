#pragma once
// The engine's GUID: four 32-bit words, with a 32-digit text form.
#include <cstdint>
#include "Runtime/Utilities/EngineString.h"

struct GUID
{
  std::uint32_t data[4];

  GUID() : data{0, 0, 0, 0} {}
  GUID(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) : data{a, b, c, d} {}
  bool operator==(const GUID& o) const { return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3]; }
  bool operator!=(const GUID& o) const { return !(*this == o); }
  bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
};

void GenerateGUID(GUID& guid);
// Eight lower-case hex digits per word, lowest nibble first.
EngineString GUIDToString(const GUID& guid);
