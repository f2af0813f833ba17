#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Utilities/LogAssert.h"

template<typename T>
bool RawLessGLES<T>::operator()(const T& a, const T& b) const
{
  return std::memcmp(&a, &b, sizeof(T)) < 0;
}
template struct RawLessGLES<GfxBlendState>;
template struct RawLessGLES<GfxDepthState>;
template struct RawLessGLES<GfxStencilState>;
template struct RawLessGLES<GfxRasterState>;

namespace
{
GfxDeviceGLES* s_Device = nullptr;

const GLenum kCompare[kFuncCount] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// ES 1.x allows some factors only as a source and others only as a destination.
const GLint kSourceFactors[kBlendCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, -1, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, -1,
                                           GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const GLint kDestinationFactors[kBlendCount] = {GL_ZERO, GL_ONE, -1, GL_SRC_COLOR, -1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                                GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, -1, GL_ONE_MINUS_SRC_ALPHA};
// No wrapping operations in ES 1.x: they saturate.
const GLenum kStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
const GLenum kFogModes[4] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};

const GLenum kCombinerSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombinerOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kCombinerOperations[8] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

template<typename T, size_t N>
T Lookup(const T (&table)[N], int index, T fallback)
{
  return index >= 0 && size_t(index) < N ? table[index] : fallback;
}

bool Differs4(const float* a, const float* b) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3]; }
void Set4(float* out, float value) { out[0] = out[1] = out[2] = out[3] = value; }

int UnitCount() { return std::clamp(gGraphicsCaps.maxTexUnits, 1, 8); }

struct TextureCombinersGLES
{
  int count;
  const TexEnvBinding* stages;
};

// Arguments A and B of a combiner word, with the fields the table of the word gives.
struct CombinerArguments
{
  GLenum operation;
  GLenum sourceA, operandA, sourceB, operandB, sourceC, operandC;
  bool threeArguments;
  float scale;
};

CombinerArguments DecodeCombiner(uint32_t word, bool alpha)
{
  CombinerArguments c = {};
  const int opB = int((word >> 2) & 63), opA = int((word >> 18) & 63);
  c.sourceB = kCombinerSources[word & 3];
  c.sourceA = kCombinerSources[(word >> 16) & 3];
  c.operandB = kCombinerOperands[(alpha ? (opB | 1) : opB) & 3];
  c.operandA = kCombinerOperands[(alpha ? (opA | 1) : opA) & 3];
  c.threeArguments = (word & 0x8000u) != 0;
  if (c.threeArguments)
  {
    c.operation = GL_INTERPOLATE;
    c.sourceC = kCombinerSources[(word >> 8) & 3];
    c.operandC = (word & (1u << 11)) != 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  }
  else
    c.operation = kCombinerOperations[(word >> 8) & 7];
  const uint32_t scale = word >> 24;
  c.scale = scale == 2 ? 2.0f : scale == 4 ? 4.0f : 1.0f;
  return c;
}

void ApplyColorCombiner(uint32_t word)
{
  const CombinerArguments c = DecodeCombiner(word, false);
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(c.operation));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GLint(c.sourceA));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GLint(c.operandA));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GLint(c.sourceB));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GLint(c.operandB));
  if (c.threeArguments)
  {
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GLint(c.sourceC));
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GLint(c.operandC));
  }
  gGLES.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, c.scale);
}

void ApplyAlphaCombiner(uint32_t word)
{
  const CombinerArguments c = DecodeCombiner(word, true);
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLint(c.operation));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GLint(c.sourceA));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GLint(c.operandA));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GLint(c.sourceB));
  gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GLint(c.operandB));
  if (c.threeArguments)
  {
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_ALPHA, GLint(c.sourceC));
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GLint(c.operandC));
  }
  gGLES.glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, c.scale);
}

void ApplyUnitCombiners(TextureUnitStateGLES& unit, uint32_t color, uint32_t alpha)
{
  if (unit.colorCombiner != int64_t(color))
  {
    ApplyColorCombiner(color);
    unit.colorCombiner = color;
    // The dot3 operations write alpha too: the alpha combiner is not theirs to send.
    const uint32_t operation = (color >> 8) & 7;
    if ((color & 0x8000u) == 0 && (operation == 6 || operation == 7))
    {
      unit.alphaCombiner = alpha;
      return;
    }
  }
  if (unit.alphaCombiner != int64_t(alpha))
  {
    ApplyAlphaCombiner(alpha);
    unit.alphaCombiner = alpha;
  }
}
}

GfxDeviceGLES* GetGfxDeviceGLES() { return s_Device; }

DeviceStateGLES::DeviceStateGLES()
{
  Set4(matDiffuse, -1.0f);
  Set4(matAmbient, -1.0f);
  Set4(matSpecular, -1.0f);
  Set4(matEmission, -1.0f);
  Set4(ambient, -1.0f);
  Set4(color, -1.0f);
  immediate.quadIndices.reset(new uint16_t[256 * 6]);
  for (int q = 0; q < 256; ++q)
  {
    const uint16_t a = uint16_t(q * 4);
    uint16_t* out = &immediate.quadIndices[size_t(q) * 6];
    out[0] = uint16_t(a + 1);
    out[1] = uint16_t(a + 2);
    out[2] = a;
    out[3] = uint16_t(a + 2);
    out[4] = uint16_t(a + 3);
    out[5] = a;
  }
}

