/*
 * Turns the renderer's device calls into OpenGL calls, skipping many values that m_State already
 * holds. The Create calls turn descriptions into cached objects, the Set calls compare and send
 * them, and BeforeDrawCall adds matrices and pending properties just before a draw. SetShaders
 * writes the parameter values, and SetShadersOnRenderThread binds the programs and applies them.
 * Code that changes GL behind the cache must mark the entry unknown or call InvalidateState, or a
 * later call is skipped by mistake. The fog mode picks the program variant, so fog is set before
 * the shaders.
 */
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/ArbBufferVBO.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/opengl/ClientMemoryDynamicVBO.h"
#include "Runtime/GfxDevice/opengl/ClientMemoryVBO.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indexed by the device's compare function enum, so the entries must stay in its order. Index 0
// and, through Lookup, anything out of range give GL_NEVER.
const GLenum kCompareFunctions[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kBlendFactors[kBlendCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                           GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                           GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOps[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum kStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kFogModes[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum kPrimitives[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP};

// An index below 0 or past the end gives the first entry, so a blend factor of -1 becomes GL_ZERO
// and a primitive type of 9 becomes GL_TRIANGLES.
template<typename T, size_t N>
T Lookup(const T (&table)[N], int index)
{
  return index >= 0 && size_t(index) < N ? table[index] : table[0];
}

// A NaN never matches, so it is always sent.
bool SameColor(const float a[4], const float b[4])
{
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void CopyColor(float to[4], const float from[4]) { std::memcpy(to, from, sizeof(float) * 4); }
void FillColor(float to[4], float value) { to[0] = to[1] = to[2] = to[3] = value; }

GLenum TextureTarget(int dimension)
{
  switch (dimension)
  {
  case kTexDim3D: return GL_TEXTURE_3D;
  case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
  default: return GL_TEXTURE_2D;
  }
}

// Without multitexturing there is one unit, which is always active, and the entry point may be
// missing, so nothing is called.
void ActiveUnit(int unit)
{
  if (gGraphicsCaps.maxTexUnits > 1)
    gGL.glActiveTextureARB(GL_TEXTURE0 + unit);
}

GLenum DimensionTarget(int dimension)
{
  switch (dimension)
  {
  case kTexDim1D: return GL_TEXTURE_1D;
  case kTexDim3D: return GL_TEXTURE_3D;
  case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
  default: return GL_TEXTURE_2D;
  }
}

// glDisable with a target the driver doesn't know raises a GL error, so the loops that switch
// targets off ask here first.
bool TextureDimensionAvailable(int dimension)
{
  if (dimension == kTexDim3D)
    return gGraphicsCaps.hasVolumeTextures;
  if (dimension == kTexDimCUBE)
    return gGraphicsCaps.hasCubeMaps;
  return true;
}
}

// ---------------------------------------------------------------- state cache

namespace
{
GfxDeviceGL* s_LiveDeviceGL = nullptr;
}

GfxDeviceGL* GetGfxDeviceGL() { return s_LiveDeviceGL; }

// Marks cached values with ones a caller isn't expected to send, so that the next Set call reaches
// the driver, then puts the driver into a known start state. Needs a current context and filled
// caps. The two backface flags, the viewport and the scissor rectangle are kept.
void DeviceStateGL::Reset()
{
  depthFunc = depthWrite = -1;
  blending = -1;
  srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
  blendOp = blendOpAlpha = -1;
  alphaFunc = -1;
  alphaValue = -1.0f;
  culling = -1;
  normalization = -1;
  scissor = -1;
  lighting = -1;
  FillColor(matDiffuse, -1.0f);
  FillColor(matAmbient, -1.0f);
  FillColor(matSpecular, -1.0f);
  FillColor(matEmissive, -1.0f);
  FillColor(ambient, -1.0f);
  matShininess = -1.0f;
  colorMaterial = -1;
  // -1 is a usable depth bias, so the marker for unknown lies further out.
  offsetFactor = offsetUnits = -1000.0f;
  separateSpecular = -1;
  colorWriteMask = -1;
  for (TextureUnitStateGL& unit : units)
    unit.Reset();
  for (ProgramStageGL& stage : stages)
    stage = ProgramStageGL();
  for (LightStateGL& light : lights)
    light = LightStateGL{-1, -1.0f, -1000.0f};
  // The objects are forgotten too: the same object set again must reach the driver.
  currentBlend = nullptr;
  currentDepth = nullptr;
  currentStencil = nullptr;
  currentRaster = nullptr;

  if (gGraphicsCaps.gl.hasGLSL)
    gGL.glUseProgramObjectARB(0);
  if (gGraphicsCaps.hasVertexPrograms)
    gGL.glDisable(GL_VERTEX_PROGRAM_ARB);
  if (gGraphicsCaps.hasFragmentPrograms)
    gGL.glDisable(GL_FRAGMENT_PROGRAM_ARB);
  gGL.glHint(GL_FOG_HINT, GL_NICEST);
  gGL.glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
  // This relies on GL_MODELVIEW being the current matrix mode, which the setters here restore. It
  // also has to come before the eye planes: GL multiplies an eye plane by the inverse of the
  // modelview matrix current at the call, and identity keeps it at 0, 0, 1, 0.
  gGL.glLoadIdentity();
  worldMatrix.ResetToIdentity();
  viewMatrix.ResetToIdentity();
  const float eyePlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  for (int unit = 0; unit < gGraphicsCaps.maxTexUnits; ++unit)
  {
    ActiveUnit(unit);
    gGL.glTexGenfv(GL_R, GL_EYE_PLANE, eyePlane);
  }
  ApplyFrontFace();
  UnbindBufferObjectsGL();
  ResetClientArrayStateGL();
  immediatePrimitive = 0;
  immediateVertices = 0;
}

// Clockwise faces are the front. Each of the two flags flips that, so both set together cancel
// out: true and true gives GL_CW, true and false GL_CCW.
void DeviceStateGL::ApplyFrontFace()
{
  gGL.glFrontFace(appBackfaceMode != userBackfaceMode ? GL_CCW : GL_CW);
}

// ---------------------------------------------------------------- creation

GfxDevice* CreateGfxDeviceGL()
{
  // The order is fixed: entry points can be looked up once a context is current, the caps are read
  // through those entry points, and the constructor reads the caps when it resets the state. The
  // master serves as the main context until a window has one.
  SetGLWindowClassName("WindowGLClassName");
  if (!CreateMasterGraphicsContext())
    return nullptr;
  GraphicsContextGL* master = GetMasterGraphicsContext();
  if (master == nullptr)
    return nullptr;
  SetMainGraphicsContext(master);
  ActivateGraphicsContextGL(master, true);
  LoadGLExtensionEntryPoints();
  gGraphicsCaps = GraphicsCaps();
  ResetWglExtensionList();
  InitGLCaps(gGraphicsCaps);
  if (gGraphicsCaps.brokenOpenGL)
  {
    ConsolePrintf("GL: OpenGL implementation totally broken, disable\n");
    DestroyMasterGraphicsContext();
    return nullptr;
  }
  return new GfxDeviceGL();
}

GfxDevice* CreateGfxDeviceGLBackend(bool)
{
  return CreateGfxDeviceGL();
}

// Installs three program factories and remembers the ones they replace, which the destructor puts
// back. InvalidateState sends GL calls, so the context must be current and the entry points loaded
// by now.
GfxDeviceGL::GfxDeviceGL()
{
  s_LiveDeviceGL = this;
  ResetActiveRenderTargetsGL();
  m_PreviousFactories[0] = SetGpuProgramFactory(kGpuProgramARBVertex, CreateArbVertexProgramGL);
  m_PreviousFactories[1] = SetGpuProgramFactory(kGpuProgramARBFragment, CreateArbFragmentProgramGL);
  m_PreviousFactories[2] = SetGpuProgramFactory(kGpuProgramGLSL, CreateGlslProgramGL);
  ResetFrameStats();
  InvalidateState();
  m_Renderer = kGfxRendererOpenGL;
  m_UsesOpenGLConventions = true;
  m_UsesHalfTexelOffset = false;
  m_State.viewMatrix.ResetToIdentity();
  m_State.worldMatrix.ResetToIdentity();
  m_ProjectionReadback.ResetToIdentity();
}

// The master context goes last because deleting the framebuffer and the dynamic buffer may still
// need GL. s_LiveDeviceGL is cleared only if it still names this device, so a newer one keeps its
// place.
GfxDeviceGL::~GfxDeviceGL()
{
  // Native plug-ins hear that the OpenGL device shuts down.
  if (GetGfxDeviceListeners().deviceEvent != nullptr)
    GetGfxDeviceListeners().deviceEvent(nullptr, 0, 1);
  if (m_State.framebuffer != 0)
    gGL.glDeleteFramebuffersEXT(1, &m_State.framebuffer);
  delete m_DynamicVBO;
  SetGpuProgramFactory(kGpuProgramARBVertex, m_PreviousFactories[0]);
  SetGpuProgramFactory(kGpuProgramARBFragment, m_PreviousFactories[1]);
  SetGpuProgramFactory(kGpuProgramGLSL, m_PreviousFactories[2]);
  if (s_LiveDeviceGL == this)
    s_LiveDeviceGL = nullptr;
  ResetActiveRenderTargetsGL();
  DestroyMasterGraphicsContext();
}

// Needed after a context switch or when GL was changed behind the cache. The fog is handled here
// since its cache lives outside m_State: density 0 and fog off are sent and then recorded, while
// start, end and colour stay at -1, so EnableFog sends the first values that differ from that.
void GfxDeviceGL::InvalidateState()
{
  m_FogParams.mode = -1;
  m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  m_State.Reset();
  gGL.glFogf(GL_FOG_DENSITY, 0.0f);
  gGL.glDisable(GL_FOG);
  m_FogParams.mode = kFogDisabled;
  m_FogParams.density = 0.0f;
}

void GfxDeviceGL::AfterCreateOnOwnerThread()
{
  ActivateGraphicsContextGL(GetMainGraphicsContext(), true);
}

// Flags of 3 include kGLContextNoDeviceBookkeeping, as 3 & 1 is 1, so the switch leaves the state
// cache alone. ActivateGraphicsContextGL has done the bookkeeping already when it forwards to
// here.
void GfxDeviceGL::ActivateGraphicsContext(GraphicsContextHandle* context)
{
  MakeGraphicsContextCurrent(reinterpret_cast<GraphicsContextGL*>(context), 3);
}

// Second half of a hand-over: ReleaseThreadOwnership on one thread parks the current drawable and
// context in two members and leaves nothing current, and this makes them current on the calling
// thread. The members are emptied so that a second call does nothing.
void GfxDeviceGL::AcquireThreadOwnership()
{
  // Called directly (no client) around the main thread's own activation: nothing moves.
  GLContextSystem* system = GetGLContextSystem();
  if (GetGfxDevicePointer() == this || system == nullptr || m_HandedContext == nullptr)
    return;
  system->MakeCurrent(m_HandedDrawable, m_HandedContext);
  m_HandedDrawable = nullptr;
  m_HandedContext = nullptr;
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
  GLContextSystem* system = GetGLContextSystem();
  if (GetGfxDevicePointer() == this || system == nullptr || system->GetCurrentContext() == nullptr)
    return;
  m_HandedDrawable = system->GetCurrentDrawable();
  m_HandedContext = system->GetCurrentContext();
  system->MakeCurrent(nullptr, nullptr);
}

void GfxDeviceGL::UnbindObjects()
{
  // Runs downwards so that unit 0 is the active one at the end. The cache holds 16 units, hence
  // the bound on the write below.
  for (int unit = gGraphicsCaps.maxTexUnits - 1; unit >= 0; --unit)
  {
    ActiveUnit(unit);
    gGL.glDisable(GL_TEXTURE_2D);
    gGL.glDisable(GL_TEXTURE_CUBE_MAP);
    if (gGraphicsCaps.hasVolumeTextures)
      gGL.glDisable(GL_TEXTURE_3D);
    if (unit < 16)
      m_State.units[unit].enabledDimension = kTexDimNone;
  }
  if (gGraphicsCaps.gl.hasGLSL)
    gGL.glUseProgramObjectARB(0);
  if (gGraphicsCaps.hasVertexPrograms)
    gGL.glDisable(GL_VERTEX_PROGRAM_ARB);
  if (gGraphicsCaps.hasFragmentPrograms)
    gGL.glDisable(GL_FRAGMENT_PROGRAM_ARB);
  // The programs went off behind the stage cache.
  ForgetProgramStage(1);
  ForgetProgramStage(2);
  UnbindBufferObjectsGL();
}

void GfxDeviceGL::ResetTextureCombinerCache() {}
void GfxDeviceGL::SetInvertProjectionMatrix(bool) {}

// ---------------------------------------------------------------- clear

void GfxDeviceGL::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  // glClear obeys the colour and depth write masks, so a mask left closed by the last state would
  // keep the old contents. Both are opened first, the cache is told, and the current state object
  // is forgotten so that setting the same object again brings its own mask back. With a target
  // without colour and just the colour flag, bits stays 0 and nothing is cleared.
  GLbitfield bits = 0;
  // A depth-format target has no colour to clear.
  if (!ActiveRenderTargetHasColor())
    clearFlags &= ~uint32_t(kGfxClearColor);
  if (clearFlags & kGfxClearColor)
  {
    if (m_State.colorWriteMask != 15)
    {
      gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      m_State.colorWriteMask = 15;
      m_State.currentBlend = nullptr;
    }
    gGL.glClearColor(color[0], color[1], color[2], color[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (clearFlags & kGfxClearDepth)
  {
    gGL.glDepthMask(GL_TRUE);
    m_State.depthWrite = 1;
    m_State.currentDepth = nullptr;
    gGL.glClearDepth(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearFlags & kGfxClearStencil)
  {
    gGL.glClearStencil(stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  gGL.glClear(bits);
}

// ---------------------------------------------------------------- state objects

DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
  // Equal descriptions share one object, and the returned pointer leads into the cache, which owns
  // it. SetBlendState relies on this when it compares pointers instead of contents.
  auto found = m_State.blendStates.find(state);
  if (found != m_State.blendStates.end())
    return &found->second;
  DeviceBlendStateGL object;
  object.sourceState = state;
  object.alphaFunc = Lookup(kCompareFunctions, state.alphaTest);
  object.src = int(Lookup(kBlendFactors, state.srcBlend));
  object.dst = int(Lookup(kBlendFactors, state.dstBlend));
  object.srcAlpha = int(Lookup(kBlendFactors, state.srcBlendAlpha));
  object.dstAlpha = int(Lookup(kBlendFactors, state.dstBlendAlpha));
  object.op = int(Lookup(kBlendOps, state.blendOp));
  object.opAlpha = int(Lookup(kBlendOps, state.blendOpAlpha));
  // With a source factor of one and a destination factor of zero, for colour and alpha alike,
  // adding the two gives the source unchanged. SetBlendState then turns GL_BLEND off instead of
  // sending the factors.
  object.blendingOff = object.src == GL_ONE && object.dst == GL_ZERO && object.srcAlpha == object.src && object.dstAlpha == GL_ZERO;
  return &m_State.blendStates.emplace(state, object).first->second;
}

DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
  auto found = m_State.depthStates.find(state);
  if (found != m_State.depthStates.end())
    return &found->second;
  DeviceDepthStateGL object;
  object.sourceState = state;
  object.depthFunc = Lookup(kCompareFunctions, state.depthFunc);
  return &m_State.depthStates.emplace(state, object).first->second;
}

DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
  auto found = m_State.stencilStates.find(state);
  if (found != m_State.stencilStates.end())
    return &found->second;
  DeviceStencilStateGL object;
  object.sourceState = state;
  object.funcFront = Lookup(kCompareFunctions, state.stencilFuncFront);
  object.failFront = Lookup(kStencilOps, state.stencilFailOpFront);
  object.depthFailFront = Lookup(kStencilOps, state.stencilZFailOpFront);
  object.passFront = Lookup(kStencilOps, state.stencilPassOpFront);
  object.funcBack = Lookup(kCompareFunctions, state.stencilFuncBack);
  object.failBack = Lookup(kStencilOps, state.stencilFailOpBack);
  object.depthFailBack = Lookup(kStencilOps, state.stencilZFailOpBack);
  object.passBack = Lookup(kStencilOps, state.stencilPassOpBack);
  return &m_State.stencilStates.emplace(state, object).first->second;
}

DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
  auto found = m_State.rasterStates.find(state);
  if (found != m_State.rasterStates.end())
    return &found->second;
  DeviceRasterStateGL object;
  object.sourceState = state;
  return &m_State.rasterStates.emplace(state, object).first->second;
}

// Works in two levels: the same object with the same alphaRef returns at once, otherwise each
// value is compared with the cache and sent if it changed. Clear, SetRenderTargets and Reset null
// currentBlend to get past the first level. A null state is recorded and leaves GL as it is.
void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
  const DeviceBlendStateGL* object = static_cast<const DeviceBlendStateGL*>(state);
  if (object == m_State.currentBlend && alphaRef == m_State.alphaValue)
    return;
  m_State.currentBlend = object;
  if (object == nullptr)
    return;
  const GfxBlendState& desc = object->sourceState;
  // A target without colour gets mask 0 whatever the state asks. Bit 8 is red, 4 green, 2 blue and
  // 1 alpha, so 14 writes the colour and keeps the old alpha.
  const int mask = ActiveRenderTargetHasColor() ? int(desc.renderTargetWriteMask) : 0;
  if (mask != m_State.colorWriteMask)
  {
    gGL.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    m_State.colorWriteMask = mask;
  }
  const int src = object->src, dst = object->dst, srcAlpha = object->srcAlpha, dstAlpha = object->dstAlpha;
  const int op = object->op, opAlpha = object->opAlpha;
  if (!object->blendingOff)
  {
    // While blending is off the factors aren't sent and the cache keeps the last ones, so it still
    // matches the driver when blending returns.
    if (src != m_State.srcBlend || dst != m_State.destBlend || srcAlpha != m_State.srcBlendAlpha || dstAlpha != m_State.destBlendAlpha)
    {
      if (gGraphicsCaps.hasSeparateAlphaBlend)
        gGL.glBlendFuncSeparateEXT(GLenum(src), GLenum(dst), GLenum(srcAlpha), GLenum(dstAlpha));
      else
        gGL.glBlendFunc(GLenum(src), GLenum(dst));
      m_State.srcBlend = src;
      m_State.destBlend = dst;
      m_State.srcBlendAlpha = srcAlpha;
      m_State.destBlendAlpha = dstAlpha;
    }
    if (gGraphicsCaps.hasBlendOps && (op != m_State.blendOp || opAlpha != m_State.blendOpAlpha))
    {
      if (gGraphicsCaps.hasSeparateAlphaBlend)
        gGL.glBlendEquationSeparateEXT(GLenum(op), GLenum(opAlpha));
      else
        gGL.glBlendEquation(GLenum(op));
      m_State.blendOp = op;
      m_State.blendOpAlpha = opAlpha;
    }
    if (m_State.blending != 1)
    {
      gGL.glEnable(GL_BLEND);
      m_State.blending = 1;
    }
  }
  else if (m_State.blending != 0)
  {
    gGL.glDisable(GL_BLEND);
    m_State.blending = 0;
  }
  if (desc.alphaTest == m_State.alphaFunc && alphaRef == m_State.alphaValue)
    return;
  if (desc.alphaTest != kFuncDisabled)
  {
    gGL.glAlphaFunc(object->alphaFunc, alphaRef);
    gGL.glEnable(GL_ALPHA_TEST);
  }
  else
    gGL.glDisable(GL_ALPHA_TEST);
  m_State.alphaFunc = desc.alphaTest;
  m_State.alphaValue = alphaRef;
}

// Compares the object first and then its two values. Clear opens the depth mask and nulls
// currentDepth, so setting the same object again closes the mask if needed. GL writes no depth
// while the test is disabled, whatever glDepthMask says.
void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
  const DeviceDepthStateGL* object = static_cast<const DeviceDepthStateGL*>(state);
  if (object == m_State.currentDepth)
    return;
  m_State.currentDepth = object;
  if (object == nullptr)
    return;
  const int func = object->sourceState.depthFunc;
  if (func != m_State.depthFunc)
  {
    if (func != kFuncDisabled)
    {
      gGL.glDepthFunc(object->depthFunc);
      gGL.glEnable(GL_DEPTH_TEST);
    }
    else
      gGL.glDisable(GL_DEPTH_TEST);
    m_State.depthFunc = func;
  }
  const int write = object->sourceState.depthWrite ? 1 : 0;
  if (write != m_State.depthWrite)
  {
    gGL.glDepthMask(GLboolean(write));
    m_State.depthWrite = write;
  }
}

// Single values aren't cached here: a new object or a new stencilRef sends the complete stencil
// state. A null state sends nothing but is recorded, so the next real object differs from it and
// is sent. Without two-sided stencil the front set serves both faces.
void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  const DeviceStencilStateGL* object = static_cast<const DeviceStencilStateGL*>(state);
  if (object == m_State.currentStencil && stencilRef == m_State.stencilRef)
    return;
  m_State.currentStencil = object;
  if (object == nullptr)
    return;
  const GfxStencilState& desc = object->sourceState;
  if (desc.stencilEnable)
    gGL.glEnable(GL_STENCIL_TEST);
  else
    gGL.glDisable(GL_STENCIL_TEST);
  if (gGraphicsCaps.hasTwoSidedStencil)
  {
    gGL.glStencilFuncSeparate(GL_FRONT, object->funcFront, stencilRef, desc.readMask);
    gGL.glStencilOpSeparate(GL_FRONT, object->failFront, object->depthFailFront, object->passFront);
    gGL.glStencilFuncSeparate(GL_BACK, object->funcBack, stencilRef, desc.readMask);
    gGL.glStencilOpSeparate(GL_BACK, object->failBack, object->depthFailBack, object->passBack);
  }
  else
  {
    gGL.glStencilFunc(object->funcFront, stencilRef, desc.readMask);
    gGL.glStencilOp(object->failFront, object->depthFailFront, object->passFront);
  }
  gGL.glStencilMask(desc.writeMask);
  m_State.stencilRef = stencilRef;
}

// The object is stored but not compared: cull mode and bias are checked by value, so setting the
// same object twice makes no second GL call.
void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
  const DeviceRasterStateGL* object = static_cast<const DeviceRasterStateGL*>(state);
  m_State.currentRaster = object;
  if (object == nullptr)
    return;
  const GfxRasterState& desc = object->sourceState;
  if (desc.cullMode != m_State.culling)
  {
    switch (desc.cullMode)
    {
    case kCullOff: gGL.glDisable(GL_CULL_FACE); break;
    case kCullFront:
      gGL.glCullFace(GL_FRONT);
      gGL.glEnable(GL_CULL_FACE);
      break;
    case kCullBack:
      gGL.glCullFace(GL_BACK);
      gGL.glEnable(GL_CULL_FACE);
      break;
    default: break;
    }
    m_State.culling = desc.cullMode;
  }
  const float factor = desc.slopeScaledDepthBias, units = float(desc.depthBias);
  if (factor != m_State.offsetFactor || units != m_State.offsetUnits)
  {
    gGL.glPolygonOffset(factor, units);
    if (factor != 0.0f || units != 0.0f)
      gGL.glEnable(GL_POLYGON_OFFSET_FILL);
    else
      gGL.glDisable(GL_POLYGON_OFFSET_FILL);
    m_State.offsetFactor = factor;
    m_State.offsetUnits = units;
  }
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
  if (enable)
    gGL.glEnable(GL_FRAMEBUFFER_SRGB);
  else
    gGL.glDisable(GL_FRAMEBUFFER_SRGB);
}

bool GfxDeviceGL::GetSRGBWrite() { return gGL.glIsEnabled(GL_FRAMEBUFFER_SRGB) != GL_FALSE; }

void GfxDeviceGL::SetUserBackfaceMode(bool flip)
{
  if (m_State.userBackfaceMode == flip)
    return;
  m_State.userBackfaceMode = flip;
  m_State.ApplyFrontFace();
}

// ---------------------------------------------------------------- transforms

namespace
{
// view x world with each element summed left to right, as the driver's own matrix
// multiply does: loading this is glLoadMatrixf(view) + glMultMatrixf(world) bit for bit,
// at one driver call a draw instead of two.
void ModelViewProductGL(const Matrix4x4f& view, const Matrix4x4f& world, Matrix4x4f& out)
{
  using namespace MatrixDetail;
  // Matrices are column-major, four floats a column. Column j of the result is the sum of the
  // view's columns weighted by the four numbers in column j of world. The order of the additions
  // decides the last bits, so they must not be regrouped.
  const float* a = view.GetPtr();
  const float* b = world.GetPtr();
  const Float4 c0 = Load(a), c1 = Load(a + 4), c2 = Load(a + 8), c3 = Load(a + 12);
  for (int j = 0; j < 4; ++j)
  {
    const float* bj = b + j * 4;
    Float4 sum = c0 * bj[0];
    sum = sum + c1 * bj[1];
    sum = sum + c2 * bj[2];
    sum = sum + c3 * bj[3];
    Store(out.GetPtr() + j * 4, sum);
  }
}
}

// Loads view times world in one call, into whatever matrix mode is current. SetViewMatrix,
// SetProjectionMatrix and SetTextureTransform leave GL_MODELVIEW selected, and this depends on it:
// after another mode the product would land on the wrong stack. The view is set first, as a later
// SetViewMatrix drops the world matrix.
void GfxDeviceGL::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_State.worldMatrix = matrix;
  Matrix4x4f modelView;
  ModelViewProductGL(m_State.viewMatrix, matrix, modelView);
  gGL.glLoadMatrixf(modelView.GetPtr());
}

