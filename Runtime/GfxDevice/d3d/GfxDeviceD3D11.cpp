/*
 * Carries out the engine's device calls on Direct3D 11, leaving what it does not override to the
 * null device. Matrix setters store values and raise dirty bits; BeforeDrawCall combines them and
 * writes them into a constant buffer at the offsets named by the bound vertex program's matrix
 * table. SetShaders therefore has to come before BeforeDrawCall, and GetInputLayout depends on the
 * bytecode recorded for the bound vertex program. State objects, input layouts and constant
 * buffers are made on first use, belong to the device and are released by its destructor.
 */
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D11.h"
#include "Runtime/GfxDevice/d3d/VBOD3D11.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bytes per constant buffer slot. Size 0 means GetConstantBuffer never makes that slot; the other
// sizes are multiples of 16, as Direct3D 11 demands of constant buffers. BeforeDrawCall also uses
// entry 1 as its write limit, so the buffer and the check cannot drift apart.
constexpr uint32_t kConstantBufferSizes[3] = {0, 1024, 256};

// Engine blend factors 0..10 as Direct3D 11 takes them; alpha uses the alpha form of
// each colour factor (Direct3D 11 refuses colour factors there).
const uint32_t kBlendFactors[] = {D3D11_BLEND_ZERO, D3D11_BLEND_ONE, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_INV_DEST_COLOR,
                                  D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_INV_DEST_ALPHA,
                                  D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_INV_SRC_ALPHA};

// Values outside the table, negative ones included, become ONE. The limit comes from the table's
// own length, so a factor added at the end needs no other edit.
uint32_t BlendFactor(int value)
{
  return value >= 0 && value < int(sizeof(kBlendFactors) / sizeof(kBlendFactors[0])) ? kBlendFactors[value] : D3D11_BLEND_ONE;
}

// Only the four colour factors need replacing; ZERO, ONE, the alpha factors and SRC_ALPHA_SAT are
// valid for alpha as they are and pass through.
uint32_t AlphaFactor(uint32_t factor)
{
  switch (factor)
  {
  case D3D11_BLEND_SRC_COLOR: return D3D11_BLEND_SRC_ALPHA;
  case D3D11_BLEND_INV_SRC_COLOR: return D3D11_BLEND_INV_SRC_ALPHA;
  case D3D11_BLEND_DEST_COLOR: return D3D11_BLEND_DEST_ALPHA;
  case D3D11_BLEND_INV_DEST_COLOR: return D3D11_BLEND_INV_DEST_ALPHA;
  default: return factor;
  }
}

// One vertex channel as an input layout element. Semantic and index have to match the vertex
// shader's input signature, and the format has to take as many bytes as GetVertexChannelSize
// gives, since GetInputLayout adds up offsets from those sizes.
struct ChannelElement
{
  const char* semantic;
  uint32_t index;
  DXGI_FORMAT format;
};
// Position, normal, colour, uv0, uv1, tangent.
const ChannelElement kChannelElements[kShaderChannelCount] = {
  {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}, {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT}, {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM},
  {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT},    {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT},  {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT}};


ID3D11DeviceContext* Context() { return GetD3D11Context(); }
}

// The renderer is checked before the cast because static_cast makes no check of its own: a device
// of another kind would be read as this class.
GfxDeviceD3D11* GetRealGfxDeviceD3D11()
{
  GfxDevice* real = GetRealGfxDevicePointer();
  if (real == nullptr)
    real = GetGfxDevicePointer();
  if (real == nullptr || real->GetRenderer() != kGfxRendererD3D11)
    return nullptr;
  return static_cast<GfxDeviceD3D11*>(real);
}

// Direct3D 11 has to be running before the capabilities are filled and the device is constructed.
// If it cannot start, nothing is allocated.
GfxDevice* CreateGfxDeviceD3D11(bool)
{
  if (!InitializeD3D11())
    return nullptr;
  FillGraphicsCapsD3D11();
  return new GfxDeviceD3D11();
}

GfxDeviceD3D11::GfxDeviceD3D11()
{
  ResetFrameStats();
  m_Renderer = kGfxRendererD3D11;
  m_UsesOpenGLConventions = false;
  m_UsesHalfTexelOffset = false;
  m_MaxBufferedFrames = -1;
  // The factories replaced here are kept, so that the destructor can put them back for whichever
  // device comes next.
  m_PreviousFactories[0] = SetGpuProgramFactory(kGpuProgramD3D11Vertex, CreateVertexProgramD3D11);
  m_PreviousFactories[1] = SetGpuProgramFactory(kGpuProgramD3D11Pixel, CreatePixelProgramD3D11);
  InvalidateState();
}

