/*
 * Drives an OpenGL ES 2.0 context for the engine and emulates the fixed-function pipeline with
 * generated shader programs. Setters store engine state in m_State, and many compare it with the
 * last value sent so that unchanged state costs no GL call. Transforms, lighting, fog, combiners
 * and colours are only recorded. BeforeDrawCall then turns them into uniforms, using either the
 * user program from SetShaders or a generated program looked up by a key built from the state. A
 * GL call made past the device leaves its mirror stale until InvalidateState is called. Creation
 * runs in a fixed order: libraries, context, capabilities, program factory, device.
 */
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/gles20/CapsGLES20.h"
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/GpuProgramsGLES20.h"
#include "Runtime/GfxDevice/gles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/gles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/gles20/VertexBuffersGLES20.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indexed by the engine's compare function number, so the order must follow that numbering: 4
// gives GL_LEQUAL, for example. Entry 0 stands for "disabled" and is also the fallback of Lookup.
// SetDepthState handles 0 itself and never sends this entry for it.
const GLenum kCompareFunctions[9] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by the engine's blend factor number: 5 gives GL_SRC_ALPHA and 10 gives
// GL_ONE_MINUS_SRC_ALPHA, the usual transparency pair.
const GLenum kBlendFactors[11] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                  GL_ONE_MINUS_SRC_ALPHA};
// The last two entries are extension enums in ES 2.0. SetBlendState sends an equation only when
// hasBlendOps is set.
const GLenum kBlendEquations[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
// Used for the fail, depth-fail and pass operations of both faces. Entry 0, GL_KEEP, doubles as
// the fallback and leaves the stencil value alone.
const GLenum kStencilOps[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// Translates an engine number through a table whose size is deduced at compile time. A negative or
// too large value takes entry 0 rather than reading past the end: Lookup(kStencilOps, 9) gives
// GL_KEEP.
template <size_t N>
GLenum Lookup(const GLenum (&table)[N], int value)
{
  return table[value >= 0 && size_t(value) < N ? value : 0];
}

// The built-in vectors only this back end writes, by index.
struct GLESVectorIndices
{
  // envColor0 is the first of eight consecutive indices. Users add the unit number to it, so the
  // built-in vectors for the eight units must stay adjacent.
  int ffColor, alphaRef, fogColor, fogParams, emission, ambient, diffuse, specular, shininess, envColor0, lightModelAmbient;
};
const GLESVectorIndices& Indices()
{
  // The names are resolved once, on the first call, and the indices are kept for the life of the
  // process. Draws therefore do no name lookup.
  static const GLESVectorIndices indices = {
    BuiltinVector("_glesFFColor"), BuiltinVector("_glesAlphaTestReference"), BuiltinVector("_glesFogColor"),
    BuiltinVector("_glesFogParams"), BuiltinVector("_glesFrontMaterial.emission"), BuiltinVector("_glesFrontMaterial.ambient"),
    BuiltinVector("_glesFrontMaterial.diffuse"), BuiltinVector("_glesFrontMaterial.specular"),
    BuiltinVector("_glesFrontMaterial.shininess"), BuiltinVector("_glesTextureEnvColor0"), BuiltinVector("glstate_lightmodel_ambient")};
  return indices;
}

Matrix4x4f Identity()
{
  Matrix4x4f m;
  m.ResetToIdentity();
  return m;
}

Matrix4x4f Transposed(const Matrix4x4f& m)
{
  Matrix4x4f t = m;
  t.TransposeInPlace();
  return t;
}

// Inverts an affine matrix. When InvertAffineMatrix reports failure, as for a world matrix with a
// zero scale, the result is all zeros instead of whatever the failed inversion left behind.
Matrix4x4f InvertedAffine(const Matrix4x4f& m)
{
  Matrix4x4f inverse;
  if (!InvertAffineMatrix(m, inverse))
    for (float& v : inverse.m_Data)
      v = 0.0f;
  return inverse;
}

// The 3x3 part scaled by the w of zentu_Scale (normalisation mode 2: rescale).
Matrix4x4f Rescaled(const Matrix4x4f& m, float scale)
{
  Matrix4x4f r = m;
  // Touches the first three rows of the first three columns, so the translation in column 3 is
  // kept as it is.
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row)
      r.Get(row, column) *= scale;
  return r;
}

// ---------------------------------------------------------------- generated program caches

std::map<FixedFunctionStateGLES20, FixedFunctionProgramGLES20*, CompareFixedFunctionKey> s_Programs;
// The shader maps take the same full key as the program map but order it with their own
// comparators. States that a comparator treats as equal share one shader, even when their programs
// differ.
std::map<FixedFunctionStateGLES20, GLuint, CompareFixedFunctionVertexKey> s_VertexShaders;
std::map<FixedFunctionStateGLES20, GLuint, CompareFixedFunctionFragmentKey> s_FragmentShaders;
} // namespace

// Finds or builds the program for a fixed-function state. The cache owns the result: callers must
// not delete it, and the pointer is good until ClearFixedFunctionCachesGLES20 runs.
FixedFunctionProgramGLES20* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES20& key)
{
  auto found = s_Programs.find(key);
  if (found != s_Programs.end())
    return found->second;
  // A missing program does not imply missing shaders. Each half is looked up separately, so a
  // state that differs from an earlier one in just one stage compiles just that stage.
  auto vertex = s_VertexShaders.find(key);
  if (vertex == s_VertexShaders.end())
  {
    const GLuint shader = gGLES20.glCreateShader(GL_VERTEX_SHADER);
    const EngineString text = GenerateVertexShaderGLES20(key);
    CompileGlslShader(shader, std::string(text.c_str(), text.size()));
    vertex = s_VertexShaders.emplace(key, shader).first;
  }
  auto fragment = s_FragmentShaders.find(key);
  if (fragment == s_FragmentShaders.end())
  {
    const GLuint shader = gGLES20.glCreateShader(GL_FRAGMENT_SHADER);
    const EngineString text = GenerateFragmentShaderGLES20(key);
    CompileGlslShader(shader, std::string(text.c_str(), text.size()));
    fragment = s_FragmentShaders.emplace(key, shader).first;
  }
  FixedFunctionProgramGLES20* program = new FixedFunctionProgramGLES20(vertex->second, fragment->second);
  s_Programs.emplace(key, program);
  return program;
}

// Empties all three caches and deletes the GL objects, which needs the context that made them. GL
// keeps a deleted shader alive while it is attached to a program, so the shaders may go before the
// programs. Pointers handed out earlier by GetFixedFunctionProgramGLES20 dangle afterwards.
void ClearFixedFunctionCachesGLES20()
{
  for (auto& entry : s_VertexShaders)
    gGLES20.glDeleteShader(entry.second);
  s_VertexShaders.clear();
  for (auto& entry : s_FragmentShaders)
    gGLES20.glDeleteShader(entry.second);
  s_FragmentShaders.clear();
  for (auto& entry : s_Programs)
    delete entry.second;
  s_Programs.clear();
}

FixedFunctionCacheSizesGLES20 GetFixedFunctionCacheSizesGLES20()
{
  return {s_Programs.size(), s_VertexShaders.size(), s_FragmentShaders.size()};
}

// ---------------------------------------------------------------- device

namespace
{
// Alpha8, or Alpha16 (sent as Alpha8).
int ChooseUploadFormatQuiet(int format)
{
  return format == 1 || format == 9 ? 1 : format;
}
} // namespace

// Prefers the real device and takes the current one only if there is no real one. The renderer is
// checked before the static_cast, so the answer is null when the chosen device belongs to another
// back end.
GfxDeviceGLES20* GetGfxDeviceGLES20()
{
  GfxDevice* device = GetRealGfxDevicePointer();
  if (device == nullptr)
    device = GetGfxDevicePointer();
  return device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(device) : nullptr;
}

// Goes through the device where there is one, so that its cached program name stays in step with
// GL. A direct glUseProgram would make a later UseProgram skip a switch that is needed.
void UseProgramGLES20(unsigned program)
{
  if (GfxDeviceGLES20* device = GetGfxDeviceGLES20())
    device->UseProgram(program);
  else
    gGLES20.glUseProgram(program);
}

void SetHasVertexColorsGLES20(bool present)
{
  if (GfxDeviceGLES20* device = GetGfxDeviceGLES20())
    device->SetHasVertexColors(present);
}