void GfxDeviceGL::SetViewMatrix(const Matrix4x4f& matrix)
{
  gGL.glMatrixMode(GL_MODELVIEW);
  gGL.glLoadMatrixf(matrix.GetPtr());
  m_State.worldMatrix.ResetToIdentity();
  m_State.viewMatrix = matrix;
}

void GfxDeviceGL::SetProjectionMatrix(const Matrix4x4f& matrix, bool)
{
  gGL.glMatrixMode(GL_PROJECTION);
  gGL.glLoadMatrixf(matrix.GetPtr());
  gGL.glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGL::GetWorldViewMatrix(Matrix4x4f& out) { gGL.glGetFloatv(GL_MODELVIEW_MATRIX, out.GetPtr()); }
const Matrix4x4f& GfxDeviceGL::GetWorldMatrix() { return m_State.worldMatrix; }
const Matrix4x4f& GfxDeviceGL::GetViewMatrix() { return m_State.viewMatrix; }

// Read back from the driver, since the matrix given to SetProjectionMatrix isn't kept. The
// reference is to one member that the next call overwrites, so copy it if it must last.
const Matrix4x4f& GfxDeviceGL::GetProjectionMatrix()
{
  gGL.glGetFloatv(GL_PROJECTION_MATRIX, m_ProjectionReadback.GetPtr());
  return m_ProjectionReadback;
}

const Matrix4x4f& GfxDeviceGL::GetDeviceProjectionMatrix() { return GetProjectionMatrix(); }

// GL_RESCALE_NORMAL corrects a uniform scale with less work than GL_NORMALIZE, and the two are
// never left on together here. Without it the scale mode falls back to full normalising. A
// negative scale on an odd number of axes mirrors the mesh and reverses its winding, so that flag
// goes to ApplyFrontFace even when the mode is unchanged.
void GfxDeviceGL::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  if (normalization != m_State.normalization)
  {
    const bool rescale = gGraphicsCaps.gl.hasRescaleNormal;
    if (normalization == kNormalizationDisabled)
    {
      gGL.glDisable(GL_NORMALIZE);
      if (rescale)
        gGL.glDisable(GL_RESCALE_NORMAL);
    }
    else if (normalization == kNormalizationScale)
    {
      if (rescale)
      {
        gGL.glDisable(GL_NORMALIZE);
        gGL.glEnable(GL_RESCALE_NORMAL);
      }
      else
        gGL.glEnable(GL_NORMALIZE);
    }
    else
    {
      gGL.glEnable(GL_NORMALIZE);
      if (rescale)
        gGL.glDisable(GL_RESCALE_NORMAL);
    }
    m_State.normalization = normalization;
  }
  if (oddNegativeScale != m_State.appBackfaceMode)
  {
    m_State.appBackfaceMode = oddNegativeScale;
    m_State.ApplyFrontFace();
  }
}

