/*
 * Fills a vector from the packed directory, testing the claimed count against the bytes present
 * before any memory is reserved.
 */
#include "Runtime/WebStream/BundleDirectory.h"
#include "Runtime/Utilities/BigEndianReader.h"

bool ParseBundleDirectory(const std::uint8_t* bytes, std::size_t length, std::vector<BundleDirectoryEntry>& out)
{
  out.clear();
  BigEndianReader reader = {bytes, bytes + length};
  std::uint32_t count = 0;
  if (!reader.ReadU32(count))
    return false;
  constexpr std::uint64_t kSmallestEntry = 9;
  // Widened to 64 bits so that the product can't wrap; a count of 3 needs 27 bytes left.
  if (std::uint64_t(count) * kSmallestEntry > reader.Remaining())
    return false;
  out.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
  {
    BundleDirectoryEntry entry;
    if (!reader.ReadCString(entry.name) || !reader.ReadU32(entry.offset) || !reader.ReadU32(entry.size))
    {
      out.clear();
      return false;
    }
    out.push_back(std::move(entry));
  }
  return true;
}
