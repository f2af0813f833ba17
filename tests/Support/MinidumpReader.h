/*
 * Turns a whole dump held in memory into one plain Minidump value. Read checks the header, then
 * walks the stream directory and hands each entry to ReadStream, which fills the part of the
 * result belonging to that stream type. File bytes are reached only through the bounded readers at
 * the end of the class, which share the Has check. The first bad entry ends the walk with a reason
 * in the error text, and whatever was filled before it stays in the dump.
 */
#pragma once
// A small reader of the minidump layout, for checking what the crash reporter writes:
// the stream directory and the thread, exception, module, memory and system streams.
// Every offset is checked against the file's size.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct MinidumpModule
{
  uint64_t base = 0;
  uint32_t size = 0;
  std::string name;
};

struct MinidumpThread
{
  uint32_t id = 0;
  uint64_t stackStart = 0;
  uint32_t stackSize = 0;
  uint64_t rip = 0, rsp = 0;
  uint32_t contextFlags = 0;
};

struct Minidump
{
  // In directory order, with types that ReadStream does not decode and repeated types included. A
  // type is added before its stream is decoded, so the last one listed may be the one that failed.
  std::vector<uint32_t> streamTypes;
  std::vector<MinidumpThread> threads;
  std::vector<MinidumpModule> modules;
  std::vector<std::pair<uint64_t, uint32_t>> memoryRanges;   // start, size
  bool hasException = false;
  uint32_t exceptionThread = 0, exceptionCode = 0, exceptionParameterCount = 0;
  // Both parameter slots are copied whatever exceptionParameterCount says, so check the count
  // before relying on them.
  uint64_t exceptionAddress = 0, exceptionParameters[2] = {0, 0};
  uint64_t exceptionContextRip = 0;
  uint16_t processorArchitecture = 0;
  uint32_t platformID = 0;
  std::string osDescription;
};

class MinidumpReader
{
public:
  // The reader owns the bytes, and what it puts in a Minidump are copies, so the result may
  // outlive the reader.
  explicit MinidumpReader(std::string bytes) : m_Bytes(std::move(bytes)) {}