// ---------------------------------------------------------------- lighting, material, colour

void GfxDeviceGL::SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial)
{
  const int on = lighting ? 1 : 0;
  if (on != m_State.lighting)
  {
    if (on)
      gGL.glEnable(GL_LIGHTING);
    else
      gGL.glDisable(GL_LIGHTING);
    m_State.lighting = on;
  }
  const int separate = separateSpecular ? 1 : 0;
  // Without the extension nothing is sent and the cache keeps its old value. GL_COLOR_SUM goes
  // with the light model: it adds the secondary colour after texturing.
  if (separate != m_State.separateSpecular && gGraphicsCaps.gl.hasSeparateSpecular)
  {
    if (separate)
    {
      gGL.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
      gGL.glEnable(GL_COLOR_SUM);
    }
    else
    {
      gGL.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
      gGL.glDisable(GL_COLOR_SUM);
    }
    m_State.separateSpecular = separate;
  }
  if (colorMaterial != m_State.colorMaterial)
  {
    if (colorMaterial != kColorMatDisabled)
    {
      // glColorMaterial comes before the enable: GL copies the current colour into the tracked
      // material as soon as the mode is on, and an earlier choice would overwrite the wrong one.
      gGL.glColorMaterial(GL_FRONT_AND_BACK, colorMaterial == kColorMatEmission ? GL_EMISSION : GL_AMBIENT_AND_DIFFUSE);
      gGL.glEnable(GL_COLOR_MATERIAL);
    }
    else
    {
      gGL.glDisable(GL_COLOR_MATERIAL);
      // Colour material changed the material behind the cache.
      FillColor(m_State.matAmbient, -1.0f);
      FillColor(m_State.matDiffuse, -1.0f);
      FillColor(m_State.matSpecular, -1.0f);
      FillColor(m_State.matEmissive, -1.0f);
    }
    m_State.colorMaterial = colorMaterial;
  }
}

