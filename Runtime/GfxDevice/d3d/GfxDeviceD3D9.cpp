/*
 * Carries out the engine's device calls on Direct3D 9 and records what the device was last told,
 * so that repeated states cost few calls. State setters compare with that record and send
 * differences; fixed-function settings, shader constants and the world and view matrices are only
 * stored until BeforeDrawCall applies them. InvalidateState fills the record with values that
 * normal requests do not equal, which is needed once the device's real state is unknown, as after
 * a reset. PresentFrame notices a lost device, and HandleInvalidState frees what has to go before
 * recovery and then invalidates the record.
 */
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
#include "Runtime/GfxDevice/d3d/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d/D3D9DynamicVBO.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include "Runtime/GfxDevice/d3d/VBOD3D9.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
// The engine's value is the index and the entry is the number sent to Direct3D 9: blend value 10
// is sent as 6. In the compare table entries 0 and 8 are both 8, so a disabled test compares like
// one that always passes.
const uint32_t kBlendTable[] = {1, 2, 9, 3, 10, 5, 4, 7, 8, 11, 6};
const uint32_t kBlendOpTable[] = {1, 2, 3, 4, 5};
const uint32_t kCompareTable[] = {8, 1, 2, 3, 4, 5, 6, 7, 8};
const uint32_t kStencilOpTable[] = {1, 2, 3, 4, 5, 6, 7, 8};

// A negative or too large value gives the fallback instead of a read outside the table. The counts
// passed by the four helpers below have to follow the table lengths when a table changes.
uint32_t Translate(const uint32_t* table, int count, int value, uint32_t fallback)
{
  return value >= 0 && value < count ? table[value] : fallback;
}
uint32_t BlendValue(int value) { return Translate(kBlendTable, 11, value, 2); }
uint32_t BlendOpValue(int value) { return Translate(kBlendOpTable, 5, value, 1); }
uint32_t CompareValue(int value) { return Translate(kCompareTable, 9, value, 8); }
uint32_t StencilOpValue(int value) { return Translate(kStencilOpTable, 8, value, 1); }

// Direct3D 9 takes float settings through a 32-bit integer argument and expects the float's bit
// pattern there, not its rounded value: 1.0f is sent as 0x3F800000.
uint32_t FloatBits(float value)
{
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

IDirect3DDevice9* Dev() { return GetD3DDevice(); }

// The value of SetNormalizationMode for which SendBuiltinMatrices corrects the scale itself.
constexpr int kNormalizationUniformScaleD3D9 = 2;

// Touches only the rotation and scale part, so translation and the last row stay as they were.
void ScaleUpper3x3(Matrix4x4f& matrix, float scale)
{
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row)
      matrix(row, column) *= scale;
}

Matrix4x4f Transposed(const Matrix4x4f& matrix)
{
  Matrix4x4f result = matrix;
  result.TransposeInPlace();
  return result;
}
}

// Uses the current device when no real one is registered, and returns null unless its renderer is
// Direct3D 9, which is what makes the cast below valid.
GfxDeviceD3D9* GetRealGfxDeviceD3D9()
{
  GfxDevice* real = GetRealGfxDevicePointer();
  if (real == nullptr)
    real = GetGfxDevicePointer();
  if (real == nullptr || real->GetRenderer() != kGfxRendererD3D9)
    return nullptr;
  return static_cast<GfxDeviceD3D9*>(real);
}

// The capabilities are read from the running Direct3D 9 and have to be filled before the device
// exists, since its methods consult gGraphicsCaps.
GfxDevice* CreateGfxDeviceD3D9(bool forceReference)
{
  if (!InitializeD3D9(forceReference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL))
    return nullptr;
  FillGraphicsCapsD3D9();
  return new GfxDeviceD3D9();
}

// The matrices get their start values here because InvalidateState, called last, does not reset
// them. The replaced program factories are kept for the destructor to put back.
GfxDeviceD3D9::GfxDeviceD3D9()
{
  m_Renderer = kGfxRendererD3D9;
  m_UsesOpenGLConventions = false;
  m_UsesHalfTexelOffset = true;
  m_MaxBufferedFrames = 1;
  m_World.ResetToIdentity();
  m_View.ResetToIdentity();
  m_Projection.ResetToIdentity();
  m_DeviceProjection.ResetToIdentity();
  m_WorldView.ResetToIdentity();
  for (Matrix4x4f& given : m_GivenTextureMatrices)
    given.ResetToIdentity();
  m_PreviousFactories[0] = SetGpuProgramFactory(kGpuProgramD3D9Vertex, CreateVertexProgramD3D9);
  m_PreviousFactories[1] = SetGpuProgramFactory(kGpuProgramD3D9Pixel, CreatePixelProgramD3D9);
  InvalidateState();
}

// The order matters: listeners are told while the device pointer still works, then everything made
// from the device is released, and the device and Direct3D 9 itself go last.
GfxDeviceD3D9::~GfxDeviceD3D9()
{
  const GfxDeviceListeners& listeners = GetGfxDeviceListeners();
  if (listeners.deviceEvent != nullptr)
    listeners.deviceEvent(GetD3DDevice(), 1, 1);
  SetGpuProgramFactory(kGpuProgramD3D9Vertex, m_PreviousFactories[0]);
  SetGpuProgramFactory(kGpuProgramD3D9Pixel, m_PreviousFactories[1]);
  ReleaseFrameQueries();
  ReleaseImmediateMode();
  delete m_DynamicVBOD3D9;
  m_DynamicVBOD3D9 = nullptr;
  ReleaseSharedCustomIndexBuffer();
  ReleaseFixedFunctionShaders();
  ReleaseCombinerShaderCache();
  ReleaseVertexDeclarations();
  m_Textures.ReleaseAll();
  CleanupD3DDevice();
  CleanupD3D9();
}

// Drops the record of the device's state so that the next setters cannot take their calls for
// repeats. Matrices, viewport and the wanted fixed-function state are kept. Device calls are left
// out while the device is lost, but the record is reset all the same.
void GfxDeviceD3D9::InvalidateState()
{
  ResetImmediateMode();
  m_FogMode = -1;
  for (float& channel : m_FogColor)
    channel = -1.0f;
  m_FogStart = m_FogEnd = m_FogDensity = -1.0f;
  m_DepthFunc = m_DepthWrite = -1;
  // Every lane becomes 255, which no translated blend value reaches, so each lane a state needs
  // will count as changed.
  m_BlendLanes = ~0ull;
  m_AlphaFunc = -1;
  m_AlphaRef = -1.0f;
  m_CullMode = -1;
  m_CullValue = 0x7FFFFFFF;
  m_DepthBias = m_SlopeDepthBias = -1000.0f;
  m_ColorWriteMask = -1;
  m_StencilRef = -1;
  m_ScissorState = -1;
  m_PixelShaderBound = false;
  m_VertexShader = nullptr;
  m_PixelShader = nullptr;
  m_VertexBuiltins = m_PixelBuiltins = nullptr;
  m_VertexParams = m_PixelParams = nullptr;
  // Texture -1 means unknown, whereas 0 means nothing is bound. A unit at -1 therefore lets even a
  // request for texture 0 through.
  for (TextureUnit& unit : m_TextureUnits)
    unit = TextureUnit{-1, 1000000.0f};
  if (Dev() != nullptr && !m_DeviceLost)
  {
    Dev()->SetVertexShader(nullptr);
    Dev()->SetPixelShader(nullptr);
    // m_CullMode is -1 at this point, so this only rebuilds the table. The cull state itself goes
    // out with the next SetRasterState.
    UpdateCullTable();
    if (IsD3D9MixedVertexProcessing())
      Dev()->SetSoftwareVertexProcessing(0);
    Dev()->SetRenderState(D3DRS_LOCALVIEWER, 1);
  }
  // The flag has to agree with the hardware mode set above, because BeforeDrawCall sends a mode
  // only when the wish differs from this flag.
  m_SoftwareVPOn = false;
  m_SoftwareVPRequests = 0;
  m_VertexConstants.Invalidate();
  m_PixelConstants.Invalidate();
  // The key and the block keep what was asked for; the device's side starts over.
  m_FFApplied.Invalidate();
  m_FFState.resetPending = true;
  m_FFModeIsShader = -1;
  m_LastCombinerId = 0;
  m_AppliedCombiners = nullptr;
  m_CurrentBlend = nullptr;
  m_CurrentDepth = nullptr;
  m_CurrentStencil = nullptr;
  m_CurrentRaster = nullptr;
}

// Bit 1 asks for colour, 2 for depth and 4 for stencil. Direct3D 9 fails the whole call when depth
// or stencil is asked of a target that has none, so those bits are removed first and the colour
// clear still happens.
void GfxDeviceD3D9::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  if (Dev() == nullptr)
    return;
  if (!IsD3D9CurrentTargetWithDepth())
    clearFlags &= ~6u;
  if (m_ActiveColors[0] != nullptr && !m_ActiveColors[0]->color)
    clearFlags &= ~1u;
  uint32_t flags = 0;
  if (clearFlags & 1)
    flags |= D3DCLEAR_TARGET;
  if (clearFlags & 2)
    flags |= D3DCLEAR_ZBUFFER;
  // The format is the one SetRenderTargets recorded for the bound depth surface. A format without
  // stencil bits drops the stencil part only.
  if ((clearFlags & 4) && GetD3D9StencilBits(GetD3D9CurrentDepthFormat()) > 0)
    flags |= D3DCLEAR_STENCIL;
  Dev()->Clear(0, nullptr, flags, ColorToD3DColor(color), depth, uint32_t(stencil));
}

