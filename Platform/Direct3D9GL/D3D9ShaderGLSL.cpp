/*
 * Turns a Direct3D 9 vertex or pixel shader's instruction words into GLSL text, then joins that
 * text into a complete GLSL 1.30 source. TranslateD3D9Shader reads the words twice: a first pass
 * gathers declarations, and a second hands the instructions one by one to a Translator, which
 * appends lines to the stage's body or functions. The globals come last, because translating can
 * still settle sampler kinds. D3D9GLSLSource then wraps main around a translated stage, and needs
 * the other stage's varyings so that both sides declare the same names. Shader registers become
 * GLSL globals, which is how main and the subroutines share them.
 */
#include "Platform/Direct3D9GL/D3D9ShaderGLSL.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Platform/Direct3D9/D3D9ShaderTokens.h"

namespace
{
// The assembler's source and result modifier numbers.
enum : uint8_t { kNone = 0, kNeg, kBias, kBiasNeg, kSign, kSignNeg, kComp, kX2, kX2Neg, kDZ, kDW, kAbs, kAbsNeg, kNot };
// A bit in the low half of a destination's modifier, not a number like those above; the upper four
// bits hold the result shift, so both can be set at once.
enum : uint8_t { kSat = 1 };

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 511 characters without notice, so this suits short pieces; operand
// expressions that can grow are mostly joined with + instead.
std::string Format(const char* format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// For ifc and breakc, which compare two scalars. Code 6 and any number not listed give "<=".
const char* Comparison(uint32_t code)
{
  switch (code)
  {
  case 1: return ">";
  case 2: return "==";
  case 3: return ">=";
  case 4: return "<";
  case 5: return "!=";
  default: return "<=";
  }
}
// The same codes as Comparison, but for setp, which needs a result per component; GLSL's
// relational operators do not give that on vectors, so the built-in functions are named instead.
const char* ComparisonVector(uint32_t code)
{
  switch (code)
  {
  case 1: return "greaterThan";
  case 2: return "equal";
  case 3: return "greaterThanEqual";
  case 4: return "lessThan";
  case 5: return "notEqual";
  default: return "lessThanEqual";
  }
}

// The state for translating one shader. Register, Source and Write turn operands into text,
// Expression gives the value of a computing instruction, and Statement writes flow control and the
// rest directly. It keeps a reference to the stage, which must outlive it.
struct Translator
{
  D3D9GLSLStage& out;
  // Non-empty means the translation failed. The helpers set it and still return some text, and the
  // instruction loop stops before the next instruction.
  std::string error;
  bool pixel = false, ps1 = false, sm3 = false;
  int major = 0, minor = 0;
  // Nesting depths. They also number the generated loop variables, so an inner loop does not hide
  // or reuse the counter of the one around it.
  int loopDepth = 0, repDepth = 0;
  // Set by the first pass over the whole shader, because Relative needs the answer before the
  // writing instruction may have been reached.
  bool writesAddress = false;
  bool inFunction = false;
  // Where Line appends. It starts at the stage's body; the first label moves it to the functions
  // and nothing moves it back, so subroutines must follow main's instructions.
  std::string* code = nullptr;
  std::string indent = "  ";
  std::map<uint32_t, uint32_t> inputUsage;    // ps_3_0 v register / vs_3_0 o register -> usage
  std::map<uint32_t, uint32_t> outputUsage;
  uint32_t tempCount = 32;
  // One bit per pixel sampler, bit 0 for s0, asking for a depth comparison; Compares decides
  // whether the request applies.
  uint32_t compareSamplers = 0;
  const uint8_t* boundKinds = nullptr;   // ps_1_x: the kinds of the textures bound, its samplers being undeclared

  explicit Translator(D3D9GLSLStage& stage) : out(stage) {}

  // The text inside the brackets of an array register. A pixel shader's relative index adds aL. A
  // vertex shader's adds aL inside a loop if nothing in the shader writes the address register,
  // and a0.x otherwise. Index 5 thus becomes "5", "aL + 5" or "a0.x + 5".
  std::string Relative(const D3DXOperand& op) const
  {
    std::string index = op.relative ? ((loopDepth > 0 && !writesAddress) || !writesAddressAvailable() ? "aL + " : "a0.x + ") : "";
    return index + std::to_string(op.index);
  }
  bool writesAddressAvailable() const { return !pixel; }

  // With source set, integer, boolean-vector and loop registers are widened to vec4, so that
  // Source can swizzle and modify them like any other. Without it the bare name comes back, as
  // needed for assignments, loop counts and conditions.
  std::string Register(const D3DXOperand& op, bool source)
  {
    switch (op.type)
    {
    case kRegTemp: return Format("r[%u]", op.index);
    case kRegInput:
      if (!pixel)
        return Format("v%u", op.index);
      if (sm3)
        return Format("v[%s]", Relative(op).c_str());
      return Format("v%u", op.index);
    case kRegConst:
    {
      std::string name = std::string(pixel ? "pc[" : "vc[") + Relative(op) + "]";
      // ps_1_x constants are limited to -1..1 when read, so the uniform array itself may hold
      // larger values.
      return ps1 && source ? "clamp(" + name + ", -1.0, 1.0)" : name;
    }
    case kRegAddress: return source ? "vec4(a0)" : "a0";
    case kRegTexture:
      if (pixel)
        return Format("t%u", op.index);
      return "a0";   // vs: the same number is the address register
    case kRegRastOut: return op.index == 0 ? "oPos" : op.index == 1 ? "oFog" : "oPts";
    case kRegAttrOut: return Format("oD%u", op.index);
    case kRegTexCrdOut: return Format("oT%u", op.index);
    case kRegOutput: return Format("o[%s]", Relative(op).c_str());
    case kRegConstInt: return Format(source ? "vec4(i%u)" : "i%u", op.index);
    case kRegColorOut: return Format("oC%u", op.index);
    case kRegDepthOut: return "oDepth";
    case kRegSampler: return Format("s%u", op.index);
    case kRegConstBool: return Format("b%u", op.index);
    case kRegLoop: return source ? "vec4(float(aL))" : "aL";
    case kRegMiscType: return op.index == 0 ? "dx_vpos" : "dx_vface";
    case kRegPredicate: return source ? "vec4(p0)" : "p0";
    // The placeholder keeps the calling expression well formed until the instruction loop sees the
    // error.
    default: error = "a register of unknown kind"; return "vec4(0.0)";
    }
  }

  // Two bits per component, lowest pair first. 0xE4 is 11 10 01 00, which reads x, y, z, w and
  // needs no text; 0x1B gives ".wzyx" and 0xFF gives ".wwww".
  static std::string SwizzleText(uint8_t swizzle)
  {
    if (swizzle == 0xE4)
      return "";
    std::string text = ".";
    for (int i = 0; i < 4; ++i)
      text += "xyzw"[swizzle >> (2 * i) & 3];
    return text;
  }
  // One bit per component, x lowest, so 0x5 gives "xz". There is no leading dot, since callers
  // also compare the bare letters.
  static std::string MaskText(uint8_t mask)
  {
    std::string text;
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i))
        text += "xyzw"[i];
    return text;
  }

