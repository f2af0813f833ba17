/*
 * Assembles vertex and pixel shader text into a stream of 32-bit words and decodes such a stream
 * again. D3DXAssembleShader cuts the text into lines, takes the version from the first one with
 * content and sends the others through AssembleLine, which fills an Instruction in stages and
 * emits it only when every stage succeeded. One Assembler carries the version, words, block depth
 * and error text through all stages. Errors are collected across lines, and a shader buffer is
 * produced only when there are none. EmitInstruction and EmitOperand define the layout that
 * D3DXReadInstructions undoes, so the two sides must change together.
 */
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include <atomic>
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Direct3D9/D3D9ShaderTokens.h"

namespace
{
// Reference-counted byte block handed to the caller. It starts with one reference, which belongs
// to whoever receives the pointer; the Release that reaches zero deletes the object, and the
// memory from GetBufferPointer goes with it.
class Buffer final : public ID3DXBuffer
{
public:
  explicit Buffer(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
  void* GetBufferPointer() override { return m_Bytes.data(); }
  uint32_t GetBufferSize() override { return uint32_t(m_Bytes.size()); }
  uint32_t AddRef() override { return ++m_Refs; }
  uint32_t Release() override
  {
    // Keeps the result of the atomic decrement instead of reading m_Refs again, so just one of
    // several releasing threads sees zero and deletes.
    uint32_t left = --m_Refs;
    if (left == 0)
      delete this;
    return left;
  }

private:
  std::vector<uint8_t> m_Bytes;
  std::atomic<uint32_t> m_Refs{1};
};

// Bits, so that kBoth is kVS | kPS and ReadOpcode can test a program's kind with a single '&'.
enum Stage : uint8_t { kVS = 1, kPS = 2, kBoth = 3 };
// Tells what follows the operands in the word stream: four words for kDef and kDefI, one for kDefB
// and kDcl. Both the emitter and the reader size the payload from it.
enum Extra : uint8_t { kNone = 0, kDef, kDefI, kDefB, kDcl };

// One row of the instruction table. ReadOpcode uses it to accept or refuse a name, ReadOperands to
// know how many operands to expect, and D3DXReadInstructions to interpret the payload.
struct Opcode
{
  const char* name;
  // Does not count the destination. ReadOperands overrides it for the few instructions whose
  // operand count depends on the version.
  uint8_t sources;
  // When set, the first operand is written to: it takes a write mask rather than a swizzle and
  // carries the result modifiers.
  bool destination;
  uint8_t stages;
  uint8_t extra;
  uint16_t minVersion;   // major << 8 | minor
  uint16_t maxVersion;
};

// Numbered in table order.
const Opcode kOpcodes[] = {
  {"nop", 0, false, kBoth, kNone, 0x100, 0x300}, {"mov", 1, true, kBoth, kNone, 0x100, 0x300},
  {"add", 2, true, kBoth, kNone, 0x100, 0x300}, {"sub", 2, true, kBoth, kNone, 0x100, 0x300},
  {"mad", 3, true, kBoth, kNone, 0x100, 0x300}, {"mul", 2, true, kBoth, kNone, 0x100, 0x300},
  {"rcp", 1, true, kBoth, kNone, 0x100, 0x300}, {"rsq", 1, true, kBoth, kNone, 0x100, 0x300},
  {"dp3", 2, true, kBoth, kNone, 0x100, 0x300}, {"dp4", 2, true, kBoth, kNone, 0x100, 0x300},
  {"min", 2, true, kBoth, kNone, 0x100, 0x300}, {"max", 2, true, kBoth, kNone, 0x100, 0x300},
  {"slt", 2, true, kBoth, kNone, 0x100, 0x300}, {"sge", 2, true, kBoth, kNone, 0x100, 0x300},
  {"exp", 1, true, kBoth, kNone, 0x100, 0x300}, {"log", 1, true, kBoth, kNone, 0x100, 0x300},
  {"lit", 1, true, kVS, kNone, 0x100, 0x300}, {"dst", 2, true, kVS, kNone, 0x100, 0x300},
  {"lrp", 3, true, kBoth, kNone, 0x100, 0x300}, {"frc", 1, true, kBoth, kNone, 0x100, 0x300},
  {"m4x4", 2, true, kBoth, kNone, 0x100, 0x300}, {"m4x3", 2, true, kBoth, kNone, 0x100, 0x300},
  {"m3x4", 2, true, kBoth, kNone, 0x100, 0x300}, {"m3x3", 2, true, kBoth, kNone, 0x100, 0x300},
  {"m3x2", 2, true, kBoth, kNone, 0x100, 0x300}, {"call", 1, false, kBoth, kNone, 0x200, 0x300},
  {"callnz", 2, false, kBoth, kNone, 0x200, 0x300}, {"loop", 2, false, kBoth, kNone, 0x200, 0x300},
  {"ret", 0, false, kBoth, kNone, 0x200, 0x300}, {"endloop", 0, false, kBoth, kNone, 0x200, 0x300},
  {"label", 1, false, kBoth, kNone, 0x200, 0x300}, {"dcl", 0, true, kBoth, kDcl, 0x100, 0x300},
  {"pow", 2, true, kBoth, kNone, 0x200, 0x300}, {"crs", 2, true, kBoth, kNone, 0x200, 0x300},
  {"sgn", 3, true, kVS, kNone, 0x200, 0x300}, {"abs", 1, true, kBoth, kNone, 0x200, 0x300},
  {"nrm", 1, true, kBoth, kNone, 0x200, 0x300}, {"sincos", 3, true, kBoth, kNone, 0x200, 0x300},
  {"rep", 1, false, kBoth, kNone, 0x200, 0x300}, {"endrep", 0, false, kBoth, kNone, 0x200, 0x300},
  {"if", 1, false, kBoth, kNone, 0x200, 0x300}, {"ifc", 2, false, kBoth, kNone, 0x200, 0x300},
  {"else", 0, false, kBoth, kNone, 0x200, 0x300}, {"endif", 0, false, kBoth, kNone, 0x200, 0x300},
  {"break", 0, false, kBoth, kNone, 0x200, 0x300}, {"breakc", 2, false, kBoth, kNone, 0x200, 0x300},
  {"mova", 1, true, kVS, kNone, 0x200, 0x300}, {"defb", 0, true, kBoth, kDefB, 0x200, 0x300},
  {"defi", 0, true, kBoth, kDefI, 0x200, 0x300}, {"texcoord", 0, true, kPS, kNone, 0x100, 0x104},
  {"texkill", 0, true, kPS, kNone, 0x100, 0x300}, {"tex", 0, true, kPS, kNone, 0x100, 0x103},
  {"texbem", 1, true, kPS, kNone, 0x100, 0x103}, {"texbeml", 1, true, kPS, kNone, 0x100, 0x103},
  {"texreg2ar", 1, true, kPS, kNone, 0x100, 0x103}, {"texreg2gb", 1, true, kPS, kNone, 0x100, 0x103},
  {"texm3x2pad", 1, true, kPS, kNone, 0x100, 0x103}, {"texm3x2tex", 1, true, kPS, kNone, 0x100, 0x103},
  {"texm3x3pad", 1, true, kPS, kNone, 0x100, 0x103}, {"texm3x3tex", 1, true, kPS, kNone, 0x100, 0x103},
  {"texm3x3spec", 2, true, kPS, kNone, 0x100, 0x103}, {"texm3x3vspec", 1, true, kPS, kNone, 0x100, 0x103},
  {"expp", 1, true, kBoth, kNone, 0x100, 0x300}, {"logp", 1, true, kBoth, kNone, 0x100, 0x300},
  {"cnd", 3, true, kPS, kNone, 0x100, 0x104}, {"def", 0, true, kBoth, kDef, 0x100, 0x300},
  {"texreg2rgb", 1, true, kPS, kNone, 0x102, 0x103}, {"texdp3tex", 1, true, kPS, kNone, 0x102, 0x103},
  {"texm3x2depth", 1, true, kPS, kNone, 0x103, 0x103}, {"texdp3", 1, true, kPS, kNone, 0x102, 0x103},
  {"texm3x3", 1, true, kPS, kNone, 0x102, 0x103}, {"texdepth", 0, true, kPS, kNone, 0x104, 0x104},
  {"cmp", 3, true, kPS, kNone, 0x102, 0x300}, {"bem", 2, true, kPS, kNone, 0x104, 0x104},
  {"dp2add", 3, true, kPS, kNone, 0x200, 0x300}, {"dsx", 1, true, kPS, kNone, 0x201, 0x300},
  {"dsy", 1, true, kPS, kNone, 0x201, 0x300}, {"texldd", 4, true, kPS, kNone, 0x201, 0x300},
  {"setp", 2, true, kBoth, kNone, 0x201, 0x300}, {"texldl", 2, true, kBoth, kNone, 0x300, 0x300},
  {"breakp", 1, false, kBoth, kNone, 0x201, 0x300}, {"texld", 2, true, kPS, kNone, 0x104, 0x300},
  {"texldp", 2, true, kPS, kNone, 0x200, 0x300}, {"texldb", 2, true, kPS, kNone, 0x200, 0x300},
  {"phase", 0, false, kPS, kNone, 0x104, 0x104}, {"texcrd", 1, true, kPS, kNone, 0x104, 0x104},
};
// A row's position is the opcode number stored in the words, so inserting or reordering rows
// changes the meaning of streams assembled earlier; new rows belong at the end.
constexpr size_t kOpcodeCount = sizeof(kOpcodes) / sizeof(kOpcodes[0]);
// The widest row, texldd, needs five: a destination and four sources. The count also has to fit
// the three bits it gets in the instruction's head word, so it can't go above 7.
constexpr size_t kMaxOperands = 6;
constexpr size_t kMaxInstructions = 65536;
// Bounds the error text, and also ends the line loop in D3DXAssembleShader once that many errors
// were counted.
constexpr size_t kMaxErrors = 32;

// Comparison suffixes of ifc, breakc and setp.
const char* const kComparisons[] = {"_gt", "_eq", "_ge", "_lt", "_ne", "_le"};

// A read position within one line. The text is not terminated at end, so reads go through Peek,
// which yields 0 there and matches none of the characters the parsers look for. Copying a cursor
// copies the position, not the text.
struct Cursor
{
  const char* at;
  const char* end;
  bool Done() const { return at >= end; }
  char Peek() const { return at < end ? *at : 0; }
  void SkipBlanks()
  {
    // '\r' counts as a blank, so lines ending in CR LF leave nothing over at the end.
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r'))
      ++at;
  }
};

// State of one assembly run, passed by reference to each stage. ReadVersion sets the version
// fields before the first instruction is read, and D3DXAssembleShader advances line, which Error
// puts in front of its messages.
struct Assembler
{
  bool pixel = false;
  int major = 0, minor = 0;
  uint16_t version = 0;
  int line = 1;
  std::vector<uint32_t> words;
  std::string errors;
  size_t errorCount = 0;
  size_t instructions = 0;
  int depth = 0;   // open if/loop/rep blocks