// Each of the three flags reverses the winding of front faces, so only an odd number of them swaps
// the two cull directions. A mirrored object drawn with an inverted projection has two flips and
// culls as usual. If the entry of the current mode changes, it is sent at once, without waiting
// for a new raster state.
void GfxDeviceD3D9::UpdateCullTable()
{
  int flips = int(m_OddNegativeScale) + int(m_UserBackface) + int(m_InvertProjection);
  bool odd = (flips & 1) != 0;
  m_CullTable[1] = odd ? D3DCULL_CCW : D3DCULL_CW;
  m_CullTable[2] = odd ? D3DCULL_CW : D3DCULL_CCW;
  if (m_CullMode >= 0 && m_CullMode < 3 && m_CullTable[m_CullMode] != m_CullValue && Dev() != nullptr)
  {
    m_CullValue = m_CullTable[m_CullMode];
    Dev()->SetRenderState(D3DRS_CULLMODE, m_CullValue);
  }
}

// Matrices are stored by columns, so elements 8 to 11 are the column multiplied by view-space z.
// Negating it gives the projection for a view space whose z points the other way. The change is
// made on a copy, because shaders use m_DeviceProjection as it is.
void GfxDeviceD3D9::SendProjection()
{
  if (Dev() == nullptr)
    return;
  Matrix4x4f sent = m_DeviceProjection;
  for (int i = 8; i < 12; ++i)
    sent[i] = -sent[i];
  Dev()->SetTransform(D3DTS_PROJECTION, sent.GetPtr());
}

// Negates the row in place, so a second toggle restores the matrix exactly with no new conversion.
// The cull table changes along with it, because a mirrored image reverses the winding. An
// unchanged flag has to return early, or the row would flip again.
void GfxDeviceD3D9::SetInvertProjectionMatrix(bool invert)
{
  if (invert == m_InvertProjection)
    return;
  m_InvertProjection = invert;
  UpdateCullTable();
  // The flip is of the whole second row: an off-centre projection has y terms in
  // elements 9 and 13 too, and a partial flip would move its image.
  for (int i = 1; i < 16; i += 4)
    m_DeviceProjection[i] = -m_DeviceProjection[i];
  m_MatrixDirty |= 4;
  ++m_TransformGeneration;
  SendProjection();
}

// Translates a description once and packs the result, so that SetBlendState can compare whole
// states with a few integer operations. Equal descriptions return the same pointer, which stays
// valid as the map grows and lets SetBlendState know a repeat by its address.
DeviceBlendState* GfxDeviceD3D9::CreateBlendState(const GfxBlendState& state)
{
  auto found = m_BlendStates.find(state);
  if (found != m_BlendStates.end())
    return &found->second;
  DeviceBlendStateD3D9 made;
  made.sourceState = state;
  // The engine's channel bits run opposite to Direct3D 9's: 8, 4, 2 and 1 become 1, 2, 4 and 8. A
  // mask of 14 becomes 7.
  uint32_t mask = 0;
  if (state.renderTargetWriteMask & 8)
    mask |= 1;
  if (state.renderTargetWriteMask & 4)
    mask |= 2;
  if (state.renderTargetWriteMask & 2)
    mask |= 4;
  if (state.renderTargetWriteMask & 1)
    mask |= 8;
  made.colorWriteMask = mask;
  made.alphaFunc = CompareValue(state.alphaTest);
  const uint32_t src = BlendValue(state.srcBlend), dst = BlendValue(state.dstBlend);
  const uint32_t srcAlpha = BlendValue(state.srcBlendAlpha), dstAlpha = BlendValue(state.dstBlendAlpha);
  const uint32_t op = BlendOpValue(state.blendOp), opAlpha = BlendOpValue(state.blendOpAlpha);
  // Source times one plus destination times zero leaves the source, so blending can be off,
  // provided that the alpha factors say the same.
  made.off = src == 2 && dst == 1 && srcAlpha == src && dstAlpha == dst;
  // One differing factor or operation is enough to need separate alpha blending.
  const bool separate = !(srcAlpha == src && dstAlpha == dst && opAlpha == op);
  using namespace BlendLanes;
  // The order has to match the lane numbers in BlendLanes, one byte per lane from the lowest.
  // Source 5, destination 10 and operation 0 for colour and alpha translate to 5, 6 and 1, which
  // gives the bytes 1, 5, 6, 1, 0, 5, 6, 1 and the packed value 0x0106050001060501.
  const uint32_t values[8] = {made.off ? 0u : 1u, src, dst, op, separate ? 1u : 0u, srcAlpha, dstAlpha, opAlpha};
  for (int lane = 0; lane < 8; ++lane)
    made.lanes |= uint64_t(values[lane]) << (8 * lane);
  return &m_BlendStates.emplace(state, made).first->second;
}

// The translated compare function is stored beside the engine's own value in sourceState:
// SetDepthState compares by the engine's value and sends the translated one.
DeviceDepthState* GfxDeviceD3D9::CreateDepthState(const GfxDepthState& state)
{
  auto found = m_DepthStates.find(state);
  if (found != m_DepthStates.end())
    return &found->second;
  DeviceDepthStateD3D9 made;
  made.sourceState = state;
  made.depthFunc = CompareValue(state.depthFunc);
  return &m_DepthStates.emplace(state, made).first->second;
}

// Front and back faces are translated separately, and SetStencilState sends the back set to the
// CCW states. Unknown functions and operations get the fallbacks of the helpers above.
DeviceStencilState* GfxDeviceD3D9::CreateStencilState(const GfxStencilState& state)
{
  auto found = m_StencilStates.find(state);
  if (found != m_StencilStates.end())
    return &found->second;
  DeviceStencilStateD3D9 made;
  made.sourceState = state;
  made.stencilFuncFront = CompareValue(state.stencilFuncFront);
  made.stencilFailOpFront = StencilOpValue(state.stencilFailOpFront);
  made.depthFailOpFront = StencilOpValue(state.stencilZFailOpFront);
  made.depthPassOpFront = StencilOpValue(state.stencilPassOpFront);
  made.stencilFuncBack = CompareValue(state.stencilFuncBack);
  made.stencilFailOpBack = StencilOpValue(state.stencilFailOpBack);
  made.depthFailOpBack = StencilOpValue(state.stencilZFailOpBack);
  made.depthPassOpBack = StencilOpValue(state.stencilPassOpBack);
  return &m_StencilStates.emplace(state, made).first->second;
}

DeviceRasterState* GfxDeviceD3D9::CreateRasterState(const GfxRasterState& state)
{
  auto found = m_RasterStates.find(state);
  if (found != m_RasterStates.end())
    return &found->second;
  DeviceRasterStateD3D9 made;
  made.sourceState = state;
  // A cull mode outside 0 to 2 becomes 0 here, because SetRasterState uses it as an index into
  // m_CullTable without another check.
  made.cull = state.cullMode >= 0 && state.cullMode < 3 ? state.cullMode : 0;
  made.depthBias = float(state.depthBias);
  return &m_RasterStates.emplace(state, made).first->second;
}

// Finds the lanes this state needs and, among them, those that differ from the device. The pointer
// comparison is a shortcut for exact repeats; SetRenderTargets clears m_CurrentBlend to defeat it,
// since the write mask also depends on the bound target. A null state is recorded and sends
// nothing.
void GfxDeviceD3D9::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
  if (state == m_CurrentBlend && alphaRef == m_AlphaRef)
    return;
  m_CurrentBlend = state;
  IDirect3DDevice9* dev = Dev();
  if (state == nullptr || dev == nullptr)
    return;
  const DeviceBlendStateD3D9& blend = *static_cast<const DeviceBlendStateD3D9*>(state);
  using namespace BlendLanes;
  // With blending off only the enable lane counts. Factors left on the device have no effect then,
  // and m_BlendLanes goes on recording them as they are, so the comparison is right when blending
  // comes back.
  uint64_t wanted = Byte(kEnable);
  if (!blend.off)
  {
    wanted |= kColorFactors;
    if (gGraphicsCaps.hasBlendOps)
      wanted |= Byte(kOp);
    if (gGraphicsCaps.hasSeparateAlphaBlend)
      wanted |= kAlphaGroup;
  }
  // The exclusive or leaves bits only in lanes that differ, and the mask then drops lanes that
  // this state does not need or the hardware does not support.
  const uint64_t changed = (blend.lanes ^ m_BlendLanes) & wanted;
  // A target marked as having no colour gets write mask 0, whatever the state asks for.
  const int mask = m_ActiveColors[0] == nullptr || m_ActiveColors[0]->color ? int(blend.colorWriteMask) : 0;
  const bool alphaTestSame = blend.sourceState.alphaTest == m_AlphaFunc && alphaRef == m_AlphaRef;
  // Switching blending on or off alone, the usual change between draws, is one call.
  if (changed != 0 && (changed & ~Byte(kEnable)) == 0 && mask == m_ColorWriteMask && alphaTestSame)
  {
    // Applying the difference turns the recorded enable lane into the new one: a recorded 1 with
    // difference 1 becomes 0. The other lanes have no bits in the difference and stay.
    m_BlendLanes ^= changed;
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, Get(blend.lanes, kEnable));
    return;
  }
  SendBlendStates(dev, blend, alphaRef, mask, wanted, changed);
}