  // A source as a vec4 expression, swizzled and modified.
  std::string Source(const D3DXOperand& op)
  {
    std::string value = Register(op, true);
    std::string swizzle = SwizzleText(op.maskOrSwizzle);
    if (!swizzle.empty())
      value = "(" + value + ")" + swizzle;
    // Modifiers apply after the swizzle. For a value of 0.75, kBias gives 0.25, kSign 0.5 and
    // kComp 0.25. kNot has no arithmetic meaning and falls through to the plain value; Bool
    // handles it.
    switch (op.modifier)
    {
    case kNeg: return "(-" + value + ")";
    case kBias: return "(" + value + " - 0.5)";
    case kBiasNeg: return "(0.5 - " + value + ")";
    case kSign: return "(2.0 * " + value + " - 1.0)";
    case kSignNeg: return "(1.0 - 2.0 * " + value + ")";
    case kComp: return "(1.0 - " + value + ")";
    case kX2: return "(2.0 * " + value + ")";
    case kX2Neg: return "(-2.0 * " + value + ")";
    // Only x and y are divided; the 1.0 divisors leave z and w as they were.
    case kDZ: return "(" + value + " / vec4(" + value + ".z, " + value + ".z, 1.0, 1.0))";
    case kDW: return "(" + value + " / vec4(" + value + ".w, " + value + ".w, 1.0, 1.0))";
    case kAbs: return "abs(" + value + ")";
    case kAbsNeg: return "(-abs(" + value + "))";
    default: return value;
    }
  }
  // Takes x after swizzling, so a source written with .wwww yields its w component.
  std::string Scalar(const D3DXOperand& op) { return "(" + Source(op) + ").x"; }
  // A condition for if, breakp and callnz. A predicate is a vector, so the low two bits of its
  // swizzle choose the component: 0xFF gives p0[3].
  std::string Bool(const D3DXOperand& op)
  {
    std::string name = Register(op, false);
    if (op.type == kRegPredicate)
      name += "[" + std::to_string(op.maskOrSwizzle & 3) + "]";
    return op.modifier == kNot ? "!" + name : name;
  }

  void Line(const std::string& text) { *code += indent + text + "\n"; }

  // The statement writing a computed vec4 q to the destination operand.
  std::string Write(const D3DXOperand& dst, const std::string& q, bool arithmetic, bool roundAddress)
  {
    // The shift is applied before the clamp, so saturation acts on the scaled result: 0.4 times
    // 4.0 is 1.6 and is stored as 1.0. Saturation also replaces the -1..1 limit that ps_1_x
    // arithmetic otherwise gets.
    std::string value = q;
    int shift = dst.modifier >> 4;
    // Indexed by the shift as a four-bit two's complement number: 1 to 3 multiply by 2, 4 and 8,
    // while 13, 14 and 15 stand for -3, -2 and -1 and divide by 8, 4 and 2.
    static const char* const kShift[] = {"", "2.0", "4.0", "8.0", "", "", "", "", "", "", "", "", "", "0.125", "0.25", "0.5"};
    if (shift != 0)
      value = "(" + value + " * " + kShift[shift] + ")";
    if (dst.modifier & kSat)
      value = "clamp(" + value + ", 0.0, 1.0)";
    else if (ps1 && arithmetic)
      value = "clamp(" + value + ", -1.0, 1.0)";
    std::string mask = MaskText(dst.maskOrSwizzle);
    // The address register is an integer vector. A plain mov rounds down and mova rounds to
    // nearest, so 1.7 becomes 1 through mov and 2 through mova. The shader texture register number
    // means the address register in a vertex shader.
    if (dst.type == kRegAddress || (dst.type == kRegTexture && !pixel))
    {
      std::string rounded = roundAddress ? "floor(" + value + " + 0.5)" : "floor(" + value + ")";
      return "a0." + mask + " = ivec4(" + rounded + ")." + mask + ";";
    }
    if (dst.type == kRegPredicate)
      return "p0." + mask + " = bvec4(" + value + ")." + mask + ";";
    std::string name = Register(dst, false);
    if (mask == "xyzw")
      return name + " = " + value + ";";
    // The same mask is put on both sides, so a component keeps its place: with mask xz the value's
    // z goes to the register's z, not its y.
    return name + "." + mask + " = (" + value + ")." + mask + ";";
  }

  // Valid only once the sampler's kind is settled, so UseSampler must run first; an undeclared
  // sampler still has kind 0 and would not compare. Cube and volume samplers ignore the request.
  // The sampler declarations use this same test, which keeps sampler type and call in step.
  bool Compares(uint32_t sampler) const { return pixel && sampler < 16 && (compareSamplers >> sampler & 1) != 0 && out.samplerKinds[sampler] == 2; }
  std::string SamplerCoord(uint32_t sampler, const std::string& coord)
  {
    // Kind 3 is a cube and 4 a volume, and both take three coordinates. A comparing 2D sampler
    // takes three as well, the third being the depth to compare against. Numbers outside the table
    // count as 2D.
    uint8_t kind = sampler < 20 ? out.samplerKinds[sampler] : 2;
    return kind == 3 || kind == 4 || Compares(sampler) ? "(" + coord + ").xyz" : "(" + coord + ").xy";
  }
  // A comparing sampler's one result in every channel.
  std::string Sampled(uint32_t sampler, const std::string& sample) { return Compares(sampler) ? "vec4(" + sample + ")" : sample; }
  // Settles the kind on first use and leaves a declared one alone. ps_1_x takes the kind of the
  // texture bound to that stage, when given; everything else falls back to 2D. A kind other than 0
  // is also what gets the sampler declared among the globals.
  void UseSampler(uint32_t sampler)
  {
    if (sampler < 20 && out.samplerKinds[sampler] == 0)
    {
      const uint8_t bound = ps1 && boundKinds != nullptr ? boundKinds[sampler] : 2;
      out.samplerKinds[sampler] = bound == 3 || bound == 4 ? bound : 2;
    }
  }
  // The stages use different prefixes because uniforms of the same name in both shaders of a
  // linked program would be one uniform.
  std::string VertexSamplerName(uint32_t sampler) const { return Format(pixel ? "s%u" : "vs%u", sampler); }