  // Records a message such as "(3): error: bad swizzle or mask" and returns normally, so the
  // caller has to give up on the line itself. Past kMaxErrors it still counts but stores no more
  // text, and a message is cut to 255 characters. The attribute's numbers are 2 and 3 because the
  // hidden this argument is number 1.
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)))
  {
    if (errorCount++ >= kMaxErrors)
      return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    errors += "(" + std::to_string(line) + "): error: " + text + "\n";
  }
};

// Takes a run of letters, digits, '_' and '.', in lower case. At most 64 characters are kept, but
// the whole run is consumed, so the tail of an overlong word is not read as a second one. An empty
// result means the cursor stood on something else and has not moved.
std::string ReadWord(Cursor& cursor)
{
  std::string word;
  while (!cursor.Done() && (isalnum(uint8_t(cursor.Peek())) || cursor.Peek() == '_' || cursor.Peek() == '.'))
  {
    if (word.size() < 64)
      word += char(tolower(uint8_t(cursor.Peek())));
    ++cursor.at;
  }
  return word;
}

// Fails without touching value when there is no digit or the number exceeds 0xFFFFFF, the largest
// index that fits the 24 bits EmitOperand gives it: 16777215 passes, 16777216 does not. The test
// inside the loop also keeps the 64-bit sum from overflowing.
bool ReadNumber(Cursor& cursor, uint32_t& value)
{
  if (cursor.Done() || !isdigit(uint8_t(cursor.Peek())))
    return false;
  uint64_t number = 0;
  while (!cursor.Done() && isdigit(uint8_t(cursor.Peek())))
  {
    number = number * 10 + uint64_t(cursor.Peek() - '0');
    if (number > 0xFFFFFF)
      return false;
    ++cursor.at;
  }
  value = uint32_t(number);
  return true;
}