// The path for anything beyond a lone enable switch. Write mask, blend lanes and alpha test are
// checked one by one, since any of them may be the reason for the call. The caller computes
// changed as a part of wanted: the first decides what is sent, the second what is recorded.
void GfxDeviceD3D9::SendBlendStates(IDirect3DDevice9* dev, const DeviceBlendStateD3D9& blend, float alphaRef, int mask, uint64_t wanted, uint64_t changed)
{
  if (mask != m_ColorWriteMask)
  {
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, uint32_t(mask));
    m_ColorWriteMask = mask;
  }
  // Only the lanes that differ from what was sent go out, in the order Direct3D 9's
  // states depend on each other: factors, operation, the alpha group, then the enable.
  using namespace BlendLanes;
  const uint64_t lanes = blend.lanes;
  if (changed != 0)
  {
    if (changed & kColorFactors)
    {
      dev->SetRenderState(D3DRS_SRCBLEND, Get(lanes, kSrc));
      dev->SetRenderState(D3DRS_DESTBLEND, Get(lanes, kDst));
    }
    if (changed & Byte(kOp))
      dev->SetRenderState(D3DRS_BLENDOP, Get(lanes, kOp));
    // A change in one lane sends the whole alpha group, because the lanes share one test. The
    // alpha operation goes along only where blend operations are supported.
    if (changed & kAlphaGroup)
    {
      dev->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, Get(lanes, kSeparate));
      dev->SetRenderState(D3DRS_SRCBLENDALPHA, Get(lanes, kSrcAlpha));
      dev->SetRenderState(D3DRS_DESTBLENDALPHA, Get(lanes, kDstAlpha));
      if (gGraphicsCaps.hasBlendOps)
        dev->SetRenderState(D3DRS_BLENDOPALPHA, Get(lanes, kOpAlpha));
    }
    if (changed & Byte(kEnable))
      dev->SetRenderState(D3DRS_ALPHABLENDENABLE, Get(lanes, kEnable));
    // Only wanted lanes take the new values. Recording the others would claim states that were
    // never sent, and a later state that needs them would wrongly be skipped.
    m_BlendLanes = (m_BlendLanes & ~wanted) | (lanes & wanted);
  }
  const int alphaTest = blend.sourceState.alphaTest;
  if (alphaTest == m_AlphaFunc && alphaRef == m_AlphaRef)
    return;
  // With the test off, neither function nor reference is sent. Turning it on again changes the
  // recorded function from 0 to something else, so both go out at that time.
  if (alphaTest == 0)
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  else
  {
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    dev->SetRenderState(D3DRS_ALPHAFUNC, blend.alphaFunc);
    // The reference is scaled to 255 and loses its fraction: 0.5 becomes 127.
    dev->SetRenderState(D3DRS_ALPHAREF, uint32_t(int(alphaRef * 255.0f)));
  }
  m_AlphaFunc = alphaTest;
  m_AlphaRef = alphaRef;
}

// Compare function and write flag are checked separately, so a state that differs in one of them
// costs one call. The record holds the engine's compare value; 0 and 8 count as different although
// both are sent as 8, which costs no more than a spare call.
void GfxDeviceD3D9::SetDepthState(const DeviceDepthState* state)
{
  if (state == m_CurrentDepth)
    return;
  m_CurrentDepth = state;
  IDirect3DDevice9* const dev = Dev();
  if (state == nullptr || dev == nullptr)
    return;
  const DeviceDepthStateD3D9& depth = *static_cast<const DeviceDepthStateD3D9*>(state);
  if (depth.sourceState.depthFunc != m_DepthFunc)
  {
    dev->SetRenderState(D3DRS_ZFUNC, depth.depthFunc);
    m_DepthFunc = depth.sourceState.depthFunc;
  }
  int write = depth.sourceState.depthWrite ? 1 : 0;
  if (write != m_DepthWrite)
  {
    dev->SetRenderState(D3DRS_ZWRITEENABLE, uint32_t(write));
    m_DepthWrite = write;
  }
}

// Sends the whole set whenever the state or the reference changes, without comparing single
// values. Two-sided mode is always on, so counterclockwise triangles read the CCW states even when
// both sides are alike. A null state is remembered but leaves the device and the recorded
// reference as they were.
void GfxDeviceD3D9::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  if (state == m_CurrentStencil && stencilRef == m_StencilRef)
    return;
  m_CurrentStencil = state;
  if (state == nullptr || Dev() == nullptr)
    return;
  const DeviceStencilStateD3D9& stencil = *static_cast<const DeviceStencilStateD3D9*>(state);
  const GfxStencilState& desc = stencil.sourceState;
  IDirect3DDevice9* dev = Dev();
  dev->SetRenderState(D3DRS_STENCILENABLE, desc.stencilEnable ? 1 : 0);
  dev->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
  dev->SetRenderState(D3DRS_STENCILMASK, desc.readMask);
  dev->SetRenderState(D3DRS_STENCILWRITEMASK, desc.writeMask);
  dev->SetRenderState(D3DRS_STENCILFUNC, stencil.stencilFuncFront);
  dev->SetRenderState(D3DRS_STENCILFAIL, stencil.stencilFailOpFront);
  dev->SetRenderState(D3DRS_STENCILZFAIL, stencil.depthFailOpFront);
  dev->SetRenderState(D3DRS_STENCILPASS, stencil.depthPassOpFront);
  dev->SetRenderState(D3DRS_CCW_STENCILFUNC, stencil.stencilFuncBack);
  dev->SetRenderState(D3DRS_CCW_STENCILFAIL, stencil.stencilFailOpBack);
  dev->SetRenderState(D3DRS_CCW_STENCILZFAIL, stencil.depthFailOpBack);
  dev->SetRenderState(D3DRS_CCW_STENCILPASS, stencil.depthPassOpBack);
  dev->SetRenderState(D3DRS_STENCILREF, uint32_t(stencilRef));
  m_StencilRef = stencilRef;
}

// The mode is kept beside the value sent, because UpdateCullTable needs it to send the other
// direction when the winding flips later. There is no early return for the same pointer; the
// comparisons by value keep a repeat from reaching the device.
void GfxDeviceD3D9::SetRasterState(const DeviceRasterState* state)
{
  m_CurrentRaster = state;
  IDirect3DDevice9* const dev = Dev();
  if (state == nullptr || dev == nullptr)
    return;
  const DeviceRasterStateD3D9& raster = *static_cast<const DeviceRasterStateD3D9*>(state);
  m_CullMode = raster.cull;
  const uint32_t cullValue = m_CullTable[raster.cull];
  if (raster.depthBias != m_DepthBias || raster.sourceState.slopeScaledDepthBias != m_SlopeDepthBias)
  {
    SendRasterStates(dev, raster, cullValue);
    return;
  }
  // The usual change between draws: the cull mode alone, one call.
  if (cullValue != m_CullValue)
  {
    m_CullValue = cullValue;
    dev->SetRenderState(D3DRS_CULLMODE, cullValue);
  }
}

// Both bias values are recorded even when the hardware lacks one of them. Otherwise the comparison
// in SetRasterState would fail each time and lead back here on every call.
void GfxDeviceD3D9::SendRasterStates(IDirect3DDevice9* dev, const DeviceRasterStateD3D9& raster, uint32_t cullValue)
{
  if (cullValue != m_CullValue)
  {
    m_CullValue = cullValue;
    dev->SetRenderState(D3DRS_CULLMODE, cullValue);
  }
  const float bias = raster.depthBias, slope = raster.sourceState.slopeScaledDepthBias;
  m_DepthBias = bias;
  m_SlopeDepthBias = slope;
  uint32_t rasterCaps = gGraphicsCaps.d3d.d3dCaps.RasterCaps;
  if (rasterCaps & D3DPRASTERCAPS_DEPTHBIAS)
    dev->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(bias * 0.00000144f));
  if (rasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS)
    dev->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slope));
}

void GfxDeviceD3D9::SetSRGBWrite(bool enable)
{
  if (Dev() != nullptr)
    Dev()->SetRenderState(D3DRS_SRGBWRITEENABLE, enable ? 1 : 0);
}

// SetSRGBWrite keeps no record, so the device itself is asked. Without a device the value stays 0
// and the answer is false.
bool GfxDeviceD3D9::GetSRGBWrite()
{
  uint32_t value = 0;
  if (Dev() != nullptr)
    Dev()->GetRenderState(D3DRS_SRGBWRITEENABLE, &value);
  return value == 1;
}

void GfxDeviceD3D9::SetUserBackfaceMode(bool flip)
{
  if (flip == m_UserBackface)
    return;
  m_UserBackface = flip;
  UpdateCullTable();
}

// The key has a single bit for normalization, set by mode 4 alone; the mode itself goes to
// m_FFState. An odd number of negative scale axes mirrors the object, which matters for culling
// only and so leads to the cull table.
void GfxDeviceD3D9::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  if (normalization != m_NormalizationMode)
  {
    m_NormalizationMode = normalization;
    m_FFState.normalizationMode = normalization;
    m_FFKey = FixedFunctionKey::WithBit(m_FFKey, FixedFunctionKey::kNormalize, normalization == 4);
  }
  if (oddNegativeScale != m_OddNegativeScale)
  {
    m_OddNegativeScale = oddNegativeScale;
    UpdateCullTable();
  }
}

// Nothing is sent here. The dirty bit makes UpdateWorldView multiply again, and the raised
// generation number lets the repeat check in BeforeDrawCall see that the transforms changed.
void GfxDeviceD3D9::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  m_MatrixDirty |= 1;
  ++m_TransformGeneration;
}

// Leaves the world matrix at identity, so the view has to be set before the world. The call to
// SetWorldMatrix also raises the generation, which covers the view change.
void GfxDeviceD3D9::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_View = matrix;
  m_MatrixDirty |= 2;
  Matrix4x4f identity;
  identity.ResetToIdentity();
  SetWorldMatrix(identity);
}

// m_Projection keeps the caller's matrix for the getter. The device copy is built with the current
// inversion flag, so an inversion set earlier survives a new projection.
void GfxDeviceD3D9::SetProjectionMatrix(const Matrix4x4f& matrix, bool)
{
  m_Projection = matrix;
  m_DeviceProjection = matrix;
  MakeGPUProjectionMatrix(m_DeviceProjection, m_UsesOpenGLConventions, m_InvertProjection);
  SendProjection();
  m_MatrixDirty |= 4;
  ++m_TransformGeneration;
}

// Computes view times world only when one of them changed. Code that reads m_WorldView directly
// has to call this first, as BeforeDrawCall does for the steps that follow it.
void GfxDeviceD3D9::UpdateWorldView()
{
  if (m_MatrixDirty & 3)
  {
    m_WorldView = m_View;
    m_WorldView.MultiplyInPlace(m_World);
    m_MatrixDirty &= ~3u;
  }
}

