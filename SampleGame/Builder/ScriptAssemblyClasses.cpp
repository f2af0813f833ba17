/*
 * Walks a managed assembly's bytes from the MZ and PE headers through the section table and CLI
 * header to the metadata streams, then lists the classes whose base chain ends in a script base
 * class. Numbers are read through one bounds-checked reader whose failure flag stays set, so a
 * group of reads is checked once afterwards. Column widths depend on the row counts, so those are
 * read before any row is located. The file variant loads the bytes and puts the path before the
 * error.
 */
#include "SampleGame/Builder/ScriptAssemblyClasses.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// Little-endian reads that fail instead of running off the end.
struct Bytes
{
  const std::vector<unsigned char>& data;
  bool ok = true;
  uint32_t U(size_t at, int size)
  {
    // The second test catches a position so large that adding the size wraps round to a small
    // number.
    if (at + size_t(size) > data.size() || at + size_t(size) < at)
    {
      ok = false;
      return 0;
    }
    uint32_t value = 0;
    // Highest byte first: the bytes 4D 5A give 0x5A, then 0x5A4D.
    for (int i = size - 1; i >= 0; --i)
      value = (value << 8) | data[at + size_t(i)];
    return value;
  }
  uint32_t U16(size_t at) { return U(at, 2); }
  uint32_t U32(size_t at) { return U(at, 4); }
};

enum
{
  kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kField = 0x04, kMethodDef = 0x06, kModuleRef = 0x1A, kTypeSpec = 0x1B,
  kAssemblyRef = 0x23
};

struct TypeRow
{
  // name and nameSpace are offsets into the string heap; extends packs a table tag in its low two
  // bits and a row number above them. A type reference fills in only the two names.
  uint32_t flags = 0, name = 0, nameSpace = 0, extends = 0;
};
}