// Prefixes are in lower case because ReadOperand folds the name before comparing. A numbered
// register must be followed by digits or a bracketed address; the others are complete as a name.
struct RegisterName
{
  const char* prefix;
  D3DXRegisterType type;
  bool numbered;
};
// Longer prefixes first, so "oPos" is not read as "o" followed by letters.
const RegisterName kRegisters[] = {
  {"opos", kRegRastOut, false}, {"ofog", kRegRastOut, false}, {"opts", kRegRastOut, false},
  {"odepth", kRegDepthOut, false}, {"vpos", kRegMiscType, false}, {"vface", kRegMiscType, false},
  {"od", kRegAttrOut, true}, {"ot", kRegTexCrdOut, true}, {"oc", kRegColorOut, true},
  {"al", kRegLoop, false}, {"a", kRegAddress, true}, {"p", kRegPredicate, true}, {"l", kRegLabel, true},
  {"r", kRegTemp, true}, {"v", kRegInput, true}, {"c", kRegConst, true}, {"i", kRegConstInt, true},
  {"b", kRegConstBool, true}, {"s", kRegSampler, true}, {"t", kRegTexture, true}, {"o", kRegOutput, true},
};

// How many registers of a kind the shader model has (0: none of that kind).
uint32_t RegisterLimit(const Assembler& as, D3DXRegisterType type)
{
  // sm2 is true for model 3 as well, so a choice that differs between them has to test sm3 first.
  bool sm3 = as.major >= 3, sm2 = as.major >= 2;
  if (!as.pixel)
  {
    switch (type)
    {
    case kRegTemp: return sm3 ? 32 : 12;
    case kRegInput: return 16;
    case kRegConst: return 256;
    case kRegAddress: return 1;
    // The three are opos, ofog and opts. vs_3_0 has none of the fixed output kinds; there the
    // limits are 0 and the o registers take their place.
    case kRegRastOut: return sm3 ? 0 : 3;
    case kRegAttrOut: return sm3 ? 0 : 2;
    case kRegTexCrdOut: return sm3 ? 0 : 8;
    case kRegOutput: return sm3 ? 12 : 0;
    case kRegConstInt: return sm2 ? 16 : 0;
    case kRegConstBool: return sm2 ? 16 : 0;
    case kRegLoop: return sm2 ? 1 : 0;
    // Available from 2_x on, which ReadVersion stores as major 2, minor 1; plain 2_0 gets 0.
    case kRegPredicate: return sm2 && (as.minor > 0 || sm3) ? 1 : 0;
    case kRegLabel: return sm2 ? 2048 : 0;
    case kRegSampler: return sm3 ? 4 : 0;
    default: return 0;
    }
  }
  switch (type)
  {
  // Reads as a ladder: 32 for ps_3_0, 12 for ps_2_0 and ps_2_x, 6 for ps_1_4 and 2 for ps_1_1 to
  // ps_1_3.
  case kRegTemp: return sm3 ? 32 : sm2 ? 12 : as.minor >= 4 ? 6 : 2;
  case kRegInput: return sm3 ? 10 : 2;
  case kRegConst: return sm3 ? 224 : sm2 ? 32 : 8;
  case kRegTexture: return sm3 ? 0 : sm2 ? 8 : as.minor >= 4 ? 6 : 4;
  case kRegColorOut: return sm2 ? 4 : 0;
  case kRegDepthOut: return sm2 ? 1 : 0;
  case kRegSampler: return sm2 ? 16 : 0;
  case kRegConstInt: return sm3 ? 16 : 0;
  case kRegConstBool: return sm3 ? 16 : 0;
  case kRegLoop: return sm3 ? 1 : 0;
  case kRegMiscType: return sm3 ? 2 : 0;
  case kRegPredicate: return sm2 && (as.minor > 0 || sm3) ? 1 : 0;
  case kRegLabel: return sm2 ? 2048 : 0;
  default: return 0;
  }
}

// Position and colour letters share the indexes, so ".rgb" equals ".xyz". Expects lower case; -1
// also serves ReadOperand as the sign that a swizzle has ended.
int ComponentIndex(char c)
{
  switch (c)
  {
  case 'x': case 'r': return 0;
  case 'y': case 'g': return 1;
  case 'z': case 'b': return 2;
  case 'w': case 'a': return 3;
  default: return -1;
  }
}

// Stored as they are in the operand's modifier byte, so the order is part of the word format. The
// byte holds one value, not flags, which is why negated forms have entries of their own.
enum SourceModifier : uint8_t { kModNone = 0, kModNegate, kModBias, kModBiasNegate, kModSign, kModSignNegate, kModComplement, kModX2, kModX2Negate, kModDZ, kModDW, kModAbs, kModAbsNegate, kModNot };
// Flags for the low bits of the destination's modifier byte; its upper four bits hold the ps_1_x
// shift code. "_x4_sat" gives 2 << 4 | 1 = 0x21.
enum ResultModifier : uint8_t { kResultSaturate = 1, kResultPartial = 2, kResultCentroid = 4 };

// ok stays false on each early return of ReadOperand; the error has been recorded by then and
// value may be half filled.
struct Operand
{
  D3DXOperand value{};
  bool ok = false;
};