void GfxDeviceD3D9::GetWorldViewMatrix(Matrix4x4f& out)
{
  UpdateWorldView();
  out = m_WorldView;
}

void GfxDeviceD3D9::SetColor(const float color[4])
{
  // Also the current colour of immediate vertices, as OpenGL's one colour state is:
  // those given none of their own are drawn in it.
  ImmediateColor(color[0], color[1], color[2], color[3]);
  IDirect3DDevice9* const dev = Dev();
  // With a program's pixel shader bound neither the constant nor the texture factor is sent, so
  // the program's own constant 4 is not overwritten.
  if (m_PixelShaderBound || dev == nullptr)
    return;
  // The constant is only queued: the render state is still the first call out.
  if (gGraphicsCaps.d3d.hasPixelShader11)
    m_PixelConstants.SetValues(4, color, 1);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, ColorToD3DColor(color));
}

// The rectangle is stored before the device check, so GetViewport returns the last request even
// when there was no device to send it to.
void GfxDeviceD3D9::SetViewport(int x, int y, int width, int height)
{
  m_Viewport[0] = x;
  m_Viewport[1] = y;
  m_Viewport[2] = width;
  m_Viewport[3] = height;
  if (Dev() == nullptr)
    return;
  D3DVIEWPORT9 viewport;
  viewport.X = uint32_t(x);
  viewport.Y = uint32_t(y);
  viewport.Width = uint32_t(width);
  viewport.Height = uint32_t(height);
  Dev()->SetViewport(&viewport);
}

void GfxDeviceD3D9::GetViewport(int out[4])
{
  memcpy(out, m_Viewport, sizeof(m_Viewport));
}

// The test is switched on once, while the rectangle is sent on each call. Direct3D 9 wants edges
// and not sizes: x 10 with width 100 gives a right edge of 110.
void GfxDeviceD3D9::SetScissorRect(int x, int y, int width, int height)
{
  if (Dev() == nullptr)
    return;
  if (m_ScissorState != 1)
  {
    if (gGraphicsCaps.d3d.d3dCaps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST)
      Dev()->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    m_ScissorState = 1;
  }
  m_Scissor[0] = x;
  m_Scissor[1] = y;
  m_Scissor[2] = width;
  m_Scissor[3] = height;
  D3DRECT rect{x, y, x + width, y + height};
  Dev()->SetScissorRect(&rect);
}

// State -1, unknown, passes this check as well, so a disable after InvalidateState still reaches
// the device.
void GfxDeviceD3D9::DisableScissor()
{
  if (m_ScissorState == 0 || Dev() == nullptr)
    return;
  if (gGraphicsCaps.d3d.d3dCaps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST)
    Dev()->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  m_ScissorState = 0;
}

void GfxDeviceD3D9::GetScissorRect(int out[4])
{
  memcpy(out, m_Scissor, sizeof(m_Scissor));
}

// Units 0 to 19 are accepted and a repeated texture returns early. The unit count in the key only
// grows here: unit 2 with a count of 1 makes it 3, and SetTextureCombinersOnRenderThread lowers it
// again. Units from 8 on have no place in the fixed-function key.
void GfxDeviceD3D9::SetTexture(int unit, TextureID texture, int)
{
  if (unit < 0 || unit >= 20)
    return;
  if (m_TextureUnits[unit].texture == int64_t(texture))
    return;
  // An id the table does not hold binds nothing and is tried again next time.
  if (m_Textures.SetTexture(unit, texture))
    m_TextureUnits[unit].texture = int64_t(texture);
  if (unit < 8 && FixedFunctionKey::UnitCount(m_FFKey) < unit + 1)
    m_FFKey = FixedFunctionKey::WithUnitCount(m_FFKey, unit + 1);
}

// Units that hold the texture forget both it and their mip bias, so the next SetTexture and
// SetTextureBias are not taken for repeats even with the same arguments.
void GfxDeviceD3D9::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace)
{
  m_Textures.SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace);
  for (TextureUnit& unit : m_TextureUnits)
    if (unit.texture == int64_t(texture))
      unit = TextureUnit{-1, 1000000.0f};
}

// A bias already recorded for the unit costs no call. The value travels as its bit pattern, and
// GetD3D9SamplerOfUnit turns the engine's unit into Direct3D 9's sampler number, which is not the
// same for the vertex units from 16 on.
void GfxDeviceD3D9::SetTextureBias(int unit, float mipBias)
{
  if (unit < 0 || unit >= 20 || !gGraphicsCaps.hasMipLevelBias || m_TextureUnits[unit].bias == mipBias || Dev() == nullptr)
    return;
  Dev()->SetSamplerState(GetD3D9SamplerOfUnit(unit), D3DSAMP_MIPMAPLODBIAS, FloatBits(mipBias));
  m_TextureUnits[unit].bias = mipBias;
}

void GfxDeviceD3D9::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                                    uint8_t, int skipMipLevels, int usageMode, int colorSpace)
{
  m_Textures.UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, skipMipLevels, usageMode, colorSpace);
  // A texture made again is another object: the units holding the id bind it anew.
  for (TextureUnit& unit : m_TextureUnits)
    if (unit.texture == int64_t(texture))
      unit.texture = -1;
}

void GfxDeviceD3D9::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format,
                                           int)
{
  m_Textures.UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceD3D9::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount, uint8_t,
                                      int)
{
  m_Textures.UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount);
  ForgetUnitsOf(texture);
}

void GfxDeviceD3D9::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount, uint8_t)
{
  m_Textures.UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount);
  ForgetUnitsOf(texture);
}

// The unit's texture becomes unknown, so the next SetTexture binds again although the id is the
// same. The mip bias stays recorded, because in Direct3D 9 it belongs to the sampler and not to
// the texture.
void GfxDeviceD3D9::ForgetUnitsOf(TextureID texture)
{
  for (TextureUnit& unit : m_TextureUnits)
    if (unit.texture == int64_t(texture))
      unit.texture = -1;
}

void GfxDeviceD3D9::DeleteTexture(TextureID texture)
{
  m_Textures.DeleteTexture(texture);
  // Should the id be used again for another texture, a unit that still recorded it would take the
  // new binding for a repeat and skip it.
  for (TextureUnit& unit : m_TextureUnits)
    if (unit.texture == int64_t(texture))
      unit = TextureUnit{-1, 1000000.0f};
}

// The properties hold for one draw: the next BeforeDrawCall queues them as constants and then
// clears the block.
void GfxDeviceD3D9::SetGpuProgramParameters(const MaterialPropertyBlock& block)
{
  m_PerDrawProperties.CopyFrom(block);
}

// Stage 1 is vertex and 2 is pixel. The pixel answer follows a flag and not the pointer, because
// SetShadersOnRenderThread counts a supported program as bound even when its variant is null.
bool GfxDeviceD3D9::IsShaderActive(int stage)
{
  if (stage == 1)
    return m_VertexShader != nullptr;
  if (stage == 2)
    return m_PixelShaderBound;
  return false;
}

void GfxDeviceD3D9::SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props)
{
  // Small value buffers stay on the stack.
  constexpr int kStackBytes = 1992;
  alignas(16) uint8_t stackBuffers[2][kStackBytes];
  std::vector<uint8_t> heapBuffers[2];
  const SubProgram* programs[2] = {vertex, fragment};
  uint8_t* values[2] = {nullptr, nullptr};
  // A fog mode that was never set, -1, counts as 0. SetShadersOnRenderThread makes the same choice
  // and has to, because each value buffer is laid out for the parameter list of this fog mode.
  int fogMode = m_FogMode < 0 ? 0 : m_FogMode;
  for (int stage = 0; stage < 2; ++stage)
  {
    if (programs[stage] == nullptr)
      continue;
    GpuProgramParamList& params = const_cast<SubProgram*>(programs[stage])->GetParamsForFog(fogMode);
    int size = params.GetValueBufferSize();
    // The limit holds for each stage: 1992 bytes stay on the stack, 1993 go to the heap. The
    // vectors are declared outside the loop so that their storage lasts through the call at the
    // end.
    if (size <= kStackBytes)
      values[stage] = stackBuffers[stage];
    else
    {
      heapBuffers[stage].resize(size_t(size));
      values[stage] = heapBuffers[stage].data();
    }
    bool missing = false;
    params.WriteValues(props, values[stage], values[stage], nullptr, &missing);
  }
  SetShadersOnRenderThread(vertex, fragment, values[0], values[1]);
}

