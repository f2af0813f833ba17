#pragma once
// The system's message text for a file API error code.
#include <cstdint>
#include "Runtime/Utilities/EngineString.h"

EngineString GetWin32ErrorText(std::uint32_t error);
