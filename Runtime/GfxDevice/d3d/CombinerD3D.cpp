/*
 * Turns packed combiner words, one for colour and one for alpha per texture stage, into Direct3D 9
 * state. CreateTextureCombinersD3D9 first asks for a generated ps_1_1 shader, found in or added to
 * a cache keyed by the words, and otherwise translates each word into a stage operation with three
 * arguments. That second path depends on file-level state: an operation table filtered once by the
 * device caps, and the primary colour argument, which has to be set before a word is translated.
 */
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
#include <vector>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kCombinerSite = {"Runtime/GfxDevice/d3d/CombinerD3D", 0};
enum : int { kTopDisable = 1, kTopMultiplyAdd = 25, kTopLerp = 26 };
enum : int { kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3 };

struct OpEntry
{
  int operation;
  uint32_t cap;
};
// Rows are the scales 1, 2 and 4, columns the operation codes 0 to 7. The second number is the
// caps bit of the operation, 1 << (operation - 1), so 7 needs 0x40. {1, 0} marks a combination
// with no stage operation.
const OpEntry kOperationTableAsGiven[3][8] = {
  {{2, 0x2}, {4, 0x8}, {7, 0x40}, {8, 0x80}, {10, 0x200}, {26, 0x2000000}, {24, 0x800000}, {24, 0x800000}},
  {{7, 0x40}, {5, 0x10}, {1, 0}, {9, 0x100}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
  {{1, 0}, {6, 0x20}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
};
int gOperationTable[3][8];
bool gOperationTableFiltered = false;
// Set by CreateTextureCombinersD3D9 and read by StageArgument, so a direct call of
// TranslateCombinerToStageStates uses whatever the last creation left here.
int gPrimaryArgument = kTaDiffuse;
int gUniqueIdCounter = 1;

void FilterOperationTable()
{
  if (gOperationTableFiltered)
    return;
  gOperationTableFiltered = true;
  const uint32_t caps = gGraphicsCaps.d3d.d3dCaps.TextureOpCaps;
  for (int scale = 0; scale < 3; ++scale)
    for (int op = 0; op < 8; ++op)
    {
      const OpEntry& entry = kOperationTableAsGiven[scale][op];
      // A cap of 0 means there is nothing to test, and the entry is taken as it is. An operation
      // the device lacks becomes kTopDisable, which the translation treats as a failure.
      gOperationTable[scale][op] = entry.cap != 0 && (caps & entry.cap) == 0 ? kTopDisable : entry.operation;
    }
}

int ScaleIndex(uint32_t word)
{
  // The top byte of a word is its scale. 1, 2 and 4 become table rows 0, 1 and 2; with another
  // value the word is rejected by both the shader and the stage state path.
  switch (word >> 24)
  {
  case 1: return 0;
  case 2: return 1;
  case 4: return 2;
  default: return -1;
  }
}

// The stage count and the vertex colour flag are not stored here because they select the list. A
// null shader is a valid entry: it records that these words gave none.
struct CacheEntry
{
  uint32_t colors[4], alphas[4];
  IDirect3DPixelShader9* shader;
  bool addSpecular;
};
std::vector<CacheEntry> gCache[8];

// One argument of an instruction: "1-" or nothing, the register, the alpha selection.
struct Argument
{
  std::string prefix, reg, suffix;
};

// Text of one stage, joined as prelude, colour, alpha. wroteAll says that the colour instruction
// wrote alpha too, so the alpha line is empty.
struct StageLines
{
  std::string prelude, color, alpha;
  bool wroteAll = false;
};

// Writes the instructions of one stage. Use one object for both words of a stage, colour first,
// because it remembers which constant r1 holds; a new stage needs a new object so that r1 is free
// again.
class Emitter
{
public:
  Emitter(int stage, bool vertexColor) : m_Stage(stage), m_VertexColor(vertexColor) {}

  // False when the word has no ps_1_1 form.
  bool Emit(uint32_t word, bool isAlpha, StageLines& lines, bool& saturatePrevious, bool& skipAlpha)
  {
    saturatePrevious = false;
    skipAlpha = false;
    const int scale = ScaleIndex(word);
    if (scale < 0)
      return false;
    // Bit 15 selects the three-argument form, with its kind in bits 13 and 14; otherwise bits 8 to
    // 15 are the operation. Source and modifier of the first argument start at bit 16, those of
    // the second at bit 0. For example 0x01010102 as the colour word of stage 0 gives "mul r0.rgb,
    // t0, c0".
    const bool three = (word & 0x8000) != 0;
    const int op = int(word >> 8) & 0xFF;
    const int kind = int(word >> 13) & 3;
    Argument a = Make(int(word >> 16) & 3, int(word >> 18) & 0x3F, isAlpha);
    Argument b = Make(int(word) & 3, int(word >> 2) & 0x3F, isAlpha);
    Argument c;
    if (three)
    {
      // The third argument is an alpha value in both words, so the colour instruction has to
      // select it with ".a". Bit 11 inverts it.
      c.prefix = (word & 0x800) ? "1-" : "";
      c.reg = Register(int(word >> 8) & 3);
      c.suffix = isAlpha ? "" : ".a";
    }
    // These forms put _bx2 or _bias on an argument, which a constant register cannot take;
    // MoveConstant uses the flags to route such constants through r1.
    const bool dot = !three && (op == 6 || op == 7);
    const bool signedB = (!three && op == 3) || (three && kind == 2);
    std::string& prelude = lines.prelude;
    if (!MoveConstant(a, isAlpha, dot, false, prelude) || !MoveConstant(b, isAlpha, dot, signedB, prelude))
      return false;
    if (three && !MoveConstant(c, isAlpha, false, false, prelude))
      return false;

    const char* const colorDest[3] = {" r0.rgb", "_x2 r0.rgb", "_x4 r0.rgb"};
    const char* const alphaDest[3] = {" r0.a", "_x2 r0.a", "_x4 r0.a"};
    const char* const allDest[3] = {" r0", "_x2 r0", "_x4 r0"};
    // Operation 7 leaves out the write mask, so its dot product lands in alpha as well as in
    // colour.
    std::string dest = !three && op == 7 ? allDest[scale] : isAlpha ? alphaDest[scale] : colorDest[scale];
    std::string opcode, operands;
    if (!three)
    {
      switch (op)
      {
      case 0: opcode = "mov"; operands = Text(a); break;
      case 1: opcode = "mul"; operands = Text(a) + ", " + Text(b); break;
      case 2: opcode = "add"; operands = Text(a) + ", " + Text(b); break;
      case 3: opcode = "add"; operands = Text(a) + ", " + Text(b, "_bias"); break;
      case 4: opcode = "sub"; operands = Text(a) + ", " + Text(b); break;
      case 6:
      case 7:
        // Operation 6 is a dot product for colour only; as an alpha word it just passes its first
        // argument on.
        if (op == 6 && isAlpha)
        {
          opcode = "mov";
          operands = Text(a);
        }
        else
        {
          opcode = "dp3";
          operands = Text(a, "_bx2") + ", " + Text(b, "_bx2");
        }
        break;
      default: return false;   // 5 only exists as a stage operation
      }
    }
    else
    {
      switch (kind)
      {
      // With a, b and c as first, second and third argument: kind 0 is c*a + (1-c)*b, kind 1 is
      // a*c + b, kind 2 is a*c + b - 0.5 and kind 3 is a*c - b.
      case 0: opcode = "lrp"; operands = Text(c) + ", " + Text(a) + ", " + Text(b); break;
      case 1: opcode = "mad"; operands = Text(a) + ", " + Text(c) + ", " + Text(b); break;
      case 2: opcode = "mad"; operands = Text(a) + ", " + Text(c) + ", " + Text(b, "_bias"); break;
      default: opcode = "mad"; operands = Text(a) + ", " + Text(c) + ", -" + Text(b); break;
      }
    }
    // The leading "+" pairs the alpha instruction with the colour instruction before it.
    std::string line = (isAlpha ? "+" : "") + opcode + dest + ", " + operands + "\n";
    (isAlpha ? lines.alpha : lines.color) = line;
    if (!isAlpha && !three && op == 7)
    {
      lines.wroteAll = true;
      skipAlpha = true;
    }
    // From stage 1 on, source 0 is r0, the result of the stage before, which may lie outside 0 to
    // 1. A biased argument or a blend factor expects that range, so the caller is told to saturate
    // the earlier line. Stage 0 has no earlier line to change.
    if (m_Stage > 0)
    {
      const bool previousB = (word & 3) == 0;
      const bool previousC = three && ((word >> 8) & 3) == 0;
      saturatePrevious = (signedB && previousB) || (three && kind == 0 && previousC);
    }
    return true;
  }

private:
  std::string Register(int source) const
  {
    switch (source)
    {
    // Stage 0 has no previous result and reads the primary colour instead. Without vertex colours
    // that is c4, the first register after c0 to c3, which belong to the four possible stages.
    case 0: return m_Stage == 0 ? Primary() : "r0";
    case 1: return "t" + std::to_string(m_Stage);
    case 2: return "c" + std::to_string(m_Stage);
    default: return Primary();
    }
  }
  std::string Primary() const { return m_VertexColor ? "v0" : "c4"; }
  Argument Make(int source, int modifier, bool isAlpha) const
  {
    Argument arg;
    // Modifier 1 selects alpha, 2 inverts and 3 does both, as in "1-t0.a". An alpha instruction
    // needs no selection, so only the inversion remains there.
    arg.prefix = (modifier == 2 || modifier == 3) ? "1-" : "";
    arg.reg = Register(source);
    arg.suffix = !isAlpha && (modifier == 1 || modifier == 3) ? ".a" : "";
    return arg;
  }
  static std::string Text(const Argument& arg, const char* modifier = "")
  {
    return arg.prefix + arg.reg + modifier + arg.suffix;
  }
  // A constant ps_1_1 cannot read with the instruction's modifiers goes through r1.
  // Both arguments of one instruction may need it: they share one move of the same
  // constant, and two different constants have no ps_1_1 form.
  bool MoveConstant(Argument& arg, bool isAlpha, bool dot, bool always, std::string& prelude)
  {
    if (arg.reg.empty() || arg.reg[0] != 'c')
      return true;
    if (arg.prefix.empty() && !dot && !always)
      return true;
    // The alpha selection goes into the move: r1's alpha is not written by the colour move.
    std::string moved = arg.reg + arg.suffix;
    // Colour and alpha are tracked apart because separate moves write r1.rgb and r1.a.
    std::string& held = isAlpha ? m_MovedAlpha : m_MovedColor;
    if (held.empty())
    {
      held = moved;
      prelude += (isAlpha ? "+mov_sat r1.a, " : "mov_sat r1.rgb, ") + moved + "\n";
    }
    else if (held != moved)
      return false;
    // The prefix stays on the argument, so "1-c2.a" becomes a move of c2.a into r1.rgb and is then
    // read as "1-r1".
    arg.reg = "r1";
    arg.suffix.clear();
    return true;
  }

  int m_Stage;
  bool m_VertexColor;
  std::string m_MovedColor, m_MovedAlpha;
};

// "_sat" right after the opcode and its scale suffix.
void Saturate(std::string& line)
{
  // The first blank ends the opcode with its scale: "mul_x2 r0.rgb" becomes "mul_x2_sat r0.rgb".
  size_t blank = line.find(' ');
  if (blank == std::string::npos)
    return;
  // Both words of the next stage can ask for the same line, so a suffix already present is not
  // added twice. The length test keeps blank - 4 from wrapping for short opcodes such as "mov".
  if (blank < 4 || line.compare(blank - 4, 4, "_sat") != 0)
    line.insert(blank, "_sat");
}

int StageArgument(int source, int modifier, bool isAlpha)
{
  // The -1 is never used, since source 3 takes gPrimaryArgument. Flag 0x20 replicates alpha and
  // 0x10 complements: texture with modifier 3 is 0x32 for colour but 0x12 for alpha, where
  // replication has no meaning.
  static const int kArguments[4] = {kTaCurrent, kTaTexture, kTaTFactor, -1};
  int argument = source == 3 ? gPrimaryArgument : kArguments[source];
  static const int kColorFlags[4] = {0, 0x20, 0x10, 0x30};
  static const int kAlphaFlags[4] = {0, 0, 0x10, 0x10};
  return argument | (isAlpha ? kAlphaFlags[modifier & 3] : kColorFlags[modifier & 3]);
}
}

bool GenerateCombinerShaderText(int count, const TexEnvBinding* stages, bool vertexColor, bool addSpecular, std::string& text)
{
  text.clear();
  if (count < 1 || count > 4)
    return false;
  // The lines of all stages are kept until the end, because a stage may still add "_sat" to the
  // one before it.
  std::vector<StageLines> lines;
  lines.resize(size_t(count));
  for (int i = 0; i < count; ++i)
  {
    Emitter emitter(i, vertexColor);
    bool saturate = false, skipAlpha = false;
    if (!emitter.Emit(stages[i].colorCombiner, false, lines[size_t(i)], saturate, skipAlpha))
      return false;
    if (saturate)
      Saturate(lines[size_t(i) - 1].color);
    if (!skipAlpha)
    {
      bool alphaSaturate = false, unused = false;
      if (!emitter.Emit(stages[i].alphaCombiner, true, lines[size_t(i)], alphaSaturate, unused))
        return false;
      // After an operation 7 stage there is no alpha line; its colour line produced the alpha and
      // has to be saturated instead.
      if (alphaSaturate)
        Saturate(lines[size_t(i) - 1].wroteAll ? lines[size_t(i) - 1].color : lines[size_t(i) - 1].alpha);
    }
  }
  text = "ps_1_1\n";
  // ps_1_1 wants its texture instructions ahead of the arithmetic. Each stage gets one, whether or
  // not its words read the texture.
  for (int i = 0; i < count; ++i)
    text += "tex t" + std::to_string(i) + "\n";
  for (const StageLines& stage : lines)
    text += stage.prelude + stage.color + stage.alpha;
  if (addSpecular)
    text += "add r0.rgb, r0, v1";
  return true;
}

IDirect3DPixelShader9* BuildCombinerPixelShader(int count, const TexEnvBinding* stages, bool vertexColor, bool addSpecular)
{
  // The count check also protects the cache index and the four-element word arrays of an entry.
  if (!gGraphicsCaps.d3d.hasPixelShader11 || count > 4 || count < 1)
    return nullptr;
  // Two lists per stage count: three stages with vertex colour use list 5, without it list 4.
  std::vector<CacheEntry>& list = gCache[(count - 1) * 2 + (vertexColor ? 1 : 0)];
  for (const CacheEntry& entry : list)
  {
    if (entry.addSpecular != addSpecular)
      continue;
    bool same = true;
    for (int i = 0; i < count && same; ++i)
      same = entry.colors[i] == stages[i].colorCombiner && entry.alphas[i] == stages[i].alphaCombiner;
    // May be null, in which case the caller goes on to stage states without generating the text
    // again.
    if (same)
      return entry.shader;
  }
  CacheEntry entry = {};
  entry.addSpecular = addSpecular;
  for (int i = 0; i < count; ++i)
  {
    entry.colors[i] = stages[i].colorCombiner;
    entry.alphas[i] = stages[i].alphaCombiner;
  }
  std::string text;
  if (GenerateCombinerShaderText(count, stages, vertexColor, addSpecular, text))
  {
    ID3DXBuffer* code = AssembleShaderText(text.c_str());
    IDirect3DDevice9* device = GetD3DDevice();
    if (code != nullptr)
    {
      if (device == nullptr || !D3DSucceeded(device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &entry.shader)))
      {
        entry.shader = nullptr;
        ENGINE_LOG_AT(kCombinerSite, FormatToString("D3D9 Combiners: failed to create pixel shader representation: %s", text.c_str()), kLogModeError, 0);
      }
      code->Release();
    }
  }
  // Failures are stored too. The cache keeps the reference to the shader; the caller gets a plain
  // pointer.
  list.push_back(entry);
  return entry.shader;
}