// Objects made from the Direct3D device are released before ShutdownD3D11. The maps own the state
// objects, so pointers returned by the Create functions end here too.
GfxDeviceD3D11::~GfxDeviceD3D11()
{
  SetGpuProgramFactory(kGpuProgramD3D11Vertex, m_PreviousFactories[0]);
  SetGpuProgramFactory(kGpuProgramD3D11Pixel, m_PreviousFactories[1]);
  for (auto& entry : m_InputLayouts)
    SafeRelease(entry.second);
  for (auto& entry : m_BlendStates)
    SafeRelease(entry.second.object);
  for (auto& entry : m_DepthStates)
    SafeRelease(entry.second.object);
  for (auto& entry : m_RasterStates)
    SafeRelease(entry.second.object);
  for (ID3D11Buffer*& buffer : m_ConstantBuffers)
    SafeRelease(buffer);
  delete m_DynamicVBOD3D11;
  m_DynamicVBOD3D11 = nullptr;
  m_InputLayouts.clear();
  m_BlendStates.clear();
  m_DepthStates.clear();
  m_RasterStates.clear();
  ShutdownD3D11();
}

// Resets the matrices themselves, so view, projection and world have to be set again afterwards.
// The 7 sets all three dirty bits, which makes the next UpdateWorldView multiply anew.
void GfxDeviceD3D11::InvalidateState()
{
  m_World.ResetToIdentity();
  m_View.ResetToIdentity();
  m_Projection.ResetToIdentity();
  m_DeviceProjection.ResetToIdentity();
  m_WorldView.ResetToIdentity();
  m_MatrixDirty = 7;
  m_FogMode = -1;
}

// Each part is cleared only if its view exists. Depth and stencil share one view and go out in one
// call.
void GfxDeviceD3D11::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  if (Context() == nullptr)
    return;
  if ((clearFlags & kGfxClearColor) && GetD3D11BackBufferView() != nullptr)
    Context()->ClearRenderTargetView(GetD3D11BackBufferView(), color);
  uint32_t flags = 0;
  if (clearFlags & kGfxClearDepth)
    flags |= D3D11_CLEAR_DEPTH;
  if (clearFlags & kGfxClearStencil)
    flags |= D3D11_CLEAR_STENCIL;
  if (flags != 0 && GetD3D11DepthView() != nullptr)
    Context()->ClearDepthStencilView(GetD3D11DepthView(), flags, depth, uint8_t(stencil));
}

// Equal descriptions share one entry. A std::map does not move its elements as it grows, so the
// returned pointer stays valid until the device is destroyed. A failed creation is stored with a
// null object and is not tried again.
DeviceBlendState* GfxDeviceD3D11::CreateBlendState(const GfxBlendState& state)
{
  auto found = m_BlendStates.find(state);
  if (found != m_BlendStates.end())
    return &found->second;
  D3D11_BLEND_DESC desc;
  desc.AlphaToCoverageEnable = 0;
  desc.IndependentBlendEnable = 0;
  D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
  // Source times one plus destination times zero is the source itself, so blending can stay off
  // for that pair.
  target.BlendEnable = !(state.srcBlend == kBlendOne && state.dstBlend == kBlendZero);
  target.SrcBlend = BlendFactor(state.srcBlend);
  target.DestBlend = BlendFactor(state.dstBlend);
  // The alpha factors follow from the translated colour factors: srcBlend 3 gives SRC_COLOR for
  // colour and SRC_ALPHA for alpha.
  target.SrcBlendAlpha = AlphaFactor(target.SrcBlend);
  target.DestBlendAlpha = AlphaFactor(target.DestBlend);
  target.BlendOp = target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
  const int mask = state.renderTargetWriteMask;
  target.RenderTargetWriteMask = uint8_t(((mask & kColorWriteR) ? 1 : 0) | ((mask & kColorWriteG) ? 2 : 0) | ((mask & kColorWriteB) ? 4 : 0) |
                                         ((mask & kColorWriteA) ? 8 : 0));
  DeviceBlendStateD3D11 made;
  made.sourceState = state;
  if (ID3D11Device* device = GetD3D11Device(); device != nullptr && !D3DSucceeded(device->CreateBlendState(&desc, &made.object)))
    made.object = nullptr;
  return &m_BlendStates.emplace(state, made).first->second;
}

