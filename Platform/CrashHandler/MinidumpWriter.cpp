/*
 * Writes a minidump of a crashed process: system details, one thread with its registers and stack,
 * the exception and the module list. It works from fixed buffers on the stack and allocates no
 * heap memory, as it serves crash handling. File offsets are laid out front to back, each from the
 * end of the part before it, and the strings' lengths decide where later parts begin. The header
 * and directory go to offset 0 last, when all offsets are known. Write errors collect in Writer
 * and decide the result.
 */
#include "Platform/CrashHandler/MinidumpWriter.h"

#include <cstring>
#include <sys/utsname.h>

#include "Platform/CrashHandler/SignalSafe.h"

namespace
{
enum : uint32_t
{
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
};
// Must equal the number of rows in the directory table, since it also fixes where the first stream
// begins.
const uint32_t kStreamCount = 5;
const uint32_t kHeaderSize = 32;
const uint32_t kDirectoryEntrySize = 12;
const uint32_t kSystemInfoSize = 56;
const uint32_t kThreadSize = 48;
const uint32_t kContextSize = 1232;
const uint32_t kExceptionStreamSize = 168;
const uint32_t kModuleSize = 108;
const uint32_t kMemoryDescriptorSize = 16;
const uint64_t kStackBytes = 64 * 1024;
const uint64_t kRedZone = 128;

// Copying bytes allows fields at unaligned offsets, which the format has: the thread's stack
// descriptor starts at byte 28 of its list.
void Put16(unsigned char* at, uint16_t v) { memcpy(at, &v, 2); }
void Put32(unsigned char* at, uint32_t v) { memcpy(at, &v, 4); }
void Put64(unsigned char* at, uint64_t v) { memcpy(at, &v, 8); }

// Rounds up to a multiple of 8: 33 becomes 40, and 40 stays 40.
uint32_t Align(uint32_t offset) { return (offset + 7u) & ~7u; }

struct Writer
{
  int file;
  bool ok = true;
  void At(uint64_t offset, const void* data, size_t size)
  {
    // After the first failed write the rest are skipped and ok stays false, so callers need to
    // check it only once at the end.
    if (ok)
      ok = SafeWriteAt(file, offset, data, size);
  }
};

// MINIDUMP_STRING: byte length (without terminator), UTF-16 text, a zero unit.
uint32_t WriteString(Writer& writer, uint32_t rva, const char* text)
{
  uint16_t units[kMaxProcessModulePath + 1];
  size_t count = SafeUtf8ToUtf16(text, units, sizeof(units) / sizeof(units[0]));
  unsigned char length[4];
  Put32(length, (uint32_t)(count * 2));
  writer.At(rva, length, 4);
  writer.At(rva + 4, units, (count + 1) * 2);
  // Returns the next free aligned offset. "abc" at 104 stores length 6 at 104 and four units from
  // 108 to 116, so the result is 120.
  return Align(rva + 4 + (uint32_t)(count + 1) * 2);
}

// Reads one part of a dotted version and moves the caller's pointer past it and its dot. For
// "5.15.0-91" three calls give 5, 15 and 0; a part without digits gives 0.
uint32_t ParseNumber(const char*& p)
{
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    value = value * 10 + (uint32_t)(*p - '0');
  if (*p == '.')
    ++p;
  return value;
}

void FillContext(unsigned char* c, const CrashContext& context)
{
  memset(c, 0, kContextSize);
  const CrashRegisters& r = context.registers;
  // CONTEXT_AMD64 with control, integer, segments (and floating point when known).
  Put32(c + 0x30, context.floatingPointState != nullptr ? 0x10000F : 0x100007);
  Put16(c + 0x38, r.cs);
  Put16(c + 0x3A, r.ds);
  Put16(c + 0x3C, r.es);
  Put16(c + 0x3E, r.fs);
  Put16(c + 0x40, r.gs);
  Put16(c + 0x42, r.ss);
  Put32(c + 0x44, (uint32_t)r.eflags);
  // The order is that of the CONTEXT record, which differs from CrashRegisters. As the seventeenth
  // value, rip lands at 0x78 + 128 = 0xF8.
  const uint64_t integers[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi,
                               r.r8, r.r9, r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
  for (size_t i = 0; i < sizeof(integers) / sizeof(integers[0]); ++i)
    Put64(c + 0x78 + 8 * i, integers[i]);
  if (context.floatingPointState != nullptr)
  {
    memcpy(c + 0x100, context.floatingPointState, 512);   // the FXSAVE image
    uint32_t mxcsr;
    // MXCSR sits at byte 24 of the FXSAVE image, and the context record also keeps its own copy
    // outside that image.
    memcpy(&mxcsr, static_cast<const unsigned char*>(context.floatingPointState) + 24, 4);
    Put32(c + 0x34, mxcsr);
  }
}
}

bool WriteMiniDump(int file, const CrashContext& context, const ProcessModule* modules, int moduleCount)
{
  if (file < 0)
    return false;
  Writer writer{file};
  // Sized for the context, the largest record built here, and reused for the system information
  // and the exception.
  unsigned char buffer[kContextSize];

  // Header and directory take 32 + 5 x 12 = 92 bytes, so the system information starts at 96 and
  // its description string at 152.
  uint32_t rva = kHeaderSize + kStreamCount * kDirectoryEntrySize;
  uint32_t systemInfoRva = Align(rva);
  uint32_t csdRva = systemInfoRva + kSystemInfoSize;
  struct utsname names;
  char description[512] = "";
  uint32_t major = 0, minor = 0, build = 0;
  if (uname(&names) == 0)
  {
    SafeFormat(description, sizeof(description), "%s %s %s %s", names.sysname, names.release, names.version, names.machine);
    const char* p = names.release;
    major = ParseNumber(p);
    minor = ParseNumber(p);
    build = ParseNumber(p);
  }
  uint32_t threadListRva = WriteString(writer, csdRva, description);
  uint32_t contextRva = Align(threadListRva + 4 + kThreadSize);
  // The context starts on a multiple of 8 and its 1232 bytes are one too, so the exception stream
  // needs no rounding.
  uint32_t exceptionRva = contextRva + kContextSize;
  uint32_t moduleListRva = Align(exceptionRva + kExceptionStreamSize);
  uint32_t moduleNameRva = Align(moduleListRva + 4 + kModuleSize * (uint32_t)moduleCount);

  // System information: AMD64, Linux.
  memset(buffer, 0, kSystemInfoSize);
  Put16(buffer + 0, 9);
  Put16(buffer + 2, 6);
  Put32(buffer + 8, major);
  Put32(buffer + 12, minor);
  Put32(buffer + 16, build);
  Put32(buffer + 20, 0x8201);
  Put32(buffer + 24, csdRva);
  writer.At(systemInfoRva, buffer, kSystemInfoSize);

  FillContext(buffer, context);
  writer.At(contextRva, buffer, kContextSize);

  // Exception stream.
  memset(buffer, 0, kExceptionStreamSize);
  // The same thread id goes into the thread list below, which is how a reader ties the exception
  // to its thread.
  Put32(buffer + 0, context.threadID);
  Put32(buffer + 8, context.exceptionCode);
  Put32(buffer + 12, 1);   // not continuable
  Put64(buffer + 24, context.registers.rip);
  if (context.hasAccessInfo)
  {
    // An access violation carries two parameters, the write flag and the address. For other
    // exceptions the count stays 0.
    Put32(buffer + 32, 2);
    Put64(buffer + 40, context.accessIsWrite);
    Put64(buffer + 48, context.faultAddress);
  }
  Put32(buffer + 160, kContextSize);
  Put32(buffer + 164, contextRva);
  writer.At(exceptionRva, buffer, kExceptionStreamSize);

  // Module list and the modules' names.
  unsigned char count[4];
  Put32(count, (uint32_t)moduleCount);
  writer.At(moduleListRva, count, 4);
  uint32_t nameRva = moduleNameRva;
  for (int i = 0; i < moduleCount; ++i)
  {
    unsigned char module[kModuleSize];
    memset(module, 0, sizeof(module));
    uint64_t size = modules[i].end - modules[i].base;
    Put64(module + 0, modules[i].base);
    // The field has 32 bits, so a larger mapping is capped instead of wrapping to a small size.
    Put32(module + 8, size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)size);
    Put32(module + 20, nameRva);
    Put32(module + 24, 0xFEEF04BD);   // fixed file information signature, no version
    writer.At(moduleListRva + 4 + kModuleSize * (uint32_t)i, module, kModuleSize);
    // Each name is placed right after the previous one, and the offset left after the last is
    // where the memory list begins.
    nameRva = WriteString(writer, nameRva, modules[i].path);
  }

