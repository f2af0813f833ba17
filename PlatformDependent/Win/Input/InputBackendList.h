#pragma once
// Which input back ends to try, in order: the "Input" value of the player's own
// preference key (company "Zentu", product "Player"), names separated by ';'.
#include <vector>
#include "Runtime/Utilities/EngineString.h"

typedef std::vector<EngineString> InputBackendNames;

// Pieces between ';' in order, empty ones left out; nothing is trimmed.
InputBackendNames SplitInputBackendList(const EngineString& text);
// The stored list, "RawInput" when no string value is stored.
InputBackendNames ReadInputBackendList();