DeviceDepthState* GfxDeviceD3D11::CreateDepthState(const GfxDepthState& state)
{
  auto found = m_DepthStates.find(state);
  if (found != m_DepthStates.end())
    return &found->second;
  D3D11_DEPTH_STENCIL_DESC desc;
  // Depth stays enabled even when the compare always passes, because Direct3D 11 writes no depth
  // while DepthEnable is off.
  desc.DepthEnable = 1;
  desc.DepthWriteMask = state.depthWrite ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
  // The engine's compare functions 1..8 are Direct3D's; 0 (disabled) passes always.
  desc.DepthFunc = state.depthFunc >= kFuncNever && state.depthFunc <= kFuncAlways ? uint32_t(state.depthFunc) : D3D11_COMPARISON_ALWAYS;
  desc.StencilEnable = 0;
  DeviceDepthStateD3D11 made;
  made.sourceState = state;
  if (ID3D11Device* device = GetD3D11Device(); device != nullptr && !D3DSucceeded(device->CreateDepthStencilState(&desc, &made.object)))
    made.object = nullptr;
  return &m_DepthStates.emplace(state, made).first->second;
}

DeviceRasterState* GfxDeviceD3D11::CreateRasterState(const GfxRasterState& state)
{
  auto found = m_RasterStates.find(state);
  if (found != m_RasterStates.end())
    return &found->second;
  D3D11_RASTERIZER_DESC desc;
  desc.FillMode = D3D11_FILL_SOLID;
  // A cull value that is neither front nor back, an unknown one included, means no culling.
  desc.CullMode = state.cullMode == kCullFront ? D3D11_CULL_FRONT : state.cullMode == kCullBack ? D3D11_CULL_BACK : D3D11_CULL_NONE;
  desc.DepthBias = state.depthBias;
  desc.SlopeScaledDepthBias = state.slopeScaledDepthBias;
  DeviceRasterStateD3D11 made;
  made.sourceState = state;
  if (ID3D11Device* device = GetD3D11Device(); device != nullptr && !D3DSucceeded(device->CreateRasterizerState(&desc, &made.object)))
    made.object = nullptr;
  return &m_RasterStates.emplace(state, made).first->second;
}

void GfxDeviceD3D11::SetDepthState(const DeviceDepthState* state)
{
  if (state == nullptr || Context() == nullptr)
    return;
  // A null object, left by a failed creation, selects Direct3D 11's default depth state. The 255
  // is the stencil reference, which has no effect while these states keep stencil off.
  Context()->OMSetDepthStencilState(static_cast<const DeviceDepthStateD3D11*>(state)->object, 255);
}

void GfxDeviceD3D11::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  m_MatrixDirty |= 1;
}

// Setting the view also resets the world matrix to identity, so callers set the view first and the
// world after it.
void GfxDeviceD3D11::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_View = matrix;
  m_MatrixDirty |= 2;
  Matrix4x4f identity;
  identity.ResetToIdentity();
  SetWorldMatrix(identity);
}

// Two copies are kept: the matrix as given, for GetProjectionMatrix, and the one converted for the
// device, which draws use.
void GfxDeviceD3D11::SetProjectionMatrix(const Matrix4x4f& matrix, bool)
{
  m_Projection = matrix;
  m_DeviceProjection = matrix;
  MakeGPUProjectionMatrix(m_DeviceProjection, false, false);
  m_MatrixDirty |= 4;
}

// A changed world (bit 0) or view (bit 1) forces the product to be computed again, so several
// changes between draws cost one multiply. The projection's bit is left as it is.
void GfxDeviceD3D11::UpdateWorldView()
{
  if (m_MatrixDirty & 3)
  {
    m_WorldView = m_View;
    m_WorldView.MultiplyInPlace(m_World);
    m_MatrixDirty &= ~3u;
  }
}

void GfxDeviceD3D11::GetWorldViewMatrix(Matrix4x4f& out)
{
  UpdateWorldView();
  out = m_WorldView;
}

