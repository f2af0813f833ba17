#pragma once
// An engine path in the form the file API takes: UTF-16 with backslashes, in a fixed
// buffer on the caller's stack. A path that is not valid UTF-8, holds a zero byte or
// needs more than 1039 units becomes the empty wide path, so the call fails as for a
// missing file.
#include <cstddef>
#include "Runtime/Utilities/EngineString.h"

constexpr std::size_t kWidePathSize = 1040;

struct WidePath
{
  char16_t units[kWidePathSize];
  std::size_t length;

  WidePath() : length(0) { units[0] = 0; }
  explicit WidePath(const EngineString& path) { Assign(path.data(), path.size()); }
  void Assign(const char* text, std::size_t byteCount);
  bool IsEmpty() const { return length == 0; }
};

// UTF-16 (backslashes) back to an engine path: UTF-8 with '/'. False when the UTF-8
// form needs more than outSize - 1 bytes.
bool WidePathToEnginePath(const char16_t* units, std::size_t count, char* out, std::size_t outSize, std::size_t& outCount);