  // The value of one arithmetic or texture instruction; empty when it writes itself.
  std::string Expression(const D3DXInstruction& in, const char* name, bool& arithmetic, bool& roundAddress)
  {
    // Sources start after the destination, if there is one. The two flags are results for Write:
    // arithmetic allows the ps_1_x range limit and roundAddress asks for mova's rounding. An empty
    // string means either that a matrix row was stored for later or that error was set.
    const D3DXOperand* src = in.operands + (in.hasDestination ? 1 : 0);
    const D3DXOperand& dst = in.operands[0];
    arithmetic = true;
    roundAddress = false;
    auto is = [name](const char* other) { return strcmp(name, other) == 0; };
    auto s = [&](int i) { return Source(src[i]); };
    if (is("mov"))
      return s(0);
    if (is("mova"))
    {
      roundAddress = true;
      return s(0);
    }
    if (is("add")) return s(0) + " + " + s(1);
    if (is("sub")) return s(0) + " - " + s(1);
    if (is("mul")) return s(0) + " * " + s(1);
    if (is("mad")) return s(0) + " * " + s(1) + " + " + s(2);
    if (is("rcp")) return "vec4(1.0 / " + Scalar(src[0]) + ")";
    if (is("rsq")) return "vec4(inversesqrt(abs(" + Scalar(src[0]) + ")))";
    if (is("dp3")) return "vec4(dot((" + s(0) + ").xyz, (" + s(1) + ").xyz))";
    if (is("dp4")) return "vec4(dot(" + s(0) + ", " + s(1) + "))";
    if (is("dp2add")) return "vec4(dot((" + s(0) + ").xy, (" + s(1) + ").xy) + " + Scalar(src[2]) + ")";
    if (is("min")) return "min(" + s(0) + ", " + s(1) + ")";
    if (is("max")) return "max(" + s(0) + ", " + s(1) + ")";
    // Converting the comparison's bvec4 to vec4 gives 1.0 for true and 0.0 for false.
    if (is("slt")) return "vec4(lessThan(" + s(0) + ", " + s(1) + "))";
    if (is("sge")) return "vec4(greaterThanEqual(" + s(0) + ", " + s(1) + "))";
    if (is("exp")) return "vec4(exp2(" + Scalar(src[0]) + "))";
    if (is("log")) return "vec4(log2(abs(" + Scalar(src[0]) + ")))";
    if (is("expp"))
    {
      if (major >= 2)
        return "vec4(exp2(" + Scalar(src[0]) + "))";
      // Before version 2, expp gives four different parts: 2.5 yields 4.0, 0.5, about 5.657 and
      // 1.0.
      std::string x = Scalar(src[0]);
      return "vec4(exp2(floor(" + x + ")), fract(" + x + "), exp2(" + x + "), 1.0)";
    }
    if (is("logp")) return "vec4(log2(abs(" + Scalar(src[0]) + ")))";
    if (is("lit"))
      return "dx_lit(" + s(0) + ")";
    if (is("dst"))
      return "vec4(1.0, (" + s(0) + ").y * (" + s(1) + ").y, (" + s(0) + ").z, (" + s(1) + ").w)";
    // Source 0 is the weight of source 1, while GLSL's mix puts the weight last and its zero end
    // first, hence the reversed order. cmp and cnd below use the same form with a weight of 0 or 1
    // as a per-component choice.
    if (is("lrp")) return "mix(" + s(2) + ", " + s(1) + ", " + s(0) + ")";
    if (is("frc")) return "fract(" + s(0) + ")";
    if (is("pow")) return "vec4(pow(abs(" + Scalar(src[0]) + "), " + Scalar(src[1]) + "))";
    if (is("crs")) return "vec4(cross((" + s(0) + ").xyz, (" + s(1) + ").xyz), 0.0)";
    if (is("sgn")) return "sign(" + s(0) + ")";
    if (is("abs")) return "abs(" + s(0) + ")";
    // The length comes from xyz but scales all four components: (3, 0, 4, 10) becomes (0.6, 0,
    // 0.8, 2).
    if (is("nrm")) return "(" + s(0) + " * inversesqrt(dot((" + s(0) + ").xyz, (" + s(0) + ").xyz)))";
    if (is("sincos")) return "vec4(cos(" + Scalar(src[0]) + "), sin(" + Scalar(src[0]) + "), 0.0, 0.0)";
    if (is("cmp")) return "mix(" + s(2) + ", " + s(1) + ", vec4(greaterThanEqual(" + s(0) + ", vec4(0.0))))";
    if (is("cnd"))
    {
      // ps_1_1-1_3 decide on r0.a for all components.
      std::string condition = s(0);
      return "mix(" + s(2) + ", " + s(1) + ", vec4(greaterThan(" + condition + ", vec4(0.5))))";
    }
    if (is("dsx")) return "dFdx(" + s(0) + ")";
    if (is("dsy")) return "dFdy(" + s(0) + ")";
    if (is("m4x4") || is("m4x3") || is("m3x4") || is("m3x3") || is("m3x2"))
    {
      // The first digit is the width of the dot product and the second the number of rows, so m4x3
      // makes three four-component products. Rows not computed stay 0.0.
      int rows = is("m4x4") || is("m3x4") ? 4 : is("m3x2") ? 2 : 3;
      bool four = name[1] == '4';
      std::string parts[4] = {"0.0", "0.0", "0.0", "0.0"};
      for (int row = 0; row < rows; ++row)
      {
        // Rows lie in consecutive registers: with c4 as the matrix operand they are c4, c5 and so
        // on. A copy is changed so that the instruction keeps its own index.
        D3DXOperand matrix = src[1];
        matrix.index += uint32_t(row);
        if (four)
          parts[row] = "dot(" + s(0) + ", " + Source(matrix) + ")";
        else
          parts[row] = "dot((" + s(0) + ").xyz, (" + Source(matrix) + ").xyz)";
      }
      return "vec4(" + parts[0] + ", " + parts[1] + ", " + parts[2] + ", " + parts[3] + ")";
    }
    // Results from here on are texture values and addresses, which Write must not limit to -1..1.
    arithmetic = false;
    // Texture instructions.
    if (is("texld") || is("texldp") || is("texldb") || is("texldl") || is("texldd"))
    {
      if (ps1)
      {
        // ps_1_4: texld r#, t# samples stage # of the destination.
        UseSampler(dst.index);
        return "texture(" + Format("s%u", dst.index) + ", " + SamplerCoord(dst.index, s(0)) + ")";
      }
      uint32_t sampler = src[1].index;
      UseSampler(sampler);
      std::string samplerName = VertexSamplerName(sampler);
      std::string coord = s(0);
      if (is("texld"))
        return Sampled(sampler, "texture(" + samplerName + ", " + SamplerCoord(sampler, coord) + ")");
      // The whole coordinate is divided by w, so a comparing sampler's reference depth is
      // projected too: (2, 4, 1, 2) samples at (1, 2) against 0.5.
      if (is("texldp"))
        return Sampled(sampler, "texture(" + samplerName + ", " + SamplerCoord(sampler, "(" + coord + ") / (" + coord + ").w") + ")");
      if (is("texldb"))
        return Sampled(sampler, "texture(" + samplerName + ", " + SamplerCoord(sampler, coord) + ", (" + coord + ").w)");
      if (is("texldl"))
        return Sampled(sampler, "textureLod(" + samplerName + ", " + SamplerCoord(sampler, coord) + ", (" + coord + ").w)");
      // A comparing sampler has a three-part coordinate but two-part gradients, so SamplerCoord
      // cannot shape the gradients here as it does for the other kinds.
      if (Compares(sampler))
        return Sampled(sampler, "textureGrad(" + samplerName + ", " + SamplerCoord(sampler, coord) + ", (" + s(2) + ").xy, (" + s(3) + ").xy)");
      return "textureGrad(" + samplerName + ", " + SamplerCoord(sampler, coord) + ", " + SamplerCoord(sampler, s(2)) + ", " +
             SamplerCoord(sampler, s(3)) + ")";
    }
    if (is("tex"))
    {
      // The destination number also names the sampler and the interpolated coordinate: tex t2
      // samples s2 at dx_t2.
      UseSampler(dst.index);
      return "texture(" + Format("s%u", dst.index) + ", " + SamplerCoord(dst.index, Format("dx_t%u", dst.index)) + ")";
    }
    if (is("texcoord"))
      return Format("vec4(clamp(dx_t%u.xyz, 0.0, 1.0), 1.0)", dst.index);
    if (is("texcrd"))
      return "vec4((" + s(0) + ").xyz, 1.0)";
    if (is("texreg2ar") || is("texreg2gb") || is("texreg2rgb"))
    {
      UseSampler(dst.index);
      const char* pick = is("texreg2ar") ? ".aw" : is("texreg2gb") ? ".yz" : ".xyz";
      std::string coord = "(" + s(0) + ")" + pick;
      if (is("texreg2rgb"))
        return "texture(" + Format("s%u", dst.index) + ", " + SamplerCoord(dst.index, "vec4(" + coord + ", 1.0)") + ")";
      return "texture(" + Format("s%u", dst.index) + ", " + coord + ")";
    }
    if (is("texbem") || is("texbeml"))
    {
      // The bump matrix and luminance terms of the stage states arrive as uniforms.
      UseSampler(dst.index);
      // mat2 takes its arguments as columns, so the offset is bump.xy times the source's x plus
      // bump.zw times its y. With bump (0.5, 0, 0, 0.5) a source of (0.2, 0.4) moves the
      // coordinate by (0.1, 0.2).
      std::string offset = Format("(mat2(dx_bump[%u].xy, dx_bump[%u].zw) * (", dst.index, dst.index) + s(0) + ").xy)";
      std::string sample = "texture(" + Format("s%u", dst.index) + ", " + Format("dx_t%u.xy", dst.index) + " + " + offset + ")";
      if (is("texbeml"))
        return sample + Format(" * clamp((%s).z * dx_bumpl[%u].x + dx_bumpl[%u].y, 0.0, 1.0)", s(0).c_str(), dst.index, dst.index);
      return sample;
    }
    if (is("texm3x2pad") || is("texm3x3pad"))
    {
      // Nothing is emitted yet: the row waits as text in pendingRows until the instruction that
      // ends the matrix, so its source register is read at that later point.
      pendingRows.push_back(Format("dot(dx_t%u.xyz, (", dst.index) + s(0) + ").xyz)");
      return "";
    }
    if (is("texm3x2tex") || is("texm3x2depth") || is("texm3x3tex") || is("texm3x3") || is("texm3x3spec") || is("texm3x3vspec") ||
        is("texdp3tex") || is("texdp3"))
    {
      std::string row = Format("dot(dx_t%u.xyz, (", dst.index) + s(0) + ").xyz)";
      // The stored rows are taken and cleared at once, so they cannot reach a later matrix. The
      // current instruction adds the last row, which is why rows.back() is its own.
      std::vector<std::string> rows = pendingRows;
      pendingRows.clear();
      rows.push_back(row);
      if (is("texdp3"))
        return "vec4(" + row + ")";
      UseSampler(dst.index);
      std::string sampler = Format("s%u", dst.index);
      if (is("texdp3tex"))
        return "texture(" + sampler + ", vec2(" + row + ", 0.0))";
      if (is("texm3x2tex"))
        return "texture(" + sampler + ", vec2(" + rows[0] + ", " + rows.back() + "))";
      if (is("texm3x2depth"))
        return "vec4(" + rows[0] + " / " + rows.back() + ")";
      // Two pad instructions and this one supply x, y and z of the normal.
      std::string normal = "vec3(" + rows[0] + ", " + (rows.size() > 1 ? rows[1] : "0.0") + ", " + rows.back() + ")";
      if (is("texm3x3"))
        return "vec4(" + normal + ", 1.0)";
      if (is("texm3x3tex"))
        return "texture(" + sampler + ", " + SamplerCoord(dst.index, "vec4(" + normal + ", 1.0)") + ")";
      // The eye vector is either the second source or the w components of three consecutive
      // coordinates ending at the destination: for t3 they come from dx_t1, dx_t2 and dx_t3. That
      // form needs a destination number of at least 2.
      std::string eye = is("texm3x3spec") ? "(" + s(1) + ").xyz"
                                          : Format("vec3(dx_t%u.w, dx_t%u.w, dx_t%u.w)", dst.index - 2, dst.index - 1, dst.index);
      std::string reflected = "dx_reflect(" + normal + ", " + eye + ")";
      return "texture(" + sampler + ", " + SamplerCoord(dst.index, "vec4(" + reflected + ", 1.0)") + ")";
    }
    error = std::string("'") + name + "' has no GLSL form here";
    return "";
  }
  // Row expressions stored by the pad instructions and not yet used by a closing matrix
  // instruction.
  std::vector<std::string> pendingRows;