void GfxDeviceD3D11::SetViewport(int x, int y, int width, int height)
{
  m_Viewport[0] = x;
  m_Viewport[1] = y;
  m_Viewport[2] = width;
  m_Viewport[3] = height;
  if (Context() == nullptr)
    return;
  D3D11_VIEWPORT viewport;
  viewport.TopLeftX = float(x);
  viewport.TopLeftY = float(y);
  viewport.Width = float(width);
  viewport.Height = float(height);
  viewport.MinDepth = 0.0f;
  viewport.MaxDepth = 1.0f;
  Context()->RSSetViewports(1, &viewport);
}

void GfxDeviceD3D11::GetViewport(int out[4])
{
  memcpy(out, m_Viewport, sizeof(m_Viewport));
}

// A stage whose program is missing, of the wrong kind or unsupported is unbound and loses its
// matrix table. Values are written and applied only after both stages are settled, and only for
// stages that kept a program.
void GfxDeviceD3D11::SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props)
{
  GpuProgram* vertexProgram = vertex != nullptr ? vertex->GetGpuProgram() : nullptr;
  if (vertexProgram != nullptr && vertexProgram->m_Kind == GpuProgram::kKindVertex && vertexProgram->IsSupported())
  {
    if (Context() != nullptr)
      Context()->VSSetShader(static_cast<D3D11VertexProgram*>(vertexProgram)->GetShader());
    SetBuiltinMatrixParams(1, &const_cast<SubProgram*>(vertex)->GetParams().GetBuiltinMatrixParams());
  }
  else
  {
    if (Context() != nullptr)
      Context()->VSSetShader(nullptr);
    SetBuiltinMatrixParams(1, nullptr);
    // Without a vertex program there is no input signature to match, so GetInputLayout has to
    // return null.
    m_InputBytecode = nullptr;
    vertexProgram = nullptr;
  }
  GpuProgram* pixelProgram = fragment != nullptr ? fragment->GetGpuProgram() : nullptr;
  if (pixelProgram != nullptr && pixelProgram->m_Kind == GpuProgram::kKindFragment && pixelProgram->IsSupported())
  {
    if (Context() != nullptr)
      Context()->PSSetShader(static_cast<D3D11PixelProgram*>(pixelProgram)->GetShader());
    SetBuiltinMatrixParams(2, &const_cast<SubProgram*>(fragment)->GetParams().GetBuiltinMatrixParams());
  }
  else
  {
    if (Context() != nullptr)
      Context()->PSSetShader(nullptr);
    SetBuiltinMatrixParams(2, nullptr);
    pixelProgram = nullptr;
  }
  const SubProgram* subPrograms[2] = {vertex, fragment};
  GpuProgram* programs[2] = {vertexProgram, pixelProgram};
  for (int stage = 0; stage < 2; ++stage)
  {
    if (programs[stage] == nullptr)
      continue;
    GpuProgramParamList& params = const_cast<SubProgram*>(subPrograms[stage])->GetParams();
    // The 16 extra bytes keep data() pointing at real storage even when a program has no values.
    std::vector<uint8_t> values(size_t(params.GetValueBufferSize()) + 16);
    bool missing = false;
    params.WriteValues(props, values.data(), values.data(), nullptr, &missing);
    programs[stage]->ApplyGpuProgram(params, values.data());
  }
}

void GfxDeviceD3D11::DestroySubProgram(SubProgram* subProgram)
{
  if (subProgram == nullptr)
    return;
  // The tables of a program that goes are not read again.
  if (&GetBuiltinMatrixParams(1) == &subProgram->GetParams().GetBuiltinMatrixParams())
    SetBuiltinMatrixParams(1, nullptr);
  if (&GetBuiltinMatrixParams(2) == &subProgram->GetParams().GetBuiltinMatrixParams())
    SetBuiltinMatrixParams(2, nullptr);
  delete subProgram;
}

VBO* GfxDeviceD3D11::CreateVBO()
{
  VBO* vbo = new D3D11VBO();
  RegisterVBO(*vbo);
  return vbo;
}

DynamicVBO& GfxDeviceD3D11::GetDynamicVBO()
{
  if (m_DynamicVBOD3D11 == nullptr)
    m_DynamicVBOD3D11 = new D3D11DynamicVBO();
  return *m_DynamicVBOD3D11;
}

void GfxDeviceD3D11::PresentFrame()
{
  if (IDXGISwapChain* swapChain = GetD3D11SwapChain())
    swapChain->Present(0, 0);
}

void* GfxDeviceD3D11::GetNativeDevicePointer()
{
  return GetD3D11Device();
}