// One register with its swizzle or mask and modifiers; text like "-c[a0.x + 4].xyzw_bx2".
Operand ReadOperand(Assembler& as, Cursor& cursor, bool destination)
{
  Operand result;
  cursor.SkipBlanks();
  bool negate = false, complement = false, notPredicate = false;
  // Prefixes belong to sources and exclude one another. "1-" needs the look ahead at the second
  // character, guarded by end, before the '1' may be consumed.
  if (!destination)
  {
    if (cursor.Peek() == '-')
    {
      negate = true;
      ++cursor.at;
      cursor.SkipBlanks();
    }
    else if (cursor.Peek() == '!')
    {
      notPredicate = true;
      ++cursor.at;
    }
    else if (cursor.Peek() == '1' && cursor.at + 1 < cursor.end && cursor.at[1] == '-')
    {
      complement = true;
      cursor.at += 2;
      cursor.SkipBlanks();
    }
  }
  const char* start = cursor.at;
  std::string name;
  // Stops at the first digit, so "oD1" yields the name "od" and leaves "1" for ReadNumber.
  while (!cursor.Done() && isalpha(uint8_t(cursor.Peek())) && name.size() < 16)
    name += char(tolower(uint8_t(*cursor.at++)));
  const RegisterName* match = nullptr;
  size_t used = 0;
  for (const RegisterName& reg : kRegisters)
  {
    size_t length = strlen(reg.prefix);
    // name holds letters only, so the numbered kinds are compared over their full letter run as
    // well: "od" can't match the row "o".
    bool fits = reg.numbered ? name.size() == length : name == reg.prefix;
    if (fits && name.compare(0, length, reg.prefix) == 0)
    {
      match = &reg;
      used = length;
      break;
    }
  }
  if (match == nullptr)
  {
    as.Error("unknown register '%.*s'", int(std::min<size_t>(cursor.at - start, 16)), start);
    return result;
  }
  (void)used;
  D3DXOperand& op = result.value;
  op.type = match->type;
  op.index = 0;
  // These registers have no number in the text; the name picks the index, 0 for opos, 1 for ofog
  // and 2 for opts.
  if (match->type == kRegRastOut)
    op.index = name == "opos" ? 0 : name == "ofog" ? 1 : 2;
  if (match->type == kRegMiscType)
    op.index = name == "vpos" ? 0 : 1;
  if (match->numbered)
  {
    uint32_t index = 0;
    // A missing number is not yet an error: "c[a0.x]" has none before the bracket. The check comes
    // after the bracket has been read.
    bool numbered = ReadNumber(cursor, index);
    if (cursor.Peek() == '[')
    {
      // Relative addressing: c[a0.x + 4] or c4[a0.x].
      ++cursor.at;
      cursor.SkipBlanks();
      uint32_t offset = 0;
      bool sawAddress = false;
      // Three parts are enough for an address, a '+' and an offset, in either order. "c[a0.x + 4]"
      // goes through as a0.x, '+', 4; anything longer stops short of ']' and is refused below.
      for (int part = 0; part < 3 && !cursor.Done() && cursor.Peek() != ']'; ++part)
      {
        cursor.SkipBlanks();
        if (cursor.Peek() == '+')
        {
          ++cursor.at;
          continue;
        }
        if (isdigit(uint8_t(cursor.Peek())))
        {
          if (!ReadNumber(cursor, offset))
            break;
        }
        else
        {
          std::string address = ReadWord(cursor);
          sawAddress = address == "a0.x" || address == "a0" || address == "al" || address.rfind("a0.", 0) == 0;
          if (!sawAddress)
            break;
        }
        cursor.SkipBlanks();
      }
      if (cursor.Peek() != ']' || !sawAddress)
      {
        as.Error("bad relative address");
        return result;
      }
      ++cursor.at;
      if (destination && !(as.major >= 3 && !as.pixel))
      {
        as.Error("relative addressing of a destination needs vs_3_0");
        return result;
      }
      // Both places for a constant offset add up: "c2[a0.x + 4]" ends with index 6 and the
      // relative flag.
      index += offset;
      op.relative = true;
      numbered = true;
    }
    if (!numbered)
    {
      as.Error("register '%s' without a number", name.c_str());
      return result;
    }
    op.index = index;
  }
  uint32_t limit = RegisterLimit(as, op.type);
  if (match->type == kRegRastOut || match->type == kRegMiscType)
    limit = limit > op.index ? limit : 0;
  // Indexes run from 0 to limit - 1, so r12 is refused in vs_1_1, where the limit is 12, and a
  // limit of 0 refuses the kind altogether. Relatively addressed constants are let through because
  // the final index depends on the address register at run time.
  if (op.index >= limit && !(op.relative && op.type == kRegConst))
  {
    as.Error("register '%s%u' is not available in %s_%d_%d", name.c_str(), op.index, as.pixel ? "ps" : "vs", as.major, as.minor);
    return result;
  }
  // Swizzle or write mask.
  uint8_t mask = 0xF;
  uint8_t swizzle = 0xE4;   // xyzw
  if (cursor.Peek() == '.')
  {
    ++cursor.at;
    int components[4];
    int count = 0;
    while (!cursor.Done() && count < 4 && ComponentIndex(char(tolower(uint8_t(cursor.Peek())))) >= 0)
      components[count++] = ComponentIndex(char(tolower(uint8_t(*cursor.at++))));
    // Refuses a '.' without components and a fifth component, which the loop above leaves unread.
    if (count == 0 || (!cursor.Done() && ComponentIndex(char(tolower(uint8_t(cursor.Peek())))) >= 0))
    {
      as.Error("bad swizzle or mask");
      return result;
    }
    if (destination)
    {
      mask = 0;
      for (int i = 0; i < count; ++i)
      {
        // Requires strictly rising components, which also rules out duplicates: ".xz" gives mask 1
        // | 4 = 5, while ".zx" and ".xx" are errors.
        if (i > 0 && components[i] <= components[i - 1])
        {
          as.Error("write mask components out of order");
          return result;
        }
        mask |= uint8_t(1 << components[i]);
      }
    }
    else
    {
      swizzle = 0;
      // Packs two bits per component with x lowest, repeating the last one given. ".xy" becomes x,
      // y, y, y: 0 | 1 << 2 | 1 << 4 | 1 << 6 = 0x54, and ".x" becomes 0.
      for (int i = 0; i < 4; ++i)
        swizzle |= uint8_t(components[i < count ? i : count - 1] << (2 * i));
    }
  }
  // One field serves both meanings; a reader tells them apart by whether the operand is the
  // instruction's destination.
  op.maskOrSwizzle = destination ? mask : swizzle;
  // Source suffixes: _bias, _bx2, _x2, _dz, _dw, _abs.
  uint8_t modifier = negate ? kModNegate : complement ? kModComplement : notPredicate ? kModNot : kModNone;
  // A leading '-' was remembered, not applied, so that it can merge with a suffix here: "-r0_bx2"
  // becomes the single value kModSignNegate.
  if (!destination && cursor.Peek() == '_')
  {
    std::string suffix = ReadWord(cursor);
    if (suffix == "_bias")
      modifier = negate ? kModBiasNegate : kModBias;
    else if (suffix == "_bx2")
      modifier = negate ? kModSignNegate : kModSign;
    else if (suffix == "_x2")
      modifier = negate ? kModX2Negate : kModX2;
    else if (suffix == "_dz" || suffix == "_db")
      modifier = kModDZ;
    else if (suffix == "_dw" || suffix == "_da")
      modifier = kModDW;
    else if (suffix == "_abs")
      modifier = negate ? kModAbsNegate : kModAbs;
    else
    {
      as.Error("unknown source modifier '%s'", suffix.c_str());
      return result;
    }
  }
  op.modifier = modifier;
  result.ok = true;
  return result;
}