  // False with a reason when the bytes are not a sound minidump.
  bool Read(Minidump& dump, std::string& error)
  {
    uint32_t signature, version, count, directory;
    if (!U32(0, signature) || signature != 0x504D444D)
      return Fail(error, "no MDMP signature");
    // Only the low 16 bits are the format's version; the high half belongs to the writer's
    // implementation and may hold any value.
    if (!U32(4, version) || (version & 0xFFFF) != 0xA793)
      return Fail(error, "wrong version");
    if (!U32(8, count) || !U32(12, directory))
      return Fail(error, "short header");
    for (uint32_t i = 0; i < count; ++i)
    {
      uint32_t type, size, rva;
      // A directory entry is 12 bytes: type, size, file offset. With the directory at 32, entry 2
      // starts at 56. The stream's full extent is checked here, before ReadStream relies on it.
      uint32_t at = directory + 12 * i;
      if (!U32(at, type) || !U32(at + 4, size) || !U32(at + 8, rva) || !Has(rva, size))
        return Fail(error, "stream outside the file");
      dump.streamTypes.push_back(type);
      if (!ReadStream(type, size, rva, dump, error))
        return false;
    }
    return true;
  }

private:
  bool ReadStream(uint32_t type, uint32_t size, uint32_t rva, Minidump& dump, std::string& error)
  {
    uint32_t n;
    switch (type)
    {
    case 3:   // thread list
      // The 64-bit product keeps a huge count from wrapping: 89478486 entries of 48 bytes would
      // come to 32 in 32 bits and pass for a short stream. Once this holds, the entries lie inside
      // the stream, so the results of the field reads below are not tested.
      if (!U32(rva, n) || size < 4 + 48ull * n)
        return Fail(error, "short thread list");
      for (uint32_t i = 0; i < n; ++i)
      {
        uint32_t t = rva + 4 + 48 * i, contextSize, contextRva;
        MinidumpThread thread;
        U32(t, thread.id);
        U64(t + 24, thread.stackStart);
        U32(t + 32, thread.stackSize);
        uint32_t stackRva;
        U32(t + 36, stackRva);
        U32(t + 40, contextSize);
        U32(t + 44, contextRva);
        // Stack bytes and registers lie elsewhere in the file and need checks of their own. The
        // context must have exactly the x64 record's size, because the registers below are taken
        // from fixed offsets in it.
        if (!Has(stackRva, thread.stackSize) || contextSize != 1232 || !Has(contextRva, contextSize))
          return Fail(error, "thread memory or context outside the file");
        U32(contextRva + 0x30, thread.contextFlags);
        U64(contextRva + 0x98, thread.rsp);
        U64(contextRva + 0xF8, thread.rip);
        dump.threads.push_back(thread);
      }
      return true;
    case 4:   // module list
      if (!U32(rva, n) || size < 4 + 108ull * n)
        return Fail(error, "short module list");
      for (uint32_t i = 0; i < n; ++i)
      {
        uint32_t m = rva + 4 + 108 * i, nameRva;
        MinidumpModule module;
        U64(m, module.base);
        U32(m + 8, module.size);
        // The name is an offset from the start of the file, outside the 108-byte entry, so String
        // checks it separately.
        U32(m + 20, nameRva);
        if (!String(nameRva, module.name))
          return Fail(error, "module name outside the file");
        dump.modules.push_back(module);
      }
      return true;
    case 5:   // memory list
      if (!U32(rva, n) || size < 4 + 16ull * n)
        return Fail(error, "short memory list");
      for (uint32_t i = 0; i < n; ++i)
      {
        uint64_t start;
        uint32_t length, at;
        // Entry i is a 64-bit start, a 32-bit length and a 32-bit file offset, so entry 0 has them
        // at 4, 12 and 16 from the stream's start. Ranges are kept as stored, neither sorted nor
        // merged.
        U64(rva + 4 + 16 * i, start);
        U32(rva + 12 + 16 * i, length);
        U32(rva + 16 + 16 * i, at);
        if (!Has(at, length))
          return Fail(error, "memory range outside the file");
        dump.memoryRanges.emplace_back(start, length);
      }
      return true;
    case 6:   // exception
    {
      // The last field read from the stream itself, the context's offset at 164, ends exactly at
      // 168.
      if (size < 168)
        return Fail(error, "short exception stream");
      dump.hasException = true;
      U32(rva, dump.exceptionThread);
      U32(rva + 8, dump.exceptionCode);
      U64(rva + 24, dump.exceptionAddress);
      U32(rva + 32, dump.exceptionParameterCount);
      U64(rva + 40, dump.exceptionParameters[0]);
      U64(rva + 48, dump.exceptionParameters[1]);
      uint32_t contextSize, contextRva;
      U32(rva + 160, contextSize);
      U32(rva + 164, contextRva);
      if (contextSize != 1232 || !Has(contextRva, contextSize))
        return Fail(error, "exception context outside the file");
      U64(contextRva + 0xF8, dump.exceptionContextRip);
      return true;
    }
    case 7:   // system information
    {
      if (size < 56)
        return Fail(error, "short system information");
      U16(rva, dump.processorArchitecture);
      U32(rva + 20, dump.platformID);
      uint32_t csd;
      U32(rva + 24, csd);
      if (!String(csd, dump.osDescription))
        return Fail(error, "system text outside the file");
      return true;
    }
    // Other stream types are accepted undecoded; Read has only checked that they lie in the file.
    default:
      return true;
    }
  }

  // A read outside the file gives 0, so a field past the end never reads stack garbage.
  bool Has(uint64_t at, uint64_t size) const { return at + size <= m_Bytes.size(); }
  // The value is zeroed before the check, and the comma expression makes a finished copy yield
  // true. memcpy is needed because fields may be unaligned, such as a 64-bit value 4 bytes into a
  // stream.
  bool U16(uint64_t at, uint16_t& v) const { v = 0; return Has(at, 2) && (memcpy(&v, m_Bytes.data() + at, 2), true); }
  bool U32(uint64_t at, uint32_t& v) const { v = 0; return Has(at, 4) && (memcpy(&v, m_Bytes.data() + at, 4), true); }
  bool U64(uint64_t at, uint64_t& v) const { v = 0; return Has(at, 8) && (memcpy(&v, m_Bytes.data() + at, 8), true); }
  // MINIDUMP_STRING as UTF-8 (the tests' names are ASCII).
  bool String(uint32_t at, std::string& text) const
  {
    uint32_t length;
    // The length counts bytes without the terminator, whose 2 bytes must also be in the file. A
    // one-letter name has length 2 and takes 4 + 2 + 2 = 8 bytes. An odd length cannot be whole
    // 16-bit units.
    if (!U32(at, length) || !Has(at + 4ull, length + 2ull) || length % 2 != 0)
      return false;
    text.clear();
    for (uint32_t i = 0; i < length; i += 2)
    {
      uint16_t unit;
      U16(at + 4 + i, unit);
      text += unit < 0x80 ? (char)unit : '?';
    }
    return true;
  }
  static bool Fail(std::string& error, const char* why)
  {
    error = why;
    return false;
  }

  std::string m_Bytes;
};