DeviceStateGLES::~DeviceStateGLES() = default;

// ---------------------------------------------------------------- lifetime

GfxDeviceGLES::GfxDeviceGLES()
{
  ConsolePrintf("Creating OpenGLES1.x graphics device\n");
  m_Renderer = kGfxRendererOpenGLES;
  m_UsesOpenGLConventions = true;
  m_UsesHalfTexelOffset = false;
  s_Device = this;
  InvalidateState();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
  m_State.dynamicVBO.reset();
  DestroyContextGLES();
  if (s_Device == this)
    s_Device = nullptr;
}

void GfxDeviceGLES::InvalidateState()
{
  m_FogParams.mode = -1;
  m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  ResetDeviceState();
  gGLES.glFogf(GL_FOG_DENSITY, 0.0f);
  gGLES.glDisable(GL_FOG);
  m_FogParams.mode = 0;
  m_FogParams.density = 0.0f;
}

void GfxDeviceGLES::ResetDeviceState()
{
  DeviceStateGLES& s = m_State;
  s.framebuffer = 0;
  s.depthFunc = s.depthWrite = s.blending = -1;
  s.srcBlend = s.dstBlend = s.srcBlendAlpha = s.dstBlendAlpha = -1;
  s.alphaFunc = -1;
  s.alphaValue = -1.0f;
  s.culling = -1;
  s.normalization = s.scissor = s.lighting = -1;
  Set4(s.matDiffuse, -1.0f);
  Set4(s.matAmbient, -1.0f);
  Set4(s.matSpecular, -1.0f);
  Set4(s.matEmission, -1.0f);
  Set4(s.ambient, -1.0f);
  Set4(s.color, -1.0f);
  s.shininess = -1.0f;
  s.colorMaterial = -1;
  s.offsetFactor = s.offsetUnits = -1000.0f;
  s.colorWriteMask = -1;
  const int units = UnitCount();
  for (int i = 0; i < 8; ++i)
    s.units[i] = TextureUnitStateGLES();
  for (int i = 0; i < units; ++i)
  {
    gGLES.glActiveTexture(GL_TEXTURE0 + i);
    gGLES.glDisable(GL_TEXTURE_2D);
  }
  gGLES.glActiveTexture(GL_TEXTURE0);
  s.positionTexGenMask = s.normalTexGenMask = 0;
  for (int i = 0; i < 8; ++i)
  {
    gGLES.glDisable(GL_LIGHT0 + i);
    s.lights[i] = LightStateGLES();
  }
  gGLES.glDisable(GL_LIGHTING);
  s.activeUnit = -1;
  gGLES.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  gGLES.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
  s.mirroredWorld = s.userBackface = false;
  gGLES.glFrontFace(GL_CW);
  if (s.culling != -1 && s.culling != kCullOff && s.currentRaster != nullptr)
  {
    const DeviceRasterStateGLES* raster = s.currentRaster;
    SetRasterState(nullptr);
    SetRasterState(raster);
  }
  s.dynamicVBO.reset();
  s.viewMatrix = s.worldMatrix = s.projectionMatrix = Matrix4x4f::Identity();
  std::memset(s.viewport, 0, sizeof(s.viewport));
  std::memset(s.scissorRect, 0, sizeof(s.scissorRect));
  DisableClientArraysGLES();
}