  void Statement(const D3DXInstruction& in, const char* name)
  {
    auto is = [name](const char* other) { return strcmp(name, other) == 0; };
    const D3DXOperand* src = in.operands + (in.hasDestination ? 1 : 0);
    // The first pass has already taken what it needs from the declarations and definitions, so
    // they produce no line here.
    if (is("nop") || is("phase") || is("dcl") || is("def") || is("defi") || is("defb"))
      return;
    if (is("texkill"))
    {
      std::string value = Register(in.operands[0], true);
      Line("if (any(lessThan((" + value + ").xyz, vec3(0.0)))) discard;");
      return;
    }
    if (is("texdepth"))
    {
      Line("oDepth = vec4(" + Register(in.operands[0], true) + ".x / " + Register(in.operands[0], true) + ".y);");
      return;
    }
    if (is("rep"))
    {
      // The repeat count is the x component of the integer register; zero or less skips the body.
      ++repDepth;
      Line(Format("for (int dx_rep%d = 0; dx_rep%d < ", repDepth, repDepth) + Register(src[0], false) + Format(".x; ++dx_rep%d) {", repDepth));
      indent += "  ";
      return;
    }
    if (is("loop"))
    {
      ++loopDepth;
      std::string count = Register(src[1], false);
      Line(Format("int dx_aL%d = aL;", loopDepth));
      Line("aL = " + count + ".y;");
      // The integer register gives count, start and step in x, y and z: with (3, 2, 4) the body
      // runs three times with aL at 2, 6 and 10.
      Line(Format("for (int dx_loop%d = 0; dx_loop%d < ", loopDepth, loopDepth) + count + Format(".x; ++dx_loop%d, aL += ", loopDepth) + count + ".z) {");
      indent += "  ";
      return;
    }
    if (is("endrep") || is("endloop") || is("endif"))
    {
      // The indent shrinks before the brace is written so that it lines up with the opening line,
      // and it never drops below main's two spaces.
      if (indent.size() > 2)
        indent.resize(indent.size() - 2);
      Line("}");
      if (is("endloop"))
      {
        // Gives the enclosing loop its own aL back. The depth is part of the variable's name, so
        // it may be lowered only after this line.
        Line(Format("aL = dx_aL%d;", loopDepth));
        --loopDepth;
      }
      if (is("endrep"))
        --repDepth;
      return;
    }
    if (is("if"))
    {
      Line("if (" + Bool(src[0]) + ") {");
      indent += "  ";
      return;
    }
    if (is("ifc") || is("breakc"))
    {
      std::string condition = Scalar(src[0]) + " " + Comparison(in.usage) + " " + Scalar(src[1]);
      if (is("breakc"))
        Line("if (" + condition + ") break;");
      else
      {
        Line("if (" + condition + ") {");
        indent += "  ";
      }
      return;
    }
    if (is("else"))
    {
      if (indent.size() > 2)
        indent.resize(indent.size() - 2);
      Line("} else {");
      indent += "  ";
      return;
    }
    if (is("break"))
    {
      Line("break;");
      return;
    }
    if (is("breakp"))
    {
      Line("if (" + Bool(src[0]) + ") break;");
      return;
    }
    if (is("call"))
    {
      Line(Format("dx_l%u();", src[0].index));
      return;
    }
    // The label comes first and the condition second.
    if (is("callnz"))
    {
      Line("if (" + Bool(src[1]) + ") " + Format("dx_l%u();", src[0].index));
      return;
    }
    if (is("label"))
    {
      // A subroutine has no end mark of its own: the next label closes it, and TranslateD3D9Shader
      // closes the last one.
      if (inFunction)
        out.functions += "}\n";
      inFunction = true;
      code = &out.functions;
      indent = "  ";
      out.functions += Format("void dx_l%u() {\n", src[0].index);
      // Prototypes go ahead of the function bodies, so a subroutine may call one that is defined
      // further down.
      prototypes += Format("void dx_l%u();\n", src[0].index);
      return;
    }
    if (is("ret"))
    {
      // main's own ret ends the program; main's tail still has to run.
      if (inFunction)
        Line("return;");
      return;
    }
    if (is("setp"))
    {
      // Both sources are compared in full, and the mask then picks the components of p0 that
      // change.
      std::string value = std::string(ComparisonVector(in.usage)) + "(" + Source(src[0]) + ", " + Source(src[1]) + ")";
      std::string mask = MaskText(in.operands[0].maskOrSwizzle);
      Line("p0." + mask + " = " + value + "." + mask + ";");
      return;
    }
    error = std::string("'") + name + "' has no GLSL form here";
  }
  std::string prototypes;
};

