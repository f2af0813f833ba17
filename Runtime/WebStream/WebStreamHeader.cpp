/*
 * Parses the header at the start of a web stream from whatever bytes are there. Every read is
 * bounded by end: running short answers "needs more data", while contradicting values answer
 * "invalid". Fields are filled in as they are read, so they count only once parsed is true.
 */
#include "Runtime/WebStream/WebStreamHeader.h"
#include <cstring>
#include "Runtime/Utilities/BigEndianReader.h"

namespace
{
  bool ReadBigEndian(const UInt8*& cursor, const UInt8* end, UInt32& value)
  {
    // Works on a copy, so a failed read leaves the caller's cursor where it was.
    BigEndianReader reader = {cursor, end};
    if (!reader.ReadU32(value))
      return false;
    cursor = reader.cursor;
    return true;
  }
}

bool ReadCString(const UInt8*& cursor, const UInt8* end, EngineString& text)
{
  BigEndianReader reader = {cursor, end};
  if (!reader.ReadCString(text))
    return false;
  cursor = reader.cursor;
  return true;
}

int ParseWebStreamHeader(WebStreamHeader& header, const UInt8* begin, const UInt8* end)
{
  header.parsed = false;
  const UInt8* cursor = begin;
  EngineString signature;
  if (!ReadCString(cursor, end, signature))
    return kWebStreamHeaderNeedsMoreData;
  if (signature != "ZentuWeb" && signature != "ZentuRaw")
    return kWebStreamHeaderInvalid;
  header.compressed = signature == "ZentuWeb";

  if (!ReadBigEndian(cursor, end, header.formatVersion) || !ReadCString(cursor, end, header.text1) ||
      !ReadCString(cursor, end, header.text2) || !ReadBigEndian(cursor, end, header.reserved1) ||
      !ReadBigEndian(cursor, end, header.headerSize))
    return kWebStreamHeaderNeedsMoreData;
  if (header.headerSize > UInt64(end - begin))
    return kWebStreamHeaderNeedsMoreData;

  UInt32 levelCount = 0;
  if (!ReadBigEndian(cursor, end, header.levelsBeforeStart) || !ReadBigEndian(cursor, end, levelCount))
    return kWebStreamHeaderNeedsMoreData;
  // Keeps levelsBeforeStart - 1 a usable index into levels for the start progress.
  if (levelCount < header.levelsBeforeStart)
    return kWebStreamHeaderInvalid;
  // The table must be in the bytes given before anything is reserved for it.
  if (UInt64(end - cursor) < UInt64(levelCount) * 8)
    return kWebStreamHeaderNeedsMoreData;
  // The size test above multiplies in 64 bits; a count of 0x20000000 times 8 would wrap to 0 in 32
  // bits. Having passed it, the reads below cannot run short.
  header.levels.resize(levelCount);
  for (WebStreamLevel& level : header.levels)
  {
    ReadBigEndian(cursor, end, level.compressedEnd);
    ReadBigEndian(cursor, end, level.uncompressedEnd);
  }

  header.completeFileSize = 0;
  // Version 2 added this field and version 3 the next; older headers end earlier, and the size
  // stays 0.
  if (header.formatVersion >= 2 && !ReadBigEndian(cursor, end, header.completeFileSize))
    return kWebStreamHeaderNeedsMoreData;
  UInt32 reserved2 = 0;
  if (header.formatVersion >= 3 && !ReadBigEndian(cursor, end, reserved2))
    return kWebStreamHeaderNeedsMoreData;
  // The data would start inside the fields just read.
  if (UInt64(header.headerSize) < UInt64(cursor - begin))
    return kWebStreamHeaderInvalid;
  header.parsed = true;
  return kWebStreamHeaderComplete;
}