// Packs an operand into two words: type in bits 24 to 31 and index below it, then mask or swizzle
// in bits 0 to 7, modifier in 8 to 15 and the relative flag in 16. A negated source with the plain
// swizzle has the second word 0x1E4.
void EmitOperand(Assembler& as, const D3DXOperand& op)
{
  as.words.push_back(uint32_t(op.type) << 24 | (op.index & 0xFFFFFF));
  as.words.push_back(uint32_t(op.maskOrSwizzle) | uint32_t(op.modifier) << 8 | uint32_t(op.relative) << 16);
}

// The ps_1_x result shifts as a 4-bit code (1-3 multiply by 2^n, 13-15 divide); 0: none.
int ResultShift(const std::string& modifier)
{
  // Names and codes pair up by position. The dividing codes are -3 to -1 in four-bit two's
  // complement, so "_d8" is 13 and "_d2" is 15.
  const char* const names[] = {"_x2", "_x4", "_x8", "_d8", "_d4", "_d2"};
  const int codes[] = {1, 2, 3, 13, 14, 15};
  for (int i = 0; i < 6; ++i)
    if (modifier == names[i])
      return codes[i];
  return 0;
}

// Reads one value of a definition. The characters are copied first because strtof needs a
// terminated string and the line has no terminator. Blanks before the value are skipped; a comma
// or blank ends it.
bool ReadFloat(Cursor& cursor, float& value)
{
  cursor.SkipBlanks();
  char buffer[64];
  size_t length = 0;
  // strchr would also match a zero character, but a line never holds one: D3DXAssembleShader cuts
  // the line there.
  while (!cursor.Done() && length + 1 < sizeof(buffer) && (isalnum(uint8_t(cursor.Peek())) || strchr("+-.", cursor.Peek()) != nullptr))
    buffer[length++] = *cursor.at++;
  buffer[length] = 0;
  if (length == 0)
    return false;
  if (strcmp(buffer, "true") == 0 || strcmp(buffer, "false") == 0)
  {
    value = buffer[0] == 't' ? 1.0f : 0.0f;
    return true;
  }
  char* parsedEnd = nullptr;
  value = strtof(buffer, &parsedEnd);
  // Demands that the whole text was a number, so "1.0f" or "2-" fails instead of being read in
  // part.
  return parsedEnd == buffer + length;
}

// The position in this list is the usage number in the declaration word, so the order must stay:
// texcoord is 5.
const char* const kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent", "binormal",
                               "tessfactor", "positiont", "color", "fog", "depth", "sample"};

// The declaration word of "dcl_<usage>[n]" or "dcl_2d" and kin; -1 when unknown.
int64_t DeclarationWord(const Assembler& as, const std::string& suffix)
{
  if (suffix.empty())
    return 0;   // ps_2_0 "dcl t0" / "dcl v0"
  // The sampler kinds have bit 28 set, which keeps them apart from usages, whose words use only
  // the low bits and 16 to 19.
  if (suffix == "2d")
    return 0x10000002;
  if (suffix == "cube")
    return 0x10000003;
  if (suffix == "volume")
    return 0x10000004;
  for (size_t usage = 0; usage < sizeof(kUsages) / sizeof(kUsages[0]); ++usage)
  {
    size_t length = strlen(kUsages[usage]);
    if (suffix.compare(0, length, kUsages[usage]) != 0)
      continue;
    std::string rest = suffix.substr(length);
    uint32_t index = 0;
    if (!rest.empty())
    {
      // After the usage only one or two digits may follow, which also bounds what atoi gets.
      // Anything else moves on to the next name: "positiont" first matches "position" with "t"
      // left over and is then found under its own entry.
      if (rest.size() > 2 || !isdigit(uint8_t(rest[0])) || (rest.size() == 2 && !isdigit(uint8_t(rest[1]))))
        continue;
      index = uint32_t(atoi(rest.c_str()));
      if (index > 15)
        return -1;
    }
    // "texcoord3" gives 5 | 3 << 16 = 0x30005. The 64-bit return type leaves -1 free as an error
    // that no 32-bit word can equal.
    return int64_t(usage | index << 16);
  }
  (void)as;
  return -1;
}

// One instruction line as it is read, before its words are written.
struct Instruction
{
  std::string word;   // as written: "mov_sat_pp"
  std::string name;   // the opcode's name: "mov"
  const Opcode* opcode = nullptr;
  // Index into kOpcodes, which is what the word stream stores.
  uint16_t number = 0;
  bool coissue = false;
  // Result flags and shift code, gathered before the operands are read and then moved into the
  // destination's modifier by ReadOperands.
  uint8_t result = 0;
  // The usage word of a dcl, or 1 to 6 for the comparison of ifc, breakc and setp; otherwise 0.
  int64_t declaration = 0;
  // In the order written, so a destination comes first.
  D3DXOperand operands[kMaxOperands];
  uint8_t count = 0;
  float values[4] = {0, 0, 0, 0};
  int valueCount = 0;
};

// The co-issue mark and the predicate before the instruction's name.
bool ReadLineStart(Assembler& as, Cursor& cursor, Instruction& instruction)
{
  // The '+' is consumed together with the blanks after it, so the later stages see a line that
  // starts like any other.
  if (cursor.Peek() == '+')
  {
    instruction.coissue = true;
    ++cursor.at;
    cursor.SkipBlanks();
    if (as.pixel == false || as.major >= 2)
    {
      as.Error("co-issue is for ps_1_x only");
      return false;
    }
  }
  // Predicated instructions: "(p0.x) mov r0, r1".
  if (cursor.Peek() == '(')
  {
    while (!cursor.Done() && cursor.Peek() != ')')
      ++cursor.at;
    if (cursor.Done())
    {
      as.Error("unclosed predicate");
      return false;
    }
    ++cursor.at;
    cursor.SkipBlanks();
  }
  return true;
}

