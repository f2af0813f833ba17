#pragma once
// SHA-1 of bytes as 40 lowercase hexadecimal digits (download cache folder names,
// the device identifier).
#include <cstddef>
#include "Runtime/Utilities/EngineString.h"

EngineString GenerateHash(const void* data, std::size_t size);