// Binds each stage whose program has the right kind and is supported, and returns the other stages
// to fixed function. Values are applied after both stages are settled. The parameter lists and
// matrix tables are kept as plain pointers, which the per-draw steps read, so they have to live as
// long as the program stays bound.
void GfxDeviceD3D9::SetShadersOnRenderThread(const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues)
{
  int fogMode = m_FogMode < 0 ? 0 : m_FogMode;
  GpuProgram* vertexProgram = vertex != nullptr ? vertex->GetGpuProgram() : nullptr;
  if (vertexProgram != nullptr && vertexProgram->m_Kind == GpuProgram::kKindVertex && vertexProgram->IsSupported())
  {
    IDirect3DVertexShader9* shader = static_cast<D3D9VertexProgram*>(vertexProgram)->GetVertexFogVariant(fogMode);
    if (shader != m_VertexShader && Dev() != nullptr)
    {
      Dev()->SetVertexShader(shader);
      // Coming from fixed function, the stages may still select or transform texture coordinates.
      // They are set so that stage n takes coordinate n untouched, which is what a vertex shader's
      // outputs need.
      if (m_VertexShader == nullptr)
      {
        for (uint32_t unit = 0; unit < 8; ++unit)
        {
          Dev()->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, unit);
          Dev()->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
        }
      }
      m_VertexShader = shader;
      // The stage states above may have changed without the fixed-function code knowing, so its
      // record of what it applied is dropped.
      m_FFApplied.Invalidate();
    }
    // A mixed-processing device runs vertex shaders only in software.
    if (IsD3D9MixedVertexProcessing())
      m_SoftwareVPRequests |= kSoftwareVPForShader;
    GpuProgramParamList& params = const_cast<SubProgram*>(vertex)->GetParamsForFog(fogMode);
    m_VertexParams = &params;
    m_VertexBuiltins = &params.GetBuiltinMatrixParams();
  }
  else
  {
    if (m_VertexShader != nullptr && Dev() != nullptr)
      Dev()->SetVertexShader(nullptr);
    m_VertexShader = nullptr;
    m_VertexParams = nullptr;
    m_VertexBuiltins = nullptr;
    vertexProgram = nullptr;
    // Only the shader's own request is taken back. A request made for generated texture
    // coordinates is another bit and keeps software processing on.
    m_SoftwareVPRequests &= ~kSoftwareVPForShader;
  }
  GpuProgram* pixelProgram = fragment != nullptr ? fragment->GetGpuProgram() : nullptr;
  if (pixelProgram != nullptr && pixelProgram->m_Kind == GpuProgram::kKindFragment && pixelProgram->IsSupported())
  {
    GpuProgramParamList& params = const_cast<SubProgram*>(fragment)->GetParamsForFog(fogMode);
    IDirect3DPixelShader9* shader = static_cast<D3D9PixelProgram*>(pixelProgram)->GetPixelFogVariant(fogMode, params);
    if (shader != m_PixelShader && Dev() != nullptr)
    {
      Dev()->SetPixelShader(shader);
      m_PixelShader = shader;
      // ApplyCombinerStages skips binding when the id matches the last one. Zero makes it bind
      // again, because this shader has just replaced whatever it had set.
      m_LastCombinerId = 0;
    }
    m_PixelShaderBound = true;
    m_PixelParams = &params;
    m_PixelBuiltins = &params.GetBuiltinMatrixParams();
  }
  else
  {
    if (m_PixelShader != nullptr && Dev() != nullptr)
    {
      Dev()->SetPixelShader(nullptr);
      // The combiner's shader, if one was set, is gone from the device as well, so its id is
      // forgotten for the same reason as above.
      m_LastCombinerId = 0;
    }
    m_PixelShader = nullptr;
    m_PixelShaderBound = false;
    m_PixelParams = nullptr;
    m_PixelBuiltins = nullptr;
    pixelProgram = nullptr;
  }
  if (vertexProgram != nullptr)
    vertexProgram->ApplyGpuProgram(*m_VertexParams, vertexValues);
  if (pixelProgram != nullptr)
    pixelProgram->ApplyGpuProgram(*m_PixelParams, fragmentValues);
}

// Takes ownership: the sub-program is deleted here and the caller's pointer is dead afterwards.
// Null is accepted and ignored.
void GfxDeviceD3D9::DestroySubProgram(SubProgram* subProgram)
{
  if (subProgram == nullptr)
    return;
  // A bound variant of the program goes with it: forgotten, no device call.
  GpuProgram* program = subProgram->GetGpuProgram();
  if (program != nullptr && program->m_Kind == GpuProgram::kKindVertex && static_cast<D3D9VertexProgram*>(program)->HasVariant(m_VertexShader))
    m_VertexShader = nullptr;
  else if (program != nullptr && program->m_Kind == GpuProgram::kKindFragment && static_cast<D3D9PixelProgram*>(program)->HasVariant(m_PixelShader))
    m_PixelShader = nullptr;
  if (m_VertexParams == &subProgram->GetParams())
    m_VertexParams = nullptr;
  if (m_PixelParams == &subProgram->GetParams())
    m_PixelParams = nullptr;
  delete subProgram;
}

// Compares each setting by itself and sends what changed. Programs choose their fog variant from
// m_FogMode inside SetShaders, so a new mode reaches them only when the shaders are set again.
void GfxDeviceD3D9::EnableFog(const GfxFogParams& fog)
{
  m_FogParams = fog;
  if (Dev() == nullptr)
    return;
  // The index is the engine's fog mode: mode 1 is sent as 3, mode 2 as 1 and mode 3 as 2. Modes
  // outside 0 to 3 never reach the table because of the check that follows.
  static const uint32_t kFogModes[] = {0, 3, 1, 2};
  if (fog.mode != m_FogMode && fog.mode >= 0 && fog.mode < 4)
  {
    Dev()->SetRenderState(D3DRS_FOGTABLEMODE, kFogModes[fog.mode]);
    Dev()->SetRenderState(D3DRS_FOGENABLE, 1);
    m_FogMode = fog.mode;
  }
  if (fog.start != m_FogStart)
  {
    Dev()->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
    m_FogStart = fog.start;
  }
  if (fog.end != m_FogEnd)
  {
    Dev()->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
    m_FogEnd = fog.end;
  }
  if (fog.density != m_FogDensity)
  {
    Dev()->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
    m_FogDensity = fog.density;
  }
  const float color[4] = {fog.color.x, fog.color.y, fog.color.z, fog.color.w};
  if (memcmp(color, m_FogColor, sizeof(color)) != 0)
  {
    Dev()->SetRenderState(D3DRS_FOGCOLOR, ColorToD3DColor(color));
    memcpy(m_FogColor, color, sizeof(color));
  }
}

// Start, end, density and colour stay recorded, since the device still holds them and a later
// EnableFog can skip those that match. An unknown mode of -1 also sends the disable.
void GfxDeviceD3D9::DisableFog()
{
  m_FogParams.mode = 0;
  if (m_FogMode != 0 && Dev() != nullptr)
  {
    Dev()->SetRenderState(D3DRS_FOGENABLE, 0);
    m_FogMode = 0;
  }
}

// Returns true when the targets changed and false when they were already bound. Without a colour
// target in slot 0 the back buffer's colour is used; a depth surface given alone is paired with
// it, and the back buffer's own depth comes in only when both are missing. Failures are reported,
// but the new targets are recorded all the same.
bool GfxDeviceD3D9::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  m_CurrentTargetHeight = m_BackBufferHeight;
  // At least one slot is used, so a count of 0 still binds the back buffer. Above that the
  // hardware's limit and the array size both apply.
  const int slots = std::clamp(std::min(count, gGraphicsCaps.maxMRTs), 1, kMaxColorTargetsD3D9);
  RenderSurfaceD3D9* wanted[kMaxColorTargetsD3D9] = {};
  for (int i = 0; i < slots && colors != nullptr && i < count; ++i)
    wanted[i] = reinterpret_cast<RenderSurfaceD3D9*>(colors[i]);
  RenderSurfaceD3D9* depthSurface = reinterpret_cast<RenderSurfaceD3D9*>(depth);
  // No colour and no depth is the back buffer with its own depth surface.
  if (wanted[0] == nullptr && depthSurface == nullptr)
    depthSurface = &GetD3D9BackBufferDepthSurface();
  if (wanted[0] == nullptr)
    wanted[0] = &GetD3D9BackBufferColorSurface();
  RenderSurfaceD3D9* const color = wanted[0];
  // What the half-texel offset asks: a render texture's rows run the other way.
  m_ActiveRenderSurface = color != &GetD3D9BackBufferColorSurface() ? reinterpret_cast<RenderSurfaceHandle>(color) : nullptr;
  // Only a cube render texture has faces (face -1 is its first).
  const int face = color->cube != nullptr ? std::clamp(faceAndMip, 0, 5) : -1;
  // Flat targets have face -1, so a different faceAndMip alone is no change for them. For a cube
  // the same surface with face 2 instead of 1 is a change. The loop compares the whole array,
  // empty slots included.
  bool same = slots == m_ActiveColorCount && depthSurface == m_ActiveDepth && face == m_ActiveFace;
  for (int i = 0; i < kMaxColorTargetsD3D9 && same; ++i)
    same = wanted[i] == m_ActiveColors[i];
  if (same)
  {
    // Unchanged targets still report the bound target's height: a render texture
    // that stays bound must not be taken for the back buffer.
    if (color->height > 0)
      m_CurrentTargetHeight = color->height;
    return false;
  }
  // Counts switches to render textures and to the faces of a cube, but not the return to the back
  // buffer.
  GfxFrameStats& stats = GetFrameStats();
  if (color != &GetD3D9BackBufferColorSurface() && stats.collecting)
    ++stats.renderTextureSwitches;
  if (Dev() != nullptr)
  {
    for (int i = 0; i < slots; ++i)
    {
      RenderSurfaceD3D9* target = wanted[i];
      if (target == nullptr)
        continue;
      // A texture cannot be drawn into while a sampler still reads it.
      if (target->textureID != 0)
        UnbindTextureFromSamplers(target->textureID);
      HRESULT hr = D3D_OK;
      IDirect3DSurface9* surface = target->surface;
      IDirect3DSurface9* faceSurface = nullptr;
      if (target->cube != nullptr)
      {
        // The surface returned here carries a reference of its own. The device takes another when
        // the target is set, so this one is released below, also when setting the target failed.
        hr = target->cube->GetCubeMapSurface(uint32_t(face), 0, &faceSurface);
        surface = D3DSucceeded(hr) ? faceSurface : nullptr;
      }
      if (surface != nullptr)
      {
        hr = Dev()->SetRenderTarget(uint32_t(i), surface);
        if (!D3DSucceeded(hr))
          ErrorString(FormatToString("RenderTexture error: failed to set render target [%s]", D3D9ErrorString(hr)));
      }
      else
        ErrorString(FormatToString("RenderTexture error: failed to retrieve color surface [%s]", D3D9ErrorString(hr)));
      if (faceSurface != nullptr)
        faceSurface->Release();
    }
    // Slots the previous targets used and these do not.
    for (int i = slots; i < m_ActiveColorCount && i < gGraphicsCaps.maxMRTs; ++i)
      Dev()->SetRenderTarget(uint32_t(i), nullptr);
    // With no depth surface to bind, the old one has to be taken off, or the previous target's
    // depth would stay attached to the new colour target.
    if (depthSurface != nullptr && depthSurface->surface != nullptr)
    {
      if (depthSurface->textureID != 0)
        UnbindTextureFromSamplers(depthSurface->textureID);
      const HRESULT hr = Dev()->SetDepthStencilSurface(depthSurface->surface);
      if (!D3DSucceeded(hr))
        ErrorString(FormatToString("RenderTexture error: failed to set depth stencil [%s]", D3D9ErrorString(hr)));
    }
    else
      Dev()->SetDepthStencilSurface(nullptr);
  }
  for (int i = 0; i < kMaxColorTargetsD3D9; ++i)
    m_ActiveColors[i] = wanted[i];
  m_ActiveColorCount = slots;
  m_ActiveDepth = depthSurface;
  m_ActiveFace = face;
  // A camera's full clear asks for stencil too: the bound surface's format says
  // whether there is one to clear.
  const bool hasDepth = depthSurface != nullptr && depthSurface->surface != nullptr;
  SetD3D9CurrentTargetWithDepth(hasDepth);
  D3DFORMAT depthFormat = 0;
  if (hasDepth)
  {
    D3DSURFACE_DESC desc = {};
    if (D3DSucceeded(depthSurface->surface->GetDesc(&desc)))
      depthFormat = desc.Format;
  }
  SetD3D9CurrentDepthFormat(depthFormat);
  if (color->height > 0)
    m_CurrentTargetHeight = color->height;
  // The colour write mask depends on the target, so the next SetBlendState must not return early
  // just because it is given the same state.
  m_CurrentBlend = nullptr;
  return true;
}