GfxDeviceGLES20::GfxDeviceGLES20()
{
  ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
  ImmediateModeGLES20& im = m_State.immediate;
  // Room for 2048 quads at six indices each. Vertex numbers reach 8191, which fits in 16 bits.
  im.quadIndices.resize(2048 * 6);
  for (int q = 0; q < 2048; ++q)
  {
    const uint16_t v = uint16_t(q * 4);
    // Splits a quad into two triangles that share the diagonal from corner 0 to corner 2. Quad 1,
    // with vertices 4 to 7, becomes 5, 6, 4 and 6, 7, 4.
    const uint16_t quad[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
    std::copy(quad, quad + 6, &im.quadIndices[size_t(q) * 6]);
  }
  // The entry points are pointers that may not be loaded. The device can then still be built,
  // without its quad index buffer.
  if (gGLES20.glGenBuffers != nullptr)
  {
    gGLES20.glGenBuffers(1, &im.quadIndexBuffer);
    gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.quadIndexBuffer);
    // The size is in bytes: 12288 bytes are 6144 indices, enough for 1024 quads. ImmediateVertex
    // flushes quads at 2044 vertices, which is 511 quads or 3066 indices. A larger batch limit has
    // to keep within this size.
    gGLES20.glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, im.quadIndices.data(), GL_STATIC_DRAW);
    // While an index buffer is bound, GL reads the index pointer of a draw as an offset into it,
    // so none is left bound for later draws that pass client memory.
    gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  InvalidateState();
  m_Renderer = kGfxRendererOpenGLES20;
  m_UsesOpenGLConventions = true;
  m_UsesHalfTexelOffset = false;
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
  // The generated programs belong to the context that goes with the device: a device
  // made later over a new context must not find their names.
  ClearFixedFunctionCachesGLES20();
  ResetRenderSurfacesGLES20();
  delete m_DynamicVBO;
  if (gGLES20.glDeleteBuffers != nullptr && m_State.immediate.quadIndexBuffer != 0)
    gGLES20.glDeleteBuffers(1, &m_State.immediate.quadIndexBuffer);
  // The context goes last, because the glDelete calls above need it to be current.
  ReleaseContextGLES20();
}

// Puts the mirror into an "unknown" state, mostly with values that no setter asks for, so that
// comparisons against them fail and the GL call is made. With culling at -1, for instance, the
// next SetRasterState sends its cull mode whatever it is. The immediate-mode data is left alone,
// including the quad index buffer.
void GfxDeviceGLES20::ResetDeviceState()
{
  DeviceStateGLES20& s = m_State;
  s.sharedFramebuffer = 0;
  s.depthFunc = s.depthWrite = s.blendEnabled = -1;
  // Resetting the two colour factors is enough to have all four sent again, since SetBlendState
  // sends them in one call as soon as one differs.
  s.srcBlend = s.dstBlend = -1;
  s.blendEquation = s.blendEquationAlpha = -1;
  s.alphaFunc = -1;
  // Besides clearing the value, this defeats the early return of SetBlendState: the same state
  // object with a reference of 0.5 no longer matches and is processed again.
  s.alphaValue = -1.0f;
  s.culling = -1;
  s.normalization = -1;
  s.scissor = -1;
  s.lighting = s.separateSpecular = false;
  const Vector4f unset(-1.0f, -1.0f, -1.0f, -1.0f);
  s.matDiffuse = s.matAmbient = s.matSpecular = s.matEmissive = s.ambient = unset;
  s.matShininess = -1.0f;
  s.colorMaterial = -1;
  s.offsetFactor = s.offsetUnits = -1000.0f;
  s.colorWriteMask = -1;
  s.color = unset;
  s.colorSet = false;
  for (TextureUnitStateGLES20& unit : s.units)
    unit.Reset();
  s.textureStageCount = 0;
  // No unit is known to be active, so the next SetTexture calls glActiveTexture even for unit 0.
  s.activeTextureUnit = -1;
  s.positionTexGenMask = s.normalTexGenMask = 0;
  s.vertexLightCount = 0;
  // Type 1 is the directional light, the one SetLight stores with a w of 0.
  for (int& type : s.lightType)
    type = 1;
  // Bit 1 marks the world matrix as changed and bit 2 the view matrix. Either one makes
  // GetWorldViewMatrix multiply again.
  s.matrixDirty = 3;
  s.vertexColorsPresent = true;
  for (int i = 0; i < 4; ++i)
    s.viewport[i] = s.scissorRect[i] = 0;
  s.userProgram = nullptr;
  s.userParams = nullptr;
  // Program 0 is a valid argument of glUseProgram, so "unknown" has to be -1 for UseProgram(0) to
  // get through.
  s.currentProgram = -1;
  s.stencilRef = -1;
  // The front-face inputs start equal: clockwise.
  s.mirrorWorld = s.userBackface = false;
  // Sent at once rather than left to ApplyFrontFace, because the flip setters return early while
  // their flag is unchanged and would not send it.
  if (gGLES20.glFrontFace != nullptr)
    gGLES20.glFrontFace(GL_CW);
}

// Forgets what is known of the GL state and returns the engine-side values to defaults.
// Transforms, fog, lights, textures and the user program are lost, so callers set them again
// before drawing.
void GfxDeviceGLES20::InvalidateState()
{
  // A mode of -1 means "not set". The draw code tests for a mode above 0, so this counts as no fog
  // until EnableFog is called.
  m_FogParams.mode = -1;
  m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  ResetDeviceState();
  if (gGLES20.glDisableVertexAttribArray != nullptr)
    DisableAllVertexAttributesGLES20();
  const Matrix4x4f identity = Identity();
  m_State.world = m_State.view = m_State.projection = m_State.deviceProjection = m_State.worldView = identity;
  m_State.matrixDirty = 3;
  const GLESVectorIndices& v = Indices();
  const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f), zero(0.0f, 0.0f, 0.0f, 0.0f);
  // White is the neutral value for the material and the constant colour. Unlit draws do not write
  // the material vectors, so these values stay until the first lit draw.
  for (int index : {v.emission, v.ambient, v.diffuse, v.specular, v.shininess, v.ffColor})
    m_BuiltinParamValues.SetVectorParam(index, one);
  for (int index : {v.alphaRef, v.fogColor, v.fogParams})
    m_BuiltinParamValues.SetVectorParam(index, zero);
  for (int unit = 0; unit < 8; ++unit)
    m_BuiltinParamValues.SetVectorParam(v.envColor0 + unit, zero);
}

void GfxDeviceGLES20::AfterCreateOnOwnerThread()
{
  NotifyVBOsOfContextChange();
  RecreateGfxResources(kRecreateReleaseRenderTextures | kRecreateReloadShaders | kRecreateReuploadTextures);
  ClearFixedFunctionCachesGLES20();
  // Comes last so that the mirror assumes nothing about what the reloads before it left bound.
  InvalidateState();
}

// Switches the program only when the name differs from the cached one. The cache is right only as
// long as program changes come through here or through UseProgramGLES20.
void GfxDeviceGLES20::UseProgram(unsigned program)
{
  if (m_State.currentProgram == int(program))
    return;
  gGLES20.glUseProgram(program);
  m_State.currentProgram = int(program);
}

