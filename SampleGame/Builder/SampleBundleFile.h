#pragma once
// The sample game's asset bundle: one text asset as the main asset, packed as a
// stored web stream that the game asks for through the download cache.
#include <string>

bool WriteSampleBundleFile(const std::string& path, std::string& error);