// Sends an instruction to Statement even when it has a destination, as setp does. A name added to
// Statement must be added here too if its instruction has a destination, or it goes to Expression
// and ends in an error.
bool IsStatement(const char* name)
{
  static const char* const kStatements[] = {"nop", "phase", "dcl", "def", "defi", "defb", "texkill", "texdepth", "rep", "loop",
                                            "endrep", "endloop", "endif", "if", "ifc", "breakc", "else", "break", "breakp",
                                            "call", "callnz", "label", "ret", "setp"};
  for (const char* statement : kStatements)
    if (strcmp(name, statement) == 0)
      return true;
  return false;
}

// Integer and boolean registers a shader does not define itself read the device's
// (uniforms of each stage, copied into the register names as main starts, so
// subroutines see them too).
std::string IntegerRegisters(const std::string& defined, bool pixel, std::string& load)
{
  const char* ints = pixel ? "dx_pi" : "dx_vi";
  const char* bools = pixel ? "dx_pb" : "dx_vb";
  std::string text = Format("uniform ivec4 %s[16];\nuniform bool %s[16];\n", ints, bools);
  for (uint32_t i = 0; i < 16; ++i)
  {
    // The search relies on the exact text written for defi, and its trailing space keeps i1 from
    // matching i10. A defined register is a const, so it must get neither a second declaration nor
    // a load.
    if (defined.find(Format("ivec4 i%u ", i)) == std::string::npos)
    {
      text += Format("ivec4 i%u;\n", i);
      load += Format("  i%u = %s[%u];\n", i, ints, i);
    }
    if (defined.find(Format("bool b%u ", i)) == std::string::npos)
    {
      text += Format("bool b%u;\n", i);
      load += Format("  b%u = %s[%u];\n", i, bools, i);
    }
  }
  return text;
}
}

