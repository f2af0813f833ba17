#pragma once
// The player's built-in resources file ("Resources/zentu default resources" in a
// data folder): the objects of the built-in resource table whose classes this
// player has, at the table's local IDs. The engine's classes must be registered.

#include <string>

bool WriteBuiltinResourcesFile(const std::string& path, std::string& error);