// Each colour is sent only if it differs from its cache; the table pairs value, cache and GL name
// so that the four share one loop. A shininess of 0 to 1 becomes GL's 0 to 128: 0.5 sends 64,
// while 3 is clamped and sends 128, with the 3 kept in the cache as given.
void GfxDeviceGL::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                           const float emission[4], float shininess)
{
  const struct { const float* value; float* cache; GLenum name; } colors[] = {
    {ambient, m_State.matAmbient, GL_AMBIENT}, {diffuse, m_State.matDiffuse, GL_DIFFUSE},
    {specular, m_State.matSpecular, GL_SPECULAR}, {emission, m_State.matEmissive, GL_EMISSION}};
  for (const auto& color : colors)
    if (!SameColor(color.value, color.cache))
    {
      gGL.glMaterialfv(GL_FRONT, color.name, color.value);
      CopyColor(color.cache, color.value);
    }
  if (shininess != m_State.matShininess)
  {
    gGL.glMaterialf(GL_FRONT, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
    m_State.matShininess = shininess;
  }
  // With colour material on, the next vertex colour overwrites these in the driver.
  if (m_State.colorMaterial == kColorMatEmission)
    FillColor(m_State.matEmissive, -1.0f);
  else if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
  {
    FillColor(m_State.matAmbient, -1.0f);
    FillColor(m_State.matDiffuse, -1.0f);
  }
}

void GfxDeviceGL::SetColor(const float color[4]) { gGL.glColor4fv(color); }

// ---------------------------------------------------------------- viewport and scissor

void GfxDeviceGL::SetViewport(int x, int y, int width, int height)
{
  // Kept for GetViewport, which answers from this copy and not from the driver, so a glViewport
  // called elsewhere would go unseen.
  m_State.viewport[0] = x;
  m_State.viewport[1] = y;
  m_State.viewport[2] = width;
  m_State.viewport[3] = height;
  gGL.glViewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(int out[4]) { std::memcpy(out, m_State.viewport, sizeof(m_State.viewport)); }

void GfxDeviceGL::SetScissorRect(int x, int y, int width, int height)
{
  if (m_State.scissor != 1)
  {
    gGL.glEnable(GL_SCISSOR_TEST);
    m_State.scissor = 1;
  }
  m_State.scissorRect[0] = x;
  m_State.scissorRect[1] = y;
  m_State.scissorRect[2] = width;
  m_State.scissorRect[3] = height;
  gGL.glScissor(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
  if (m_State.scissor != 0)
  {
    gGL.glDisable(GL_SCISSOR_TEST);
    m_State.scissor = 0;
  }
}

void GfxDeviceGL::GetScissorRect(int out[4]) { std::memcpy(out, m_State.scissorRect, sizeof(m_State.scissorRect)); }

// ---------------------------------------------------------------- texture units and combiners

void GfxDeviceGL::SetTexture(int unit, TextureID texture, int dimension)
{
  if (unit < 0 || unit >= std::min(gGraphicsCaps.maxTexUnits, 16))
    return;
  ActiveUnit(unit);
  TextureUnitStateGL& u = m_State.units[unit];
  const GLenum target = TextureTarget(dimension);
  // GL skips the combiner of a unit whose texture is incomplete; a stage without any
  // texture modulates by white instead.
  if (texture == 0 && dimension == kTexDim2D)
    texture = FallbackWhiteTexture();
  if (IsShaderActive(kShaderFragment))
    u.enabledDimension = -1;   // a fragment program ignores the enables; sort them out later
  else if (u.enabledDimension != dimension)
  {
    // -1 means that the enables are unknown, as after a fragment program. The other targets the
    // driver has are then switched off, since GL uses the enabled target of highest rank, cube
    // over 3D over 2D over 1D, and a leftover could win.
    if (u.enabledDimension == -1)
    {
      for (int d = kTexDim1D; d <= kTexDimCUBE; ++d)
        if (d != dimension && TextureDimensionAvailable(d))
          gGL.glDisable(DimensionTarget(d));
    }
    else if (u.enabledDimension != kTexDimNone)
      gGL.glDisable(DimensionTarget(u.enabledDimension));
    gGL.glEnable(target);
    u.enabledDimension = dimension;
  }
  if (u.boundTexture != int64_t(texture))
  {
    gGL.glBindTexture(target, texture);
    u.boundTexture = texture;
  }
}

TextureID GfxDeviceGL::FallbackWhiteTexture()
{
  if (m_FallbackWhite != 0)
    return m_FallbackWhite;
  // Names come from the engine's counter, as every other texture's: a name made by
  // glGenTextures could later meet an engine id.
  m_FallbackWhite = CreateTextureID();
  static const uint8_t kWhite[4] = {255, 255, 255, 255};
  gGL.glBindTexture(GL_TEXTURE_2D, m_FallbackWhite);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  return m_FallbackWhite;
}

// With a fragment program active the enables don't matter, so the unit is just marked unknown, and
// a later fixed-function SetTexture or DisableTextureUnit sorts it out. A unit known to be off
// costs nothing.
void DeviceStateGL::DisableTextureUnit(int unit)
{
  if (unit < 0 || unit >= 16)
    return;
  TextureUnitStateGL& u = units[unit];
  if (u.enabledDimension == kTexDimNone)
    return;
  if (stages[kShaderFragment].kind != -1)
  {
    u.enabledDimension = -1;
    return;
  }
  ActiveUnit(unit);
  if (u.enabledDimension == -1)
  {
    for (int d : {kTexDim2D, kTexDim1D, kTexDim3D, kTexDimCUBE})
      if (TextureDimensionAvailable(d))
        gGL.glDisable(DimensionTarget(d));
  }
  else
    gGL.glDisable(DimensionTarget(u.enabledDimension));
  u.enabledDimension = kTexDimNone;
}

void GfxDeviceGL::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int)
{
  // Binds through SetTexture so that the cache of unit 0 stays right; the texture is left bound
  // there.
  SetTexture(0, texture, dimension);
  const GLenum target = TextureTarget(dimension);
  const GLint clamp = gGraphicsCaps.hasClampAddressing ? GL_CLAMP_TO_EDGE : GL_CLAMP;
  const GLint wrap = wrapMode == kTexWrapClamp ? clamp : GL_REPEAT;
  // Kept between 1 and the driver's limit: 0 becomes 1, and 16 with a limit of 8 becomes 8. Volume
  // textures are left out.
  if (gGraphicsCaps.hasAnisoFilter && target != GL_TEXTURE_3D)
    gGL.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(std::max(anisoLevel, 1), gGraphicsCaps.maxAnisoLevel)));
  gGL.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  gGL.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
  // Trilinear blends between mip levels and has nothing to blend without them. With mips, nearest,
  // bilinear and trilinear give GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST and
  // GL_LINEAR_MIPMAP_LINEAR. Magnifying has no mip variants in GL, so it is just nearest or
  // linear.
  if (filterMode == kTexFilterTrilinear && !hasMipMap)
    filterMode = kTexFilterBilinear;
  const GLint mag = filterMode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
  GLint min = mag;
  if (hasMipMap)
    min = filterMode == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST
                                          : (filterMode == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  gGL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
  gGL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
}

void GfxDeviceGL::SetTextureBias(int unit, float mipBias)
{
  if (unit < 0 || unit >= 16)
    return;
  TextureUnitStateGL& u = m_State.units[unit];
  if (mipBias == u.mipBias)
    return;
  if (gGraphicsCaps.hasMipLevelBias)
    gGL.glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, mipBias);
  u.mipBias = mipBias;
}

