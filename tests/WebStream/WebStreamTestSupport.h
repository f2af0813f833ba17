/*
 * Builds whole web streams in memory for the tests, from the inside out. Member files are packed
 * behind a directory, and that block may then be compressed. The header is made last, because it
 * states the payload's size and the compressed and uncompressed end of each level; the caller
 * appends the payload right behind it. Numbers in directory and header are big-endian, and texts
 * end with a zero byte.
 */
#pragma once
// Web stream files made by the tests: member files behind a directory, stored or
// LZMA-compressed with the SDK's encoder, under a header with a level table.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "LzmaTestEncoder.h"

namespace webstreamtest
{
typedef std::vector<std::uint8_t> StreamBytes;

inline void PutBE(StreamBytes& out, std::uint32_t v)
{
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}
inline void PutText(StreamBytes& out, const std::string& text)
{
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

struct Member
{
  std::string name;
  StreamBytes bytes;
};

// Directory then member files, offsets from the directory's first byte; each
// member starts at a multiple of 4, as serialized files expect.
inline StreamBytes MakeData(const std::vector<Member>& members, std::vector<std::uint32_t>* memberEnds = nullptr)
{
  // The directory's size must be known first, since it holds the offsets of what follows it. Names
  // of 17 and 18 letters give 4 + 26 + 27 = 57 bytes, so the first member starts at 60.
  size_t directorySize = 4;
  for (const Member& m : members)
    directorySize += m.name.size() + 1 + 8;
  std::vector<std::uint32_t> starts;
  std::uint32_t offset = std::uint32_t((directorySize + 3) & ~size_t(3));
  for (const Member& m : members)
  {
    starts.push_back(offset);
    offset = std::uint32_t((offset + m.bytes.size() + 3) & ~size_t(3));
  }
  StreamBytes out;
  PutBE(out, std::uint32_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i)
  {
    PutText(out, members[i].name);
    PutBE(out, starts[i]);
    PutBE(out, std::uint32_t(members[i].bytes.size()));
    // The end leaves out the padding, so it may lie before the next member's start.
    if (memberEnds != nullptr)
      memberEnds->push_back(starts[i] + std::uint32_t(members[i].bytes.size()));
  }
  for (size_t i = 0; i < members.size(); ++i)
  {
    // Pads with zeros up to the start; the offsets only grow, so this never cuts bytes off.
    out.resize(starts[i], 0);
    out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
  }
  return out;
}

inline StreamBytes CompressLzma(const StreamBytes& data) { return CompressLzmaAlone(data); }

struct HeaderOptions
{
  const char* signature = "ZentuWeb";
  std::uint32_t version = 3;
  std::uint32_t levelsBeforeStart = 1;
  int extraHeaderBytes = 0;
};

// levels: (compressed end, uncompressed end) pairs.
inline StreamBytes MakeHeader(const HeaderOptions& o, const std::vector<std::pair<std::uint32_t, std::uint32_t> >& levels, std::uint32_t dataSize)
{
  StreamBytes fields;
  PutText(fields, o.signature);
  PutBE(fields, o.version);
  PutText(fields, "3.x");
  PutText(fields, "test");
  PutBE(fields, 0);
  // A placeholder, filled in once the size of everything, extra bytes included, is known.
  size_t headerSizeAt = fields.size();
  PutBE(fields, 0);
  PutBE(fields, o.levelsBeforeStart);
  PutBE(fields, std::uint32_t(levels.size()));
  for (const auto& level : levels)
  {
    PutBE(fields, level.first);
    PutBE(fields, level.second);
  }
  size_t completeAt = fields.size();
  if (o.version >= 2)
    PutBE(fields, 0);
  if (o.version >= 3)
    PutBE(fields, 0);
  fields.insert(fields.end(), size_t(o.extraHeaderBytes), 0xAB);
  std::uint32_t headerSize = std::uint32_t(fields.size());
  fields[headerSizeAt] = std::uint8_t(headerSize >> 24);
  fields[headerSizeAt + 1] = std::uint8_t(headerSize >> 16);
  fields[headerSizeAt + 2] = std::uint8_t(headerSize >> 8);
  fields[headerSizeAt + 3] = std::uint8_t(headerSize);
  // Version 1 has no such field; in version 3 the field after it stays zero.
  if (o.version >= 2)
  {
    std::uint32_t complete = headerSize + dataSize;
    fields[completeAt] = std::uint8_t(complete >> 24);
    fields[completeAt + 1] = std::uint8_t(complete >> 16);
    fields[completeAt + 2] = std::uint8_t(complete >> 8);
    fields[completeAt + 3] = std::uint8_t(complete);
  }
  return fields;
}

// StreamBytes that compress a little but not to nothing.
inline StreamBytes Pattern(size_t size, std::uint32_t seed)
{
  StreamBytes out(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i)
  {
    // 23 letters carry about 4.5 bits each, so compressed data keeps over half its size. No byte
    // is zero, so a text made of them has no end.
    x = x * 1103515245u + 12345u;
    out[i] = std::uint8_t((x >> 24) % 23 + 'a');
  }
  return out;
}
}