void GfxDeviceGLES::ResetTextureCombinerCache()
{
  m_LastCombiners = nullptr;
  m_LastCombinerSheet = nullptr;
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

// ---------------------------------------------------------------- render states

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
  auto [it, made] = m_State.blendStates.try_emplace(state);
  if (made)
  {
    it->second.sourceState = state;
    it->second.alphaFunc = Lookup(kCompare, state.alphaTest, GLenum(GL_ALWAYS));
  }
  return &it->second;
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
  auto [it, made] = m_State.depthStates.try_emplace(state);
  if (made)
  {
    it->second.sourceState = state;
    it->second.depthFunc = Lookup(kCompare, state.depthFunc, GLenum(GL_ALWAYS));
  }
  return &it->second;
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
  auto [it, made] = m_State.stencilStates.try_emplace(state);
  if (made)
  {
    DeviceStencilStateGLES& d = it->second;
    d.sourceState = state;
    d.funcFront = Lookup(kCompare, state.stencilFuncFront, GLenum(GL_ALWAYS));
    d.funcBack = Lookup(kCompare, state.stencilFuncBack, GLenum(GL_ALWAYS));
    d.failFront = Lookup(kStencilOps, state.stencilFailOpFront, GLenum(GL_KEEP));
    d.depthFailFront = Lookup(kStencilOps, state.stencilZFailOpFront, GLenum(GL_KEEP));
    d.passFront = Lookup(kStencilOps, state.stencilPassOpFront, GLenum(GL_KEEP));
    d.failBack = Lookup(kStencilOps, state.stencilFailOpBack, GLenum(GL_KEEP));
    d.depthFailBack = Lookup(kStencilOps, state.stencilZFailOpBack, GLenum(GL_KEEP));
    d.passBack = Lookup(kStencilOps, state.stencilPassOpBack, GLenum(GL_KEEP));
  }
  return &it->second;
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
  auto [it, made] = m_State.rasterStates.try_emplace(state);
  if (made)
    it->second.sourceState = state;
  return &it->second;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
  DeviceStateGLES& s = m_State;
  const DeviceBlendStateGLES* blend = static_cast<const DeviceBlendStateGLES*>(state);
  if (blend == s.currentBlend && alphaRef == s.alphaValue)
    return;
  s.currentBlend = blend;
  if (blend == nullptr)
    return;
  const GfxBlendState& d = blend->sourceState;
  const int mask = CurrentTargetHasColor() ? d.renderTargetWriteMask : 0;
  if (mask != s.colorWriteMask)
  {
    gGLES.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0, (mask & kColorWriteA) != 0);
    s.colorWriteMask = mask;
  }
  const GLint src = Lookup(kSourceFactors, d.srcBlend, GLint(-1));
  const GLint dst = Lookup(kDestinationFactors, d.dstBlend, GLint(-1));
  const GLint srcAlpha = Lookup(kSourceFactors, d.srcBlendAlpha, GLint(-1));
  const GLint dstAlpha = Lookup(kDestinationFactors, d.dstBlendAlpha, GLint(-1));
  bool off = src == GL_ONE && dst == GL_ZERO && srcAlpha == src && dstAlpha == GL_ZERO;
  if (!off && src == -1)
  {
    ErrorString(dst == -1 ? "Blend mode not supported by OpenGLES! Check destination factor"
                          : "Blend mode not supported by OpenGLES! Check source factor");
    off = true;
  }
  else if (!off && dst == -1)
  {
    ErrorString("Blend mode not supported by OpenGLES! Check destination factor");
    off = true;
  }
  if (off)
  {
    if (s.blending != 0)
    {
      gGLES.glDisable(GL_BLEND);
      s.blending = 0;
    }
  }
  else
  {
    if (src != s.srcBlend || dst != s.dstBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.dstBlendAlpha)
    {
      gGLES.glBlendFunc(GLenum(src), GLenum(dst));
      s.srcBlend = src;
      s.dstBlend = dst;
      s.srcBlendAlpha = srcAlpha;
      s.dstBlendAlpha = dstAlpha;
    }
    if (s.blending != 1)
    {
      gGLES.glEnable(GL_BLEND);
      s.blending = 1;
    }
  }
  int func = d.alphaTest;
  if (gGraphicsCaps.gles.isPowerVR && func == kFuncGreater && alphaRef <= 0.01f)
    func = kFuncDisabled;
  if (func == s.alphaFunc && alphaRef == s.alphaValue)
    return;
  if (func != kFuncDisabled)
  {
    gGLES.glAlphaFunc(Lookup(kCompare, func, GLenum(GL_ALWAYS)), alphaRef);
    gGLES.glEnable(GL_ALPHA_TEST);
  }
  else
    gGLES.glDisable(GL_ALPHA_TEST);
  s.alphaFunc = func;
  s.alphaValue = alphaRef;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
  DeviceStateGLES& s = m_State;
  const DeviceDepthStateGLES* depth = static_cast<const DeviceDepthStateGLES*>(state);
  if (depth == s.currentDepth)
    return;
  s.currentDepth = depth;
  if (depth == nullptr)
    return;
  const int func = depth->sourceState.depthFunc;
  if (func != s.depthFunc)
  {
    if (func != kFuncDisabled)
    {
      gGLES.glDepthFunc(depth->depthFunc);
      gGLES.glEnable(GL_DEPTH_TEST);
    }
    else
      gGLES.glDisable(GL_DEPTH_TEST);
    s.depthFunc = func;
  }
  const int write = depth->sourceState.depthWrite ? 1 : 0;
  if (write != s.depthWrite)
  {
    gGLES.glDepthMask(GLboolean(write));
    s.depthWrite = write;
  }
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  DeviceStateGLES& s = m_State;
  const DeviceStencilStateGLES* stencil = static_cast<const DeviceStencilStateGLES*>(state);
  if (stencil == s.currentStencil && stencilRef == s.stencilRef)
    return;
  s.currentStencil = stencil;
  if (stencil == nullptr)
    return;
  const GfxStencilState& d = stencil->sourceState;
  if (d.stencilEnable)
    gGLES.glEnable(GL_STENCIL_TEST);
  else
    gGLES.glDisable(GL_STENCIL_TEST);
  gGLES.glStencilFunc(stencil->funcFront, stencilRef, d.readMask);
  gGLES.glStencilOp(stencil->failFront, stencil->depthFailFront, stencil->passFront);
  gGLES.glStencilMask(d.writeMask);
  s.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
  DeviceStateGLES& s = m_State;
  const DeviceRasterStateGLES* raster = static_cast<const DeviceRasterStateGLES*>(state);
  s.currentRaster = raster;
  if (raster == nullptr)
    return;
  const GfxRasterState& d = raster->sourceState;
  if (d.cullMode != s.culling)
  {
    if (d.cullMode == kCullOff)
      gGLES.glDisable(GL_CULL_FACE);
    else if (d.cullMode == kCullFront || d.cullMode == kCullBack)
    {
      gGLES.glCullFace(d.cullMode == kCullFront ? GL_FRONT : GL_BACK);
      gGLES.glEnable(GL_CULL_FACE);
    }
    s.culling = d.cullMode;
  }
  const float factor = d.slopeScaledDepthBias, units = float(d.depthBias);
  if (factor != s.offsetFactor || units != s.offsetUnits)
  {
    gGLES.glPolygonOffset(factor, units);
    if (factor != 0.0f || units != 0.0f)
      gGLES.glEnable(GL_POLYGON_OFFSET_FILL);
    else
      gGLES.glDisable(GL_POLYGON_OFFSET_FILL);
    s.offsetFactor = factor;
    s.offsetUnits = units;
  }
}