// The record becomes 0 and not -1, because the sampler is now known to be empty. Setting the same
// texture later therefore differs from the record and binds it again.
void GfxDeviceD3D9::UnbindTextureFromSamplers(TextureID texture)
{
  if (Dev() == nullptr || texture == 0)
    return;
  for (int unit = 0; unit < 20; ++unit)
    if (m_TextureUnits[unit].texture == int64_t(texture))
    {
      Dev()->SetTexture(GetD3D9SamplerOfUnit(unit), nullptr);
      m_TextureUnits[unit].texture = 0;
    }
}

// An index below 0 or beyond the bound slots gives null, and so does a bound slot that was left
// empty.
RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderColorSurface(int index)
{
  return index >= 0 && index < m_ActiveColorCount ? reinterpret_cast<RenderSurfaceHandle>(m_ActiveColors[index]) : nullptr;
}

RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderDepthSurface()
{
  return reinterpret_cast<RenderSurfaceHandle>(m_ActiveDepth);
}

// No scene is opened on a lost or missing device. EndFrame makes the same check, and m_InsideScene
// is changed only when the device was called.
void GfxDeviceD3D9::BeginFrame()
{
  if (m_DeviceLost || Dev() == nullptr)
    return;
  Dev()->BeginScene();
  m_InsideScene = true;
}

void GfxDeviceD3D9::EndFrame()
{
  if (m_DeviceLost || Dev() == nullptr)
    return;
  Dev()->EndScene();
  m_InsideScene = false;
}

// The waiting in Throttle happens before the lost flag is set. Once it is set, BeginFrame,
// EndFrame and this function return at once.
void GfxDeviceD3D9::PresentFrame()
{
  if (m_DeviceLost || Dev() == nullptr)
    return;
  HRESULT hr = Dev()->Present(nullptr, nullptr, nullptr, nullptr);
  Throttle();
  if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR)
    m_DeviceLost = true;
}

