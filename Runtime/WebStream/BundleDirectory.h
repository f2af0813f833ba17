#pragma once
// The directory of the files packed in a bundle or web stream: a big-endian count,
// then per entry a zero-terminated name and the big-endian offset and size of the
// file from the start of the data. One parser for the web streams and the bundle
// files on disk.

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Utilities/EngineString.h"

struct BundleDirectoryEntry
{
  EngineString name;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// False, with out empty, when the bytes end inside the directory or the count is more
// than they could hold (every entry takes at least a zero byte and two words): a
// hostile count reserves nothing.
bool ParseBundleDirectory(const std::uint8_t* bytes, std::size_t length, std::vector<BundleDirectoryEntry>& out);