std::string D3D9VaryingName(uint32_t usageWord)
{
  // The low 16 bits are the usage and the high 16 its index: 0x00020005 becomes dx_t2. Both stages
  // name their varyings here, so usages 10, 5 and 11 must keep matching the fixed names that older
  // shader versions use. Fog ignores the index.
  uint32_t usage = usageWord & 0xFFFF, index = usageWord >> 16;
  if (usage == 10)
    return Format("dx_c%u", index);
  if (usage == 5)
    return Format("dx_t%u", index);
  if (usage == 11)
    return "dx_fog";
  return Format("dx_u%u_%u", usage, index);
}

// On failure it returns false with error set, and out may be partly filled, so its contents must
// not be used then.
bool TranslateD3D9Shader(const uint32_t* tokens, D3D9GLSLStage& out, std::string& error, uint32_t compareSamplers, const uint8_t* boundKinds)
{
  out = D3D9GLSLStage();
  // The second word is the length in words. It must cover the header and may not exceed 1 << 22,
  // which is 4,194,304.
  if (tokens == nullptr || tokens[1] < kD3DShaderHeaderWords || tokens[1] > (1u << 22))
  {
    error = "no instruction words";
    return false;
  }
  size_t count = tokens[1];
  size_t read = 0;
  // Called without a buffer, this checks the words and counts the instructions; the second call
  // fills a vector of exactly that size.
  if (!D3DXReadInstructions(tokens, count, nullptr, 0, &read))
  {
    error = "malformed instruction words";
    return false;
  }
  std::vector<D3DXInstruction> instructions(read);
  D3DXReadInstructions(tokens, count, instructions.data(), instructions.size(), &read);

  Translator t(out);
  t.compareSamplers = compareSamplers;
  t.boundKinds = boundKinds;
  t.pixel = D3DShaderTokensArePixel(tokens);
  // The version sits in the low 16 bits of the first word: 0xFFFF0104 gives major 1, minor 4.
  t.major = int(tokens[0] >> 8 & 0xFF);
  t.minor = int(tokens[0] & 0xFF);
  t.ps1 = t.pixel && t.major < 2;
  t.sm3 = t.major >= 3;
  out.pixel = t.pixel;
  out.major = t.major;
  out.minor = t.minor;
  // The length of the uniform array pc or vc declared below.
  out.constantCount = !t.pixel ? 256 : t.sm3 ? 224 : t.major >= 2 ? 32 : 8;
  t.code = &out.body;

  // Declarations, definitions and what the stage reads and writes, first.
  std::string constants;
  // This has to finish before any instruction is translated: relative indices depend on
  // writesAddress, and texture reads on the declared sampler kinds. Unknown opcodes are passed
  // over here and reported by the second pass.
  for (const D3DXInstruction& in : instructions)
  {
    const char* name = D3DXOpcodeName(in.opcode);
    if (name == nullptr)
      continue;
    const D3DXOperand& dst = in.operands[0];
    if (strcmp(name, "mova") == 0 || (in.hasDestination && in.operandCount > 0 && dst.type == kRegAddress))
      t.writesAddress = true;
    // Float constants live in a uniform array, which shader text cannot assign, so their values
    // are handed back in the stage rather than written as GLSL. defi and defb can become const
    // globals.
    if (strcmp(name, "def") == 0)
      out.defined.push_back({dst.index, {in.defined[0], in.defined[1], in.defined[2], in.defined[3]}});
    else if (strcmp(name, "defi") == 0)
      constants += Format("const ivec4 i%u = ivec4(%d, %d, %d, %d);\n", dst.index, int(in.defined[0]), int(in.defined[1]), int(in.defined[2]),
                          int(in.defined[3]));
    else if (strcmp(name, "defb") == 0)
      constants += Format("const bool b%u = %s;\n", dst.index, in.defined[0] != 0 ? "true" : "false");
    else if (strcmp(name, "dcl") == 0)
    {
      if (dst.type == kRegSampler)
      {
        uint32_t kind = in.usage >> 28 == 1 ? in.usage & 0xF : 2;
        if (dst.index < 20)
          out.samplerKinds[dst.index] = uint8_t(kind == 3 || kind == 4 ? kind : 2);
      }
      else if (!t.pixel && dst.type == kRegInput)
        out.attributes.push_back({dst.index, in.usage});
      else if (!t.pixel && dst.type == kRegOutput)
        t.outputUsage[dst.index] = in.usage;
      else if (t.pixel && t.sm3 && dst.type == kRegInput)
        t.inputUsage[dst.index] = in.usage;
    }
    if (in.hasDestination && in.operandCount > 0 && dst.type == kRegRastOut && dst.index == 1)
      out.writesFog = true;
  }
  std::string integerLoad;
  // Must follow the pass above, since the definitions already in constants decide which registers
  // are loaded. The loads then open the body, ahead of the first instruction.
  constants += IntegerRegisters(constants, t.pixel, integerLoad);
  out.body += integerLoad;

  // Instructions, co-issued pairs together.
  for (size_t i = 0; i < instructions.size() && t.error.empty(); ++i)
  {
    const D3DXInstruction& in = instructions[i];
    const char* name = D3DXOpcodeName(in.opcode);
    if (name == nullptr)
    {
      error = "unknown instruction";
      return false;
    }
    if (IsStatement(name) || !in.hasDestination || in.operandCount == 0)
    {
      t.Statement(in, name);
      continue;
    }
    bool arithmetic = false, round = false;
    std::string value = t.Expression(in, name, arithmetic, round);
    // Either a stored matrix row, or a failure that ends the loop through its condition.
    if (value.empty())
      continue;
    bool pairNext = i + 1 < instructions.size() && instructions[i + 1].coissue;
    if (!pairNext)
    {
      // The braces give dx_q a scope of its own, so the next instruction can use the name again.
      // The value is complete before any component of the destination changes.
      t.Line("{ vec4 dx_q = " + value + "; " + t.Write(in.operands[0], "dx_q", arithmetic, round) + " }");
      continue;
    }
    const D3DXInstruction& next = instructions[i + 1];
    const char* nextName = D3DXOpcodeName(next.opcode);
    bool nextArithmetic = false, nextRound = false;
    std::string nextValue = nextName != nullptr ? t.Expression(next, nextName, nextArithmetic, nextRound) : "";
    if (nextValue.empty())
    {
      error = "a co-issued instruction without a value";
      return false;
    }
    // Both values are computed before either is written, so the second instruction sees the
    // registers as they were before the first. If one writes r0.xyz and the other reads r0, the
    // old r0 is used.
    t.Line("{ vec4 dx_q = " + value + "; vec4 dx_q2 = " + nextValue + "; " + t.Write(in.operands[0], "dx_q", arithmetic, round) + " " +
           t.Write(next.operands[0], "dx_q2", nextArithmetic, nextRound) + " }");
    // The partner has been written with this instruction and must not be translated again.
    ++i;
  }
  if (t.inFunction)
    out.functions += "}\n";
  if (!t.error.empty())
  {
    error = t.error;
    return false;
  }

  // Globals: registers and the varyings of this stage.
  std::string& g = out.globals;
  g += Format("uniform vec4 %s[%u];\n", t.pixel ? "pc" : "vc", out.constantCount);
  g += constants;
  g += "vec4 r[32];\nivec4 a0;\nint aL;\nbvec4 p0;\n";
  if (!t.pixel)
  {
    for (auto& attribute : out.attributes)
      g += Format("in vec4 v%u;\n", attribute.first);
    g += "vec4 oPos, oFog, oPts, oD0, oD1, oT0, oT1, oT2, oT3, oT4, oT5, oT6, oT7;\nvec4 o[12];\n";
    // Kind 0 means neither declared nor used, and gets no uniform.
    for (uint32_t s = 0; s < 4; ++s)
      if (out.samplerKinds[s] != 0)
        g += Format("uniform %s vs%u;\n", out.samplerKinds[s] == 3 ? "samplerCube" : out.samplerKinds[s] == 4 ? "sampler3D" : "sampler2D", s);
    if (t.sm3)
    {
      // Usage 0 is the position, which leaves through gl_Position and not through a varying.
      for (auto& [reg, usage] : t.outputUsage)
        if ((usage & 0xFFFF) != 0)
          out.varyingsOut.insert(D3D9VaryingName(usage));
    }
    else
    {
      // Before version 3 the outputs are fixed, so the full set is listed whether or not the
      // shader writes it.
      out.varyingsOut = {"dx_c0", "dx_c1", "dx_fog"};
      for (int i = 0; i < 8; ++i)
        out.varyingsOut.insert(Format("dx_t%d", i));
    }
  }
  else
  {
    if (t.sm3)
    {
      g += "vec4 v[10];\n";
      for (auto& [reg, usage] : t.inputUsage)
        out.varyingsIn.insert(D3D9VaryingName(usage));
      out.varyingsIn.insert("dx_fog");   // read by the fog tail, whatever the shader declares
      g += "vec4 dx_vpos, dx_vface;\n";
    }
    else
    {
      g += "vec4 v0, v1;\n";
      out.varyingsIn = {"dx_c0", "dx_c1", "dx_fog"};
      for (int i = 0; i < 8; ++i)
        out.varyingsIn.insert(Format("dx_t%d", i));
      g += "vec4 t0, t1, t2, t3, t4, t5, t6, t7;\n";
    }
    g += "vec4 oC0, oC1, oC2, oC3, oDepth;\nuniform vec4 dx_bump[8];\nuniform vec4 dx_bumpl[8];\n";
    for (uint32_t s = 0; s < 16; ++s)
      if (out.samplerKinds[s] != 0)
        g += Format("uniform %s s%u;\n",
                    out.samplerKinds[s] == 3 ? "samplerCube" : out.samplerKinds[s] == 4 ? "sampler3D" : t.Compares(s) ? "sampler2DShadow" : "sampler2D", s);
    // Inputs by register for ps_3_0.
    std::string load;
    // Put in front of the body, so the input registers are filled before the integer loads and the
    // instructions.
    for (auto& [reg, usage] : t.inputUsage)
      load += Format("  v[%u] = %s;\n", reg, D3D9VaryingName(usage).c_str());
    out.body = load + out.body;
  }
  // vs_3_0 outputs by register.
  if (!t.pixel && t.sm3)
  {
    std::string store;
    for (auto& [reg, usage] : t.outputUsage)
    {
      // These copies end main, which is why a ret outside a subroutine writes no return. Fog is a
      // single value and is spread over the vector; the fog code reads its x.
      if ((usage & 0xFFFF) == 0)
        store += Format("  oPos = o[%u];\n", reg);
      else if ((usage & 0xFFFF) == 11)
        store += Format("  %s = vec4(o[%u].x);\n", D3D9VaryingName(usage).c_str(), reg);
      else
        store += Format("  %s = o[%u];\n", D3D9VaryingName(usage).c_str(), reg);
    }
    out.body += store;
  }
  // The power term needs both x and y above zero, and its exponent is held to -128..128. An input
  // of (0.5, 0.5, 0, 2) gives (1, 0.5, 0.25, 1).
  g += "vec4 dx_lit(vec4 s) {\n  float d = max(s.x, 0.0);\n  float p = s.x > 0.0 && s.y > 0.0 ? pow(s.y, clamp(s.w, -128.0, 128.0)) : 0.0;\n"
       "  return vec4(1.0, d, s.x > 0.0 ? p : 0.0, 1.0);\n}\n";
  // Dividing by dot(n, n) removes the need for a unit normal: n (0, 0, 2) and e (1, 0, 1) give
  // (-1, 0, 1).
  g += "vec3 dx_reflect(vec3 n, vec3 e) { return 2.0 * dot(n, e) / dot(n, n) * n - e; }\n";
  g += t.prototypes;
  return true;
}