void GfxDeviceGLES::SetSRGBWrite(bool) {}

void GfxDeviceGLES::ApplyFrontFace()
{
  DeviceStateGLES& s = m_State;
  gGLES.glFrontFace(s.mirroredWorld != s.userBackface ? GL_CCW : GL_CW);
  if (s.culling != -1 && s.culling != kCullOff && s.currentRaster != nullptr)
  {
    const DeviceRasterStateGLES* raster = s.currentRaster;
    SetRasterState(nullptr);
    s.culling = -1;   // the cull face follows the winding: send it again
    SetRasterState(raster);
  }
}

void GfxDeviceGLES::SetUserBackfaceMode(bool flip)
{
  if (m_State.userBackface == flip)
    return;
  m_State.userBackface = flip;
  ApplyFrontFace();
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  DeviceStateGLES& s = m_State;
  if (!CurrentTargetHasColor())
    clearFlags &= ~uint32_t(kGfxClearColor);
  GLbitfield bits = 0;
  if (clearFlags & kGfxClearColor)
  {
    if (s.colorWriteMask != 15)
    {
      gGLES.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      s.colorWriteMask = 15;
      s.currentBlend = nullptr;
    }
    gGLES.glClearColor(color[0], color[1], color[2], color[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (clearFlags & kGfxClearDepth)
  {
    gGLES.glDepthMask(GL_TRUE);
    s.depthWrite = 1;
    s.currentDepth = nullptr;
    bits |= GL_DEPTH_BUFFER_BIT;
    gGLES.glClearDepthf(depth);
  }
  if (clearFlags & kGfxClearStencil)
  {
    bits |= GL_STENCIL_BUFFER_BIT;
    gGLES.glClearStencil(stencil);
  }
  gGLES.glClear(bits);
}

void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
{
  m_State.viewport[0] = x;
  m_State.viewport[1] = y;
  m_State.viewport[2] = width;
  m_State.viewport[3] = height;
  gGLES.glViewport(x, y, width, height);
}

void GfxDeviceGLES::GetViewport(int out[4]) { std::memcpy(out, m_State.viewport, sizeof(m_State.viewport)); }

void GfxDeviceGLES::SetScissorRect(int x, int y, int width, int height)
{
  if (m_State.scissor != 1)
  {
    gGLES.glEnable(GL_SCISSOR_TEST);
    m_State.scissor = 1;
  }
  m_State.scissorRect[0] = x;
  m_State.scissorRect[1] = y;
  m_State.scissorRect[2] = width;
  m_State.scissorRect[3] = height;
  gGLES.glScissor(x, y, width, height);
}

void GfxDeviceGLES::DisableScissor()
{
  if (m_State.scissor != 0)
  {
    gGLES.glDisable(GL_SCISSOR_TEST);
    m_State.scissor = 0;
  }
}

void GfxDeviceGLES::GetScissorRect(int out[4]) { std::memcpy(out, m_State.scissorRect, sizeof(m_State.scissorRect)); }

// ---------------------------------------------------------------- transforms

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_State.worldMatrix = matrix;
  const Matrix4x4f worldView = m_State.viewMatrix * matrix;
  gGLES.glLoadMatrixf(worldView.GetPtr());
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
  gGLES.glMatrixMode(GL_MODELVIEW);
  gGLES.glLoadMatrixf(matrix.GetPtr());
  m_State.worldMatrix = Matrix4x4f::Identity();
  m_State.viewMatrix = matrix;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix, bool)
{
  m_State.projectionMatrix = matrix;
  gGLES.glMatrixMode(GL_PROJECTION);
  gGLES.glLoadMatrixf(matrix.GetPtr());
  gGLES.glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& out) { gGLES.glGetFloatv(GL_MODELVIEW_MATRIX, out.GetPtr()); }
const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() { return m_State.worldMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() { return m_State.viewMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() { return m_State.projectionMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() { return GetProjectionMatrix(); }

void GfxDeviceGLES::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  DeviceStateGLES& s = m_State;
  if (normalization != s.normalization)
  {
    if (normalization == 0)
    {
      gGLES.glDisable(GL_NORMALIZE);
      gGLES.glDisable(GL_RESCALE_NORMAL);
    }
    else if (normalization == 2)
    {
      gGLES.glDisable(GL_NORMALIZE);
      gGLES.glEnable(GL_RESCALE_NORMAL);
    }
    else
    {
      gGLES.glEnable(GL_NORMALIZE);
      gGLES.glDisable(GL_RESCALE_NORMAL);
    }
    s.normalization = normalization;
  }
  if (oddNegativeScale != s.mirroredWorld)
  {
    s.mirroredWorld = oddNegativeScale;
    ApplyFrontFace();
  }
}

// ---------------------------------------------------------------- lighting and colour

void GfxDeviceGLES::SetFixedFunctionLighting(bool lighting, bool, int colorMaterial)
{
  DeviceStateGLES& s = m_State;
  const int on = lighting ? 1 : 0;
  if (on != s.lighting)
  {
    if (on)
      gGLES.glEnable(GL_LIGHTING);
    else
      gGLES.glDisable(GL_LIGHTING);
    s.lighting = on;
  }
  if (colorMaterial != s.colorMaterial)
  {
    if (colorMaterial != kColorMatDisabled && colorMaterial != kColorMatAmbientAndDiffuse)
      ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    if (colorMaterial != kColorMatDisabled)
      gGLES.glEnable(GL_COLOR_MATERIAL);
    else
    {
      gGLES.glDisable(GL_COLOR_MATERIAL);
      Set4(s.matAmbient, -1.0f);
      Set4(s.matDiffuse, -1.0f);
    }
    s.colorMaterial = colorMaterial;
  }
}

void GfxDeviceGLES::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4], float shininess)
{
  DeviceStateGLES& s = m_State;
  auto sendOpaque = [](float* cache, const float* value, GLenum name) {
    if (!Differs4(cache, value))
      return;
    cache[0] = value[0];
    cache[1] = value[1];
    cache[2] = value[2];
    cache[3] = 1.0f;
    gGLES.glMaterialfv(GL_FRONT_AND_BACK, name, cache);
  };
  sendOpaque(s.matAmbient, ambient, GL_AMBIENT);
  if (Differs4(s.matDiffuse, diffuse))
  {
    std::memcpy(s.matDiffuse, diffuse, sizeof(s.matDiffuse));
    gGLES.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, s.matDiffuse);
  }
  sendOpaque(s.matSpecular, specular, GL_SPECULAR);
  sendOpaque(s.matEmission, emission, GL_EMISSION);
  if (shininess != s.shininess)
  {
    s.shininess = shininess;
    gGLES.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
  }
  // Colour material overwrites these in the driver behind the cache.
  if (s.colorMaterial == 0 || s.colorMaterial == 2)
  {
    Set4(s.matAmbient, -1.0f);
    Set4(s.matDiffuse, -1.0f);
  }
  else if (s.colorMaterial == 1)
    Set4(s.matEmission, -1.0f);
}

void GfxDeviceGLES::SetColor(const float color[4])
{
  if (!Differs4(m_State.color, color))
    return;
  gGLES.glColor4f(color[0], color[1], color[2], color[3]);
  std::memcpy(m_State.color, color, sizeof(m_State.color));
  ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::DisableLights(int startIndex)
{
  static const float kBlack[4] = {0, 0, 0, 0};
  const int count = std::min(gGraphicsCaps.maxLights, 8);
  for (int i = std::max(startIndex, 0); i < count; ++i)
    if (m_State.lights[i].enabled != 0)
    {
      gGLES.glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, kBlack);
      gGLES.glDisable(GL_LIGHT0 + i);
      m_State.lights[i].enabled = 0;
    }
}

void GfxDeviceGLES::SetLight(int index, const GfxVertexLight& light)
{
  if (index < 0 || index >= 8)
    return;
  LightStateGLES& cache = m_State.lights[index];
  const GLenum name = GL_LIGHT0 + index;
  if (cache.enabled != 1)
  {
    gGLES.glEnable(name);
    cache.enabled = 1;
  }
  float position[4] = {light.position.x, light.position.y, light.position.z, light.position.w};
  if (light.position.w == 0.0f)
  {
    position[0] = -position[0];
    position[1] = -position[1];
    position[2] = -position[2];
  }
  gGLES.glLightfv(name, GL_POSITION, position);
  if (light.spotAngle != -1.0f)
    gGLES.glLightfv(name, GL_SPOT_DIRECTION, &light.spotDirection.x);
  static const float kNone[4] = {0, 0, 0, 0};
  gGLES.glLightfv(name, GL_DIFFUSE, &light.color.x);
  gGLES.glLightfv(name, GL_SPECULAR, &light.color.x);
  gGLES.glLightfv(name, GL_AMBIENT, kNone);
  if (light.quadraticAttenuation != cache.attenuation)
  {
    gGLES.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
    gGLES.glLightf(name, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    cache.attenuation = light.quadraticAttenuation;
  }
  if (light.spotAngle != cache.spotAngle)
  {
    if (light.spotAngle == -1.0f)
      gGLES.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
    else
    {
      gGLES.glLightf(name, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
      gGLES.glLightf(name, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
    }
    cache.spotAngle = light.spotAngle;
  }
}

void GfxDeviceGLES::SetAmbient(const float color[4])
{
  if (!Differs4(m_State.ambient, color))
    return;
  gGLES.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
  std::memcpy(m_State.ambient, color, sizeof(m_State.ambient));
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
  // Mode 0 is "no fog": fogging everything linearly would be the opposite.
  if (fog.mode <= 0 || fog.mode > 3)
  {
    DisableFog();
    return;
  }
  if (fog.mode != m_FogParams.mode)
  {
    gGLES.glFogx(GL_FOG_MODE, GLfixed(kFogModes[fog.mode]));
    gGLES.glEnable(GL_FOG);
    m_FogParams.mode = fog.mode;
  }
  if (fog.start != m_FogParams.start)
  {
    gGLES.glFogf(GL_FOG_START, fog.start);
    m_FogParams.start = fog.start;
  }
  if (fog.end != m_FogParams.end)
  {
    gGLES.glFogf(GL_FOG_END, fog.end);
    m_FogParams.end = fog.end;
  }
  if (fog.density != m_FogParams.density)
  {
    gGLES.glFogf(GL_FOG_DENSITY, fog.density);
    m_FogParams.density = fog.density;
  }
  if (Differs4(&fog.color.x, &m_FogParams.color.x))
  {
    gGLES.glFogfv(GL_FOG_COLOR, &fog.color.x);
    m_FogParams.color = fog.color;
  }
}

void GfxDeviceGLES::DisableFog()
{
  if (m_FogParams.mode == 0)
    return;
  gGLES.glFogf(GL_FOG_DENSITY, 0.0f);
  gGLES.glDisable(GL_FOG);
  m_FogParams.mode = 0;
  m_FogParams.density = 0.0f;
}

// ---------------------------------------------------------------- texture units

void GfxDeviceGLES::SelectUnit(int unit)
{
  if (m_State.activeUnit == unit)
    return;
  gGLES.glActiveTexture(GL_TEXTURE0 + unit);
  m_State.activeUnit = unit;
}

void GfxDeviceGLES::DisableUnit(int unit)
{
  TextureUnitStateGLES& u = m_State.units[unit];
  if (!u.enabled)
    return;
  SelectUnit(unit);
  gGLES.glDisable(GL_TEXTURE_2D);
  u.enabled = false;
  m_State.positionTexGenMask &= ~(1u << unit);
  m_State.normalTexGenMask &= ~(1u << unit);
}

TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props, bool, bool)
{
  if (count > UnitCount() || count < 0)
    return nullptr;
  for (int i = 0; i < count; ++i)
  {
    const uint32_t color = stages[i].colorCombiner;
    if ((color & 0x8000u) != 0 && ((color >> 13) & 3) != 0)
      return nullptr;
    int dimension = -1, texGen = -1;
    stages[i].GetDimensionAndTexGen(props, dimension, texGen);
    if (dimension == kTexDim3D || dimension == kTexDimCUBE)
      return nullptr;
  }
  return reinterpret_cast<TextureCombinersHandle>(new TextureCombinersGLES{count, stages});
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  // A new set-up may come at the same address.
  if (combiners == m_LastCombiners)
    ResetTextureCombinerCache();
  delete reinterpret_cast<TextureCombinersGLES*>(combiners);
  combiners = nullptr;
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props)
{
  const TextureCombinersGLES* c = reinterpret_cast<const TextureCombinersGLES*>(combiners);
  if (c == nullptr)
    return;
  DeviceStateGLES& s = m_State;
  const int units = UnitCount();
  // Elsewhere applied every time: the same pass and sheet may hold other values by now
  // (a blit's source, a projector's matrix); the units' own caches keep repeats from the
  // driver. The vertex-lit loop resets the cache where its values change.
  if (IsVertexLitLoopDrawing() && combiners == m_LastCombiners && props == m_LastCombinerSheet)
  {
    SelectUnit(0);
    return;
  }
  m_LastCombiners = combiners;
  m_LastCombinerSheet = props;
  const int n = std::min(units, c->count);
  for (int i = 0; i < n; ++i)
  {
    const TexEnvBinding& stage = c->stages[i];
    TexEnvDeviceData data = {};
    if (TexEnv* env = stage.GetTexEnv(props))
      env->PrepareDeviceData(i, props, data);
    else
    {
      data.flags = kTexDim2D | 0x100;
      data.matrix.ResetToIdentity();
    }
    SetTexture(i, data.textureID, data.GetDimension());
    SetTextureTransform(i, data.GetDimension(), data.GetTexGen(), data.IsIdentityMatrix(), data.matrix.GetPtr());
    SetTextureBias(i, data.mipBias);
    if (stage.hasConstantColor)
    {
      const Vector4f constant = stage.constantColor.Resolve(props);
      gGLES.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &constant.x);
    }
    ApplyUnitCombiners(s.units[i], stage.colorCombiner, stage.alphaCombiner);
  }
  for (int i = n; i < units; ++i)
    DisableUnit(i);
  SelectUnit(0);
}

void GfxDeviceGLES::SetTexture(int unit, TextureID texture, int)
{
  if (unit < 0 || unit >= UnitCount())
    return;
  SelectUnit(unit);
  TextureUnitStateGLES& u = m_State.units[unit];
  if (u.enabled && u.boundTexture == int64_t(texture))
    return;
  gGLES.glEnable(GL_TEXTURE_2D);
  gGLES.glBindTexture(GL_TEXTURE_2D, texture);
  u.boundTexture = texture;
  u.enabled = true;
  const uint32_t bit = 1u << unit;
  m_State.positionTexGenMask = u.positionTexGen ? m_State.positionTexGenMask | bit : m_State.positionTexGenMask & ~bit;
  m_State.normalTexGenMask = u.normalTexGen ? m_State.normalTexGenMask | bit : m_State.normalTexGenMask & ~bit;
}

void GfxDeviceGLES::SetTextureTransform(int unit, int, int texGen, bool identity, const float matrix[16])
{
  if (unit < 0 || unit >= 8)
    return;
  TextureUnitStateGLES& u = m_State.units[unit];
  u.positionTexGen = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
  u.normalTexGen = texGen == kTexGenSphereMap;
  u.texGen = texGen;
  if (identity || matrix == nullptr)
    u.matrix = Matrix4x4f::Identity();
  else
    std::memcpy(u.matrix.GetPtr(), matrix, sizeof(float) * 16);
  u.identityMatrix = identity || matrix == nullptr;
  const uint32_t bit = 1u << unit;
  m_State.positionTexGenMask = u.positionTexGen ? m_State.positionTexGenMask | bit : m_State.positionTexGenMask & ~bit;
  m_State.normalTexGenMask = u.normalTexGen ? m_State.normalTexGenMask | bit : m_State.normalTexGenMask & ~bit;
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int)
{
  SetTexture(0, texture, dimension);
  if (gGraphicsCaps.hasAnisoFilter)
    gGLES.glTexParameteri(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
  const GLint wrap = wrapMode == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (!hasMipMap && filterMode == kTexFilterTrilinear)
    filterMode = kTexFilterBilinear;
  const GLint mag = filterMode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
  GLint min = mag;
  if (hasMipMap)
    min = filterMode == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST : filterMode == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

void GfxDeviceGLES::SetTextureBias(int unit, float mipBias)
{
  if (unit < 0 || unit >= 8)
    return;
  TextureUnitStateGLES& u = m_State.units[unit];
  if (u.mipBias == mipBias)
    return;
  if (gGraphicsCaps.hasMipLevelBias)
    gGLES.glTexEnvf(0x8500 /* GL_TEXTURE_FILTER_CONTROL_EXT */, 0x8501 /* GL_TEXTURE_LOD_BIAS_EXT */, mipBias);
  u.mipBias = mipBias;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
  const GLuint name = texture;
  gGLES.glDeleteTextures(1, &name);
  for (int i = 0; i < UnitCount(); ++i)
    if (m_State.units[i].boundTexture == int64_t(texture))
    {
      const bool wasEnabled = m_State.units[i].enabled;
      m_State.units[i] = TextureUnitStateGLES();
      // The driver still has the unit on: a later disable must reach it.
      m_State.units[i].enabled = wasEnabled;
      m_State.units[i].boundTexture = -1;
    }
}

void GfxDeviceGLES::ApplyTextureMatrices()
{
  DeviceStateGLES& s = m_State;
  const int units = UnitCount();
  bool touched = false;
  for (int i = 0; i < units; ++i)
  {
    TextureUnitStateGLES& u = s.units[i];
    if (!u.enabled)
      continue;
    const int mode = u.texGen;
    if (mode == kTexGenSphereMap || mode == kTexGenEyeLinear || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal)
    {
      SelectUnit(i);
      gGLES.glMatrixMode(GL_TEXTURE);
      touched = true;
      if (mode == kTexGenSphereMap)
      {
        Matrix4x4f mv = s.viewMatrix * s.worldMatrix;
        mv.SetPosition(Vector3f(0, 0, 0));
        const Vector3f axis = mv.GetAxisX();
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        const float k = length > 0.0f ? 0.5f / length : 0.0f;
        Matrix4x4f scale = Matrix4x4f::Identity();
        scale.GetPtr()[0] = k;
        scale.GetPtr()[5] = k;
        scale.GetPtr()[10] = 0.0f;
        scale.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        const Matrix4x4f full = u.matrix * scale * mv;
        gGLES.glLoadMatrixf(full.GetPtr());
      }
      else if (mode == kTexGenEyeLinear)
      {
        const Matrix4x4f full = u.matrix * (s.viewMatrix * s.worldMatrix);
        gGLES.glLoadMatrixf(full.GetPtr());
      }
      else
      {
        gGLES.glLoadIdentity();
        ErrorString("TexGen cube modes are not supported by OpenGLES!");
      }
      u.driverIdentity = false;
    }
    else if (!u.identityMatrix || !u.driverIdentity)
    {
      SelectUnit(i);
      gGLES.glMatrixMode(GL_TEXTURE);
      touched = true;
      if (u.identityMatrix)
        gGLES.glLoadIdentity();
      else
        gGLES.glLoadMatrixf(u.matrix.GetPtr());
      u.driverIdentity = u.identityMatrix;
    }
  }
  if (touched)
    gGLES.glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::BeforeDrawCall(bool) { ApplyTextureMatrices(); }

bool GfxDeviceGLES::IsPositionRequiredForTexGen() { return m_State.positionTexGenMask != 0; }
bool GfxDeviceGLES::IsPositionRequiredForTexGenUnit(int unit)
{
  return unit >= 0 && unit < 8 && m_State.units[unit].enabled && m_State.units[unit].positionTexGen;
}
bool GfxDeviceGLES::IsNormalRequiredForTexGen() { return m_State.normalTexGenMask != 0; }
bool GfxDeviceGLES::IsNormalRequiredForTexGenUnit(int unit)
{
  return unit >= 0 && unit < 8 && m_State.units[unit].enabled && m_State.units[unit].normalTexGen;
}

// ---------------------------------------------------------------- programs

void GfxDeviceGLES::SetGpuProgramParameters(const MaterialPropertyBlock&) {}

void GfxDeviceGLES::SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet*)
{
  if (vertex != nullptr || fragment != nullptr)
    ErrorString("Shaders are not supported by OpenGLES!");
}

void GfxDeviceGLES::DestroySubProgram(SubProgram* subProgram) { delete subProgram; }

// ---------------------------------------------------------------- buffers

VBO* GfxDeviceGLES::CreateVBO()
{
  GLESVBO* vbo = new GLESVBO();
  RegisterVBO(*vbo);
  return vbo;
}

DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
  if (!m_State.dynamicVBO)
    m_State.dynamicVBO.reset(new DynamicGLESVBO());
  return *m_State.dynamicVBO;
}

// ---------------------------------------------------------------- frames

// Frames need no opening here (BeginFrame does nothing), so there is never one to begin.
bool GfxDeviceGLES::IsReadyToBeginFrame() { return false; }
void GfxDeviceGLES::BeginFrame() {}
void GfxDeviceGLES::EndFrame() {}
void GfxDeviceGLES::PresentFrame() { PresentContextGLES(); }
bool GfxDeviceGLES::IsValidState() { return true; }
void GfxDeviceGLES::FinishRendering() { gGLES.glFinish(); }

// ---------------------------------------------------------------- immediate mode

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
  ImmediateModeGLES& im = m_State.immediate;
  // Batches of at most 252 vertices: whole triangles, or whole quads for the 256-quad
  // index block. A strip goes on from its last two vertices (an even triangle index,
  // so the winding holds) instead of losing the triangles that join the batches.
  const size_t n = im.vertices.size();
  if (n > 251 && ((im.mode == 0 && n % 3 == 0) || (im.mode != 0 && n % 4 == 0)))
  {
    const int mode = im.mode;
    ImmediateVertexGLES joint[2];
    if (mode == 1)
    {
      joint[0] = im.vertices[n - 2];
      joint[1] = im.vertices[n - 1];
    }
    ImmediateEnd();
    ImmediateBegin(mode);
    if (mode == 1)
    {
      im.vertices.push_back(joint[0]);
      im.vertices.push_back(joint[1]);
    }
  }
  im.current.position[0] = x;
  im.current.position[1] = y;
  im.current.position[2] = z;
  im.vertices.push_back(im.current);
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
  float* n = m_State.immediate.current.normal;
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
  uint8_t* c = m_State.immediate.current.color;
  const float v[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i)
    c[i] = uint8_t(std::clamp(v[i], 0.0f, 1.0f) * 255.0f);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float)
{
  for (auto& uv : m_State.immediate.current.texCoords)
  {
    uv[0] = x;
    uv[1] = y;
  }
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float)
{
  if (unsigned(unit) > 7u)
  {
    ErrorString("Invalid unit for texcoord");
    return;
  }
  m_State.immediate.current.texCoords[unit][0] = x;
  m_State.immediate.current.texCoords[unit][1] = y;
}

void GfxDeviceGLES::ImmediateBegin(int primitiveType)
{
  m_State.immediate.mode = primitiveType;
  m_State.immediate.vertices.clear();
}

void GfxDeviceGLES::ImmediateEnd() { DrawImmediateGLES(*this, m_State.immediate, m_Stats); }

// ---------------------------------------------------------------- read-back and misc

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
  EnsureFramebuffer();
  GrabIntoTextureGLES(*this, reinterpret_cast<RenderSurfaceGLES*>(color), x, y, width, height);
}

int GfxDeviceGLES::GetDefaultRTFormat()
{
  const int format = GetCurrentRenderFormatGLES(*this);
  return format >= 0 && format < GraphicsCaps::kRenderTextureFormatFlags && gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() { return GetDefaultRTFormat(); }

// ---------------------------------------------------------------- creation

GfxDevice* CreateGfxDeviceGLESBackend(bool)
{
  if (!LoadGLESLibrary() || !HasGLESEntryPoints())
    return nullptr;
  GLESNativeWindow window;
  GLESNativeWindowQuery query = GetGLESNativeWindowQuery();
  if (query == nullptr || !query(window))
  {
    window = GLESNativeWindow();
    window.width = 640;
    window.height = 480;
  }
  // A device without a context would call into nothing: no device, and selection
  // goes on to its fall-backs.
  if (!CreateContextGLES(window))
    return nullptr;
  ApplyGLESCaps(gGraphicsCaps, ReadGLESDriverFacts());
  return new GfxDeviceGLES();
}