// The opcode the name gives, checked against the program's kind and version; the
// suffix is what follows the name's first underscore.
bool ReadOpcode(Assembler& as, Cursor& cursor, Instruction& instruction, std::string& suffix)
{
  const std::string word = ReadWord(cursor);
  if (word.empty())
  {
    as.Error("expected an instruction");
    return false;
  }
  // Split "mov_sat_pp" into the opcode and its modifiers.
  std::string name = word;
  // Splits at the first underscore and keeps it in the suffix: "mov_sat_pp" gives "mov" and
  // "_sat_pp". Without one the suffix stays empty, as the caller passed it.
  size_t underscore = word.find('_');
  if (underscore != std::string::npos)
  {
    name = word.substr(0, underscore);
    suffix = word.substr(underscore);
  }
  // "if_gt" and "break_ne" are the comparing forms.
  if ((name == "if" || name == "break") && suffix.size() >= 3)
    for (const char* comparison : kComparisons)
      if (suffix.compare(0, 3, comparison) == 0)
        name = name == "if" ? "ifc" : "breakc";
  const Opcode* opcode = nullptr;
  // The names in the table are unique, so running on after a match can't change the result.
  for (size_t i = 0; i < kOpcodeCount; ++i)
  {
    if (name == kOpcodes[i].name)
    {
      opcode = &kOpcodes[i];
      instruction.number = uint16_t(i);
    }
  }
  if (opcode == nullptr)
  {
    as.Error("unknown instruction '%s'", word.c_str());
    return false;
  }
  // Versions compare as plain numbers because the major part is in the high byte: ps_1_4 is 0x104,
  // which is above the 0x103 limit of "tex" and just reaches the minimum of "texld".
  if (!(opcode->stages & (as.pixel ? kPS : kVS)) || as.version < opcode->minVersion || as.version > opcode->maxVersion)
  {
    as.Error("'%s' is not an instruction of %s_%d_%d", name.c_str(), as.pixel ? "ps" : "vs", as.major, as.minor);
    return false;
  }
  instruction.word = word;
  instruction.name = name;
  instruction.opcode = opcode;
  return true;
}

// What the suffix holds: a declaration's usage, a comparison, then result modifiers.
bool ReadInstructionModifiers(Assembler& as, Instruction& instruction, std::string rest)
{
  const std::string& name = instruction.name;
  if (instruction.opcode->extra == kDcl)
  {
    // Everything after "dcl" names the usage or the sampler kind, then result modifiers.
    std::string usage = rest.empty() ? std::string() : rest.substr(1);
    // "dcl_texcoord3_pp" splits into the usage "texcoord3" and the modifiers "_pp", which go on to
    // the loop below. A bare "dcl" has an empty usage, which DeclarationWord accepts.
    size_t more = usage.find('_');
    std::string modifiers = more == std::string::npos ? std::string() : usage.substr(more);
    usage = more == std::string::npos ? usage : usage.substr(0, more);
    instruction.declaration = DeclarationWord(as, usage);
    if (instruction.declaration < 0)
    {
      as.Error("unknown declaration '%s'", instruction.word.c_str());
      return false;
    }
    rest = modifiers;
  }
  if (name == "ifc" || name == "breakc" || name == "setp")
  {
    bool found = false;
    for (size_t i = 0; i < 6 && !found; ++i)
    {
      if (rest.compare(0, 3, kComparisons[i]) == 0)
      {
        // Numbered from 1, so "_gt" is 1 and "_le" is 6. EmitInstruction writes the extra word for
        // these instructions when the value isn't 0.
        instruction.declaration = int64_t(i + 1);
        rest = rest.substr(3);
        found = true;
      }
    }
    if (!found)
    {
      as.Error("'%s' needs a comparison", name.c_str());
      return false;
    }
  }
  while (!rest.empty())
  {
    // Searching from position 1 skips the modifier's own underscore: "_sat_pp" yields "_sat" first
    // and "_pp" on the next turn. Without another underscore, substr takes everything left and the
    // loop ends.
    size_t next = rest.find('_', 1);
    std::string modifier = rest.substr(0, next);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    if (modifier == "_sat")
      instruction.result |= kResultSaturate;
    else if (modifier == "_pp")
      instruction.result |= kResultPartial;
    else if (modifier == "_centroid")
      instruction.result |= kResultCentroid;
    else if (int shift = ResultShift(modifier); shift != 0 && as.pixel && as.major < 2)
      instruction.result |= uint8_t(shift << 4);
    else
    {
      as.Error("unknown modifier '%s' of '%s'", modifier.c_str(), name.c_str());
      return false;
    }
  }
  return true;
}

// The operands, then a definition's values, then nothing more on the line.
bool ReadOperands(Assembler& as, Cursor& cursor, Instruction& instruction)
{
  const Opcode& opcode = *instruction.opcode;
  const std::string& name = instruction.name;
  // The table gives one source count per opcode, while some depend on the version: sincos and sgn
  // take one source from 3_0 on, and texld takes one in ps_1_4 but two later.
  int sources = opcode.sources;
  if (as.version >= 0x300 && (name == "sincos" || name == "sgn"))
    sources = 1;
  if (as.version == 0x104 && name == "texld")
    sources = 1;
  int wanted = int(opcode.destination) + sources;
  bool first = true;
  for (int i = 0; i < wanted; ++i)
  {
    cursor.SkipBlanks();
    if (!first)
    {
      // Reports both a missing operand and a missing comma. Operands beyond the wanted number are
      // caught by the check for leftovers at the end.
      if (cursor.Peek() != ',')
      {
        as.Error("'%s' takes %d operands", name.c_str(), wanted);
        return false;
      }
      ++cursor.at;
    }
    first = false;
    Operand operand = ReadOperand(as, cursor, opcode.destination && i == 0);
    if (!operand.ok)
      return false;
    // ReadOperand leaves a destination's modifier at kModNone, so nothing is lost by overwriting
    // it.
    if (opcode.destination && i == 0)
      operand.value.modifier = instruction.result;
    instruction.operands[instruction.count++] = operand.value;
  }
  instruction.valueCount = opcode.extra == kDef || opcode.extra == kDefI ? 4 : opcode.extra == kDefB ? 1 : 0;
  for (int i = 0; i < instruction.valueCount; ++i)
  {
    cursor.SkipBlanks();
    // The comma operator steps over the ',' before ReadFloat starts. The order matters, because
    // ReadFloat would stop at the comma and find no text.
    if (cursor.Peek() != ',' || (++cursor.at, !ReadFloat(cursor, instruction.values[i])))
    {
      as.Error("'%s' needs %d values", name.c_str(), instruction.valueCount);
      return false;
    }
  }
  // Error returns nothing, so the comma operator supplies the false that ends the line. The
  // register kind is checked here because ReadOperand accepts whatever kind the version has.
  if (opcode.extra == kDef && instruction.operands[0].type != kRegConst)
    return as.Error("def defines c registers"), false;
  if (opcode.extra == kDefI && instruction.operands[0].type != kRegConstInt)
    return as.Error("defi defines i registers"), false;
  if (opcode.extra == kDefB && instruction.operands[0].type != kRegConstBool)
    return as.Error("defb defines b registers"), false;
  // Texture-stage instructions of ps_1_x name their t register as destination.
  cursor.SkipBlanks();
  // Catches what is left after a complete instruction, such as the second comma in "mov r0, r1,
  // r2".
  if (!cursor.Done())
  {
    as.Error("unexpected '%c' after '%s'", cursor.Peek(), name.c_str());
    return false;
  }
  return true;
}