void GfxDeviceGL::SetTextureTransform(int unit, int, int texGen, bool, const float matrix[16])
{
  if (unit < 0 || unit >= std::min(gGraphicsCaps.maxTexUnits, 16))
    return;
  // The matrix and the generation modes go to the texture unit that is active at the call; nothing
  // here selects it. The matrix is sent each time, the generation mode only if it changed.
  gGL.glMatrixMode(GL_TEXTURE);
  gGL.glLoadMatrixf(matrix);
  gGL.glMatrixMode(GL_MODELVIEW);
  // A vertex program writes its own texture coordinates, so generation is off while one is active.
  const int mode = IsShaderActive(kShaderVertex) ? kTexGenDisabled : texGen;
  TextureUnitStateGL& u = m_State.units[unit];
  if (mode == u.texGen)
    return;
  // Sphere mapping yields S and T alone; the other modes also generate R, which volume and cube
  // lookups need. R is switched off explicitly because the mode before may have left it on.
  auto generate = [](GLint how, bool r) {
    gGL.glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, how);
    gGL.glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, how);
    if (r)
      gGL.glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, how);
    gGL.glEnable(GL_TEXTURE_GEN_S);
    gGL.glEnable(GL_TEXTURE_GEN_T);
    if (r)
      gGL.glEnable(GL_TEXTURE_GEN_R);
    else
      gGL.glDisable(GL_TEXTURE_GEN_R);
  };
  switch (mode)
  {
  case kTexGenDisabled:
    gGL.glDisable(GL_TEXTURE_GEN_S);
    gGL.glDisable(GL_TEXTURE_GEN_T);
    gGL.glDisable(GL_TEXTURE_GEN_R);
    break;
  case kTexGenSphereMap: generate(GL_SPHERE_MAP, false); break;
  case kTexGenObject:
  {
    // GL's object plane for R starts as zeros, which would give a constant R; this one passes the
    // object's z through.
    const float plane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    gGL.glTexGenfv(GL_R, GL_OBJECT_PLANE, plane);
    generate(GL_OBJECT_LINEAR, true);
    break;
  }
  case kTexGenEyeLinear: generate(GL_EYE_LINEAR, true); break;
  case kTexGenCubeReflect: generate(GL_REFLECTION_MAP, true); break;
  case kTexGenCubeNormal: generate(GL_NORMAL_MAP, true); break;
  default: break;
  }
  u.texGen = mode;
}

// Subtracts the bytes that UploadTexture2D recorded; a texture without an entry leaves the total
// as it is. Units that had the texture bound are reset, because GL binds texture 0 in the place of
// a deleted one and the cache would name a texture that is gone.
void GfxDeviceGL::DeleteTexture(TextureID texture)
{
  if (texture == 0)
    return;
  gGL.glDeleteTextures(1, &texture);
  auto size = m_TextureSizes.find(texture);
  if (size != m_TextureSizes.end())
  {
    m_TextureBytes -= size->second;
    m_TextureSizes.erase(size);
  }
  for (TextureUnitStateGL& u : m_State.units)
    if (u.boundTexture == int64_t(texture))
      u.Reset();
}

bool GfxDeviceGL::IsCombineModeSupported(uint32_t combineMode) { return IsCombinerWordSupportedGL(combineMode); }

TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props, bool, bool)
{
  return MakeTextureCombinersFromStagesGL(count, stages, props);
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  delete reinterpret_cast<TextureCombinersGL*>(combiners);
  combiners = nullptr;
}

// Gathers on the stack what SetTextureCombinersOnRenderThread needs: one record of texture state
// and one constant colour per stage, with values taken from props. Stages beyond the usable units
// are not prepared, and the other function stops at the same bound, so it reads no unfilled
// record.
void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props)
{
  const TextureCombinersGL* c = reinterpret_cast<const TextureCombinersGL*>(combiners);
  if (c == nullptr)
    return;
  // On the stack: never more than the 16 units.
  TexEnvDeviceData records[16] = {};
  Vector4f colors[16];
  const int n = std::min(c->count, std::min(gGraphicsCaps.maxTexUnits, 16));
  for (int i = 0; i < n; ++i)
  {
    colors[i] = c->constantColors[i];
    if (c->stages == nullptr)
    {
      records[i].flags = kTexDim2D | 0x100;
      records[i].matrix.ResetToIdentity();
      continue;
    }
    const TexEnvBinding& stage = c->stages[i];
    if (TexEnv* env = stage.GetTexEnv(props))
      env->PrepareDeviceData(i, props, records[i]);
    else
    {
      records[i].flags = kTexDim2D | 0x100;
      records[i].matrix.ResetToIdentity();
    }
    colors[i] = stage.constantColor.Resolve(props);
  }
  SetTextureCombinersOnRenderThread(combiners, records, colors);
}

void GfxDeviceGL::SetTextureCombinersOnRenderThread(TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors)
{
  const TextureCombinersGL* c = reinterpret_cast<const TextureCombinersGL*>(combiners);
  if (c == nullptr)
    return;
  const int units = std::min(gGraphicsCaps.maxTexUnits, 16);
  // Units past the combiner's count are switched off: with 8 units and 2 stages, 0 and 1 are set
  // up and 2 to 7 disabled. A unit left on would still mix its old texture into the result.
  for (int i = 0; i < units; ++i)
  {
    if (i >= c->count)
    {
      for (int j = i; j < units; ++j)
        m_State.DisableTextureUnit(j);
      break;
    }
    ApplyTexEnvDeviceDataGL(i, stages[i]);
    gGL.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &stageColors[i].x);
    ApplyUnitCombinersGL(m_State.units[i], c->colorWords[i], c->alphaWords[i]);
  }
  if (gGraphicsCaps.maxTexUnits >= 2)
    gGL.glActiveTextureARB(GL_TEXTURE0);
}

// ---------------------------------------------------------------- programs

void GfxDeviceGL::ForgetProgramStage(int stage)
{
  // Puts the stage back to unknown, not to off: BindProgramForStage then sends the binding again
  // or, for no program, switches off what may be left. Needed when a program is bound, disabled or
  // deleted behind the cache.
  if (stage >= 1 && stage <= 2)
    m_State.stages[stage] = ProgramStageGL();
}

bool GfxDeviceGL::IsShaderActive(int stage) { return stage >= 1 && stage <= 2 && m_State.stages[stage].kind != -1; }

void GfxDeviceGL::SetGpuProgramParameters(const MaterialPropertyBlock& block) { m_State.pendingProperties.CopyFrom(block); }

void GfxDeviceGL::MakeFogProgramVariant(SubProgram& program, int fogMode)
{
  GpuProgram* gpu = program.GetGpuProgram();
  if (gpu == nullptr)
    return;
  if (gpu->m_Kind == kProgramKindGLSL)
    static_cast<GlslProgramGL*>(gpu)->GetFogVariant(fogMode);
  else
    static_cast<ArbGpuProgramGL*>(gpu)->GetFogVariant(fogMode);
}

namespace
{
// The list a program's values are written from and sent to under a fog mode.
GpuProgramParamList& ParamsForFog(const SubProgram& sub, int fog)
{
  return const_cast<SubProgram&>(sub).GetParamsForFog(fog);
}

// Values on the stack below 2000 bytes, from the heap above.
struct ValueBuffer
{
  uint8_t stack[2000];
  uint8_t* heap = nullptr;
  uint8_t* data = stack;
  explicit ValueBuffer(int size)
  {
    // The 7 spare bytes put the real limit at 1992: 1992 + 7 is 1999 and stays on the stack, 1993
    // + 7 is 2000 and goes to the heap.
    if (size + 7 >= int(sizeof(stack)))
      data = heap = static_cast<uint8_t*>(std::malloc(size_t(size)));
  }
  ~ValueBuffer() { std::free(heap); }
};

// An ARB local parameter is a four-vector, so four floats are read from value whatever count says;
// the GLSL calls read count floats. Callers pass four to suit both.
void SetVectorParamGL(int kind, int index, int count, const float value[4])
{
  switch (kind)
  {
  case kProgramKindARBVertex: gGL.glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), value); break;
  case kProgramKindARBFragment: gGL.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), value); break;
  case kProgramKindGLSL:
    switch (count)
    {
    case 1: gGL.glUniform1fvARB(index, 1, value); break;
    case 2: gGL.glUniform2fvARB(index, 1, value); break;
    case 3: gGL.glUniform3fvARB(index, 1, value); break;
    case 4: gGL.glUniform4fvARB(index, 1, value); break;
    default: break;
    }
    break;
  default: break;
  }
}