// The slot must be 0 to 2, as it is not checked. Dynamic usage with CPU write access is what
// allows BeforeDrawCall to map the buffer with discard. After a failure the slot stays null, so
// the next call tries again.
ID3D11Buffer* GfxDeviceD3D11::GetConstantBuffer(int slot)
{
  if (m_ConstantBuffers[slot] == nullptr && kConstantBufferSizes[slot] > 0 && GetD3D11Device() != nullptr)
  {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = kConstantBufferSizes[slot];
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (!D3DSucceeded(GetD3D11Device()->CreateBuffer(&desc, nullptr, &m_ConstantBuffers[slot])))
      m_ConstantBuffers[slot] = nullptr;
  }
  return m_ConstantBuffers[slot];
}

// Mapping with discard gives memory of undefined content, so the matrices the program wants are
// written for each draw, changed or not. When the buffer cannot be made or mapped, the draw goes
// on without new matrices.
void GfxDeviceD3D11::BeforeDrawCall(bool)
{
  ID3D11Buffer* buffer = GetConstantBuffer(1);
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (buffer == nullptr || Context() == nullptr || !D3DSucceeded(Context()->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
    return;
  UpdateWorldView();
  uint8_t* bytes = static_cast<uint8_t*>(mapped.pData);
  const BuiltinStateMatrixTable& table = GetBuiltinMatrixParams(1);
  // Registers are byte offsets; one a program text puts past the buffer is not written.
  auto write = [&](int entry, const Matrix4x4f& value) {
    // A negative offset means the program does not use the matrix. A matrix takes 64 bytes, so in
    // the 1024-byte buffer 960 is the last offset that fits.
    const int32_t offset = table.entries[entry].gpuIndex;
    if (offset >= 0 && uint32_t(offset) + 64 <= kConstantBufferSizes[1])
      memcpy(bytes + offset, value.GetPtr(), 64);
  };
  Matrix4x4f mvp = m_DeviceProjection;
  mvp.MultiplyInPlace(m_WorldView);
  write(kBuiltinStateMatrixMVP, mvp);
  Matrix4x4f worldView = m_WorldView;
  worldView.TransposeInPlace();
  write(kBuiltinStateMatrixMV, worldView);
  Matrix4x4f projection = m_DeviceProjection;
  projection.TransposeInPlace();
  write(kBuiltinStateMatrixProjection, projection);
  write(kBuiltinStateMatrixTransposeMV, m_WorldView);
  Context()->Unmap(buffer, 0);
  // The device's slot 1 buffer is bound to the vertex shader's slot 0. This follows Unmap, because
  // a draw cannot read a buffer that is still mapped.
  Context()->VSSetConstantBuffers(0, 1, &buffer);
}

// The key holds a copy of the whole bytecode and not its address, so a new program at a reused
// address cannot pick up an old layout. Null results are cached too, and a failing combination is
// tried once.
ID3D11InputLayout* GfxDeviceD3D11::GetInputLayout(uint32_t channelMask)
{
  if (m_InputBytecode == nullptr || m_InputBytecode->empty() || GetD3D11Device() == nullptr)
    return nullptr;
  auto key = std::make_pair(channelMask, *m_InputBytecode);
  auto found = m_InputLayouts.find(key);
  if (found != m_InputLayouts.end())
    return found->second;
  D3D11_INPUT_ELEMENT_DESC elements[kShaderChannelCount];
  uint32_t count = 0, offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (!(channelMask & (1u << channel)))
      continue;
    D3D11_INPUT_ELEMENT_DESC& element = elements[count++];
    element.SemanticName = kChannelElements[channel].semantic;
    element.SemanticIndex = kChannelElements[channel].index;
    element.Format = kChannelElements[channel].format;
    element.InputSlot = 0;
    // Offsets assume the present channels lie interleaved in channel order. Position and uv0, mask
    // 9, give offsets 0 and 12, as three floats take 12 bytes.
    element.AlignedByteOffset = offset;
    element.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    element.InstanceDataStepRate = 0;
    offset += uint32_t(GetVertexChannelSize(channel));
  }
  ID3D11InputLayout* layout = nullptr;
  if (count == 0 || !D3DSucceeded(GetD3D11Device()->CreateInputLayout(elements, count, m_InputBytecode->data(), m_InputBytecode->size(), &layout)))
    layout = nullptr;
  m_InputLayouts.emplace(std::move(key), layout);
  return layout;
}