// ---------------------------------------------------------------- render states

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
  // try_emplace returns the existing entry for an equal description, so equal states share one
  // object and SetBlendState can compare pointers instead of fields. The object lives in the map
  // and callers do not own it.
  auto result = m_State.blendStates.try_emplace(state);
  result.first->second.sourceState = state;
  return &result.first->second;
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
  auto result = m_State.depthStates.try_emplace(state);
  DeviceDepthStateGLES20& object = result.first->second;
  // The GL enum is worked out just once, when the description is new. A repeated request returns
  // the finished object.
  if (result.second)
  {
    object.sourceState = state;
    object.glFunc = int(Lookup(kCompareFunctions, state.depthFunc));
  }
  return &object;
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
  auto result = m_State.stencilStates.try_emplace(state);
  DeviceStencilStateGLES20& o = result.first->second;
  // All eight translations are done when the entry is created, so SetStencilState can pass the
  // stored enums straight to GL.
  if (result.second)
  {
    o.sourceState = state;
    o.glFuncFront = int(Lookup(kCompareFunctions, state.stencilFuncFront));
    o.glFuncBack = int(Lookup(kCompareFunctions, state.stencilFuncBack));
    o.glFailFront = int(Lookup(kStencilOps, state.stencilFailOpFront));
    o.glZFailFront = int(Lookup(kStencilOps, state.stencilZFailOpFront));
    o.glPassFront = int(Lookup(kStencilOps, state.stencilPassOpFront));
    o.glFailBack = int(Lookup(kStencilOps, state.stencilFailOpBack));
    o.glZFailBack = int(Lookup(kStencilOps, state.stencilZFailOpBack));
    o.glPassBack = int(Lookup(kStencilOps, state.stencilPassOpBack));
  }
  return &o;
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
  auto result = m_State.rasterStates.try_emplace(state);
  result.first->second.sourceState = state;
  return &result.first->second;
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
  DeviceStateGLES20& s = m_State;
  const DeviceBlendStateGLES20* object = static_cast<const DeviceBlendStateGLES20*>(state);
  // Both parts must match, because the same object can be used with another alpha reference. Clear
  // and SetRenderTargets set currentBlend to null to get past this test.
  if (object == s.currentBlend && alphaRef == s.alphaValue)
    return;
  s.currentBlend = object;
  if (object == nullptr)
    return;
  const GfxBlendState& d = object->sourceState;
  const int src = int(Lookup(kBlendFactors, d.srcBlend)), dst = int(Lookup(kBlendFactors, d.dstBlend));
  const int srcAlpha = int(Lookup(kBlendFactors, d.srcBlendAlpha)), dstAlpha = int(Lookup(kBlendFactors, d.dstBlendAlpha));
  const int equation = int(Lookup(kBlendEquations, d.blendOp)), equationAlpha = int(Lookup(kBlendEquations, d.blendOpAlpha));

  // A bound surface that takes no colour forces the mask to 0 whatever the state asks for. The
  // mask thus depends on the render target, and SetRenderTargets has to make the next blend state
  // run again.
  const int mask = ActiveColorSurfaceTakesColor() ? d.renderTargetWriteMask : 0;
  if (mask != s.colorWriteMask)
  {
    // Bit 8 is red, 4 green, 2 blue and 1 alpha. A mask of 14 writes the colour channels and keeps
    // the destination's alpha.
    gGLES20.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    s.colorWriteMask = mask;
  }
  // Factors of one and zero on both colour and alpha select plain replacement, so blending is
  // switched off. The cached factors are kept: returning to the earlier blend mode then needs just
  // glEnable.
  if (src == GL_ONE && dst == GL_ZERO && srcAlpha == GL_ONE && dstAlpha == GL_ZERO)
  {
    if (s.blendEnabled != 0)
    {
      gGLES20.glDisable(GL_BLEND);
      s.blendEnabled = 0;
    }
  }
  else
  {
    if (src != s.srcBlend || dst != s.dstBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.dstBlendAlpha)
    {
      gGLES20.glBlendFuncSeparate(GLenum(src), GLenum(dst), GLenum(srcAlpha), GLenum(dstAlpha));
      s.srcBlend = src;
      s.dstBlend = dst;
      s.srcBlendAlpha = srcAlpha;
      s.dstBlendAlpha = dstAlpha;
    }
    // Without blend operation support nothing is sent here, and GL stays at its default of adding
    // the two terms.
    if (gGraphicsCaps.hasBlendOps && (equation != s.blendEquation || equationAlpha != s.blendEquationAlpha))
    {
      gGLES20.glBlendEquationSeparate(GLenum(equation), GLenum(equationAlpha));
      s.blendEquation = equation;
      s.blendEquationAlpha = equationAlpha;
    }
    if (s.blendEnabled != 1)
    {
      gGLES20.glEnable(GL_BLEND);
      s.blendEnabled = 1;
    }
  }
  int alphaFunc = d.alphaTest;
  // With the workaround on, a "greater" test against a reference of 0.01 or less is dropped: 0.005
  // gives no test while 0.5 keeps it. The result reaches the program key through alphaFunc.
  if (gGraphicsCaps.gles20.alphaTestWorkaround && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
    alphaFunc = kFuncDisabled;
  // ES 2.0 has no alpha test of its own, so nothing is sent to GL here. BeforeDrawCall passes the
  // reference as a built-in vector, and the function goes into the fixed-function key.
  s.alphaValue = alphaRef;
  s.alphaFunc = alphaFunc;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
  DeviceStateGLES20& s = m_State;
  const DeviceDepthStateGLES20* object = static_cast<const DeviceDepthStateGLES20*>(state);
  if (object == s.currentDepth)
    return;
  s.currentDepth = object;
  if (object == nullptr)
    return;
  // Only "off" (0) turns the test off; "never" (1) is sent as GL_NEVER like any other.
  const bool off = object->sourceState.depthFunc == kFuncDisabled;
  // -2 stands for "test off". It differs from the -1 of an unknown state and from the GL enums, so
  // one field covers both the switch and the function.
  const int wanted = off ? -2 : object->glFunc;
  if (wanted != s.depthFunc)
  {
    if (off)
      gGLES20.glDisable(GL_DEPTH_TEST);
    else
    {
      gGLES20.glDepthFunc(GLenum(object->glFunc));
      gGLES20.glEnable(GL_DEPTH_TEST);
    }
    s.depthFunc = wanted;
  }
  const int write = object->sourceState.depthWrite ? 1 : 0;
  // Clear changes the depth mask as well and records that in depthWrite, which lets this
  // comparison restore a state that does not write depth.
  if (write != s.depthWrite)
  {
    gGLES20.glDepthMask(GLboolean(write));
    s.depthWrite = write;
  }
}

// Applies the whole stencil state when the object or the reference changes. Single values are not
// compared, so changing just the reference sends the masks and operations again.
void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  DeviceStateGLES20& s = m_State;
  const DeviceStencilStateGLES20* o = static_cast<const DeviceStencilStateGLES20*>(state);
  if (o == s.currentStencil && stencilRef == s.stencilRef)
    return;
  s.currentStencil = o;
  if (o == nullptr)
    return;
  const GfxStencilState& d = o->sourceState;
  if (d.stencilEnable)
    gGLES20.glEnable(GL_STENCIL_TEST);
  else
    gGLES20.glDisable(GL_STENCIL_TEST);
  // Without two-sided support, the front settings serve both faces and the back ones are ignored.
  if (gGraphicsCaps.hasTwoSidedStencil)
  {
    gGLES20.glStencilFuncSeparate(GL_FRONT, GLenum(o->glFuncFront), stencilRef, d.readMask);
    gGLES20.glStencilOpSeparate(GL_FRONT, GLenum(o->glFailFront), GLenum(o->glZFailFront), GLenum(o->glPassFront));
    gGLES20.glStencilFuncSeparate(GL_BACK, GLenum(o->glFuncBack), stencilRef, d.readMask);
    gGLES20.glStencilOpSeparate(GL_BACK, GLenum(o->glFailBack), GLenum(o->glZFailBack), GLenum(o->glPassBack));
  }
  else
  {
    gGLES20.glStencilFunc(GLenum(o->glFuncFront), stencilRef, d.readMask);
    gGLES20.glStencilOp(GLenum(o->glFailFront), GLenum(o->glZFailFront), GLenum(o->glPassFront));
  }
  gGLES20.glStencilMask(d.writeMask);
  s.stencilRef = stencilRef;
}

// Has no early return for an unchanged object. The cull mode and the depth bias are compared by
// value instead, which is what brings them back after a reset of the mirror.
void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
  DeviceStateGLES20& s = m_State;
  const DeviceRasterStateGLES20* object = static_cast<const DeviceRasterStateGLES20*>(state);
  s.currentRaster = object;
  if (object == nullptr)
    return;
  const GfxRasterState& d = object->sourceState;
  if (d.cullMode != s.culling)
  {
    switch (d.cullMode)
    {
    case kCullOff: gGLES20.glDisable(GL_CULL_FACE); break;
    case kCullFront:
      gGLES20.glCullFace(GL_FRONT);
      gGLES20.glEnable(GL_CULL_FACE);
      break;
    case kCullBack:
      gGLES20.glCullFace(GL_BACK);
      gGLES20.glEnable(GL_CULL_FACE);
      break;
    default: break;
    }
    s.culling = d.cullMode;
  }
  const float factor = d.slopeScaledDepthBias, units = float(d.depthBias);
  if (factor == s.offsetFactor && units == s.offsetUnits)
    return;
  gGLES20.glPolygonOffset(factor, units);
  // An offset of zero in both terms has no effect, so the feature is switched off. A single
  // non-zero term keeps it on, such as a slope of 0 with a bias of -1.
  if (factor == 0.0f && units == 0.0f)
    gGLES20.glDisable(GL_POLYGON_OFFSET_FILL);
  else
    gGLES20.glEnable(GL_POLYGON_OFFSET_FILL);
  s.offsetFactor = factor;
  s.offsetUnits = units;
}