// Direct3D's own fog (dx_fogParams.x: 1 the vertex's fog value, 2 exp, 3 exp2,
// 4 linear, 0 none; negative: the table modes on depth) and alpha test
// (dx_alphaTest: function, reference), after the pixel stage, on dx_out.
std::string D3D9GLSLFogAndAlphaTest(unsigned pixelTail)
{
  // A factor of 1 keeps the pixel's colour and 0 gives the fog colour. In the linear mode fog
  // starts at dx_fogParams.y and is complete at z: with 10 and 50, a distance of 20 gives 30 / 40
  // = 0.75. Alpha is left alone, so fog does not affect the test after it.
  std::string text;
  if (pixelTail & kD3D9GLSLFog)
    text += "  if (dx_fogParams.x != 0.0) {\n"
            "    float z = dx_fogParams.x < 0.0 ? gl_FragCoord.z : 1.0 / gl_FragCoord.w, mode = abs(dx_fogParams.x);\n"
            "    float f = mode == 1.0 ? dx_fog.x\n"
            "            : mode == 2.0 ? exp(-dx_fogParams.w * z)\n"
            "            : mode == 3.0 ? exp(-(dx_fogParams.w * z) * (dx_fogParams.w * z))\n"
            "            : (dx_fogParams.z - z) / (dx_fogParams.z - dx_fogParams.y);\n"
            "    dx_out.rgb = mix(dx_fogColor.rgb, dx_out.rgb, clamp(f, 0.0, 1.0));\n"
            "  }\n";
  // Alpha is rounded to a whole number from 0 to 255 before comparing, so the reference must be on
  // that scale; 0.5 becomes 128. Function 0 turns the test off, and numbers above 7 pass.
  if (pixelTail & kD3D9GLSLAlphaTest)
    text += "  if (dx_alphaTest.x > 0.0) {\n"
            "    float a = floor(clamp(dx_out.a, 0.0, 1.0) * 255.0 + 0.5), ref = dx_alphaTest.y; int func = int(dx_alphaTest.x);\n"
            "    bool pass = func == 1 ? false : func == 2 ? a < ref : func == 3 ? a == ref : func == 4 ? a <= ref\n"
            "              : func == 5 ? a > ref : func == 6 ? a != ref : func == 7 ? a >= ref : true;\n"
            "    if (!pass) discard;\n"
            "  }\n";
  return text;
}