void SetMatrixParamGL(int kind, int index, const float* m)
{
  if (kind == kProgramKindARBVertex || kind == kProgramKindARBFragment)
  {
    const GLenum target = kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    // m is column-major and an ARB program takes rows, so row r collects m[r], m[4 + r], m[8 + r]
    // and m[12 + r] and goes to index + r. Row 1 is m[1], m[5], m[9], m[13] at index + 1. GLSL
    // takes the same floats in one call without transposing.
    for (int r = 0; r < 4; ++r)
      gGL.glProgramLocalParameter4fARB(target, GLuint(index + r), m[r], m[4 + r], m[8 + r], m[12 + r]);
  }
  else if (kind == kProgramKindGLSL)
    gGL.glUniformMatrix4fvARB(index, 1, GL_FALSE, m);
}

GLenum ArbTarget(int stage) { return stage == 1 ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB; }
}

// First half of setting shaders: the fog variants are requested, their values written into two
// buffers, and everything is passed on. Both halves choose the list by m_FogParams.mode, so the
// layout written here is the one SetShadersOnRenderThread reads; the mode must not change in
// between.
void GfxDeviceGL::SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props)
{
  const int fog = m_FogParams.mode;
  const int variant = std::max(fog, 0);
  const SubProgram* programs[2] = {vertex, fragment};
  GpuProgramParamList* lists[2] = {nullptr, nullptr};
  int sizes[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
  {
    if (programs[i] == nullptr || programs[i]->GetGpuProgram() == nullptr)
      continue;
    MakeFogProgramVariant(const_cast<SubProgram&>(*programs[i]), fog);
    lists[i] = &ParamsForFog(*programs[i], variant);
    lists[i]->EnsureSorted();
    sizes[i] = lists[i]->GetValueBufferSize();
  }
  ValueBuffer vertexValues(sizes[0]), fragmentValues(sizes[1]);
  uint8_t* buffers[2] = {vertexValues.data, fragmentValues.data};
  for (int i = 0; i < 2; ++i)
    if (lists[i] != nullptr && sizes[i] > 0 && buffers[i] != nullptr)
      lists[i]->WriteValues(props, buffers[i], buffers[i], nullptr, nullptr);
  SetShadersOnRenderThread(vertex, fragment, buffers[0], buffers[1]);
}

// The cached name has three meanings: -1 for unknown, 0 for no program, anything else for the
// bound GL name. A change of kind turns the old kind off before the new one is enabled; a change
// of name alone just binds. With no program given, an unknown stage is switched off both the GLSL
// and the ARB way, a known one in the way its kind needs, and 0 needs nothing.
void GfxDeviceGL::BindProgramForStage(int fog, int stage, const SubProgram* program)
{
  ProgramStageGL& s = m_State.stages[stage];
  GpuProgram* gpu = program != nullptr ? program->GetGpuProgram() : nullptr;
  if (gpu != nullptr)
  {
    const int kind = gpu->m_Kind;
    const int64_t name = kind == kProgramKindGLSL ? int64_t(static_cast<GlslProgramGL*>(gpu)->GetFogVariant(fog))
                                                  : int64_t(static_cast<ArbGpuProgramGL*>(gpu)->GetFogVariant(fog));
    if (kind != s.kind)
    {
      if (s.kind == kProgramKindGLSL)
        gGL.glUseProgramObjectARB(0);
      else if (s.kind == kProgramKindARBVertex || s.kind == kProgramKindARBFragment)
        gGL.glDisable(s.kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB);
      else
      {
        // A forgotten stage (an ARB program built behind the cache) may still have a GLSL
        // program in use, which would win over the ARB binding below.
        if (s.name == -1 && kind != kProgramKindGLSL && gGraphicsCaps.gl.hasGLSL)
          gGL.glUseProgramObjectARB(0);
        if (stage == 1 && gGraphicsCaps.hasVertexPrograms)
          gGL.glDisable(GL_VERTEX_PROGRAM_ARB);
        else if (stage == 2 && gGraphicsCaps.hasFragmentPrograms)
          gGL.glDisable(GL_FRAGMENT_PROGRAM_ARB);
      }
      if (kind == kProgramKindGLSL)
        gGL.glUseProgramObjectARB(GLhandleARB(name));
      else
      {
        const GLenum target = kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        gGL.glEnable(target);
        gGL.glBindProgramARB(target, GLuint(name));
      }
      s.kind = kind;
      s.name = name;
    }
    else if (name != s.name)
    {
      if (kind == kProgramKindGLSL)
        gGL.glUseProgramObjectARB(GLhandleARB(name));
      else
        gGL.glBindProgramARB(kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB, GLuint(name));
      s.name = name;
    }
  }
  else if (s.name != 0)
  {
    if (s.name == -1)
    {
      if (gGraphicsCaps.gl.hasGLSL)
        gGL.glUseProgramObjectARB(0);
      if ((stage == 1 && gGraphicsCaps.hasVertexPrograms) || (stage == 2 && gGraphicsCaps.hasFragmentPrograms))
        gGL.glDisable(ArbTarget(stage));
    }
    else if (s.kind == kProgramKindGLSL)
      gGL.glUseProgramObjectARB(0);
    else if (s.kind != -1)
      gGL.glDisable(s.kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB);
    s.kind = -1;
    s.name = 0;
  }
  s.program = program;
}

void GfxDeviceGL::SetShadersOnRenderThread(const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues,
                                           const uint8_t* fragmentValues)
{
  const int fog = m_FogParams.mode;
  const int variant = std::max(fog, 0);
  const bool glsl = vertex != nullptr && vertex->GetGpuProgram() != nullptr && vertex->GetGpuProgram()->m_Kind == kProgramKindGLSL;
  // Binding comes before the values: uniforms go to the program in use and ARB local parameters to
  // the one bound.
  BindProgramForStage(fog, 1, vertex);
  // A GLSL program covers both stages; the fragment stage's ARB binding stays.
  if (!glsl)
    BindProgramForStage(fog, 2, fragment);
  // For GLSL the fragment slot is emptied, so the values are applied once, through the vertex
  // entry, and the second stage is given no matrix table.
  const SubProgram* programs[2] = {vertex, glsl ? nullptr : fragment};
  const uint8_t* values[2] = {vertexValues, fragmentValues};
  for (int i = 0; i < 2; ++i)
  {
    const SubProgram* p = programs[i];
    if (p != nullptr && p->GetGpuProgram() != nullptr)
    {
      GpuProgramParamList& list = ParamsForFog(*p, variant);
      p->GetGpuProgram()->ApplyGpuProgram(list, values[i]);
      SetBuiltinMatrixParams(i + 1, &list.GetBuiltinMatrixParams());
    }
    else
      SetBuiltinMatrixParams(i + 1, nullptr);
  }
}

// Null tells the caller that the vertex stage has no attribute targets of its own, as with an ARB
// program, the fixed pipeline or a stage that was forgotten.
const ChannelTargetsGL* GfxDeviceGL::GetVertexProgramAttributes() const
{
  const ProgramStageGL& s = m_State.stages[1];
  if (s.kind != kProgramKindGLSL || s.program == nullptr || s.program->GetGpuProgram() == nullptr)
    return nullptr;
  return &static_cast<const GlslProgramGL*>(s.program->GetGpuProgram())->GetAttributeTargets();
}

// Forgets each stage found holding one of the program's variants before deleting it. GL may hand
// the same name out again, and a stale entry would then make BindProgramForStage skip the bind.
// Modes 0 to 3 match the entries of kFogModes, and a name of 0 is skipped, as it stands for no
// program. The second loop covers stages that point to the sub-program without a matching name.
void GfxDeviceGL::DestroySubProgram(SubProgram* subProgram)
{
  if (subProgram == nullptr)
    return;
  if (GpuProgram* gpu = subProgram->GetGpuProgram())
  {
    const bool glsl = gpu->m_Kind == kProgramKindGLSL;
    for (int mode = 0; mode < 4; ++mode)
    {
      const int64_t name = glsl ? int64_t(static_cast<GlslProgramGL*>(gpu)->GetProgramHandle(mode))
                                : int64_t(static_cast<ArbGpuProgramGL*>(gpu)->GetProgramName(mode));
      if (name == 0)
        continue;
      for (int stage = 1; stage <= (glsl ? 1 : 2); ++stage)
        if (m_State.stages[stage].name == name)
          ForgetProgramStage(stage);
    }
  }
  for (int stage = 1; stage <= 2; ++stage)
    if (m_State.stages[stage].program == subProgram)
      m_State.stages[stage].program = nullptr;
  delete subProgram;
}

// Sends what depends on the draw and not on the shader: the world matrix, its inverse and the
// pending property block. Runs after the shaders and the world matrix are set, and in immediate
// mode before glBegin. A gpuIndex below 0 means that the program doesn't take the matrix.
void GfxDeviceGL::BeforeDrawCall(bool)
{
  const ProgramStageGL* stages[2] = {&m_State.stages[1], &m_State.stages[2]};
  const BuiltinStateMatrixTable* tables[2] = {&GetBuiltinMatrixParams(1), &GetBuiltinMatrixParams(2)};
  const int variant = std::max(m_FogParams.mode, 0);
  // One GLSL program serves both stages: its uniform is sent once.
  const bool oneProgram = stages[0]->kind == kProgramKindGLSL && stages[1]->kind == kProgramKindGLSL && stages[0]->name == stages[1]->name;
  // The second stage skips an entry if it has the same program and the same location as the first,
  // which was sent a moment before. Different locations are both sent.
  auto sendsAgain = [&](int i, int entry) {
    return i == 1 && oneProgram && tables[0]->entries[entry].gpuIndex == tables[1]->entries[entry].gpuIndex;
  };
  for (int i = 0; i < 2; ++i)
  {
    const BuiltinStateMatrixTable::Entry& e = tables[i]->entries[kBuiltinStateMatrixObject2World];
    if (e.gpuIndex >= 0 && !sendsAgain(i, kBuiltinStateMatrixObject2World))
      SetMatrixParamGL(stages[i]->kind, e.gpuIndex, m_State.worldMatrix.GetPtr());
  }
  const BuiltinStateMatrixTable::Entry* inverse[2] = {&tables[0]->entries[kBuiltinStateMatrixWorld2Object],
                                                      &tables[1]->entries[kBuiltinStateMatrixWorld2Object]};
  if (inverse[0]->gpuIndex >= 0 || inverse[1]->gpuIndex >= 0)
  {
    Matrix4x4f world = m_State.worldMatrix;
    // In the scale mode the 3x3 part is multiplied by the w of the scale parameter before
    // inverting; the translation stays. If the matrix scales by 2 and w is 0.5, the part has scale
    // 1 and so has its inverse.
    if (m_State.normalization == kNormalizationScale)
    {
      const float scale = m_BuiltinParamValues.GetVectorParam(kBuiltinVectorScale).w;
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
          world.m_Data[c * 4 + r] *= scale;
    }
    Matrix4x4f worldToObject;
    InvertAffineMatrix(world, worldToObject);
    for (int i = 0; i < 2; ++i)
      if (inverse[i]->gpuIndex >= 0 && !sendsAgain(i, kBuiltinStateMatrixWorld2Object))
        SetMatrixParamGL(stages[i]->kind, inverse[i]->gpuIndex, worldToObject.GetPtr());
  }
  const MaterialPropertyBlock& pending = m_State.pendingProperties;
  const float* buffer = pending.GetBuffer();
  for (const MaterialPropertyBlock::Property& property : pending.GetProperties())
    for (int i = 0; i < 2; ++i)
    {
      const SubProgram* program = stages[i]->program;
      if (program == nullptr || program->GetGpuProgram() == nullptr)
        continue;
      // The bound variant's list: a fogged GLSL variant has its own locations.
      GpuProgramParamList& list = ParamsForFog(*program, variant);
      list.EnsureSorted();
      const float* values = buffer + property.offset;
      if (property.rows == 1)
      {
        const GpuProgramParamList::ValueParameter* p = list.FindVectorParam(property.nameID);
        if (p == nullptr)
          continue;
        // The columns given are sent, the rest padded with zeros.
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Two columns with 5 and 6 give 5, 6, 0, 0: GLSL receives the two through glUniform2fvARB,
        // an ARB program all four.
        std::memcpy(v, values, sizeof(float) * std::min<size_t>(property.cols, 4));
        SetVectorParamGL(stages[i]->kind, p->index, property.cols, v);
      }
      else if (property.rows == 4)
      {
        const GpuProgramParamList::ValueParameter* p = list.FindMatrixParam(property.nameID);
        if (p != nullptr)
          SetMatrixParamGL(stages[i]->kind, p->index, values);
      }
    }
  // The block is sent for one draw: the next one starts without it unless SetGpuProgramParameters
  // is called again. Uniforms already sent keep their values in the program.
  m_State.pendingProperties.Clear();
}

// ---------------------------------------------------------------- lights and fog

void GfxDeviceGL::DisableLights(int startIndex)
{
  // Switches off the lights from startIndex up, bounded by the 8 cached lights and the driver's
  // limit. The four built-in light colours are zeroed even when the GL light was off already: a
  // startIndex of 2 clears colours 2 and 3. Their positions and attenuations stay, as a black
  // light adds nothing.
  const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const int count = std::min(gGraphicsCaps.maxLights, 8);
  for (int i = std::max(startIndex, 0); i < count; ++i)
  {
    if (m_State.lights[i].enabled == 0)
      continue;
    gGL.glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
    gGL.glDisable(GL_LIGHT0 + i);
    m_State.lights[i].enabled = 0;
  }
  for (int i = std::max(startIndex, 0); i <= 3; ++i)
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// GL multiplies GL_POSITION and GL_SPOT_DIRECTION by the modelview matrix current at the call, so
// lights are set while just the view is loaded, after SetViewMatrix and before SetWorldMatrix. The
// built-in parameters are worked out from viewMatrix and don't depend on that. Indices outside 0
// to 7 are ignored, and those above 3 reach GL but not the parameters.
void GfxDeviceGL::SetLight(int index, const GfxVertexLight& light)
{
  if (index < 0 || index >= 8)
    return;
  LightStateGL& state = m_State.lights[index];
  const GLenum name = GL_LIGHT0 + index;
  if (state.enabled != 1)
  {
    gGL.glEnable(name);
    state.enabled = 1;
  }
  const Vector4f& p = light.position;
  // A directional light's xyz is where it travels; GL wants where it comes from.
  const float position[4] = {p.w == 0.0f ? -p.x : p.x, p.w == 0.0f ? -p.y : p.y, p.w == 0.0f ? -p.z : p.z, p.w};
  gGL.glLightfv(name, GL_POSITION, position);
  if (light.spotAngle != -1.0f)
    gGL.glLightfv(name, GL_SPOT_DIRECTION, &light.spotDirection.x);
  const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  gGL.glLightfv(name, GL_DIFFUSE, &light.color.x);
  gGL.glLightfv(name, GL_SPECULAR, &light.color.x);
  gGL.glLightfv(name, GL_AMBIENT, black);
  // GL divides the light by constant + linear * d + quadratic * d * d. With constant 1 and
  // quadratic 0.25, a distance of 2 gives 1 + 0.25 * 4 = 2, so half the light. The linear term
  // isn't set here.
  if (light.quadraticAttenuation != state.attenQuad)
  {
    gGL.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
    gGL.glLightf(name, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    state.attenQuad = light.quadraticAttenuation;
  }
  if (light.spotAngle != state.spotAngle)
  {
    // -1 stands for a light that is no spot, and 180 is GL's value for that. Otherwise GL wants
    // the half angle: 60 gives a cutoff of 30 and an exponent of 18 - 6 = 12, so wide cones are
    // less concentrated than narrow ones.
    if (light.spotAngle == -1.0f)
      gGL.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
    else
    {
      gGL.glLightf(name, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
      gGL.glLightf(name, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
    }
    state.spotAngle = light.spotAngle;
  }
  if (index > 3)
    return;
  const Matrix4x4f& view = m_State.viewMatrix;
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + index, light.color);
  Vector4f eyePosition;
  // A directional light is rotated by the view and negated, with w 0, so that it points toward the
  // light as GL_POSITION does; other lights are moved as points with w 1.
  if (light.type == 1)
  {
    const Vector3f direction = view.MultiplyVector3(Vector3f(p.x, p.y, p.z));
    eyePosition = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
  }
  else
    eyePosition = Vector4f(view.MultiplyPoint3(Vector3f(p.x, p.y, p.z)), 1.0f);
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightPosition0 + index, eyePosition);
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightAtten0 + index, Vector4f(1.0f, 0.0f, light.quadraticAttenuation, 0.0f));
}

void GfxDeviceGL::SetAmbient(const float color[4])
{
  if (SameColor(color, m_State.ambient))
    return;
  gGL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
  CopyColor(m_State.ambient, color);
}

// Sends the values that changed; a NaN counts as changed and is sent again. The mode also picks
// the program variant in SetShaders and the parameter list in BeforeDrawCall, so a program bound
// earlier keeps its old variant until the shaders are set again.
void GfxDeviceGL::EnableFog(const GfxFogParams& fog)
{
  // Mode 0 is "no fog": fogging everything linearly would be the opposite.
  if (fog.mode <= kFogDisabled || fog.mode >= kFogModeCount)
  {
    DisableFog();
    return;
  }
  if (fog.mode != m_FogParams.mode)
  {
    gGL.glFogi(GL_FOG_MODE, GLint(kFogModes[fog.mode]));
    gGL.glEnable(GL_FOG);
    m_FogParams.mode = fog.mode;
  }
  if (!(fog.start == m_FogParams.start))
  {
    gGL.glFogf(GL_FOG_START, fog.start);
    m_FogParams.start = fog.start;
  }
  if (!(fog.end == m_FogParams.end))
  {
    gGL.glFogf(GL_FOG_END, fog.end);
    m_FogParams.end = fog.end;
  }
  if (!(fog.density == m_FogParams.density))
  {
    gGL.glFogf(GL_FOG_DENSITY, fog.density);
    m_FogParams.density = fog.density;
  }
  if (!SameColor(&fog.color.x, &m_FogParams.color.x))
  {
    gGL.glFogfv(GL_FOG_COLOR, &fog.color.x);
    m_FogParams.color = fog.color;
  }
}

void GfxDeviceGL::DisableFog()
{
  if (m_FogParams.mode == kFogDisabled)
    return;
  // Programs can read the fog density from GL whether GL_FOG is on or not, so it is zeroed as
  // well. Recording the 0 makes EnableFog send a non-zero density again.
  gGL.glFogf(GL_FOG_DENSITY, 0.0f);
  gGL.glDisable(GL_FOG);
  m_FogParams.mode = kFogDisabled;
  m_FogParams.density = 0.0f;
}

// ---------------------------------------------------------------- buffers

VBO* GfxDeviceGL::CreateVBO()
{
  VBO* vbo = gGraphicsCaps.gl.hasVBO ? static_cast<VBO*>(new ArbBufferVBO()) : static_cast<VBO*>(new ClientMemoryVBO());
  RegisterVBO(*vbo);
  return vbo;
}

DynamicVBO& GfxDeviceGL::GetDynamicVBO()
{
  if (m_DynamicVBO == nullptr)
    m_DynamicVBO = new ClientMemoryDynamicVBO();
  return *m_DynamicVBO;
}

// ---------------------------------------------------------------- render surfaces

namespace
{
RenderSurfaceGL* SurfaceGL(RenderSurfaceHandle handle) { return reinterpret_cast<RenderSurfaceGL*>(handle); }
RenderSurfaceHandle Handle(RenderSurfaceGL* surface) { return reinterpret_cast<RenderSurfaceHandle>(surface); }
}

GLuint GfxDeviceGL::GetFramebuffer()
{
  // One framebuffer object serves the device. It is made on first need, and 0 is returned when the
  // driver has no render to texture.
  if (m_State.framebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
    gGL.glGenFramebuffersEXT(1, &m_State.framebuffer);
  return m_State.framebuffer;
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags)
{
  GetFramebuffer();
  RenderSurfaceGL* surface = CreateRenderColorSurfaceGL(*this, texture, width, height, colorFormat, createFlags);
  // The surface's bytes are added here and taken off again in DestroyRenderSurface. Together with
  // m_TextureBytes they make the usedKB that UploadTexture2D passes on.
  if (surface != nullptr)
    m_RenderTextureBytes += surface->bytes;
  return Handle(surface);
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t)
{
  GetFramebuffer();
  RenderSurfaceGL* surface = CreateRenderDepthSurfaceGL(*this, texture, width, height, depthFormat);
  if (surface != nullptr)
    m_RenderTextureBytes += surface->bytes;
  return Handle(surface);
}

void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
  RenderSurfaceGL* surface = SurfaceGL(handle);
  if (surface == nullptr)
    return;
  // Read before the surface is destroyed. The caller's handle is nulled, and activating the main
  // context afterwards also invalidates the state cache, so later calls send their state afresh.
  m_RenderTextureBytes -= surface->bytes;
  DestroyRenderSurfaceGL(*this, surface);
  handle = nullptr;
  ActivateMainGraphicsContext();
}

bool GfxDeviceGL::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  RenderSurfaceGL* surfaces[4] = {};
  count = std::clamp(count, 0, 4);
  for (int i = 0; i < count; ++i)
    surfaces[i] = colors != nullptr ? SurfaceGL(colors[i]) : nullptr;
  const bool hadColor = ActiveRenderTargetHasColor();
  const bool changed = SetRenderTargetsGL(*this, count, surfaces, SurfaceGL(depth), faceAndMip, GetFramebuffer());
  if (changed)
    m_ActiveRenderSurface = count > 0 ? colors[0] : nullptr;
  // The colour mask follows the target: the next blend state is sent again.
  if (hadColor != ActiveRenderTargetHasColor())
    m_State.currentBlend = nullptr;
  return changed;
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index)
{
  return index >= 0 && index < 4 ? Handle(GetActiveRenderTargetsGL().colors[index]) : nullptr;
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface() { return Handle(GetActiveRenderTargetsGL().depth); }

void GfxDeviceGL::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                                  int mipCount, uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace)
{
  TextureUploadGL upload;
  upload.texture = texture;
  upload.dimension = dimension;
  upload.data = data;
  upload.dataSize = dataSize;
  upload.width = width;
  upload.height = height;
  upload.format = format;
  upload.mipCount = mipCount;
  upload.replace = (uploadFlags & 1) != 0;
  upload.skipLevels = skipMipLevels;
  upload.usageMode = usageMode;
  upload.colorSpace = colorSpace;
  upload.usedKB = int((m_RenderTextureBytes + m_TextureBytes) / 1024);
  const uint32_t bytes = UploadTexture2DGL(*this, upload);
  // A result of 0 leaves the totals alone. Otherwise the difference is added, so uploading again
  // doesn't count twice: 4096 held and 1024 new adds -3072, and the entry becomes 1024. A texture
  // seen for the first time starts with an entry of 0.
  if (bytes != 0)
  {
    int64_t& held = m_TextureSizes[texture];
    m_TextureBytes += int64_t(bytes) - held;
    held = bytes;
  }
}

void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x, int y, int width, int height,
                                         int format, int)
{
  UploadTextureSubData2DGL(*this, texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGL::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                                    int mipCount, uint8_t, int colorSpace)
{
  UploadTextureCubeGL(*this, texture, data, dataSize, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGL::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                                  int mipCount, uint8_t)
{
  UploadTexture3DGL(*this, texture, data, dataSize, width, height, depth, format, mipCount);
}

// ---------------------------------------------------------------- frames

void GfxDeviceGL::BeginFrame() {}
void GfxDeviceGL::EndFrame() {}
bool GfxDeviceGL::IsReadyToBeginFrame() { return true; }
void GfxDeviceGL::PresentFrame() { PresentGraphicsContext(GetMainGraphicsContext()); }
bool GfxDeviceGL::IsValidState() { return true; }
void GfxDeviceGL::FinishRendering() { gGL.glFinish(); }

// ---------------------------------------------------------------- immediate mode

void GfxDeviceGL::ImmediateVertex(float x, float y, float z)
{
  gGL.glVertex3f(x, y, z);
  ++m_State.immediateVertices;
}

void GfxDeviceGL::ImmediateNormal(float x, float y, float z) { gGL.glNormal3f(x, y, z); }
void GfxDeviceGL::ImmediateColor(float r, float g, float b, float a) { gGL.glColor4f(r, g, b, a); }

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
  if (!gGraphicsCaps.hasMultiTexture)
  {
    gGL.glTexCoord3f(x, y, z);
    return;
  }
  // Sets whose unit generates its coordinates keep theirs.
  for (int i = gGraphicsCaps.maxTexCoords - 1; i >= 0; --i)
    if (i >= 16 || m_State.units[i].texGen <= 0)
      gGL.glMultiTexCoord3fARB(GL_TEXTURE0 + i, x, y, z);
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (gGraphicsCaps.hasMultiTexture)
    gGL.glMultiTexCoord3fARB(GL_TEXTURE0 + unit, x, y, z);
}

void GfxDeviceGL::ImmediateBegin(int primitiveType)
{
  // Immediate mode sends its attributes one by one: no array may feed it.
  BindNoBufferObjectsGL();
  // Parameters have to go out before glBegin, since between glBegin and glEnd GL accepts little
  // more than vertex attributes.
  BeforeDrawCall(true);
  m_State.immediateVertices = 0;
  m_State.immediatePrimitive = primitiveType;
  gGL.glBegin(Lookup(kPrimitives, primitiveType));
}

void GfxDeviceGL::ImmediateEnd()
{
  gGL.glEnd();
  const int n = m_State.immediateVertices;
  const GfxPrimitiveType type = GfxPrimitiveType(m_State.immediatePrimitive);
  // A strip below 3 vertices makes nothing, not a negative count.
  const int count = CountPrimitives(type, n);
  if (m_Stats.collecting && type != kPrimitiveLineStrip)
  {
    ++m_Stats.drawCalls;
    m_Stats.triangles += count;
    m_Stats.primitives += count;
    m_Stats.vertices += n;
  }
}

// ---------------------------------------------------------------- read-back

bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
  // Rows are packed without padding, so rgba32 must hold width * height * 4 bytes: 24 for 3 by 2.
  // The first row is the bottom one, as GL counts y upward.
  gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return true;
}

bool GfxDeviceGL::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  return ReadbackImageGL(image, left, bottom, width, height, destX, destY);
}
void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
  GrabIntoRenderTextureGL(*this, SurfaceGL(color), x, y, width, height);
}

bool GfxDeviceGL::IsPositionRequiredForTexGen() { return false; }
bool GfxDeviceGL::IsPositionRequiredForTexGenUnit(int) { return false; }
bool GfxDeviceGL::IsNormalRequiredForTexGen() { return false; }
bool GfxDeviceGL::IsNormalRequiredForTexGenUnit(int) { return false; }