// Classes are added only after the last check that can fail, so a false return leaves the list
// empty.
bool ListScriptClasses(const std::vector<unsigned char>& assembly, std::vector<ScriptClassName>& classes, std::string& error)
{
  classes.clear();
  Bytes in{assembly};
  auto fail = [&](const char* why) {
    error = why;
    return false;
  };
  if (in.U16(0) != 0x5A4D)
    return fail("not a program file (no MZ header)");
  const size_t pe = in.U32(0x3C);
  if (in.U32(pe) != 0x4550)
    return fail("no PE header");
  const size_t coff = pe + 4;
  const uint32_t sectionCount = in.U16(coff + 2);
  const size_t optional = coff + 20;
  const uint32_t optionalSize = in.U16(coff + 16);
  const uint32_t magic = in.U16(optional);
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);
  // The header must reach past directory entry 14, the CLI header: 96 + 120 = 216 bytes for PE32,
  // 232 for PE32+.
  if (!in.ok || (magic != 0x10B && magic != 0x20B) || optionalSize < (magic == 0x20B ? 112u : 96u) + 15 * 8)
    return fail("unreadable optional header");
  const uint32_t cliRVA = in.U32(directories + 14 * 8);
  const size_t sections = optional + optionalSize;
  // Turns a load address into a file position through the section holding it: with a section at
  // 0x2000 stored at 0x200, 0x2008 becomes 0x208.
  auto FileOffset = [&](uint32_t rva, size_t& offset) {
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
      const size_t s = sections + size_t(i) * 40;
      const uint32_t virtualSize = in.U32(s + 8), address = in.U32(s + 12), rawSize = in.U32(s + 16), raw = in.U32(s + 20);
      const uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
      if (rva >= address && rva - address < extent)
      {
        offset = size_t(raw) + (rva - address);
        return in.ok;
      }
    }
    return false;
  };
  size_t cli = 0, metadata = 0;
  if (cliRVA == 0 || !FileOffset(cliRVA, cli) || !FileOffset(in.U32(cli + 8), metadata))
    return fail("no managed code header");
  if (in.U32(metadata) != 0x424A5342)
    return fail("no metadata signature");
  const uint32_t versionLength = in.U32(metadata + 12);
  size_t at = metadata + 16 + versionLength + 2;
  const uint32_t streamCount = in.U16(at);
  at += 2;
  size_t tables = 0, strings = 0, stringsSize = 0;
  for (uint32_t i = 0; i < streamCount && in.ok; ++i)
  {
    const uint32_t offset = in.U32(at), size = in.U32(at + 4);
    const size_t nameAt = at + 8;
    size_t end = nameAt;
    while (end < assembly.size() && assembly[end] != 0 && end - nameAt < 32)
      ++end;
    // Both ends are clamped because a failed read can leave nameAt beyond the data.
    const std::string name(assembly.begin() + std::ptrdiff_t(std::min(nameAt, assembly.size())), assembly.begin() + std::ptrdiff_t(std::min(end, assembly.size())));
    if (name == "#~" || name == "#-")
      tables = metadata + offset;
    else if (name == "#Strings")
    {
      strings = metadata + offset;
      stringsSize = size;
    }
    // A name takes its terminator and padding to four bytes: "#~" takes 4, "#Strings" takes 12.
    at = nameAt + ((end - nameAt + 1 + 3) & ~size_t(3));
  }
  if (!in.ok || tables == 0 || strings == 0 || strings + stringsSize > assembly.size())
    return fail("no metadata tables");

  const uint32_t heapSizes = in.U(tables + 6, 1);
  const uint64_t valid = uint64_t(in.U32(tables + 8)) | (uint64_t(in.U32(tables + 12)) << 32);
  uint32_t rows[64] = {};
  size_t rowCounts = tables + 24;
  // Row counts are stored only for tables whose bit is set, in table order. Afterwards rowCounts
  // points at the first table's rows.
  for (int t = 0; t < 64; ++t)
    if ((valid >> t) & 1)
    {
      rows[t] = in.U32(rowCounts);
      rowCounts += 4;
    }
  if (!in.ok)
    return fail("truncated table header");
  const int stringIndex = (heapSizes & 1) ? 4 : 2, guidIndex = (heapSizes & 2) ? 4 : 2;
  auto Simple = [&](int table) { return rows[table] < 65536 ? 2 : 4; };
  // Width of an index that can point into several tables. The tag uses up some bits, so with two
  // tag bits the largest table must stay below 16384 rows for a two-byte index.
  auto Coded = [&](std::initializer_list<int> list, int tagBits) {
    uint32_t most = 0;
    for (int table : list)
      most = rows[table] > most ? rows[table] : most;
    return most < (1u << (16 - tagBits)) ? 2 : 4;
  };
  const int resolutionScope = Coded({kModule, kModuleRef, kAssemblyRef, kTypeRef}, 2);
  const int typeDefOrRef = Coded({kTypeDef, kTypeRef, kTypeSpec}, 2);
  const size_t moduleRow = 2 + size_t(stringIndex) + 3 * size_t(guidIndex);
  const size_t typeRefRow = size_t(resolutionScope) + 2 * size_t(stringIndex);
  const size_t typeDefRow = 4 + 2 * size_t(stringIndex) + size_t(typeDefOrRef) + size_t(Simple(kField)) + size_t(Simple(kMethodDef));
  // Module, TypeRef and TypeDef are tables 0, 1 and 2, so their rows follow one another directly
  // and no other table's row size is needed.
  const size_t typeRefs = rowCounts + moduleRow * rows[kModule];
  const size_t typeDefs = typeRefs + typeRefRow * rows[kTypeRef];
  // Tested before the vectors below are sized from the row counts.
  if (typeDefs + typeDefRow * size_t(rows[kTypeDef]) > assembly.size())
    return fail("truncated type tables");

  // An index outside the heap gives an empty string, and strnlen stops at the heap's end when a
  // terminator is missing.
  auto String = [&](uint32_t index) {
    if (index >= stringsSize)
      return std::string();
    const char* begin = reinterpret_cast<const char*>(assembly.data() + strings + index);
    return std::string(begin, strnlen(begin, stringsSize - index));
  };
  std::vector<TypeRow> refs(rows[kTypeRef]), defs(rows[kTypeDef]);
  for (uint32_t i = 0; i < rows[kTypeRef]; ++i)
  {
    const size_t row = typeRefs + typeRefRow * i + size_t(resolutionScope);
    refs[i].name = in.U(row, stringIndex);
    refs[i].nameSpace = in.U(row + size_t(stringIndex), stringIndex);
  }
  for (uint32_t i = 0; i < rows[kTypeDef]; ++i)
  {
    const size_t row = typeDefs + typeDefRow * i;
    defs[i].flags = in.U32(row);
    defs[i].name = in.U(row + 4, stringIndex);
    defs[i].nameSpace = in.U(row + 4 + size_t(stringIndex), stringIndex);
    defs[i].extends = in.U(row + 4 + 2 * size_t(stringIndex), typeDefOrRef);
  }
  if (!in.ok)
    return fail("truncated type tables");

  // Whether a type derives from a script base class, following base classes defined in
  // this assembly (a chain longer than the table is a loop).
  auto IsScriptClass = [&](uint32_t index) {
    for (size_t steps = 0; steps <= defs.size(); ++steps)
    {
      // For example, extends 0x0D is tag 1 (a TypeRef), row 3, found in refs[2]: rows count from
      // 1, and row 0 means no base class.
      const uint32_t extends = defs[index].extends, tag = extends & 3, row = extends >> 2;
      if (row == 0)
        return false;
      if (tag == 1)
      {
        if (row > refs.size())
          return false;
        const std::string base = String(refs[row - 1].name);
        // The first base outside this assembly decides; its own bases are not looked up.
        return String(refs[row - 1].nameSpace) == "ZentuEngine" && (base == "MonoBehaviour" || base == "ScriptableObject");
      }
      if (tag != 0 || row > defs.size())
        return false;
      index = row - 1;
    }
    return false;
  };
  for (uint32_t i = 0; i < defs.size(); ++i)
  {
    // Visibility 0 and 1 are top-level types, higher values nested ones; 0x20 marks an interface.
    const uint32_t visibility = defs[i].flags & 7, isInterface = defs[i].flags & 0x20;
    const std::string name = String(defs[i].name);
    // Nested and generic classes are no script classes of their own.
    if (visibility > 1 || isInterface != 0 || name.empty() || name.find('`') != std::string::npos || !IsScriptClass(i))
      continue;
    classes.push_back({String(defs[i].nameSpace), name});
  }
  return true;
}

bool ListScriptClassesInFile(const std::string& path, std::vector<ScriptClassName>& classes, std::string& error)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    error = path + ": cannot be read";
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!ListScriptClasses(bytes, classes, error))
  {
    error = path + ": " + error;
    return false;
  }
  return true;
}
