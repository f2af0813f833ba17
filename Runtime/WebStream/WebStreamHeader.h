#pragma once
// The header of a web stream file: "ZentuWeb" (LZMA-compressed data) or
// "ZentuRaw" (stored data), big-endian sizes and a table saying, per level, how
// much of the file must have arrived and how much data it needs decompressed.
// The parser reads only the bytes given and never allocates more than they can
// hold: a hostile count cannot make it reserve memory.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/EngineString.h"

struct WebStreamLevel
{
  UInt32 compressedEnd;
  UInt32 uncompressedEnd;
};

struct WebStreamHeader
{
  UInt32 formatVersion = 0;
  EngineString text1;
  EngineString text2;
  UInt32 reserved1 = 0;
  UInt32 headerSize = 0;
  UInt32 completeFileSize = 0;
  UInt32 levelsBeforeStart = 0;
  std::vector<WebStreamLevel, STLAllocator<WebStreamLevel, kMemFile> > levels;
  bool parsed = false;
  bool compressed = false;
};

enum WebStreamHeaderResult
{
  kWebStreamHeaderComplete = 0,
  kWebStreamHeaderNeedsMoreData = 1,
  kWebStreamHeaderInvalid = 2
};

// May be called again on a longer range with the same start while it answers 1.
int ParseWebStreamHeader(WebStreamHeader& header, const UInt8* begin, const UInt8* end);
// Reads up to the next zero byte and moves past it; false (cursor kept) when none comes before end.
bool ReadCString(const UInt8*& cursor, const UInt8* end, EngineString& text);