std::string D3D9GLSLSource(const D3D9GLSLStage& stage, const std::set<std::string>& otherVaryings, unsigned pixelTail)
{
  std::string text = "#version 130\n";
  std::set<std::string> varyings = stage.pixel ? stage.varyingsIn : stage.varyingsOut;
  // The union lets the two stages agree even if one uses a name the other lacks; the set drops
  // duplicates.
  varyings.insert(otherVaryings.begin(), otherVaryings.end());
  for (const std::string& name : varyings)
    text += std::string(stage.pixel ? "in" : "out") + " vec4 " + name + ";\n";
  if (stage.pixel)
    text += "uniform vec4 dx_fogColor;\nuniform vec4 dx_fogParams;\nuniform vec4 dx_alphaTest;\n";
  text += stage.globals;
  text += stage.functions;
  text += "void main() {\n";
  if (stage.pixel)
  {
    if (stage.major < 3)
    {
      text += "  v0 = dx_c0; v1 = dx_c1;\n";
      // Up to ps_1_3 the t registers receive the results of texture instructions and start at
      // zero. From ps_1_4 on they hold the interpolated coordinates themselves.
      if (stage.major < 2 && stage.minor < 4)
        text += "  t0 = vec4(0.0); t1 = t0; t2 = t0; t3 = t0; t4 = t0; t5 = t0; t6 = t0; t7 = t0;\n";
      else
        text += "  t0 = dx_t0; t1 = dx_t1; t2 = dx_t2; t3 = dx_t3; t4 = dx_t4; t5 = dx_t5; t6 = dx_t6; t7 = dx_t7;\n";
    }
    else
      text += "  dx_vpos = vec4(gl_FragCoord.xy - 0.5, 0.0, 0.0);\n  dx_vface = vec4(gl_FrontFacing ? 1.0 : -1.0);\n";
    // oDepth starts as the fragment's own depth, so the write to gl_FragDepth at the end changes
    // nothing for a shader that sets no depth.
    text += "  oC0 = vec4(0.0); oDepth = vec4(gl_FragCoord.z);\n  r[0] = vec4(0.0);\n";
  }
  else
    text += "  oPos = vec4(0.0, 0.0, 0.0, 1.0); oFog = vec4(1.0); oD0 = vec4(1.0); oD1 = vec4(0.0);\n"
            "  oT0 = vec4(0.0, 0.0, 0.0, 1.0); oT1 = oT0; oT2 = oT0; oT3 = oT0; oT4 = oT0; oT5 = oT0; oT6 = oT0; oT7 = oT0;\n";
  // Varyings this stage does not write, including those named only by the other stage, still get a
  // defined value. It must come before the body, whose vs_3_0 ending stores the real ones.
  if (!stage.pixel)
    for (const std::string& name : varyings)
      text += "  " + name + " = vec4(0.0);\n";
  text += stage.body;
  if (stage.pixel)
  {
    // ps_1_x has no colour output register: its result is whatever r0 holds at the end, limited to
    // 0..1.
    text += stage.major < 2 ? "  vec4 dx_out = clamp(r[0], 0.0, 1.0);\n" : "  vec4 dx_out = oC0;\n";
    text += D3D9GLSLFogAndAlphaTest(pixelTail);
    text += "  gl_FragData[0] = dx_out;\n";
    if (stage.major >= 2)
      text += "  gl_FragData[1] = oC1; gl_FragData[2] = oC2; gl_FragData[3] = oC3;\n  gl_FragDepth = oDepth.x;\n";
  }
  else
  {
    text += "  gl_Position = oPos;\n";
    // A vs_3_0 body has already stored its varyings. Older versions copy their fixed outputs here,
    // with the colours limited to 0..1.
    if (stage.major < 3)
    {
      text += "  dx_c0 = clamp(oD0, 0.0, 1.0); dx_c1 = clamp(oD1, 0.0, 1.0); dx_fog = oFog;\n";
      for (int i = 0; i < 8; ++i)
        text += Format("  dx_t%d = oT%d;\n", i, i);
    }
  }
  text += "}\n";
  return text;
}