  // The crashed thread's stack, from just below the stack pointer (the red zone) up,
  // as far as it can be read.
  uint32_t memoryListRva = nameRva;
  uint32_t stackRva = Align(memoryListRva + 4 + kMemoryDescriptorSize);
  // The x86-64 System V ABI lets a function use 128 bytes below the stack pointer. The test keeps
  // the subtraction from wrapping.
  uint64_t stackStart = context.registers.rsp > kRedZone ? context.registers.rsp - kRedZone : 0;
  uint64_t stackSize = 0;
  char chunk[4096];
  // At most sixteen chunks of 4096 bytes are copied. An empty or short read marks the end of
  // readable memory and does not count as a failure.
  while (stackSize < kStackBytes)
  {
    size_t got = SafeReadMemory(stackStart + stackSize, chunk, sizeof(chunk));
    if (got == 0)
      break;
    writer.At(stackRva + stackSize, chunk, got);
    stackSize += got;
    if (got < sizeof(chunk))
      break;
  }
  unsigned char descriptor[kMemoryDescriptorSize];
  // Filled only after the copy, when the real size is known. The same 16 bytes also go into the
  // thread entry, so both describe one stack range.
  Put64(descriptor + 0, stackStart);
  Put32(descriptor + 8, (uint32_t)stackSize);
  Put32(descriptor + 12, stackRva);
  Put32(count, 1);
  writer.At(memoryListRva, count, 4);
  writer.At(memoryListRva + 4, descriptor, kMemoryDescriptorSize);