// Clears the chosen buffers of the bound target. GL applies the colour and depth write masks to a
// clear, so masks left by the last draw must be opened first. An enabled scissor rectangle also
// limits the cleared area.
void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  DeviceStateGLES20& s = m_State;
  GLbitfield bits = 0;
  if (!ActiveColorSurfaceTakesColor())
    clearFlags &= ~uint32_t(kGfxClearColor);
  if (clearFlags & kGfxClearColor)
  {
    if (s.colorWriteMask != 15)
    {
      gGLES20.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      s.colorWriteMask = 15;
      // The mask on the device no longer belongs to the current blend state. Forgetting that state
      // makes the next SetBlendState run even with the same object and send its own mask.
      s.currentBlend = nullptr;
    }
    gGLES20.glClearColor(color[0], color[1], color[2], color[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (clearFlags & kGfxClearDepth)
  {
    gGLES20.glDepthMask(GL_TRUE);
    s.depthWrite = 1;
    // For the same reason as with the blend state: otherwise setting the same read-only depth
    // state again would be skipped, and draws would write depth.
    s.currentDepth = nullptr;
    gGLES20.glClearDepthf(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearFlags & kGfxClearStencil)
  {
    gGLES20.glClearStencil(stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // With no flag left, bits is 0 and glClear does nothing.
  gGLES20.glClear(bits);
}

// The two flips cancel each other out: equal flags give clockwise front faces and differing flags
// give counter-clockwise. A mirrored object drawn with user backfaces is therefore clockwise
// again.
void GfxDeviceGLES20::ApplyFrontFace()
{
  gGLES20.glFrontFace(m_State.userBackface == m_State.mirrorWorld ? GL_CW : GL_CCW);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool flip)
{
  if (flip == m_State.userBackface)
    return;
  m_State.userBackface = flip;
  ApplyFrontFace();
}

void GfxDeviceGLES20::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  // Recorded before the early return, because the mode can change while the mirroring does not.
  // BeforeDrawCall reads it to decide whether normals are rescaled.
  m_State.normalization = normalization;
  if (oddNegativeScale == m_State.mirrorWorld)
    return;
  m_State.mirrorWorld = oddNegativeScale;
  ApplyFrontFace();
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
  // The copy lets GetViewport answer without querying the driver. It holds zeros after a reset
  // until a viewport is set.
  int* v = m_State.viewport;
  v[0] = x, v[1] = y, v[2] = width, v[3] = height;
  gGLES20.glViewport(x, y, width, height);
}

void GfxDeviceGLES20::GetViewport(int out[4])
{
  std::copy(m_State.viewport, m_State.viewport + 4, out);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
  // Also true for the unknown value -1, so the first rectangle after a reset enables the test.
  if (m_State.scissor != 1)
  {
    gGLES20.glEnable(GL_SCISSOR_TEST);
    m_State.scissor = 1;
  }
  int* r = m_State.scissorRect;
  r[0] = x, r[1] = y, r[2] = width, r[3] = height;
  gGLES20.glScissor(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
  if (m_State.scissor != 0)
  {
    gGLES20.glDisable(GL_SCISSOR_TEST);
    m_State.scissor = 0;
  }
}

void GfxDeviceGLES20::GetScissorRect(int out[4])
{
  // Returns the last rectangle set, even if DisableScissor has since turned the test off.
  std::copy(m_State.scissorRect, m_State.scissorRect + 4, out);
}

// ---------------------------------------------------------------- texture units and combiners

void TextureUnitStateGLES20::Reset()
{
  texture = -1;
  dimension = 0;
  // -1 means that the unit has no combiner of its own. BuildFixedFunctionState then uses its
  // default, which differs for alpha-only textures.
  colorCombiner = alphaCombiner = -1;
  constantColor = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
  texGen = -1;
  matrix.ResetToIdentity();
  bias = 1000000.0f;
  identityMatrix = true;
  positionTexGen = normalTexGen = false;
}

// Packs the stage count and the pointer to the stages into an opaque handle. The stages are not
// copied, so the array must outlive the handle. A refused count gives a null handle, which
// SetTextureCombiners ignores.
TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet*, bool, bool)
{
  // The coordinates of unit i come in at attribute 3 + i.
  if (count < 0 || count + 3 >= gGraphicsCaps.gles20.maxAttributes)
    return nullptr;
  return reinterpret_cast<TextureCombinersHandle>(new TextureCombinersGLES20{count, stages});
}

// Takes the handle by reference and clears it, so that a second call with the same variable
// deletes nothing.
void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  delete reinterpret_cast<TextureCombinersGLES20*>(combiners);
  combiners = nullptr;
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props)
{
  const TextureCombinersGLES20* c = reinterpret_cast<const TextureCombinersGLES20*>(combiners);
  if (c == nullptr)
    return;
  DeviceStateGLES20& s = m_State;
  // Limited by the combiner's own count, the hardware units and the eight units that the mirror
  // has room for.
  const int count = std::min(std::min(c->count, gGraphicsCaps.maxTexUnits), 8);
  // This can lower the count as well as raise it, while SetTexture just raises it.
  s.textureStageCount = count;
  for (int j = 0; j < count; ++j)
  {
    const TexEnvBinding& stage = c->stages[j];
    TexEnvDeviceData data = {};
    data.flags = kTexDim2D | 0x100;
    data.matrix.ResetToIdentity();
    // A stage for which no TexEnv is found is applied with the defaults prepared above: a 2D
    // texture and an identity matrix.
    if (TexEnv* env = stage.GetTexEnv(props))
      env->PrepareDeviceData(j, props, data);
    ApplyTexEnvDeviceData(j, data);
    s.units[j].constantColor = stage.constantColor.Resolve(props);
    s.units[j].colorCombiner = int(stage.colorCombiner);
    s.units[j].alphaCombiner = int(stage.alphaCombiner);
  }
  // Units past the last stage lose their bits, or IsPositionRequiredForTexGen and
  // IsNormalRequiredForTexGen would keep asking for vertex data on behalf of unused units.
  for (int unit = count; unit < gGraphicsCaps.maxTexUnits && unit < 8; ++unit)
  {
    s.positionTexGenMask &= ~(1u << unit);
    s.normalTexGenMask &= ~(1u << unit);
  }
  // Setting combiners selects the fixed-function path for the next draw. A user program therefore
  // has to be set after the combiners, not before.
  s.userProgram = nullptr;
  if (s.activeTextureUnit != 0)
  {
    gGLES20.glActiveTexture(GL_TEXTURE0);
    s.activeTextureUnit = 0;
  }
}

// Copies the two flags of a unit into the device-wide masks. Unit 2 with a sphere map sets bit 4
// in the normal mask and clears it in the position mask.
void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
{
  const TextureUnitStateGLES20& u = m_State.units[unit];
  const uint32_t bit = 1u << unit;
  m_State.positionTexGenMask = u.positionTexGen ? (m_State.positionTexGenMask | bit) : (m_State.positionTexGenMask & ~bit);
  m_State.normalTexGenMask = u.normalTexGen ? (m_State.normalTexGenMask | bit) : (m_State.normalTexGenMask & ~bit);
}

void GfxDeviceGLES20::SetTexture(int unit, TextureID texture, int dimension)
{
  if (unit < 0 || unit >= 8)
    return;
  DeviceStateGLES20& s = m_State;
  // The unit is made active before the test for an unchanged texture, so it is the active one on
  // return even if no bind was needed. SetTextureParams depends on this, since glTexParameteri
  // acts on the active unit.
  if (unit != s.activeTextureUnit)
  {
    gGLES20.glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    s.activeTextureUnit = unit;
  }
  TextureUnitStateGLES20& u = s.units[unit];
  // The cached name counts only for units within the stage count. A unit beyond it is bound again
  // even if the name matches, and that also extends the count.
  if (unit < s.textureStageCount && int(texture) == u.texture)
    return;
  if (dimension == kTexDim2D)
    gGLES20.glBindTexture(GL_TEXTURE_2D, texture);
  else if (dimension == kTexDimCUBE)
    gGLES20.glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  // Lower units are taken in too: binding unit 3 when the count is 1 makes it 4, so units 1 and 2
  // become stages as well.
  if (unit >= s.textureStageCount)
    s.textureStageCount = unit + 1;
  u.texture = int(texture);
  u.dimension = dimension;
  // Replaces the "unset" mark left by Reset, so the program key and the matrix code see a real
  // mode. A mode chosen through SetTextureTransform is kept.
  if (u.texGen == -1)
    u.texGen = 0;
  UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::SetTextureTransform(int unit, int, int texGen, bool identity, const float matrix[16])
{
  if (unit < 0 || unit >= 8)
    return;
  TextureUnitStateGLES20& u = m_State.units[unit];
  // Texture generation is sorted by the vertex data it reads: these two modes take the position,
  // and the three on the next line take the normal. The rest set neither flag.
  u.positionTexGen = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
  u.normalTexGen = texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
  u.texGen = texGen;
  if (identity || matrix == nullptr)
    u.matrix.ResetToIdentity();
  else
    u.matrix = Matrix4x4f(matrix);
  u.identityMatrix = identity;
  UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::SetTextureBias(int unit, float mipBias)
{
  if (unit >= 0 && unit < 8 && m_State.units[unit].bias != mipBias)
    m_State.units[unit].bias = mipBias;
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int)
{
  const GLenum target = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  // glTexParameteri works on the bound texture, so it is bound to unit 0 first. That replaces
  // whatever unit 0 held and leaves at least one texture stage counted.
  SetTexture(0, texture, dimension);
  if (gGraphicsCaps.hasAnisoFilter)
    gGLES20.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
  const GLint wrap = wrapMode == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  gGLES20.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  gGLES20.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  if (!hasMipMap && filterMode == kTexFilterTrilinear)
    filterMode = kTexFilterBilinear;
  const GLint mag = filterMode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
  gGLES20.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
  static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
  // With mipmaps, filter 1 becomes GL_LINEAR_MIPMAP_NEAREST. Without them, the magnification
  // filter is reused, because a mipmapped filter on a texture lacking its levels makes the texture
  // incomplete and it samples as black.
  gGLES20.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? kMipFilters[std::clamp(filterMode, 0, 2)] : mag);
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
  // GL may hand a deleted name out again, and a later texture must not inherit the alpha-only
  // mark.
  m_AlphaTextures.erase(texture);
  const GLuint name = texture;
  gGLES20.glDeleteTextures(1, &name);
  // Deleting a texture also unbinds it in GL. If a unit kept the old name, SetTexture would skip
  // the bind when a new texture received that same name.
  for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < 8; ++unit)
    if (m_State.units[unit].texture == int(texture))
      m_State.units[unit].Reset();
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen()
{
  // A user program takes the place of the generated vertex shader, so the texture generation masks
  // do not apply to it.
  return m_State.userProgram == nullptr && m_State.positionTexGenMask != 0;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGenUnit(int unit)
{
  if (m_State.userProgram != nullptr || unit < 0 || unit >= m_State.textureStageCount || unit >= 8)
    return false;
  const int mode = m_State.units[unit].texGen;
  return mode == kTexGenObject || mode == kTexGenEyeLinear;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen()
{
  return m_State.userProgram == nullptr && m_State.normalTexGenMask != 0;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGenUnit(int unit)
{
  if (m_State.userProgram != nullptr || unit < 0 || unit >= m_State.textureStageCount || unit >= 8)
    return false;
  const int mode = m_State.units[unit].texGen;
  return mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

// Builds the matrix that takes the generated input of a unit to its texture coordinates. Object
// and disabled modes use the unit's own matrix, eye-linear puts the world-view transform before
// it, and the cube modes ignore it.
Matrix4x4f GfxDeviceGLES20::ComputeTextureMatrix(int unit, const Matrix4x4f& worldView, const Matrix4x4f& world) const
{
  const TextureUnitStateGLES20& u = m_State.units[unit];
  // Length of the first column, which is the scale along the x axis. Taking it for the whole
  // matrix assumes that the scale is uniform.
  auto columnLength = [](const Matrix4x4f& m) {
    return std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
  };
  auto withoutTranslation = [](Matrix4x4f m) {
    m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0f;
    return m;
  };
  switch (u.texGen)
  {
  case kTexGenDisabled:
  case kTexGenObject: return u.identityMatrix ? Identity() : u.matrix;
  case kTexGenSphereMap:
  {
    const float length = columnLength(worldView);
    // Maps a normal component from -1..1 to 0..1. With a world-view scale of 2, the factor is
    // 0.25: a normal x of 1 becomes 2, then 0.5, and the offset of 0.5 makes it 1. A zero length
    // gives a zero factor instead of a division by zero.
    const float scale = length != 0.0f ? 0.5f / length : 0.0f;
    Matrix4x4f t = Identity();
    t.m_Data[0] = t.m_Data[5] = scale;
    t.m_Data[10] = 0.0f;
    t.m_Data[12] = t.m_Data[13] = 0.5f;
    return u.matrix * (t * withoutTranslation(worldView));
  }
  case kTexGenEyeLinear: return u.matrix * worldView;
  case kTexGenCubeReflect:
  case kTexGenCubeNormal:
  {
    // The cube modes divide by the scale of the world matrix, so a world scale of 4 multiplies by
    // 0.25. This leaves a pure rotation as long as the view matrix has no scale of its own.
    const float length = columnLength(world);
    const float inverse = length != 0.0f ? 1.0f / length : 0.0f;
    Matrix4x4f m = withoutTranslation(worldView);
    for (int i = 0; i < 12; ++i)
      m.m_Data[i] *= inverse;
    return m;
  }
  default:
    ErrorString(FormatToString("Unknown TexGen mode %d", u.texGen).c_str());
    return Identity();
  }
}

// ---------------------------------------------------------------- transforms, lights, material

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_State.world = matrix;
  m_State.matrixDirty |= 1;
}

// Setting the view also resets the world matrix to identity, so the world matrix has to be set
// after it. SetLight uses the view at the time of its call and therefore also belongs after this.
void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_State.view = matrix;
  m_State.matrixDirty |= 2;
  SetWorldMatrix(Identity());
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix, bool)
{
  // Needs no dirty bit: the cached product covers just world and view, and BeforeDrawCall
  // multiplies the projection in at each draw.
  m_State.projection = m_State.deviceProjection = matrix;
}

// Multiplies on demand, so several matrix changes between two draws cost one product. The world
// transform is applied first, then the view.
void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out)
{
  if (m_State.matrixDirty != 0)
  {
    m_State.worldView = m_State.view * m_State.world;
    m_State.matrixDirty = 0;
  }
  out = m_State.worldView;
}

void GfxDeviceGLES20::SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial)
{
  m_State.lighting = lighting;
  m_State.separateSpecular = separateSpecular;
  m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES20::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                               const float emission[4], float shininess)
{
  // Ambient, specular and emission get an alpha of 1. The diffuse colour is the one that carries
  // the material's alpha.
  m_State.matAmbient = Vector4f(ambient[0], ambient[1], ambient[2], 1.0f);
  m_State.matDiffuse = Vector4f(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
  m_State.matSpecular = Vector4f(specular[0], specular[1], specular[2], 1.0f);
  m_State.matEmissive = Vector4f(emission[0], emission[1], emission[2], 1.0f);
  // Maps 0..1 to an exponent of 0..128, so 0.5 gives 64. Input outside that range is clamped
  // first.
  m_State.matShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
  m_State.color = Vector4f(color[0], color[1], color[2], color[3]);
  m_State.colorSet = true;
  // Immediate-mode vertices carry their own colour, so the constant colour also becomes the
  // current vertex colour, rounded down to 8 bits per channel.
  ImmediateColor(color[0], color[1], color[2], color[3]);
}

// Converts a light to eye space with the current view matrix and stores it in the built-in
// vectors. An index outside 0 to 3 is ignored. Lights must be set again after the view changes,
// since the stored values do not follow it.
void GfxDeviceGLES20::SetLight(int index, const GfxVertexLight& light)
{
  if (index < 0 || index > 3)
    return;
  m_State.lightType[index] = light.type;
  const Matrix4x4f& v = m_State.view;
  Vector4f spot(0.0f, 0.0f, 1.0f, 0.0f);
  if (light.spotAngle > 0.0f)
  {
    // Rotated into eye space without translation and then negated, so the stored vector points
    // back towards the light rather than along its beam.
    const Vector3f d = v.MultiplyVector3(Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
    spot = Vector4f(-d.x, -d.y, -d.z, 0.0f);
  }
  Vector4f position;
  const Vector3f p(light.position.x, light.position.y, light.position.z);
  if (light.type == 1)
  {
    // A directional light holds a direction in its position field. It is negated to point at the
    // light, and the w of 0 marks it as a direction, while other lights have a w of 1.
    const Vector3f d = v.MultiplyVector3(p);
    position = Vector4f(-d.x, -d.y, -d.z, 0.0f);
  }
  else
  {
    const Vector3f e = v.MultiplyPoint3(p);
    position = Vector4f(e.x, e.y, e.z, 1.0f);
  }
  // The values for a light without a cone: a limiting cosine of -1 corresponds to a half angle of
  // 180 degrees, so no direction lies outside it.
  Vector4f atten(-1.0f, 1.0f, light.quadraticAttenuation, 0.0f);
  if (light.spotAngle > 0.0f)
  {
    const float a = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
    const float x = std::cos(a * 0.5f);
    // The falloff runs from half the cone's half angle to its edge. A spot angle of 60 degrees
    // gives x = cos 30 = 0.866 and d = cos 15 - 0.866 = 0.0999, so the stored factor is about 10.
    // The check for 0 covers angles so small that both cosines round to the same number.
    const float d = std::cos(a * 0.25f) - x;
    atten = Vector4f(x, d != 0.0f ? 1.0f / d : 1.0f, light.quadraticAttenuation, 0.0f);
  }
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightSpotDirection0 + index, spot);
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightPosition0 + index, position);
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + index, light.color);
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightAtten0 + index, atten);
}

// Takes the number of lights in use and blanks the slots after it: a startIndex of 2 makes lights
// 2 and 3 black. This matters because BuildFixedFunctionState may round the light count up to 4,
// and those extra slots then add nothing.
void GfxDeviceGLES20::DisableLights(int startIndex)
{
  const int count = std::min(std::max(startIndex, 0), gGraphicsCaps.maxLights > 0 ? std::min(gGraphicsCaps.maxLights, 4) : 4);
  m_State.vertexLightCount = count;
  for (int i = count; i < 4; ++i)
  {
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightPosition0 + i, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
  }
}

void GfxDeviceGLES20::SetAmbient(const float color[4])
{
  const Vector4f c(color[0], color[1], color[2], color[3]);
  m_BuiltinParamValues.SetVectorParam(Indices().lightModelAmbient, c);
  m_State.ambient = c;
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
  m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
  // Also true for the "not set" mode that InvalidateState leaves behind.
  if (m_FogParams.mode != kFogDisabled)
  {
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
  }
}

// ---------------------------------------------------------------- programs and draws

void GfxDeviceGLES20::SetShaders(const SubProgram* vertex, const SubProgram*, const PropertySheet* props)
{
  const GpuProgram* program = vertex != nullptr ? vertex->GetGpuProgram() : nullptr;
  // Just the vertex sub-program is looked at. Null or a program of another kind selects the
  // fixed-function path, and the property sheet is kept because that path reads it too.
  m_State.userProgram = program != nullptr && program->m_Kind == kGpuProgramKindGLSLES ? vertex : nullptr;
  m_State.userParams = props;
}

void GfxDeviceGLES20::DestroySubProgram(SubProgram* subProgram)
{
  // Drops the reference before the object goes, so the next draw does not apply a deleted program.
  // It falls back to fixed function.
  if (m_State.userProgram == subProgram)
    m_State.userProgram = nullptr;
  delete subProgram;
}

// Condenses the recorded state into the key that selects a generated program. Just what changes
// the shader text belongs here. Colours, matrices and the alpha reference are passed as uniforms,
// so changing them needs no new program.
void GfxDeviceGLES20::BuildFixedFunctionState(FixedFunctionStateGLES20& key) const
{
  const DeviceStateGLES20& s = m_State;
  if (s.lighting)
  {
    key.lightingEnabled = 1;
    bool directional = true;
    for (int i = 0; i < s.vertexLightCount; ++i)
      directional = directional && s.lightType[i] == 1;
    key.onlyDirectionalLights = directional ? 1 : 0;
    // Directional lights are counted exactly, so three give 3. As soon as one of them is of
    // another type the count is rounded up to a multiple of four, so 1, 2 or 3 lights all share
    // the program for 4. With no lights the count stays 0.
    key.lightCount = int8_t(directional ? s.vertexLightCount : (s.vertexLightCount + 3) / 4 * 4);
    key.specularEnabled = s.separateSpecular ? 1 : 0;
    if (s.colorMaterial == kColorMatEmission)
      key.colorMaterialEmission = 1;
    else if (s.colorMaterial == kColorMatAmbientAndDiffuse)
      key.colorMaterialAmbientDiffuse = 1;
    else if (s.colorMaterial != kColorMatDisabled)
      ErrorString("Unsupported color material mode");
  }
  else
  {
    key.lightingEnabled = 0;
    key.lightCount = 0;
  }
  // Without vertex colours the shader takes the constant colour that BeforeDrawCall writes to the
  // ffColor vector.
  key.useUniformColor = s.vertexColorsPresent ? 0 : 1;
  key.textureCount = s.textureStageCount;
  for (int i = 0; i < s.textureStageCount && i < kMaxFixedFunctionStagesGLES20; ++i)
  {
    key.texCoordIsCube[i] = s.units[i].dimension == kTexDimCUBE ? 1 : 0;
    // A unit bound without combiners of its own (SetTexture alone) takes the default
    // environment of desktop GL: texture times the incoming colour, and for a texture of
    // alpha only the incoming colour with the alpha multiplied.
    const int32_t modulate = 0x01010103, incomingColor = 0x01030000;
    const bool alphaOnly = m_AlphaTextures.count(TextureID(s.units[i].texture)) != 0;
    key.colorCombiners[i] = s.units[i].colorCombiner != -1 ? s.units[i].colorCombiner : alphaOnly ? incomingColor : modulate;
    key.alphaCombiners[i] = s.units[i].alphaCombiner != -1 ? s.units[i].alphaCombiner : modulate;
    key.texGenModes[i] = s.units[i].texGen;
  }
  // Folds the "not set" mode into 0, so that unset fog and disabled fog share one program.
  key.fogMode = int8_t(m_FogParams.mode > 0 ? m_FogParams.mode : 0);
  const int alpha = s.alphaFunc;
  key.alphaTestFunction = int8_t(alpha == -1 || alpha == kFuncDisabled || alpha == kFuncNever || alpha == kFuncAlways ? 0 : alpha);
}

// Must run directly before each draw. It fills the built-in vectors, applies the user or generated
// program, and then sends the matrices and the property block. The uniform calls come after the
// program is applied because glUniform acts on the program in use.
void GfxDeviceGLES20::BeforeDrawCall(bool)
{
  DeviceStateGLES20& s = m_State;
  const GLESVectorIndices& v = Indices();
  Matrix4x4f worldView;
  GetWorldViewMatrix(worldView);
  if (s.lighting)
  {
    m_BuiltinParamValues.SetVectorParam(v.emission, s.matEmissive);
    m_BuiltinParamValues.SetVectorParam(v.ambient, s.matAmbient);
    m_BuiltinParamValues.SetVectorParam(v.diffuse, s.matDiffuse);
    m_BuiltinParamValues.SetVectorParam(v.specular, s.matSpecular);
    m_BuiltinParamValues.SetVectorParam(v.shininess, Vector4f(s.matShininess, s.matShininess, s.matShininess, s.matShininess));
  }
  if (m_FogParams.mode > 0)
  {
    m_BuiltinParamValues.SetVectorParam(v.fogColor, m_FogParams.color);
    float params[4];
    GetFogParamsGLES20(m_FogParams.mode, m_FogParams.density, m_FogParams.start, m_FogParams.end, params);
    m_BuiltinParamValues.SetVectorParam(v.fogParams, Vector4f(params[0], params[1], params[2], params[3]));
  }
  const float ref = s.alphaValue;
  m_BuiltinParamValues.SetVectorParam(v.alphaRef, Vector4f(ref, ref, ref, ref));

  GpuProgramParamList* list = nullptr;
  if (s.userProgram != nullptr)
  {
    GlslProgramGLES20* program = static_cast<GlslProgramGLES20*>(s.userProgram->GetGpuProgram());
    const int index = program->Apply(m_FogParams.mode, m_FogParams.density, m_FogParams.start, m_FogParams.end,
                                     &m_FogParams.color.x, s.userParams);
    // A negative index from Apply falls back to the first parameter list, so the code below has a
    // list to read.
    list = &program->GetParamsForIndex(std::max(index, 0));
  }
  else
  {
    // Until a colour is set the neutral white of InvalidateState stays: the cache's
    // "unknown" value is no colour to draw with.
    if (s.colorSet)
      m_BuiltinParamValues.SetVectorParam(v.ffColor, s.color);
    for (int i = 0; i < s.textureStageCount && i < 8; ++i)
      m_BuiltinParamValues.SetVectorParam(v.envColor0 + i, s.units[i].constantColor);
    FixedFunctionStateGLES20 key;
    BuildFixedFunctionState(key);
    FixedFunctionProgramGLES20* program = GetFixedFunctionProgramGLES20(key);
    // With no property sheet set, the parameters come from the global properties.
    program->ApplyParams(s.userParams != nullptr ? s.userParams : &GetGlobalProperties());
    list = &program->GetParams();
  }
  const BuiltinStateMatrixTable& table = list->GetBuiltinMatrixParams();
  SetBuiltinMatrixParams(0, &table);

  auto send = [&](int entry, const Matrix4x4f& m) {
    const int location = table.entries[entry].gpuIndex;
    // A location of -1 means that the program does not use this matrix. The transpose flag is
    // GL_FALSE because ES 2.0 accepts no other value, so the data must already be in column order.
    if (location != -1)
      gGLES20.glUniformMatrix4fv(location, 1, GL_FALSE, m.m_Data);
  };
  const float scale = m_BuiltinParamValues.GetVectorParam(kBuiltinVectorScale).w;
  // Rescaling applies to the inverse world matrix and the normal matrix. Positions use the
  // unscaled matrices.
  const bool rescale = s.normalization == kNormalizationScale;
  send(kBuiltinStateMatrixMVP, s.projection * worldView);
  send(kBuiltinStateMatrixMV, worldView);
  send(kBuiltinStateMatrixProjection, s.projection);
  send(kBuiltinStateMatrixTransposeMV, Transposed(worldView));
  // A world-view matrix that cannot be inverted reaches the shader as all zeros.
  send(kBuiltinStateMatrixInvTransMV, Transposed(InvertedAffine(worldView)));
  send(kBuiltinStateMatrixObject2World, s.world);
  send(kBuiltinStateMatrixWorld2Object, InvertedAffine(rescale ? Rescaled(s.world, scale) : s.world));
  const int normalLocation = table.entries[kBuiltinStateMatrixGLESNormal].gpuIndex;
  if (normalLocation != -1)
  {
    const Matrix4x4f n = rescale ? Rescaled(worldView, scale) : worldView;
    // Picks the upper 3x3 part out of the column-ordered 4x4 data, skipping the fourth row at
    // indices 3, 7 and 11.
    const float m3[9] = {n.m_Data[0], n.m_Data[1], n.m_Data[2], n.m_Data[4], n.m_Data[5], n.m_Data[6], n.m_Data[8], n.m_Data[9], n.m_Data[10]};
    gGLES20.glUniformMatrix3fv(normalLocation, 1, GL_FALSE, m3);
  }
  const Matrix4x4f identity = Identity();
  // The location is tested before the call so that texture matrices are computed just for units
  // the program reads. Units beyond the stage count get the identity.
  for (int unit = 0; unit < 8; ++unit)
    if (table.entries[kBuiltinStateMatrixTexture0 + unit].gpuIndex != -1)
      send(kBuiltinStateMatrixTexture0 + unit, unit < s.textureStageCount ? ComputeTextureMatrix(unit, worldView, s.world) : identity);

  // Per-draw properties are sent after the program's own parameters, so they override the
  // material's values. They apply to user programs alone.
  if (s.userProgram != nullptr && !s.propertyBlock.IsEmpty())
  {
    const float* values = s.propertyBlock.GetBuffer();
    for (const MaterialPropertyBlock::Property& p : s.propertyBlock.GetProperties())
    {
      const float* data = values + p.offset;
      if (p.rows == 1)
      {
        // Matched by name. A property that the program does not declare is skipped, and the
        // component count comes from the program's parameter, not from the block.
        if (const GpuProgramParamList::ValueParameter* param = list->FindVectorParam(p.nameID))
          switch (param->colCount)
          {
          case 1: gGLES20.glUniform1fv(param->index, 1, data); break;
          case 2: gGLES20.glUniform2fv(param->index, 1, data); break;
          case 3: gGLES20.glUniform3fv(param->index, 1, data); break;
          case 4: gGLES20.glUniform4fv(param->index, 1, data); break;
          default: break;
          }
      }
      else if (const GpuProgramParamList::ValueParameter* param = list->FindMatrixParam(p.nameID))
        gGLES20.glUniformMatrix4fv(param->index, 1, GL_FALSE, data);
    }
  }
  // Cleared on both paths, so a property block serves exactly one draw and does not leak into the
  // next.
  s.propertyBlock.Clear();
}

// ---------------------------------------------------------------- immediate mode

// ---------------------------------------------------------------- render surfaces

namespace
{
// A handle is the surface pointer itself under an opaque type, so a null handle and a null surface
// correspond.
RenderSurfaceGLES20* SurfaceOf(RenderSurfaceHandle handle) { return reinterpret_cast<RenderSurfaceGLES20*>(handle); }
RenderSurfaceHandle HandleOf(RenderSurfaceGLES20* surface) { return reinterpret_cast<RenderSurfaceHandle>(surface); }
} // namespace

unsigned GfxDeviceGLES20::GetSharedFramebuffer()
{
  // Created on first use. The result is 0, GL's default framebuffer, when rendering to textures is
  // not supported.
  if (m_State.sharedFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
    gGLES20.glGenFramebuffers(1, &m_State.sharedFramebuffer);
  return m_State.sharedFramebuffer;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags)
{
  GetSharedFramebuffer();
  return HandleOf(CreateRenderColorSurfaceGLES20(*this, texture, width, height, createFlags, colorFormat));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t)
{
  GetSharedFramebuffer();
  return HandleOf(CreateRenderDepthSurfaceGLES20(*this, texture, width, height, depthFormat));
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
  if (surface == nullptr)
    return;
  DestroyRenderSurfaceGLES20(*this, SurfaceOf(surface));
  surface = nullptr;
  // Takes the transforms, fog and lights with it, so code that destroys a surface in the middle of
  // a frame has to set them up again before drawing.
  InvalidateState();
}

bool GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  const unsigned framebuffer = GetSharedFramebuffer();
  // Just the first colour surface is used, as core ES 2.0 has a single colour attachment. With a
  // count of 0 or no array, the colour surface is null.
  RenderSurfaceGLES20* color = count > 0 && colors != nullptr ? SurfaceOf(colors[0]) : nullptr;
  const bool changed = BindRenderSurfacesGLES20(*this, color, SurfaceOf(depth), faceAndMip, framebuffer);
  if (changed)
  {
    // The next blend state sends its colour mask again (a depth surface takes none).
    m_State.currentBlend = nullptr;
    m_ActiveRenderSurface = HandleOf(color);
  }
  return changed;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int index)
{
  return index == 0 ? HandleOf(GetActiveColorSurfaceGLES20()) : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
  return HandleOf(GetActiveDepthSurfaceGLES20());
}

int GfxDeviceGLES20::GetDefaultRTFormat()
{
  const int format = GetRenderTargetFormatGLES20();
  // The range is checked before the format is used as an index into the support table. Anything
  // out of range or unsupported becomes format 0.
  return format >= 0 && format < GraphicsCaps::kRenderTextureFormatFlags && gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() { return GetDefaultRTFormat(); }

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
  GrabIntoRenderTextureGLES20(*this, SurfaceOf(color), x, y, width, height);
}

VBO* GfxDeviceGLES20::CreateVBO()
{
  VBO* vbo = new VBOGLES20();
  RegisterVBO(*vbo);
  return vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
  // Created on first use and kept until the destructor deletes it, so the returned reference stays
  // good for the life of the device.
  if (m_DynamicVBO == nullptr)
    m_DynamicVBO = new DynamicVBOGLES20();
  return *m_DynamicVBO;
}

void GfxDeviceGLES20::ImmediateBegin(int primitiveType)
{
  m_State.immediate.mode = primitiveType;
  // Just the vertex list is emptied. The current colour, normal and texture coordinates carry over
  // from the previous batch.
  m_State.immediate.vertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
  ImmediateModeGLES20& im = m_State.immediate;
  const size_t n = im.vertices.size();
  // Flushes a long batch between whole primitives, before the new vertex is added. Quads are drawn
  // at 2044 vertices. Triangles wait for the next multiple of 3, which is 2046.
  if (n >= 2044 && (im.mode == kPrimitiveTriangles ? n % 3 == 0 : n % 4 == 0))
  {
    const int mode = im.mode;
    ImmediateEnd();
    ImmediateBegin(mode);
  }
  im.current.position[0] = x;
  im.current.position[1] = y;
  im.current.position[2] = z;
  // Each vertex takes a copy of all current attributes, so colour, normal and coordinates must be
  // set before the vertex they belong to.
  im.vertices.push_back(im.current);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
  float* n = m_State.immediate.current.normal;
  n[0] = x, n[1] = y, n[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
  uint8_t* c = m_State.immediate.current.color;
  const float values[4] = {r, g, b, a};
  // Clamping comes first because converting an out-of-range float to uint8_t is undefined. The
  // fraction is cut off, so 0.5 becomes 127.
  for (int i = 0; i < 4; ++i)
    c[i] = uint8_t(std::clamp(values[i], 0.0f, 1.0f) * 255.0f);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
  for (int unit = 0; unit < gGraphicsCaps.maxTexCoords && unit < 8; ++unit)
    ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (unit < 0 || unit >= 8)
  {
    ErrorString("Invalid unit for texcoord");
    return;
  }
  float* t = m_State.immediate.current.texCoords[unit];
  t[0] = x, t[1] = y, t[2] = z;
}

// Draws the collected vertices: copies them to the dynamic buffer, sets up the attributes, lets
// BeforeDrawCall choose the program, draws and unbinds again. An empty batch returns before
// touching GL.
void GfxDeviceGLES20::ImmediateEnd()
{
  ImmediateModeGLES20& im = m_State.immediate;
  const GLsizei n = GLsizei(im.vertices.size());
  if (n == 0)
    return;
  DisableAllVertexAttributesGLES20();
  DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(GetDynamicVBO());
  // A vertex takes 124 bytes: 12 for the position, 12 for the normal, 4 for the colour and 8 times
  // 12 for the texture coordinates. The strides and offsets below repeat this layout, so a change
  // to the vertex type must be made in all of them.
  const int bytes = int(n) * 124;
  void* memory = dynamic.Reserve(GL_ARRAY_BUFFER, bytes);
  // Without memory nothing is drawn. The vertices stay in the list until the next ImmediateBegin
  // empties it.
  if (memory == nullptr)
    return;
  std::memcpy(memory, im.vertices.data(), size_t(bytes));
  const GLuint buffer = dynamic.Commit(bytes);
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, buffer);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.mode == kPrimitiveQuads ? im.quadIndexBuffer : 0);
  // Adreno's drivers read the arrays from the dynamic buffer's client block.
  const bool client = gGraphicsCaps.gles20.isAdreno;
  // With a null base, the sums below are byte offsets into the bound buffer. With a client block,
  // they are real addresses.
  const uint8_t* base = client ? static_cast<const uint8_t*>(memory) : nullptr;
  gGLES20.glEnableVertexAttribArray(0);
  gGLES20.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 124, base + 0);
  gGLES20.glEnableVertexAttribArray(2);
  gGLES20.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 124, base + 12);
  gGLES20.glEnableVertexAttribArray(1);
  // Attribute 1 is the colour, four bytes that GL normalises to 0..1. Attribute 0 is the position,
  // 2 the normal, and 3 onwards the texture coordinates.
  gGLES20.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 124, base + 24);
  for (int unit = 0; unit < gGraphicsCaps.maxTexCoords && unit < 8; ++unit)
    if (3 + unit < gGraphicsCaps.gles20.maxAttributes)
    {
      gGLES20.glEnableVertexAttribArray(GLuint(3 + unit));
      gGLES20.glVertexAttribPointer(GLuint(3 + unit), 3, GL_FLOAT, GL_FALSE, 124, base + 28 + 12 * unit);
    }
  // Immediate vertices always carry their colour: the generated program must read it
  // rather than the constant colour a colourless buffer draw left behind.
  m_State.vertexColorsPresent = true;
  BeforeDrawCall(true);
  switch (im.mode)
  {
  case kPrimitiveTriangles: gGLES20.glDrawArrays(GL_TRIANGLES, 0, n); break;
  case kPrimitiveTriangleStripDeprecated: gGLES20.glDrawArrays(GL_TRIANGLE_STRIP, 0, n); break;
  // Four vertices need six indices: 8 vertices give 8 / 2 * 3 = 12, which is two quads. The null
  // pointer is offset 0 in the quad index buffer bound above.
  case kPrimitiveQuads: gGLES20.glDrawElements(GL_TRIANGLES, (n / 2) * 3, GL_UNSIGNED_SHORT, nullptr); break;
  case kPrimitiveLines: gGLES20.glDrawArrays(GL_LINES, 0, n); break;
  default: break;
  }
  // Counts primitives for the statistics: 12 vertices are 4 triangles, 10 strip triangles, or 6
  // for quads and lines. An unknown mode, or a strip of a single vertex, gives -1 and is not
  // counted.
  const int primitives = im.mode == kPrimitiveTriangles                 ? n / 3
                         : im.mode == kPrimitiveTriangleStripDeprecated ? n - 2
                         : im.mode == kPrimitiveQuads || im.mode == kPrimitiveLines ? n / 2
                                                                                    : -1;
  if (primitives >= 0 && m_Stats.collecting)
  {
    ++m_Stats.drawCalls;
    m_Stats.triangles += primitives;
    m_Stats.primitives += primitives;
    m_Stats.vertices += n;
  }
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  DisableAllVertexAttributesGLES20();
  // A second ImmediateEnd without new vertices then returns at the top instead of drawing the
  // batch again.
  im.vertices.clear();
}