// Keeps the CPU from running ahead of the GPU. Each frame ends with an event query, and the oldest
// are waited for until no more than m_MaxBufferedFrames are left. With a limit of 1 the second
// present waits for the first frame; 0 waits for the frame just presented, and a negative limit
// turns this off. A query that cannot be made or issued is not counted.
void GfxDeviceD3D9::Throttle()
{
  if (m_MaxBufferedFrames < 0)
    return;
  IDirect3DQuery9* query = nullptr;
  if (D3DSucceeded(Dev()->CreateQuery(D3DQUERYTYPE_EVENT, &query)) && query != nullptr)
  {
    if (D3DSucceeded(query->Issue(D3DISSUE_END)))
      m_FrameQueries.push_back(query);
    else
      query->Release();
  }
  while (m_FrameQueries.size() > size_t(m_MaxBufferedFrames))
  {
    IDirect3DQuery9* oldest = m_FrameQueries.front();
    // The flush flag sends queued commands to the GPU; without it the event might never be reached
    // and the loop would not end. Any answer other than S_FALSE ends the wait, an error from a
    // lost device included.
    while (oldest->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    oldest->Release();
    m_FrameQueries.erase(m_FrameQueries.begin());
  }
}

void GfxDeviceD3D9::ReleaseFrameQueries()
{
  for (IDirect3DQuery9* query : m_FrameQueries)
    query->Release();
  m_FrameQueries.clear();
}

// Resources go first because Direct3D 9 refuses to reset a device while default-pool resources
// exist. Render textures are released only when this runs on the main thread. The state record is
// invalidated whether or not the device came back, and the result says if it can be used.
bool GfxDeviceD3D9::HandleInvalidState()
{
  if (CurrentThreadIsMainThread())
    RecreateGfxResources(kRecreateReleaseRenderTextures);
  {
    // The inner block limits the ownership to the release of the dynamic resources; it ends before
    // the device itself is handled.
    ScopedGfxThreadOwnership ownership;
    GetRealGfxDevice().ResetDynamicResources();
  }
  bool usable = HandleD3DDeviceLost();
  InvalidateState();
  return usable;
}

// Made on first use and made again after ResetDynamicResources deleted it, so a caller must not
// keep the reference across a device reset.
DynamicVBO& GfxDeviceD3D9::GetDynamicVBO()
{
  if (m_DynamicVBOD3D9 == nullptr)
    m_DynamicVBOD3D9 = new D3D9DynamicVBO();
  return *m_DynamicVBOD3D9;
}

void GfxDeviceD3D9::ResetDynamicResources()
{
  // Its buffers live in the default pool, which must be empty before a reset.
  delete m_DynamicVBOD3D9;
  m_DynamicVBOD3D9 = nullptr;
  ReleaseFrameQueries();
  ReleaseVBODeviceResources();
  ReleaseSharedCustomIndexBuffer();
}

VBO* GfxDeviceD3D9::CreateVBO()
{
  VBO* vbo = new D3D9VBO();
  RegisterVBO(*vbo);
  return vbo;
}

// Fits the fixed-function key to the channels of the mesh about to be drawn. With a vertex shader
// active the key is left alone. A unit fed from neither UV set keeps its earlier source.
void GfxDeviceD3D9::UpdateFixedFunctionTexCoordSources(const ChannelAssignments& channels)
{
  if (IsShaderActive(kShaderVertex))
    return;
  const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
  for (int unit = 0; unit < units; ++unit)
  {
    // Sources 0 and 1 are the two UV sets. Anything above comes from SetTextureTransform and
    // stands for a generated coordinate, which the mesh's channels must not replace.
    const int source = FixedFunctionKey::TexCoordSource(m_FFKey, unit);
    if (source > 1)
      continue;
    if (channels.texCoordSources[unit] == kShaderChannelTexCoord0)
      m_FFKey = FixedFunctionKey::WithTexCoordSource(m_FFKey, unit, 0);
    else if (channels.texCoordSources[unit] == kShaderChannelTexCoord1)
      m_FFKey = FixedFunctionKey::WithTexCoordSource(m_FFKey, unit, 1);
  }
  SetVertexColorInKey((channels.channelMask & (1u << kShaderChannelColor)) != 0);
}

void GfxDeviceD3D9::SetBuiltinMatrixTables(const BuiltinStateMatrixTable* vertex, const BuiltinStateMatrixTable* pixel)
{
  m_VertexBuiltins = vertex;
  m_PixelBuiltins = pixel;
}

// Brings the device up to date with what was stored since the last draw. The world-view product
// comes first, because the later steps read it. Built-in matrices are queued before the per-draw
// properties, so a property that uses the same register wins. The commits come last, as they send
// what all the other steps have queued.
void GfxDeviceD3D9::BeforeDrawCall(bool immediateMode)
{
  // Immediate-mode draws take Direct3D 9's own vertex processing even where other draws use
  // generated shaders. The record of applied state belongs to one path, so a change of path drops
  // it. After InvalidateState the mode is -1, which differs from both.
  const int shaderPath = gGraphicsCaps.d3d.shadersForFixedFunction && !immediateMode ? 1 : 0;
  if (shaderPath != m_FFModeIsShader)
  {
    m_FFApplied.Invalidate();
    m_FFModeIsShader = shaderPath;
  }
  UpdateWorldView();
  IDirect3DDevice9* const dev = Dev();
  if (dev != nullptr && !m_DeviceLost)
  {
    if (shaderPath)
    {
      // When key, transforms and constants are as this path last left them, the generated shader
      // and its constants stay, and only the world transform is sent.
      if (m_VertexShader == nullptr && IsFixedFunctionShaderPathRepeat(m_FFKey, m_FFApplied, m_TransformGeneration, m_VertexConstants.GetStamp()))
        dev->SetTransform(D3DTS_WORLD, m_WorldView.GetPtr());
      else
      {
        // Here the projection is passed twice without change, while the Direct3D path below passes
        // a second copy with z negated.
        const FixedFunctionMatricesD3D9 matrices{m_World, m_WorldView, m_DeviceProjection, m_DeviceProjection, m_TransformGeneration};
        ApplyFixedFunctionShaderPath(dev, matrices, m_FFKey, m_FFState, m_FFApplied, m_VertexConstants, m_VertexShader != nullptr);
      }
    }
    else
    {
      // Direct3D 9's projection transform as SendProjection gives it.
      Matrix4x4f sent = m_DeviceProjection;
      for (int i = 8; i < 12; ++i)
        sent[i] = -sent[i];
      const FixedFunctionMatricesD3D9 matrices{m_World, m_WorldView, m_DeviceProjection, sent, m_TransformGeneration};
      ApplyFixedFunctionDirect3D(dev, matrices, m_FFKey, m_FFState, m_FFApplied, m_VertexShader != nullptr, immediateMode);
    }
  }
  if (m_VertexBuiltins != nullptr || m_PixelBuiltins != nullptr)
    SendBuiltinMatrices();
  // Any one request bit is enough to ask for software processing. The device is told only when the
  // answer differs from the mode it is in.
  if (dev != nullptr && !m_DeviceLost && IsD3D9MixedVertexProcessing() && (m_SoftwareVPRequests != 0) != m_SoftwareVPOn)
  {
    m_SoftwareVPOn = m_SoftwareVPRequests != 0;
    dev->SetSoftwareVertexProcessing(m_SoftwareVPOn ? 1 : 0);
  }
  if (!m_PerDrawProperties.GetProperties().empty())
    SendPerDrawProperties();
  m_PerDrawProperties.Clear();
  m_VertexConstants.CommitVertexConstants(dev);
  m_PixelConstants.CommitPixelConstants(dev);
}

// Queues the built-in matrices that the bound programs' tables ask for; a negative gpuIndex means
// not used. Matrices are stored by columns, but each of the four registers has to hold a row, so
// most values are transposed before they are queued.
void GfxDeviceD3D9::SendBuiltinMatrices()
{
  const BuiltinStateMatrixTable* tables[2] = {m_VertexBuiltins, m_PixelBuiltins};
  ShaderConstantCacheD3D9* caches[2] = {&m_VertexConstants, &m_PixelConstants};
  // Without programs no built-in matrix is asked for.
  for (int matrix = 0; matrix < 15; ++matrix)
  {
    bool wanted = false;
    for (const BuiltinStateMatrixTable* table : tables)
      wanted = wanted || (table != nullptr && table->entries[matrix].gpuIndex >= 0);
    if (!wanted)
      continue;
    Matrix4x4f value;
    switch (matrix)
    {
    case kBuiltinStateMatrixMVP:
      value = m_DeviceProjection;
      value.MultiplyInPlace(m_WorldView);
      value = Transposed(value);
      break;
    case kBuiltinStateMatrixMV: value = Transposed(m_WorldView); break;
    case kBuiltinStateMatrixProjection: value = Transposed(m_DeviceProjection); break;
    // The transposed model-view is the stored matrix as it is: its columns land in the registers
    // as rows.
    case kBuiltinStateMatrixTransposeMV: value = m_WorldView; break;
    // The inverse is queued without transposing, which the shader sees as the inverse transpose.
    // With a uniform scale of 2 the inverse holds rows of length 0.5, and multiplying by the
    // length of the world's first column, 2, brings them back to 1.
    case kBuiltinStateMatrixInvTransMV:
      InvertGeneralMatrix(m_WorldView, value);
      // Under a uniform scale the normals are not renormalized: the scale taken out
      // of the inverse is put back, so they come out unit length.
      if (m_NormalizationMode == kNormalizationUniformScaleD3D9)
        ScaleUpper3x3(value, Magnitude(Vector3f(m_World[0], m_World[1], m_World[2])));
      break;
    case kBuiltinStateMatrixObject2World: value = Transposed(m_World); break;
    case kBuiltinStateMatrixWorld2Object:
    {
      // The scale is changed in a copy, because m_World is still needed unchanged by the draws
      // that follow.
      Matrix4x4f world = m_World;
      if (m_NormalizationMode == kNormalizationUniformScaleD3D9)
        ScaleUpper3x3(world, GetBuiltinParamValues().GetVectorParam(kBuiltinVectorScale).w);
      Matrix4x4f inverse;
      InvertAffineMatrix(world, inverse);
      value = Transposed(inverse);
      break;
    }
    default:
      // glstate_matrix_texture0-7: the units' texture matrices as given (the
      // fixed-function copies are rearranged for Direct3D 9's stages).
      value = Transposed(m_GivenTextureMatrices[matrix - kBuiltinStateMatrixTexture0]);
      break;
    }
    for (int stage = 0; stage < 2; ++stage)
    {
      if (tables[stage] == nullptr || tables[stage]->entries[matrix].gpuIndex < 0)
        continue;
      // Matrices from index 7 on are queued for the vertex stage only.
      if (matrix >= 7 && stage == 1)
        continue;
      caches[stage]->SetValues(tables[stage]->entries[matrix].gpuIndex, value.GetPtr(), 4);
    }
  }
}

// Queues this draw's property overrides. Each property is looked up by name in both stages' lists,
// since a name may be used by one, both or neither. One row is a vector and fills one register,
// four rows are a matrix and fill four; other row counts are passed over.
void GfxDeviceD3D9::SendPerDrawProperties()
{
  ShaderConstantCacheD3D9* caches[2] = {&m_VertexConstants, &m_PixelConstants};
  GpuProgramParamList* lists[2] = {m_VertexParams, m_PixelParams};
  const float* buffer = m_PerDrawProperties.GetBuffer();
  for (const MaterialPropertyBlock::Property& property : m_PerDrawProperties.GetProperties())
  {
    const float* data = buffer + property.offset;
    for (int stage = 0; stage < 2; ++stage)
    {
      if (lists[stage] == nullptr)
        continue;
      if (property.rows == 1)
      {
        const GpuProgramParamList::ValueParameter* param = lists[stage]->FindVectorParam(property.nameID);
        if (param == nullptr)
          continue;
        // Every column given is sent; the rest of the register is 0.
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Two columns are sent as x, y, 0, 0. Columns beyond the fourth are cut off, so the copy
        // stays inside value.
        int columns = property.cols < 4 ? property.cols : 4;
        memcpy(value, data, size_t(columns) * sizeof(float));
        caches[stage]->SetValues(param->index, value, 1);
      }
      else if (property.rows == 4)
      {
        const GpuProgramParamList::ValueParameter* param = lists[stage]->FindMatrixParam(property.nameID);
        if (param == nullptr)
          continue;
        // Transposed for the same reason as the built-in matrices: each register holds a row.
        Matrix4x4f value = Transposed(Matrix4x4f(data));
        caches[stage]->SetValues(param->index, value.GetPtr(), 4);
      }
    }
  }
}

bool GfxDeviceD3D9::InitializeOrResetD3DDevice(void* window, int width, int height, int refreshRate, bool fullscreen, int vSyncCount, int antiAliasing,
                                               int& colorBytes, int& desktopBytes, int& depthBytes, int& sampleCount)
{
  return InitializeOrResetD3DDeviceContext(window, width, height, refreshRate, fullscreen, vSyncCount, antiAliasing, colorBytes, desktopBytes, depthBytes, sampleCount);
}

// Fixed-function state. Nothing here calls Direct3D 9: the before-draw step applies it.

void GfxDeviceD3D9::SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial)
{
  using namespace FixedFunctionKey;
  // All three settings live in the key, so a change selects another fixed-function setup at the
  // next draw.
  m_FFKey = WithBit(WithBit(m_FFKey, kLighting, lighting), kSpecular, separateSpecular);
  m_FFKey = WithColorMaterial(m_FFKey, colorMaterial);
}

// Shininess is clamped to 0 to 1 and scaled to Direct3D 9's exponent: 0.5 gives 64, and 2 gives
// 128.
void GfxDeviceD3D9::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4], float shininess)
{
  memcpy(m_FFState.diffuse, diffuse, 16);
  memcpy(m_FFState.ambient, ambient, 16);
  memcpy(m_FFState.specular, specular, 16);
  memcpy(m_FFState.emissive, emission, 16);
  m_FFState.power = (shininess < 0.0f ? 0.0f : shininess > 1.0f ? 1.0f : shininess) * 128.0f;
}

// Sets how many lights are in use, limited to 0 to 8. With startIndex 2 the count is 2 and the
// built-in colours of lights 2 and 3 become zero; 5 leaves all four built-in colours alone.
// SetLight does not touch the count.
void GfxDeviceD3D9::DisableLights(int startIndex)
{
  m_FFState.lightCount = startIndex < 0 ? 0 : startIndex > 8 ? 8 : startIndex;
  // Vertex-lit programs read the first four lights from the built-in vectors.
  for (int i = m_FFState.lightCount; i < 4; ++i)
    GetBuiltinParamValues().SetVectorParam(kBuiltinVectorLightColor0 + i, Vector4f(0, 0, 0, 0));
}