// On false the outputs may be partly written, so use them only after true.
bool TranslateCombinerToStageStates(uint32_t word, int& operation, int arguments[3], bool isAlpha)
{
  FilterOperationTable();
  const int scale = ScaleIndex(word);
  if (scale < 0)
    return false;
  const int first = StageArgument(int(word >> 16) & 3, int(word >> 18) & 0x3F, isAlpha);
  const int second = StageArgument(int(word) & 3, int(word >> 2) & 0x3F, isAlpha);
  if (!(word & 0x8000))
  {
    const int op = int(word >> 8) & 0xFF;
    if (op > 7)
      return false;
    operation = gOperationTable[scale][op];
    if (operation == kTopDisable)
      return false;
    arguments[0] = first;
    // Operation 0 reads a single argument. Repeating it matters at scale 2, where the table gives
    // an add, so x + x yields the doubled value.
    arguments[1] = op == 0 ? first : second;
    arguments[2] = kTaCurrent;
    return true;
  }
  // Modifier 3 or 1 means alpha is selected in any case and bit 11 adds the complement, as in the
  // shader path.
  const int third = StageArgument(int(word >> 8) & 3, (word & 0x800) ? 3 : 1, isAlpha);
  const int kind = int(word >> 13) & 3;
  const uint32_t caps = gGraphicsCaps.d3d.d3dCaps.TextureOpCaps;
  // Arguments are stored as 1, 2 and 0. Multiply-add computes arg1 * arg2 + arg0, so the second
  // argument of the word goes last.
  if (kind == 1 && scale == 0 && (caps & 0x1000000))
  {
    operation = kTopMultiplyAdd;
    arguments[0] = first;
    arguments[1] = third;
    arguments[2] = second;
    return true;
  }
  // The blend factor is argument 0, hence third in the array. Kinds 2 and 3, and scales other than
  // 1, have no stage form here.
  if (kind == 0 && scale == 0 && (caps & 0x2000000))
  {
    operation = kTopLerp;
    arguments[0] = first;
    arguments[1] = second;
    arguments[2] = third;
    return true;
  }
  return false;
}