// ---------------------------------------------------------------- frames

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                      int format, int mipCount, uint8_t, int skipMipLevels, int, int)
{
  UploadTexture2DGLES20(*this, texture, dimension, data, dataSize, width, height, format, mipCount, skipMipLevels);
  // Remembers alpha-only textures, because their default combiner keeps the incoming colour
  // instead of multiplying by the texture. The other branch matters when a name is uploaded again
  // in another format.
  if (ChooseUploadFormatQuiet(format) == 1)
    m_AlphaTextures.insert(texture);
  else
    m_AlphaTextures.erase(texture);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x, int y, int width, int height,
                                             int format, int)
{
  UploadTextureSubData2DGLES20(*this, texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int, int faceDataSize, int size, int format, int mipCount,
                                        uint8_t, int)
{
  UploadTextureCubeGLES20(*this, texture, data, faceDataSize, size, format, mipCount);
}

bool GfxDeviceGLES20::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  return ReadbackImageGLES20(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint8_t)
{
  ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES20::PresentFrame()
{
  PresentContextGLES20();
}

void GfxDeviceGLES20::FinishRendering()
{
  gGLES20.glFinish();
}

// Reads a rectangle of the bound framebuffer as four bytes per pixel. The caller's buffer must
// hold width * height * 4 bytes, so 64 by 32 pixels need 8192. GL delivers the bottom row first.
bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
  // Errors left pending by earlier calls are not the read's: take them first (the queue
  // is bounded; a lost context would answer the same error for ever).
  for (int i = 0; i < 16 && gGLES20.glGetError() != GL_NO_ERROR; ++i)
  {
  }
  gGLES20.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gGLES20.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  // The queue was drained beforehand, so an error found here comes from the two calls above.
  return gGLES20.glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------- creation

namespace
{
GLES20Proc LookupEntryPoint(const char* name)
{
  return reinterpret_cast<GLES20Proc>(GetGLES20EntryPoint(name));
}

EngineString StringOrUnknown(GLenum name)
{
  // glGetString returns null on failure, and a string must not be built from a null pointer.
  const GLubyte* text = gGLES20.glGetString(name);
  return EngineString(text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>");
}
} // namespace

// Fills gGraphicsCaps from the driver's answers, so a context must be current. It runs before the
// device exists, because the device's methods read these limits.
void InitGLES20Caps()
{
  GraphicsCaps& caps = gGraphicsCaps;
  caps.vendorID = caps.rendererID = 0;
  caps.rendererString = StringOrUnknown(GL_RENDERER);
  caps.vendorString = StringOrUnknown(GL_VENDOR);
  caps.driverVersionString = StringOrUnknown(GL_VERSION);
  caps.fixedVersionString = caps.driverVersionString;
  ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
  ConsolePrintf("Version:  %s\n", caps.driverVersionString.c_str());
  const GLubyte* extensions = gGLES20.glGetString(GL_EXTENSIONS);
  ConsolePrintf("%s\n", extensions != nullptr ? reinterpret_cast<const char*>(extensions) : "glGetString(GL_EXTENSIONS) - failure");
  // A fixed figure, since ES 2.0 has no standard query for video memory.
  caps.videoMemoryMB = 256.0f;
  const GLES20DriverFacts facts = ReadGLES20DriverFacts(LookupEntryPoint);
  ApplyGLES20Caps(caps, facts);
}

GfxDevice* CreateGfxDeviceGLES20Backend(bool)
{
  // The libraries are loaded once. A later device finds the entry point already set and skips
  // this.
  if (gGLES20.eglInitialize == nullptr)
    LoadGLES20Libraries();
  // A context that cannot be made gives no device, so selection falls back.
  if (!InitContextGLES20ForScreen() || gGLES20.glGetString == nullptr)
  {
    // Also reached when the context was made but glGetString is missing, so a context that cannot
    // be used is not left behind.
    DestroyContextGLES20();
    return nullptr;
  }
  InitGLES20Caps();
  // From here on, requests for this kind of program are answered by the GLSL ES factory. It is set
  // before the device is handed to the caller.
  SetGpuProgramFactory(kGpuProgramGLES, CreateGlslProgramGLES20);
  return new GfxDeviceGLES20();
}