// Block nesting and the program's instruction count.
bool CountInstruction(Assembler& as, const std::string& name)
{
  // Runs after the operands were read, so a line that failed earlier changes neither the depth nor
  // the count.
  if (name == "if" || name == "ifc" || name == "loop" || name == "rep")
    ++as.depth;
  else if (name == "endif" || name == "endloop" || name == "endrep")
  {
    if (--as.depth < 0)
    {
      // Puts the depth back to zero so that one stray closing line doesn't throw off the blocks
      // that follow.
      as.depth = 0;
      return as.Error("'%s' without an open block", name.c_str()), false;
    }
  }
  else if ((name == "break" || name == "breakc" || name == "breakp") && as.depth == 0)
    return as.Error("'%s' outside a loop", name.c_str()), false;
  if (++as.instructions > kMaxInstructions)
    return as.Error("too many instructions"), false;
  return true;
}

// Writes a head word, two words per operand and then the payload, if there is one. The head holds
// the opcode number in bits 0 to 15, the operand count in 16 to 18, then co-issue, destination and
// extra as single bits. "mov r0, r1" is opcode 1 with two operands and a destination, so its head
// is 0x120001 and it takes five words.
void EmitInstruction(Assembler& as, const Instruction& instruction)
{
  const Opcode& opcode = *instruction.opcode;
  // dcl is named separately because its word may be 0, as for "dcl t0"; D3DXReadInstructions would
  // lose its place if the flag and the word written didn't agree.
  bool extra = instruction.valueCount > 0 || opcode.extra == kDcl || instruction.declaration != 0;
  as.words.push_back(uint32_t(instruction.number) | uint32_t(instruction.count) << 16 | uint32_t(instruction.coissue) << 19 |
                     uint32_t(opcode.destination) << 20 | uint32_t(extra) << 21);
  for (uint8_t i = 0; i < instruction.count; ++i)
    EmitOperand(as, instruction.operands[i]);
  if (instruction.valueCount > 0)
  {
    for (int i = 0; i < instruction.valueCount; ++i)
    {
      float value = instruction.values[i];
      uint32_t bits;
      // A def keeps the float's exact bits through memcpy. defi and defb store an integer, cutting
      // off any fraction: 2.7 becomes 2, and "true", read as 1.0, becomes 1.
      if (opcode.extra == kDef)
        memcpy(&bits, &value, 4);
      else
        bits = uint32_t(int32_t(value));
      as.words.push_back(bits);
    }
  }
  else if (extra)
    as.words.push_back(uint32_t(instruction.declaration));
}

// Takes the cursor by value, as nobody needs its position afterwards. The stages must run in this
// order, since each uses what the one before stored, and the first failure ends the line. Words
// are written only after the last check, so the stream never holds part of an instruction.
void AssembleLine(Assembler& as, Cursor cursor)
{
  cursor.SkipBlanks();
  if (cursor.Done())
    return;
  Instruction instruction;
  std::string suffix;
  if (!ReadLineStart(as, cursor, instruction) || !ReadOpcode(as, cursor, instruction, suffix) ||
      !ReadInstructionModifiers(as, instruction, suffix) || !ReadOperands(as, cursor, instruction) ||
      !CountInstruction(as, instruction.name))
    return;
  EmitInstruction(as, instruction);
}

// Fixes the program's kind and version, on which register limits and allowed opcodes depend. The
// 2_x profiles become minor 1, so their version 0x201 reaches the table rows that start there. On
// failure the fields keep their defaults and the caller stops.
bool ReadVersion(Assembler& as, Cursor& cursor)
{
  cursor.SkipBlanks();
  std::string word = ReadWord(cursor);
  struct Version { const char* name; bool pixel; int major, minor; };
  const Version kVersions[] = {
    {"vs_1_1", false, 1, 1}, {"vs_2_0", false, 2, 0}, {"vs_2_x", false, 2, 1}, {"vs_3_0", false, 3, 0},
    {"ps_1_1", true, 1, 1}, {"ps_1_2", true, 1, 2}, {"ps_1_3", true, 1, 3}, {"ps_1_4", true, 1, 4},
    {"ps_2_0", true, 2, 0}, {"ps_2_x", true, 2, 1}, {"ps_3_0", true, 3, 0},
  };
  for (const Version& version : kVersions)
  {
    if (word == version.name)
    {
      as.pixel = version.pixel;
      as.major = version.major;
      as.minor = version.minor;
      as.version = uint16_t(version.major << 8 | version.minor);
      return true;
    }
  }
  as.Error("expected a shader version (vs_1_1 to vs_3_0, ps_1_1 to ps_3_0) before '%s'", word.substr(0, 16).c_str());
  return false;
}

// Copies the data into a new Buffer whose single reference goes to the caller. A null out means
// the caller doesn't want this output, so nothing is allocated.
void SetBuffer(ID3DXBuffer** out, const void* data, size_t size)
{
  if (out == nullptr)
    return;
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  *out = new Buffer(std::move(bytes));
}
}