  unsigned char thread[4 + kThreadSize];
  memset(thread, 0, sizeof(thread));
  Put32(thread + 0, 1);
  Put32(thread + 4, context.threadID);
  memcpy(thread + 4 + 24, descriptor, kMemoryDescriptorSize);
  Put32(thread + 4 + 40, kContextSize);
  Put32(thread + 4 + 44, contextRva);
  writer.At(threadListRva, thread, sizeof(thread));

  // Header and directory last, once every stream has its place.
  unsigned char head[kHeaderSize + kStreamCount * kDirectoryEntrySize];
  memset(head, 0, sizeof(head));
  memcpy(head, "MDMP", 4);
  Put32(head + 4, 0xA793);
  Put32(head + 8, kStreamCount);
  Put32(head + 12, kHeaderSize);
  Put32(head + 20, (uint32_t)SafeNowSeconds());
  // Each row holds type, size and offset. The memory list's size covers only its count and
  // descriptor; the stack bytes are reached through the descriptor's own offset.
  const uint32_t streams[kStreamCount][3] = {
    {kSystemInfoStream, kSystemInfoSize, systemInfoRva},
    {kThreadListStream, 4 + kThreadSize, threadListRva},
    {kExceptionStream, kExceptionStreamSize, exceptionRva},
    {kModuleListStream, 4 + kModuleSize * (uint32_t)moduleCount, moduleListRva},
    {kMemoryListStream, 4 + kMemoryDescriptorSize, memoryListRva},
  };
  for (uint32_t i = 0; i < kStreamCount; ++i)
  {
    Put32(head + kHeaderSize + i * kDirectoryEntrySize + 0, streams[i][0]);
    Put32(head + kHeaderSize + i * kDirectoryEntrySize + 4, streams[i][1]);
    Put32(head + kHeaderSize + i * kDirectoryEntrySize + 8, streams[i][2]);
  }
  writer.At(0, head, sizeof(head));
  return writer.ok;
}
