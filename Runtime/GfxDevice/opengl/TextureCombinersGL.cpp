/*
 * Turns packed combiner words into fixed-function texture-environment state. The Make functions
 * check a request against the unit count and the driver's extensions and copy the words into a
 * TextureCombinersGL without making a GL call. ApplyUnitCombinersGL later sends a colour and an
 * alpha word to the active texture unit through ApplyWord, skipping a word that matches the unit's
 * cache. That cache holds good only while the unit's combiner state changes through this path or
 * is reset together with it.
 */
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace
{
// Indexed by the two-bit source fields of a word, so the order of entries is part of the word
// format. The operand and operation tables follow the same rule.
const GLenum kSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kTwoArgumentOps[8] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
// With A, B and C as arguments 0, 1 and 2 these give A x C + B x (1 - C), A x C + B, A x C + B -
// 0.5 and A x C - B.
const GLenum kThreeArgumentOps[4] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI, GL_MODULATE_SUBTRACT_ATI};

bool IsThreeArgument(uint32_t word) { return (word & kCombinerThreeArguments) != 0; }
// Bit 15 is clear in a two-argument word, so the result there is 0 to 127, of which 0 to 7 name an
// operation.
int Operation(uint32_t word) { return int((word >> 8) & 0xFF); }
int Function(uint32_t word) { return int((word >> 13) & 3); }

// The names of one channel set (colour or alpha).
struct CombinerNames
{
  GLenum combine, source[4], operand[4], scale;
  GLenum zeroOperand;   // combine4's fourth argument: one minus zero
};
const CombinerNames kColorNames = {GL_COMBINE_RGB,
                                   {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                   {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
                                   GL_RGB_SCALE,
                                   GL_ONE_MINUS_SRC_COLOR};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA,
                                   {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV},
                                   GL_ALPHA_SCALE,
                                   GL_ONE_MINUS_SRC_ALPHA};

// For alpha, operand 0 becomes 1 and 2 becomes 3, so an inverted colour operand stays inverted.
// Source and operand are masked to two bits; the upper four bits of an operand field have no
// effect.
void Argument(const CombinerNames& names, int slot, int source, int operand, bool alpha)
{
  // Alpha arguments always read alpha.
  if (alpha)
    operand |= 1;
  gGL.glTexEnvi(GL_TEXTURE_ENV, names.source[slot], GLint(kSources[source & 3]));
  gGL.glTexEnvi(GL_TEXTURE_ENV, names.operand[slot], GLint(kOperands[operand & 3]));
}

void ApplyWord(uint32_t word, const CombinerNames& names, bool alpha)
{
  // Example: 0x01010100 has source A = 1 (texture), source B = 0 (previous), both operands 0,
  // operation 1 (modulate) and scale 1.
  const int sourceA = int((word >> 16) & 3), operandA = int((word >> 18) & 0x3F);
  const int sourceB = int(word & 3), operandB = int((word >> 2) & 0x3F);
  if (!IsThreeArgument(word))
  {
    if (!alpha)
      gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gGL.glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kTwoArgumentOps[Operation(word) & 7]));
    Argument(names, 0, sourceA, operandA, alpha);
    Argument(names, 1, sourceB, operandB, alpha);
  }
  else
  {
    // C sits in bits that a two-argument word uses for its operation. Its operand reads alpha for
    // colour words too, so C is a single factor across red, green and blue.
    const int sourceC = int((word >> 8) & 3);
    const GLenum operandC = (word & (1u << 11)) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    const int function = Function(word);
    // Interpolation belongs to plain GL_COMBINE; the other three functions need the ATI operations
    // or the combine4 form below.
    if (function == 0 || gGraphicsCaps.gl.hasTextureEnvCombine3ATI)
    {
      if (!alpha)
        gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      Argument(names, 0, sourceA, operandA, alpha);
      Argument(names, 1, sourceB, operandB, alpha);
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kThreeArgumentOps[function]));
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.source[2], GLint(kSources[sourceC]));
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.operand[2], GLint(operandC));
    }
    else
    {
      // combine4: A x C + B x (1 - 0).
      gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
      // combine4 adds argument 0 x argument 1 to argument 2 x argument 3, so B moves to slot 2 and
      // C to slot 1.
      Argument(names, 0, sourceA, operandA, alpha);
      Argument(names, 2, sourceB, operandB, alpha);
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.combine, function == 2 ? GL_ADD_SIGNED : GL_ADD);
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.source[1], GLint(kSources[sourceC]));
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.operand[1], GLint(operandC));
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.source[3], GL_ZERO);
      gGL.glTexEnvi(GL_TEXTURE_ENV, names.operand[3], GLint(names.zeroOperand));
    }
  }
  // A scale byte of 0 counts as 1. GL takes only 1, 2 or 4 here.
  const uint32_t scale = word >> 24;
  gGL.glTexEnvf(GL_TEXTURE_ENV, names.scale, scale != 0 ? float(scale) : 1.0f);
}
}