// Both outputs are cleared before the arguments are checked, so after a failure shader is null.
// Defines and an include handler are refused rather than ignored. The text is bounded by length
// and needs no terminator.
HRESULT D3DXAssembleShader(const char* text, size_t length, const void* defines, void* include, uint32_t, ID3DXBuffer** shader, ID3DXBuffer** errors)
{
  if (shader != nullptr)
    *shader = nullptr;
  if (errors != nullptr)
    *errors = nullptr;
  Assembler as;
  if (text == nullptr || shader == nullptr || defines != nullptr || include != nullptr)
    return D3DERR_INVALIDCALL;
  if (length > kD3DXMaxShaderTextBytes)
  {
    as.Error("shader text of %zu bytes is above the limit", length);
    // One byte more than the text, so the buffer ends in a zero and can be used as a C string.
    SetBuffer(errors, as.errors.c_str(), as.errors.size() + 1);
    return E_FAIL;
  }
  const char* end = text + length;
  // Lines, with comments ("//" and ";") cut off; the version comes first.
  bool haveVersion = false;
  // A faulty line doesn't end the loop, so one run can report several errors; a bad version does,
  // and so does reaching kMaxErrors.
  for (const char* at = text; at < end && as.errorCount < kMaxErrors;)
  {
    const char* lineEnd = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
    if (lineEnd == nullptr)
      lineEnd = end;
    const char* cut = lineEnd;
    for (const char* scan = at; scan < lineEnd; ++scan)
    {
      // A zero character ends the line like a comment, so a length that counts the text's
      // terminator does no harm. The bound on scan + 1 keeps the look ahead inside the line.
      if (*scan == ';' || (*scan == '/' && scan + 1 < lineEnd && scan[1] == '/') || *scan == 0)
      {
        cut = scan;
        break;
      }
    }
    Cursor cursor{at, cut};
    cursor.SkipBlanks();
    if (!cursor.Done())
    {
      if (!haveVersion)
      {
        haveVersion = ReadVersion(as, cursor);
        if (!haveVersion)
          break;
        // The two header words are pushed as soon as the version is known, because every
        // instruction is appended after them.
        as.words.push_back(D3DShaderVersionWord(as.pixel, as.major, as.minor));
        as.words.push_back(0);   // length, filled in below
        cursor.SkipBlanks();
        if (!cursor.Done())
          AssembleLine(as, cursor);   // "vs_1_1 mov oPos, v0" on one line
      }
      else
        AssembleLine(as, cursor);
    }
    at = lineEnd + 1;
    ++as.line;
  }
  // Reached by text with nothing but blanks and comments; a wrong version has recorded its own
  // error already.
  if (!haveVersion && as.errorCount == 0)
    as.Error("no shader version");
  // Asked only when there was no other error, since a refused line may have been the one that
  // closed the block.
  if (as.errorCount == 0 && as.depth != 0)
    as.Error("%d flow-control blocks left open", as.depth);
  if (as.errorCount > 0)
  {
    SetBuffer(errors, as.errors.c_str(), as.errors.size() + 1);
    return E_FAIL;
  }
  // Counts the header words as well, which is what D3DXReadInstructions compares with its count.
  as.words[1] = uint32_t(as.words.size());
  SetBuffer(shader, as.words.data(), as.words.size() * sizeof(uint32_t));
  return D3D_OK;
}

// Returns a string of the table, which the caller must not free, or null for a number outside it.
const char* D3DXOpcodeName(uint16_t opcode)
{
  return opcode < kOpcodeCount ? kOpcodes[opcode].name : nullptr;
}

// Decodes what D3DXAssembleShader wrote. *read counts every instruction decoded, even those beyond
// capacity that aren't stored, so a first call with capacity 0 gives the size needed. When it
// returns false, *read and out hold the instructions before the broken one. read must not be null.
bool D3DXReadInstructions(const uint32_t* words, size_t count, D3DXInstruction* out, size_t capacity, size_t* read)
{
  *read = 0;
  if (count < kD3DShaderHeaderWords || words[1] != count)
    return false;
  size_t at = kD3DShaderHeaderWords;
  while (at < count)
  {
    uint32_t head = words[at++];
    D3DXInstruction instruction{};
    instruction.opcode = uint16_t(head & 0xFFFF);
    instruction.operandCount = uint8_t(head >> 16 & 7);
    instruction.coissue = (head >> 19 & 1) != 0;
    instruction.hasDestination = (head >> 20 & 1) != 0;
    bool extra = (head >> 21 & 1) != 0;
    // Has to come before the loops: the opcode indexes kOpcodes further down and the count bounds
    // the operand reads. Three bits can hold 7, one more than kMaxOperands.
    if (instruction.opcode >= kOpcodeCount || instruction.operandCount > kMaxOperands)
      return false;
    for (uint8_t i = 0; i < instruction.operandCount; ++i)
    {
      // Refuses a stream that ends inside an operand, before either of its two words is read.
      if (at + 2 > count)
        return false;
      D3DXOperand& op = instruction.operands[i];
      op.type = D3DXRegisterType(words[at] >> 24);
      op.index = words[at] & 0xFFFFFF;
      // The narrowing casts keep just the low eight bits, which undoes the packing in EmitOperand.
      op.maskOrSwizzle = uint8_t(words[at + 1]);
      op.modifier = uint8_t(words[at + 1] >> 8);
      op.relative = (words[at + 1] >> 16 & 1) != 0;
      at += 2;
    }
    if (extra)
    {
      uint8_t kind = kOpcodes[instruction.opcode].extra;
      // Must agree with the payload sizes of EmitInstruction: four words for def and defi, one for
      // defb, for dcl and for the comparison code.
      size_t values = kind == kDef || kind == kDefI ? 4 : 1;
      if (at + values > count)
        return false;
      // def words are float bits and are copied as they stand; the integers of defi and defb are
      // converted, so a stored 3 is handed out as 3.0. A declaration or comparison goes to usage
      // unchanged.
      if (kind == kDef)
        memcpy(instruction.defined, &words[at], 16);
      else if (kind == kDefI || kind == kDefB)
        for (size_t i = 0; i < values; ++i)
          instruction.defined[i] = float(int32_t(words[at + i]));
      else
        instruction.usage = words[at];
      at += values;
    }
    // Guards only the store; the count below goes on regardless.
    if (*read < capacity)
      out[*read] = instruction;
    ++*read;
  }
  return true;
}