// Lights are stored in view space, using the view matrix of this moment, so the view has to be set
// before the lights. Type 1, a directional light, takes its direction from the position field. The
// first four lights are also written to the built-in vectors; indices outside 0 to 7 are ignored.
void GfxDeviceD3D9::SetLight(int index, const GfxVertexLight& light)
{
  if (index < 0 || index >= 8)
    return;
  GfxVertexLight& slot = m_FFState.lights[index];
  slot = light;
  const Vector3f first(light.position.x, light.position.y, light.position.z);
  if (light.type == 1)
  {
    const Vector3f direction = m_View.MultiplyVector3(first);
    slot.position = Vector4f(0, 0, 0, 0);
    slot.spotDirection = Vector4f(direction.x, direction.y, direction.z, 0);
  }
  else
  {
    // The position takes the view's translation into account, while the direction takes only its
    // rotation and scale, as a direction has no place.
    const Vector3f position = m_View.MultiplyPoint3(first);
    const Vector3f direction = m_View.MultiplyVector3(Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
    slot.position = Vector4f(position.x, position.y, position.z, 1);
    slot.spotDirection = Vector4f(direction.x, direction.y, direction.z, 0);
  }
  if (index < 4)
  {
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    values.SetVectorParam(kBuiltinVectorLightColor0 + index, light.color);
    // A directional light's position is the direction towards it.
    const Vector4f position = light.type == 1 ? Vector4f(-slot.spotDirection.x, -slot.spotDirection.y, -slot.spotDirection.z, 0) : slot.position;
    values.SetVectorParam(kBuiltinVectorLightPosition0 + index, position);
    values.SetVectorParam(kBuiltinVectorLightAtten0 + index, Vector4f(1.0f, 0.0f, light.quadraticAttenuation, 0.0f));
  }
}

// Keeps the colour as given for comparison and a copy clamped to 0 to 1. The built-in parameter
// gets the unclamped colour. An unchanged colour returns before the lookup by name.
void GfxDeviceD3D9::SetAmbient(const float color[4])
{
  if (memcmp(color, m_FFState.ambientColor, 16) == 0)
    return;
  memcpy(m_FFState.ambientColor, color, 16);
  for (int i = 0; i < 4; ++i)
    m_FFState.ambientClamped[i] = color[i] < 0.0f ? 0.0f : color[i] > 1.0f ? 1.0f : color[i];
  int ambientIndex = -1;
  if (FindBuiltinVectorParam("glstate_lightmodel_ambient", &ambientIndex))
    GetBuiltinParamValues().SetVectorParam(ambientIndex, Vector4f(color[0], color[1], color[2], color[3]));
}

void GfxDeviceD3D9::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
  if (unit < 0 || unit >= 8)
    return;
  m_SoftwareVPRequests &= ~kSoftwareVPForTexGen;
  // The matrix is kept twice: SendBuiltinMatrices gives programs this copy, while the one in
  // m_FFState may be rearranged below for the fixed-function stages.
  m_GivenTextureMatrices[unit] = Matrix4x4f(matrix);
  Matrix4x4f& stored = m_FFState.textureMatrices[unit];
  stored = Matrix4x4f(matrix);
  if (!gGraphicsCaps.d3d.shadersForFixedFunction && texGen >= kTexGenEyeLinear && texGen <= kTexGenCubeNormal)
  {
    for (int i = 2; i < 16; i += 4)
      stored[i] = -stored[i];
    identity = false;
  }
  int kind = 0;
  bool projective = false;
  if (identity)
    kind = 0;
  else if (dimension == kTexDim3D || dimension == kTexDimCUBE)
    kind = 2;
  else
  {
    // Elements 3, 7, 11 and 15 are the last row. Anything but 0, 0, 0, 1 makes the resulting w
    // vary or differ from 1, which calls for a division.
    projective = stored[3] != 0.0f || stored[7] != 0.0f || stored[11] != 0.0f || stored[15] != 1.0f;
    const bool threeComponents = texGen != kTexGenDisabled && texGen != kTexGenSphereMap && (gGraphicsCaps.hasProjectedTextures || gGraphicsCaps.hasCubeMaps);
    // Some drivers project texture coordinates they generate only in software.
    if (projective && threeComponents && IsD3D9MixedVertexProcessing() && gGraphicsCaps.texgenNeedsSoftwareVertexProcessing)
      m_SoftwareVPRequests |= kSoftwareVPForTexGen;
    // The result is 0 for no matrix, 1 for two components, 2 for three and 3 for a projected
    // transform. A projective matrix falls back to 2 where the hardware cannot project with it. A
    // plain 2D texture with a scrolling matrix and no generated coordinates gets 1.
    if (projective)
      kind = gGraphicsCaps.hasProjectedTextures && !gGraphicsCaps.noProjectiveTextureMatrices ? 3 : 2;
    else if (threeComponents)
      kind = 2;
    else
    {
      // A two-component transform takes its translation from the third row.
      kind = 1;
      for (int row = 0; row < 4; ++row)
        stored(row, 2) = stored(row, 3);
    }
  }
  // Three things have to agree for the unit: the matrix mode in the key, the projection bit in
  // m_FFState and the coordinate source. An identity matrix leaves mode 0 and clears the
  // projection bit.
  m_FFKey = FixedFunctionKey::WithMatrixMode(m_FFKey, unit, kind);
  m_FFState.projectedTextures = projective ? m_FFState.projectedTextures | (1u << unit) : m_FFState.projectedTextures & ~(1u << unit);
  m_FFKey = FixedFunctionKey::WithTexCoordSource(m_FFKey, unit, texGen == kTexGenDisabled ? 0 : texGen + 1);
}

TextureCombinersHandle GfxDeviceD3D9::CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props, bool hasVertexColorOrLighting,
                                                             bool usesAddSpecular)
{
  return reinterpret_cast<TextureCombinersHandle>(CreateTextureCombinersD3D9(count, stages, props, hasVertexColorOrLighting, usesAddSpecular));
}

// The record of the applied combiners must not point at a deleted object, so it is cleared first.
// The caller's handle is set to null through the reference.
void GfxDeviceD3D9::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  if (reinterpret_cast<D3D9TextureCombiners*>(combiners) == m_AppliedCombiners)
    m_AppliedCombiners = nullptr;
  delete reinterpret_cast<D3D9TextureCombiners*>(combiners);
  combiners = nullptr;
}

// Resolves the material properties of each stage into plain data and colours, so that the second
// half needs no property sheet. A null handle changes nothing.
void GfxDeviceD3D9::SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props)
{
  const D3D9TextureCombiners* c = reinterpret_cast<const D3D9TextureCombiners*>(combiners);
  if (c == nullptr)
    return;
  const int n = std::min(gGraphicsCaps.maxTexUnits, c->stageCount);
  TexEnvDeviceData data[24];
  Vector4f colors[124];
  // The two arrays have fixed sizes, and colours are filled for all stages while data is filled
  // only for the n that the hardware has. A combiner that would not fit either array is not
  // applied.
  if (c->stageCount > 124 || n > 24)
    return;
  for (int i = 0; i < n; ++i)
  {
    data[i] = TexEnvDeviceData{};
    // A stage without a texture environment keeps these defaults, a 2D texture with an identity
    // matrix.
    data[i].flags = kTexDim2D | 0x100;
    data[i].matrix.ResetToIdentity();
    if (TexEnv* env = c->stageDescs[i].GetTexEnv(props))
      env->PrepareDeviceData(i, props, data[i]);
  }
  for (int i = 0; i < c->stageCount; ++i)
    colors[i] = c->stageDescs[i].constantColor.Resolve(props);
  SetTextureCombinersOnRenderThread(combiners, data, colors);
}

// Applies resolved combiner data: textures for the used units, nothing for the units behind them,
// then the constant colours and the stages. Everything is read during the call.
void GfxDeviceD3D9::SetTextureCombinersOnRenderThread(TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors)
{
  const D3D9TextureCombiners* c = reinterpret_cast<const D3D9TextureCombiners*>(combiners);
  if (c == nullptr || Dev() == nullptr)
    return;
  const int n = std::min(gGraphicsCaps.maxTexUnits, c->stageCount);
  for (int i = 0; i < n; ++i)
    ApplyTexEnvDeviceData(i, stages[i]);
  // Units after the last used one are emptied, so textures of an earlier material are not left
  // bound. The key's unit count shrinks along: with 2 stages and a count of 4, the pass for unit 2
  // sets it to 2 and unit 3 finds nothing to do.
  for (int i = n < 0 ? 0 : n; i < gGraphicsCaps.maxTexUnits && i < 20; ++i)
  {
    if (i < 8 && FixedFunctionKey::UnitCount(m_FFKey) > i)
      m_FFKey = FixedFunctionKey::WithUnitCount(m_FFKey, i);
    if (m_TextureUnits[i].texture != 0)
    {
      // Units 16 to 19 are the vertex samplers, which Direct3D 9 numbers from
      // D3DVERTEXTEXTURESAMPLER0: unit 17 becomes that value plus 1.
      Dev()->SetTexture(i < 16 ? uint32_t(i) : uint32_t(i - 16) + D3DVERTEXTEXTURESAMPLER0, nullptr);
      m_TextureUnits[i].texture = 0;
    }
  }
  // A combiner shader reads the colour of stage i from constant i. Without a shader there is a
  // single texture factor, so only the one stage named by constantColorStage can supply it.
  if (c->pixelShader != nullptr)
    for (int i = 0; i < c->usedStages; ++i)
      m_PixelConstants.SetValues(i, &stageColors[i].x, 1);
  else if (c->constantColorStage >= 0)
    Dev()->SetRenderState(D3DRS_TEXTUREFACTOR, ColorToD3DColor(&stageColors[c->constantColorStage].x));
  ApplyCombinerStages(*c);
  m_AppliedCombiners = const_cast<D3D9TextureCombiners*>(c);
}

// Uses either the combiner's pixel shader or the fixed texture stages. The shader is bound only
// when its id differs from the last one, so repeated materials cost no call.
void GfxDeviceD3D9::ApplyCombinerStages(const D3D9TextureCombiners& combiners)
{
  const D3D9TextureCombiners* c = &combiners;
  if (c->pixelShader != nullptr)
  {
    if (c->uniqueId != m_LastCombinerId)
    {
      Dev()->SetPixelShader(c->pixelShader);
      m_LastCombinerId = c->uniqueId;
    }
    return;
  }
  // The order has to match the eight columns of a row in stages, because column k is sent to state
  // k.
  static const uint32_t kStates[8] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLORARG0,
                                      D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0};
  for (int i = 0; i < c->usedStages; ++i)
    for (int k = 0; k < 8; ++k)
      Dev()->SetTextureStageState(uint32_t(i), kStates[k], uint32_t(c->stages[i][k]));
  // Direct3D 9 stops at the first stage whose colour operation is disabled, so switching off the
  // one after the last used stage is enough. With all eight in use there is no such stage.
  if (c->usedStages < 8)
  {
    Dev()->SetTextureStageState(uint32_t(c->usedStages), D3DTSS_COLOROP, 1);
    Dev()->SetTextureStageState(uint32_t(c->usedStages), D3DTSS_ALPHAOP, 1);
  }
  // A pixel shader left bound would override the stage states just set. Clearing the id makes the
  // next combiner with a shader bind it again.
  Dev()->SetPixelShader(nullptr);
  m_LastCombinerId = 0;
}