D3D9TextureCombiners* CreateTextureCombinersD3D9(int count, const TexEnvBinding* stages, const PropertySheet* props, bool vertexColor, bool addSpecular)
{
  FilterOperationTable();
  if (props != nullptr)
  {
    for (int i = 0; i < count; ++i)
    {
      int dimension = 0, texGen = 0;
      stages[i].GetDimensionAndTexGen(props, dimension, texGen);
      if (!IsTexEnvDimensionSupported(i, dimension))
        return nullptr;
    }
  }
  // Has to come before the translation loop, which reads it through StageArgument.
  gPrimaryArgument = vertexColor ? kTaDiffuse : kTaTFactor;
  auto* combiners = new D3D9TextureCombiners();
  combiners->stageCount = count;
  // Only the pointer is kept, and GetVertexColorCombinersD3D9 reads it later, so the stage array
  // must outlive the combiners.
  combiners->stageDescs = stages;
  combiners->uniqueId = ++gUniqueIdCounter;
  combiners->vertexColor = vertexColor;
  combiners->addSpecular = addSpecular;
  if (count <= 0)
  {
    // Without stages, stage 0 passes the primary colour through for colour and alpha, and stage 1
    // ends the chain.
    int* stage = combiners->stages[0];
    stage[0] = 2;
    stage[1] = stage[2] = stage[3] = gPrimaryArgument;
    stage[4] = 2;
    stage[5] = stage[6] = stage[7] = gPrimaryArgument;
    combiners->stages[1][0] = kTopDisable;
    combiners->usedStages = 1;
    return combiners;
  }
  combiners->pixelShader = BuildCombinerPixelShader(count, stages, vertexColor, addSpecular);
  if (combiners->pixelShader != nullptr)
  {
    combiners->usedStages = count;
    return combiners;
  }
  // These limits concern stage states only. Eight stages are the most that fit, as the entry after
  // the last one holds the terminator: stages[8] for a count of 8.
  if (count > int(gGraphicsCaps.d3d.d3dCaps.MaxSimultaneousTextures) || count > 8)
  {
    delete combiners;
    return nullptr;
  }
  for (int i = 0; i < count; ++i)
  {
    int* stage = combiners->stages[i];
    uint32_t alphaWord = stages[i].alphaCombiner;
    // With colour operation 6 the alpha word is reduced to operation 0, so alpha is its first
    // argument: 0x01010602 becomes 0x01010002.
    if (((stages[i].colorCombiner >> 8) & 0xFF) == 6)
      alphaWord &= ~0xFF00u;
    int colorArgs[3], alphaArgs[3];
    if (!TranslateCombinerToStageStates(stages[i].colorCombiner, stage[0], colorArgs, false) ||
        !TranslateCombinerToStageStates(alphaWord, stage[4], alphaArgs, true))
    {
      delete combiners;
      return nullptr;
    }
    for (int k = 0; k < 3; ++k)
    {
      stage[1 + k] = colorArgs[k];
      stage[5 + k] = alphaArgs[k];
    }
    // If several stages have a constant colour, the last one is recorded.
    if (stages[i].hasConstantColor)
      combiners->constantColorStage = i;
  }
  combiners->stages[count][0] = kTopDisable;
  combiners->usedStages = count;
  return combiners;
}

const D3D9TextureCombiners* GetVertexColorCombinersD3D9(D3D9TextureCombiners& combiners)
{
  if (combiners.vertexColor)
    return &combiners;
  // The copy is made once and then reused; a failed attempt leaves null and is repeated on the
  // next call. Null props skip the dimension check.
  if (combiners.withVertexColor == nullptr)
    combiners.withVertexColor.reset(CreateTextureCombinersD3D9(combiners.stageCount, combiners.stageDescs, nullptr, true, combiners.addSpecular));
  return combiners.withVertexColor.get();
}

// Combiners hold their pixelShader without a reference of their own, so they must not use it after
// this call.
void ReleaseCombinerShaderCache()
{
  for (std::vector<CacheEntry>& list : gCache)
  {
    for (CacheEntry& entry : list)
      if (entry.shader != nullptr)
        entry.shader->Release();
    list.clear();
  }
}

size_t GetCombinerShaderCacheSize()
{
  size_t size = 0;
  for (const std::vector<CacheEntry>& list : gCache)
    size += list.size();
  return size;
}

// Only clears the flag; the table is rebuilt from the current caps on the next use.
void ResetCombinerOperationTable() { gOperationTableFiltered = false; }