bool IsCombinerWordSupportedGL(uint32_t word)
{
  if (!IsThreeArgument(word))
  {
    const int op = Operation(word);
    if (op > 7)
      return false;
    return (op != 6 && op != 7) || gGraphicsCaps.gl.hasTextureEnvDot3;
  }
  // Function 3 subtracts B, which the combine4 form in ApplyWord does not express, so it needs the
  // ATI extension.
  const int function = Function(word);
  return function == 0 || gGraphicsCaps.gl.hasTextureEnvCombine3ATI || (gGraphicsCaps.gl.hasTextureEnvCombine4NV && function != 3);
}

TextureCombinersBase* MakeTextureCombinersGL(int count, const uint32_t* colorWords, const uint32_t* alphaWords, const Vector4f* constantColors)
{
  // 16 is the array size in TextureCombinersGL, a limit that holds even if the device reports more
  // units.
  if (count < 0 || count > gGraphicsCaps.maxTexUnits || count > 16)
    return nullptr;
  // Checked before the allocation, so a refusal leaves nothing to free.
  for (int i = 0; i < count; ++i)
    if (!IsCombinerWordSupportedGL(colorWords[i]))
      return nullptr;
  TextureCombinersGL* combiners = new TextureCombinersGL();
  combiners->count = count;
  for (int i = 0; i < count; ++i)
  {
    combiners->colorWords[i] = colorWords[i];
    combiners->alphaWords[i] = alphaWords[i];
    combiners->constantColors[i] = constantColors != nullptr ? constantColors[i] : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
  }
  // The base type is only declared here; cast the pointer back to TextureCombinersGL before using
  // or deleting it.
  return reinterpret_cast<TextureCombinersBase*>(combiners);
}

TextureCombinersBase* MakeTextureCombinersFromStagesGL(int count, const TexEnvBinding* stages, const PropertySheet* sheet)
{
  if (count < 0 || count > gGraphicsCaps.maxTexUnits || count > 16 || (count > 0 && stages == nullptr))
    return nullptr;
  uint32_t color[16], alpha[16];
  for (int i = 0; i < count; ++i)
  {
    color[i] = stages[i].colorCombiner;
    alpha[i] = stages[i].alphaCombiner;
    // Dimensions depend on the property sheet, so without one this check is skipped.
    if (sheet != nullptr)
    {
      int dimension = kTexDim2D, texGen = kTexGenDisabled;
      stages[i].GetDimensionAndTexGen(sheet, dimension, texGen);
      if (!IsTexEnvDimensionSupported(i, dimension))
        return nullptr;
    }
  }
  // No constant colours are passed, so they stay zero. The stages pointer is stored as given, and
  // the array must outlive the combiners.
  TextureCombinersBase* made = MakeTextureCombinersGL(count, color, alpha);
  if (made != nullptr)
    reinterpret_cast<TextureCombinersGL*>(made)->stages = stages;
  return made;
}

void ApplyUnitCombinersGL(TextureUnitStateGL& unit, uint32_t colorWord, uint32_t alphaWord)
{
  // The word is widened to 64 bits so that 0xFFFFFFFF does not compare equal to a cached -1.
  if (int64_t(colorWord) != unit.colorCombiner)
  {
    ApplyWord(colorWord, kColorNames, false);
    unit.colorCombiner = colorWord;
    // Dot3 writes alpha too; the three-argument form is never dot3, whatever bits 8-10 say.
    const int op = Operation(colorWord) & 7;
    if (!IsThreeArgument(colorWord) && (op == 6 || op == 7))
    {
      unit.alphaCombiner = alphaWord;
      return;
    }
  }
  if (int64_t(alphaWord) != unit.alphaCombiner)
  {
    ApplyWord(alphaWord, kAlphaNames, true);
    unit.alphaCombiner = alphaWord;
  }
}
