// The in-memory Direct3D 11 library: every resource keeps its bytes, the context
// keeps what is bound, draws are validated and counted, nothing is rasterized.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Platform/Direct3D11/D3D11Interfaces.h"
#include "Platform/Direct3D11/D3D11Reference.h"

namespace
{
// One state serves the whole library: the control object writes it and the devices, contexts and
// swap chains act on it, so two devices share counters, messages and pending failures. The initial
// values are also what Restore returns to, because it assigns a fresh ReferenceState.
struct ReferenceState
{
  uint32_t level = 0;
  std::string adapterDescription = "Reference Adapter";
  uint32_t vendorId = 0;
  // 256 shifted by 20 bits is 268435456 bytes.
  uint64_t dedicatedMemory = 256ull << 20;
  bool creationFails = false;
  int bufferFailures = 0;
  size_t draws = 0;
  D3D11ReferenceDraw lastDraw;
  int presents = 0;
  std::vector<std::string> messages;
  // Counted raises and lowers this in its constructor and destructor, so it must not be reset
  // while objects exist.
  int live = 0;
};
ReferenceState s_State;

// The attribute makes the compiler check the arguments against the format, as it does for printf;
// text is argument 1 and the values start at 2.
void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Message(const char* format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text at 511 characters and still ends it with a zero, so a long message is
  // shortened rather than written past the buffer.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  s_State.messages.push_back(std::string("d3d11ref: ") + text);
}

// Records the message and gives the result in one step, so that a refusing method can return it
// directly. The text goes through "%s" and may hold percent signs.
HRESULT Refuse(const char* what)
{
  Message("%s", what);
  return E_INVALIDARG;
}

// Puts a value in a binding slot and moves the reference with it; either side may be null. The new
// object is referenced before the old one is released, because both can be the same: at one
// reference the count goes 1, 2, 1, while the other order would reach 0 and delete the object just
// being bound.
template <class T>
void Bind(T*& slot, T* value)
{
  if (value != nullptr)
    value->AddRef();
  if (slot != nullptr)
    slot->Release();
  slot = value;
}

// Supplies the reference count and the live count for an interface. An object starts with the one
// reference its creator owns, so a method returning a new object does not call AddRef. Objects
// must come from new, since the last Release deletes them.
template <class Interface>
class Counted : public Interface
{
public:
  Counted() { ++s_State.live; }
  ~Counted() override { --s_State.live; }
  uint32_t AddRef() override { return ++m_Refs; }
  uint32_t Release() override
  {
    // The remaining count is copied out first, because m_Refs is gone once the object deletes
    // itself.
    uint32_t left = --m_Refs;
    if (left == 0)
      delete this;
    return left;
  }

private:
  uint32_t m_Refs = 1;
};

class ReferenceDevice;

// Children know their device without holding it; the device's last release
// orphans what callers still hold.
class ChildLink
{
public:
  // Only declared here: the body reaches into the device's children, which needs the full
  // ReferenceDevice class further down.
  explicit ChildLink(ReferenceDevice* device);
  virtual ~ChildLink();
  ReferenceDevice* device = nullptr;
};

// Bytes in one texel or vertex element. 0 marks a format that textures and layouts refuse;
// R16_UINT falls there too, as it is used for indices alone.
uint32_t FormatBytes(DXGI_FORMAT format)
{
  switch (format)
  {
  case DXGI_FORMAT_R32G32B32A32_FLOAT: return 16;
  case DXGI_FORMAT_R32G32B32_FLOAT: return 12;
  case DXGI_FORMAT_R32G32_FLOAT: return 8;
  case DXGI_FORMAT_R8G8B8A8_UNORM: return 4;
  case DXGI_FORMAT_D24_UNORM_S8_UINT: return 4;
  default: return 0;
  }
}

// What buffers and textures have in common, kept apart from their interfaces so that Map, Unmap
// and CopyResource handle both alike. While mapped is set, a caller holds a pointer into bytes, so
// bytes must not be resized or replaced.
class ResourceData : public ChildLink
{
public:
  using ChildLink::ChildLink;
  uint32_t dimension = 0;
  uint32_t usage = 0, bindFlags = 0, cpuAccess = 0;
  std::vector<uint8_t> bytes;
  bool mapped = false;
  uint32_t rowPitch = 0;
};

class ReferenceBuffer : public Counted<ID3D11Buffer>, public ResourceData
{
public:
  ReferenceBuffer(ReferenceDevice* owner, const D3D11_BUFFER_DESC& desc) : ResourceData(owner), m_Desc(desc)
  {
    dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
    usage = desc.Usage;
    bindFlags = desc.BindFlags;
    cpuAccess = desc.CPUAccessFlags;
    bytes.assign(desc.ByteWidth, 0);
    // A buffer counts as a single row, so Map reports its full size as the row pitch.
    rowPitch = desc.ByteWidth;
  }
  void GetType(uint32_t* type) override { *type = dimension; }
  void GetDesc(D3D11_BUFFER_DESC* desc) override { *desc = m_Desc; }

private:
  D3D11_BUFFER_DESC m_Desc;
};

class ReferenceTexture : public Counted<ID3D11Texture2D>, public ResourceData
{
public:
  ReferenceTexture(ReferenceDevice* owner, const D3D11_TEXTURE2D_DESC& desc) : ResourceData(owner), desc(desc)
  {
    dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    usage = desc.Usage;
    bindFlags = desc.BindFlags;
    cpuAccess = desc.CPUAccessFlags;
    // Rows are packed without padding. A 4x2 texture of R8G8B8A8 has a pitch of 16 and takes 32
    // bytes, or 128 with 4 samples, as every sample is stored.
    rowPitch = desc.Width * FormatBytes(desc.Format);
    bytes.assign(size_t(rowPitch) * desc.Height * desc.ArraySize * desc.SampleDesc.Count, 0);
  }
  void GetType(uint32_t* type) override { *type = dimension; }
  void GetDesc(D3D11_TEXTURE2D_DESC* out) override { *out = desc; }
  D3D11_TEXTURE2D_DESC desc;
};

// ResourceData is a sibling base of the interface, not derived from it, so only a dynamic_cast can
// cross from one to the other. A resource without that base gives null.
ResourceData* DataOf(ID3D11Resource* resource) { return dynamic_cast<ResourceData*>(resource); }
// A static_cast without a check: the buffer must have been made by this library. Null stays null.
ReferenceBuffer* BufferOf(ID3D11Buffer* buffer) { return static_cast<ReferenceBuffer*>(buffer); }

// A view holds its texture, so the texture outlives the caller's own reference to it. It does not
// hold the device; that link is only a ChildLink.
template <class Interface>
class ReferenceView : public Counted<Interface>, public ChildLink
{
public:
  ReferenceView(ReferenceDevice* owner, ReferenceTexture* texture) : ChildLink(owner), texture(texture) { texture->AddRef(); }
  ~ReferenceView() override { texture->Release(); }
  void GetResource(ID3D11Resource** resource) override
  {
    texture->AddRef();
    *resource = texture;
  }
  ReferenceTexture* texture;
};
using ReferenceRenderTargetView = ReferenceView<ID3D11RenderTargetView>;
using ReferenceDepthStencilView = ReferenceView<ID3D11DepthStencilView>;

// Copies the bytecode, so the caller may free its own after creation. The code is kept but not
// run.
template <class Interface>
class ReferenceShader : public Counted<Interface>, public ChildLink
{
public:
  ReferenceShader(ReferenceDevice* owner, const void* code, size_t length)
    : ChildLink(owner), bytecode(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + length) {}
  std::vector<uint8_t> bytecode;
};

// Keeps what DrawIndexed needs to check reads instead of the elements themselves: bit n of
// slotsUsed says that slot n feeds the shader, and extent[n] how far into a vertex its elements
// reach.
class ReferenceInputLayout : public Counted<ID3D11InputLayout>, public ChildLink
{
public:
  using ChildLink::ChildLink;
  uint32_t elementCount = 0;
  uint32_t extent[16] = {};   // bytes a vertex of each slot reads
  uint32_t slotsUsed = 0;
};

// Serves blend, depth-stencil and rasterizer states alike by keeping a copy of the description
// each was made from.
template <class Interface, class Desc>
class ReferenceState11 : public Counted<Interface>, public ChildLink
{
public:
  ReferenceState11(ReferenceDevice* owner, const Desc& desc) : ChildLink(owner), desc(desc) {}
  Desc desc;
};

// Holds a reference on each bound object through Bind and checks arguments before changing a
// binding, so a refused call leaves the earlier bindings in place. It is a member of the device
// and not a Counted object: its references are the device's, and it adds nothing to the live
// count.
class ReferenceContext final : public ID3D11DeviceContext
{
public:
  explicit ReferenceContext(ReferenceDevice* owner) : m_Device(owner) {}
  uint32_t AddRef() override;
  uint32_t Release() override;

  void ClearRenderTargetView(ID3D11RenderTargetView* view, const float color[4]) override
  {
    if (view == nullptr)
      return void(Message("ClearRenderTargetView without a view"));
    ReferenceTexture* texture = static_cast<ReferenceRenderTargetView*>(view)->texture;
    uint8_t texel[16];
    size_t size = FormatBytes(texture->desc.Format);
    // Colours are clamped and rounded to the nearest byte: 0.25 gives 63.75 + 0.5, cut to 64. The
    // float formats take the unclamped values, and the fill below uses only the first size bytes,
    // so a two-channel target gets red and green.
    if (texture->desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM)
      for (int i = 0; i < 4; ++i)
        texel[i] = uint8_t(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    else
      memcpy(texel, color, 16);
    // Runs over the whole byte store, so every sample of a multisampled target is filled. The size
    // is not 0 here, because CreateTexture2D refuses formats without one.
    for (size_t at = 0; at + size <= texture->bytes.size(); at += size)
      memcpy(texture->bytes.data() + at, texel, size);
  }

  void ClearDepthStencilView(ID3D11DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override
  {
    if (view == nullptr)
      return void(Message("ClearDepthStencilView without a view"));
    // At least one of the two flags must be set and no other bit: 0 and 4 are both refused.
    if ((flags & (D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL)) == 0 || (flags & ~3u) != 0)
      return void(Message("ClearDepthStencilView with flags 0x%X", flags));
    ReferenceTexture* texture = static_cast<ReferenceDepthStencilView*>(view)->texture;
    // In double: a float has no room for the half at 2^24 and would carry into stencil.
    const uint32_t depthBits = uint32_t(std::clamp(double(depth), 0.0, 1.0) * 16777215.0 + 0.5);
    for (size_t at = 0; at + 4 <= texture->bytes.size(); at += 4)
    {
      uint32_t texel;
      // Depth sits in the low 24 bits and stencil in the high 8, so each texel is read first and
      // only the asked part replaced. Clearing depth to 0 turns 0x80FFFFFF into 0x80000000 and
      // keeps stencil 0x80. Through memcpy, the byte store needs no aligned access.
      memcpy(&texel, texture->bytes.data() + at, 4);
      if (flags & D3D11_CLEAR_DEPTH)
        texel = (texel & 0xFF000000u) | depthBits;
      if (flags & D3D11_CLEAR_STENCIL)
        texel = (texel & 0x00FFFFFFu) | (uint32_t(stencil) << 24);
      memcpy(texture->bytes.data() + at, &texel, 4);
    }
  }

  // Hands out the resource's own bytes without a copy, so writes are in effect as they are made.
  // One map may be open per resource, and on refusal the output record is left as it was.
  HRESULT Map(ID3D11Resource* resource, uint32_t subresource, uint32_t mapType, uint32_t, D3D11_MAPPED_SUBRESOURCE* mapped) override
  {
    ResourceData* data = resource != nullptr ? DataOf(resource) : nullptr;
    if (data == nullptr || mapped == nullptr)
      return Refuse("Map without a resource or an output");
    if (subresource != 0)
      return Refuse("Map of a subresource other than 0");
    if (data->mapped)
      return Refuse("Map of a resource that is mapped");
    const bool write = data->cpuAccess & D3D11_CPU_ACCESS_WRITE, read = data->cpuAccess & D3D11_CPU_ACCESS_READ;
    bool allowed = false;
    // Discard and no-overwrite belong to dynamic resources, the plain read and write types to
    // staging ones. No-overwrite is further limited to buffers. A default or immutable resource
    // matches no case, and neither does an unknown map type.
    switch (mapType)
    {
    case D3D11_MAP_WRITE_DISCARD: allowed = data->usage == D3D11_USAGE_DYNAMIC && write; break;
    case D3D11_MAP_WRITE_NO_OVERWRITE: allowed = data->usage == D3D11_USAGE_DYNAMIC && write && data->dimension == D3D11_RESOURCE_DIMENSION_BUFFER; break;
    case D3D11_MAP_READ: allowed = data->usage == D3D11_USAGE_STAGING && read; break;
    case D3D11_MAP_WRITE: allowed = data->usage == D3D11_USAGE_STAGING && write; break;
    case D3D11_MAP_READ_WRITE: allowed = data->usage == D3D11_USAGE_STAGING && read && write; break;
    default: break;
    }
    if (!allowed)
    {
      Message("Map type %u on a resource of usage %u and CPU access 0x%X", mapType, data->usage, data->cpuAccess);
      return E_INVALIDARG;
    }
    // Discarded contents are undefined: a pattern, so that nothing relies on them.
    if (mapType == D3D11_MAP_WRITE_DISCARD)
      std::fill(data->bytes.begin(), data->bytes.end(), uint8_t(0xCD));
    data->mapped = true;
    mapped->pData = data->bytes.data();
    mapped->RowPitch = data->rowPitch;
    // The size of the whole store, since there is one slice.
    mapped->DepthPitch = uint32_t(data->bytes.size());
    return S_OK;
  }

  void Unmap(ID3D11Resource* resource, uint32_t subresource) override
  {
    ResourceData* data = resource != nullptr ? DataOf(resource) : nullptr;
    if (data == nullptr || subresource != 0 || !data->mapped)
      return void(Message("Unmap of a resource that is not mapped"));
    data->mapped = false;
  }

  void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override
  {
    ResourceData* to = destination != nullptr ? DataOf(destination) : nullptr;
    ResourceData* from = source != nullptr ? DataOf(source) : nullptr;
    if (to == nullptr || from == nullptr || to == from)
      return void(Message("CopyResource needs two different resources"));
    // Compares the kind and the total byte size, then copies the bytes as they lie.
    if (to->dimension != from->dimension || to->bytes.size() != from->bytes.size())
      return void(Message("CopyResource between resources of another kind or size"));
    // A mapped side is refused because its caller still holds a pointer into the bytes being read
    // or replaced.
    if (to->usage == D3D11_USAGE_IMMUTABLE || to->mapped || from->mapped)
      return void(Message("CopyResource into an immutable resource or with one mapped"));
    to->bytes = from->bytes;
  }

  void OMSetRenderTargets(uint32_t count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) override
  {
    if (count > 8)
      return void(Message("OMSetRenderTargets of %u views", count));
    // Walks all 8 slots, not just count of them: setting one view also unbinds slots 1 to 7 and
    // drops their references. A null array unbinds everything, which frees a back buffer that
    // would otherwise be held here.
    for (uint32_t i = 0; i < 8; ++i)
      Bind(m_Targets[i], i < count && views != nullptr ? views[i] : nullptr);
    Bind(m_Depth, depth);
  }
  void OMSetBlendState(ID3D11BlendState* state, const float*, uint32_t) override { Bind(m_Blend, state); }
  void OMSetDepthStencilState(ID3D11DepthStencilState* state, uint32_t stencilRef) override
  {
    Bind(m_DepthState, state);
    m_StencilRef = stencilRef;
  }
  void RSSetState(ID3D11RasterizerState* state) override { Bind(m_Raster, state); }
  void RSSetViewports(uint32_t count, const D3D11_VIEWPORT* viewports) override
  {
    if (count > 16 || (count > 0 && viewports == nullptr))
      return void(Message("RSSetViewports of %u viewports", count));
    // Depth must satisfy 0 <= MinDepth <= MaxDepth <= 1. One bad viewport refuses the whole call.
    for (uint32_t i = 0; i < count; ++i)
      if (viewports[i].Width < 0 || viewports[i].Height < 0 || viewports[i].MinDepth < 0 || viewports[i].MaxDepth > 1 ||
          viewports[i].MinDepth > viewports[i].MaxDepth)
        return void(Message("RSSetViewports with a negative size or a depth range outside 0..1"));
    m_ViewportCount = count;
  }

  void IASetInputLayout(ID3D11InputLayout* layout) override { Bind(m_Layout, layout); }
  // Unlike the render targets, slots outside start to start + count - 1 keep what they had. A null
  // entry in buffers unbinds its slot.
  void IASetVertexBuffers(uint32_t start, uint32_t count, ID3D11Buffer* const* buffers, const uint32_t* strides, const uint32_t* offsets) override
  {
    if (start + count > 16 || buffers == nullptr || strides == nullptr || offsets == nullptr)
      return void(Message("IASetVertexBuffers of slots %u..%u", start, start + count));
    // All buffers are checked before the first is bound, so a refused call does not leave half of
    // the slots changed.
    for (uint32_t i = 0; i < count; ++i)
    {
      if (buffers[i] != nullptr && !(BufferOf(buffers[i])->bindFlags & D3D11_BIND_VERTEX_BUFFER))
        return void(Message("IASetVertexBuffers with a buffer not made for vertices"));
    }
    for (uint32_t i = 0; i < count; ++i)
    {
      Bind(m_VertexBuffers[start + i], buffers[i]);
      m_Strides[start + i] = strides[i];
      m_Offsets[start + i] = offsets[i];
    }
  }
  void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, uint32_t offset) override
  {
    // Only 16-bit indices are taken, which is why DrawIndexed can count 2 bytes per index. A null
    // buffer unbinds and its format is not looked at.
    if (buffer != nullptr && (format != DXGI_FORMAT_R16_UINT || !(BufferOf(buffer)->bindFlags & D3D11_BIND_INDEX_BUFFER)))
      return void(Message("IASetIndexBuffer with format %u or a buffer not made for indices", format));
    Bind(m_IndexBuffer, buffer);
    m_IndexOffset = offset;
  }
  void IASetPrimitiveTopology(uint32_t topology) override { m_Topology = topology; }
  void VSSetShader(ID3D11VertexShader* shader) override { Bind(m_VertexShader, shader); }
  void PSSetShader(ID3D11PixelShader* shader) override { Bind(m_PixelShader, shader); }
  void VSSetConstantBuffers(uint32_t start, uint32_t count, ID3D11Buffer* const* buffers) override
  {
    if (start + count > 14 || buffers == nullptr)
      return void(Message("VSSetConstantBuffers of slots %u..%u", start, start + count));
    // As with vertex buffers, the check of all entries comes before the binding of any.
    for (uint32_t i = 0; i < count; ++i)
      if (buffers[i] != nullptr && !(BufferOf(buffers[i])->bindFlags & D3D11_BIND_CONSTANT_BUFFER))
        return void(Message("VSSetConstantBuffers with a buffer not made for constants"));
    for (uint32_t i = 0; i < count; ++i)
      Bind(m_ConstantBuffers[start + i], buffers[i]);
  }

  // Checks the bound state in turn and stops at the first problem with one message and no change
  // to the counters. It then follows every index to the vertex it names, so a bad offset, stride
  // or base vertex shows up here. A missing pixel shader is accepted, as Direct3D allows drawing
  // without one.
  void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override
  {
    if (m_Targets[0] == nullptr)
      return void(Message("DrawIndexed without a render target"));
    if (m_VertexShader == nullptr || m_Layout == nullptr)
      return void(Message("DrawIndexed without a vertex shader or an input layout"));
    if (m_Topology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST && m_Topology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
      return void(Message("DrawIndexed with topology %u", m_Topology));
    if (m_IndexBuffer == nullptr)
      return void(Message("DrawIndexed without an index buffer"));
    const ReferenceBuffer* indices = BufferOf(m_IndexBuffer);
    if (indices->mapped)
      return void(Message("DrawIndexed with the index buffer mapped"));
    // The first byte after the last index read, in 64 bits so that large arguments do not wrap.
    // With offset 4, startIndex 6 and 3 indices it is 4 + 9 * 2 = 22, which a 22-byte buffer just
    // satisfies.
    const uint64_t indexEnd = m_IndexOffset + (uint64_t(startIndex) + indexCount) * 2;
    if (indexEnd > indices->bytes.size())
      return void(Message("DrawIndexed reads indices to byte %llu of %zu", (unsigned long long)indexEnd, indices->bytes.size()));
    const ReferenceInputLayout* layout = static_cast<ReferenceInputLayout*>(m_Layout);
    for (uint32_t slot = 0; slot < 16; ++slot)
    {
      // Slots the layout does not read may be empty or hold any buffer.
      if (!(layout->slotsUsed & (1u << slot)))
        continue;
      const ReferenceBuffer* vertices = m_VertexBuffers[slot] != nullptr ? BufferOf(m_VertexBuffers[slot]) : nullptr;
      // The stride must cover the layout's extent in this slot, so a stride of 0 is refused too.
      if (vertices == nullptr || m_Strides[slot] < layout->extent[slot])
        return void(Message("DrawIndexed without a vertex buffer in slot %u or with a stride below the layout's", slot));
      if (vertices->mapped)
        return void(Message("DrawIndexed with a vertex buffer mapped"));
      for (uint32_t i = 0; i < indexCount; ++i)
      {
        uint16_t index;
        // Copied out because an odd index offset would make a direct 16-bit read unaligned. The
        // range check above already covers this position.
        memcpy(&index, indices->bytes.data() + m_IndexOffset + (size_t(startIndex) + i) * 2, 2);
        // Signed 64-bit, as a negative base can go below zero: index 1 with base -2 is vertex -1
        // and is refused. Index 3 with base 1, stride 20, offset 0 and extent 20 ends at byte 4 *
        // 20 + 20 = 100.
        const int64_t vertex = int64_t(index) + baseVertex;
        const int64_t end = vertex * m_Strides[slot] + m_Offsets[slot] + layout->extent[slot];
        if (vertex < 0 || end > int64_t(vertices->bytes.size()))
          return void(Message("DrawIndexed reads vertex %lld past the vertex buffer's %zu bytes", (long long)vertex, vertices->bytes.size()));
      }
    }
    if (m_ConstantBuffers[0] != nullptr && BufferOf(m_ConstantBuffers[0])->mapped)
      return void(Message("DrawIndexed with a constant buffer mapped"));
    // Reached only when every check has passed, so the count and the last draw describe accepted
    // draws.
    ++s_State.draws;
    D3D11ReferenceDraw& draw = s_State.lastDraw;
    // Resets the record first, so that constants from an earlier, larger buffer do not remain. A
    // 256-byte buffer then fills 256 bytes and leaves 768 zeros.
    draw = D3D11ReferenceDraw();
    draw.topology = m_Topology;
    draw.indexCount = indexCount;
    draw.startIndex = startIndex;
    draw.baseVertex = baseVertex;
    // Slot 0's stride is reported even if the layout reads another slot.
    draw.stride = m_Strides[0];
    draw.layoutElements = layout->elementCount;
    if (m_ConstantBuffers[0] != nullptr)
    {
      const std::vector<uint8_t>& bytes = BufferOf(m_ConstantBuffers[0])->bytes;
      memcpy(draw.constants, bytes.data(), std::min(bytes.size(), sizeof(draw.constants)));
    }
  }

  // Releases all that the context holds. The device calls it while being destroyed, since the
  // context has no destructor that would do it. The casts are needed because Bind cannot deduce
  // its type from a bare nullptr.
  void DropBindings()
  {
    for (ID3D11RenderTargetView*& view : m_Targets)
      Bind(view, static_cast<ID3D11RenderTargetView*>(nullptr));
    Bind(m_Depth, static_cast<ID3D11DepthStencilView*>(nullptr));
    Bind(m_Blend, static_cast<ID3D11BlendState*>(nullptr));
    Bind(m_DepthState, static_cast<ID3D11DepthStencilState*>(nullptr));
    Bind(m_Raster, static_cast<ID3D11RasterizerState*>(nullptr));
    Bind(m_Layout, static_cast<ID3D11InputLayout*>(nullptr));
    for (ID3D11Buffer*& buffer : m_VertexBuffers)
      Bind(buffer, static_cast<ID3D11Buffer*>(nullptr));
    Bind(m_IndexBuffer, static_cast<ID3D11Buffer*>(nullptr));
    for (ID3D11Buffer*& buffer : m_ConstantBuffers)
      Bind(buffer, static_cast<ID3D11Buffer*>(nullptr));
    Bind(m_VertexShader, static_cast<ID3D11VertexShader*>(nullptr));
    Bind(m_PixelShader, static_cast<ID3D11PixelShader*>(nullptr));
  }

private:
  // Not a counted reference: the context is part of this device, and holding it would keep the
  // device alive forever.
  ReferenceDevice* m_Device;
  ID3D11RenderTargetView* m_Targets[8] = {};
  ID3D11DepthStencilView* m_Depth = nullptr;
  ID3D11BlendState* m_Blend = nullptr;
  ID3D11DepthStencilState* m_DepthState = nullptr;
  uint32_t m_StencilRef = 0;
  ID3D11RasterizerState* m_Raster = nullptr;
  uint32_t m_ViewportCount = 0;
  ID3D11InputLayout* m_Layout = nullptr;
  ID3D11Buffer* m_VertexBuffers[16] = {};
  uint32_t m_Strides[16] = {}, m_Offsets[16] = {};
  ID3D11Buffer* m_IndexBuffer = nullptr;
  uint32_t m_IndexOffset = 0;
  uint32_t m_Topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  ID3D11VertexShader* m_VertexShader = nullptr;
  ID3D11PixelShader* m_PixelShader = nullptr;
  ID3D11Buffer* m_ConstantBuffers[14] = {};
};

class ReferenceFactory;

// Holds the factory it came from, while the factory knows nothing of its adapters, so the two do
// not keep each other alive.
class ReferenceAdapter : public Counted<IDXGIAdapter>
{
public:
  explicit ReferenceAdapter(ReferenceFactory* factory);
  ~ReferenceAdapter() override;
  HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override
  {
    if (desc == nullptr)
      return Refuse("GetDesc without an output");
    *desc = DXGI_ADAPTER_DESC();
    // The description is kept as UTF-8 and handed out as UTF-16 (BMP only).
    const std::string& text = s_State.adapterDescription;
    // Counts UTF-16 units written. The loop stops at 127, so the last element of the array stays
    // zero and ends the string.
    size_t out = 0;
    for (size_t i = 0; i < text.size() && out < 127;)
    {
      uint8_t c = uint8_t(text[i]);
      char16_t unit = c;
      int length = 1;
      // The lead byte tells how many bytes form a character, and each later byte adds 6 bits. E2
      // 82 AC becomes 0x2000 + 0x80 + 0x2C = 0x20AC, and C3 A9 becomes 0xC0 + 0x29 = 0xE9. A
      // sequence cut off by the end of the text falls through and is copied byte by byte.
      if (c >= 0xE0 && i + 2 < text.size())
        unit = char16_t(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F)), length = 3;
      else if (c >= 0xC0 && i + 1 < text.size())
        unit = char16_t(((c & 0x1F) << 6) | (text[i + 1] & 0x3F)), length = 2;
      desc->Description[out++] = unit;
      i += size_t(length);
    }
    // Read from the shared state at each call, so SetAdapter also changes what adapters made
    // earlier report.
    desc->VendorId = s_State.vendorId;
    desc->DedicatedVideoMemory = s_State.dedicatedMemory;
    return S_OK;
  }
  HRESULT GetFactory(IDXGIFactory** factory) override;

private:
  ReferenceFactory* m_Factory;
};

class ReferenceSwapChain;

// Makes swap chains and remembers which windows have one. Each D3D11CreateDevice call makes its
// own factory, so the set covers the chains made through that one.
class ReferenceFactory : public Counted<IDXGIFactory>
{
public:
  HRESULT CreateSwapChain(ID3D11Device* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override;
  std::set<void*> windows;   // windows with a live swap chain
};

// Defined after ReferenceFactory because AddRef and Release need the complete class.
ReferenceAdapter::ReferenceAdapter(ReferenceFactory* factory) : m_Factory(factory) { factory->AddRef(); }
ReferenceAdapter::~ReferenceAdapter() { m_Factory->Release(); }
HRESULT ReferenceAdapter::GetFactory(IDXGIFactory** factory)
{
  if (factory == nullptr)
    return Refuse("GetFactory without an output");
  m_Factory->AddRef();
  *factory = m_Factory;
  return S_OK;
}

// Largest texture width or height per feature level. Levels 9_1 and 9_2, and a level not named
// here, get 2048.
uint32_t MaxTextureSize(uint32_t level)
{
  switch (level)
  {
  case D3D_FEATURE_LEVEL_9_3: return 4096;
  case D3D_FEATURE_LEVEL_10_0: case D3D_FEATURE_LEVEL_10_1: return 8192;
  case D3D_FEATURE_LEVEL_11_0: return 16384;
  default: return 2048;
  }
}

// Used to refuse colour factors in the alpha equation, which Direct3D does not allow.
bool IsColorFactor(uint32_t factor)
{
  return factor == D3D11_BLEND_SRC_COLOR || factor == D3D11_BLEND_INV_SRC_COLOR || factor == D3D11_BLEND_DEST_COLOR || factor == D3D11_BLEND_INV_DEST_COLOR;
}

// Checks descriptions and makes the objects, which link themselves into children without holding
// the device. The context and the DXGI side are members that share its reference count, so holding
// either holds the device. Creation methods clear the output or leave it alone when they refuse;
// the object is stored last.
class ReferenceDevice final : public Counted<ID3D11Device>
{
public:
  ReferenceDevice(ReferenceAdapter* adapter, uint32_t level) : m_Adapter(adapter), m_Level(level), m_Context(this), m_DXGIDevice(this)
  {
    adapter->AddRef();
  }
  ~ReferenceDevice() override
  {
    // The context's references go first: an object held by nothing else is deleted here and takes
    // itself out of children. What remains is held by callers or by other objects, and gets a null
    // device so that its destructor does not reach for this one later.
    m_Context.DropBindings();
    for (ChildLink* child : std::vector<ChildLink*>(children.begin(), children.end()))
      child->device = nullptr;
    children.clear();
    m_Adapter->Release();
  }

  HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial, ID3D11Buffer** buffer) override
  {
    if (desc == nullptr || buffer == nullptr)
      return Refuse("CreateBuffer without a description or an output");
    *buffer = nullptr;
    // Comes before the description checks, so an invalid request uses up a planned failure as
    // well. With a count of 2, two calls fail without a message and the third goes through.
    if (s_State.bufferFailures > 0)
    {
      --s_State.bufferFailures;
      return E_OUTOFMEMORY;
    }
    if (desc->ByteWidth == 0)
      return Refuse("CreateBuffer of 0 bytes");
    // A constant buffer may have no second bind flag: 0x4 passes, 0x4 with 0x1 does not. Sizes of
    // 16 and 65536 pass; 20 fails on the multiple of 16.
    if ((desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER) &&
        (desc->BindFlags != D3D11_BIND_CONSTANT_BUFFER || desc->ByteWidth % 16 != 0 || desc->ByteWidth > 65536))
      return Refuse("CreateBuffer of a constant buffer with other bind flags or a size not a multiple of 16 up to 65536");
    if (HRESULT hr = CheckUsage(desc->Usage, desc->BindFlags, desc->CPUAccessFlags, initial != nullptr); hr != S_OK)
      return hr;
    ReferenceBuffer* made = new ReferenceBuffer(this, *desc);
    if (initial != nullptr)
    {
      if (initial->pSysMem == nullptr)
      {
        // Deletes the new buffer, which also leaves the children and the live count.
        made->Release();
        return Refuse("CreateBuffer with initial data without a pointer");
      }
      memcpy(made->bytes.data(), initial->pSysMem, desc->ByteWidth);
    }
    *buffer = made;
    return S_OK;
  }

  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial, ID3D11Texture2D** texture) override
  {
    if (desc == nullptr || texture == nullptr)
      return Refuse("CreateTexture2D without a description or an output");
    *texture = nullptr;
    // The limit follows the level the device was made with, so the same 4096-wide texture passes
    // at 10_0 and fails at 9_1.
    const uint32_t limit = MaxTextureSize(m_Level);
    if (desc->Width == 0 || desc->Height == 0 || desc->Width > limit || desc->Height > limit)
    {
      Message("CreateTexture2D of %ux%u (this level takes 1 to %u)", desc->Width, desc->Height, limit);
      return E_INVALIDARG;
    }
    if (FormatBytes(desc->Format) == 0 || desc->MipLevels > 1 || desc->ArraySize != 1 || desc->SampleDesc.Count < 1)
      return Refuse("CreateTexture2D of a format, level count, array size or sample count this device does not keep");
    // A depth format is only for depth-stencil binding (or a staging copy of one).
    const bool depthFormat = desc->Format == DXGI_FORMAT_D24_UNORM_S8_UINT, depthBound = (desc->BindFlags & D3D11_BIND_DEPTH_STENCIL) != 0;
    // A depth format without the bind flag is refused unless it is a staging texture, and the bind
    // flag with a colour format is refused outright. A staging copy is let through because
    // CheckUsage forbids it any bind flag.
    if (depthBound != depthFormat && !(depthFormat && desc->Usage == D3D11_USAGE_STAGING))
      return Refuse("CreateTexture2D: depth-stencil binding needs the depth format and the other way round");
    if (HRESULT hr = CheckUsage(desc->Usage, desc->BindFlags, desc->CPUAccessFlags, initial != nullptr); hr != S_OK)
      return hr;
    ReferenceTexture* made = new ReferenceTexture(this, *desc);
    if (initial != nullptr && initial->pSysMem != nullptr)
    {
      const uint8_t* from = static_cast<const uint8_t*>(initial->pSysMem);
      // Source and store can have different pitches, so rows are copied one at a time: row 2 is
      // read from 2 * SysMemPitch, and only the texels are taken, not the padding.
      for (uint32_t row = 0; row < desc->Height; ++row)
        memcpy(made->bytes.data() + size_t(row) * made->rowPitch, from + size_t(row) * initial->SysMemPitch, made->rowPitch);
    }
    *texture = made;
    return S_OK;
  }

  HRESULT CreateRenderTargetView(ID3D11Resource* resource, const void* desc, ID3D11RenderTargetView** view) override
  {
    // The cast gives null for a null resource and for a buffer, so one test covers both.
    ReferenceTexture* texture = dynamic_cast<ReferenceTexture*>(resource);
    if (view == nullptr || texture == nullptr || desc != nullptr)
      return Refuse("CreateRenderTargetView needs a texture, no description and an output");
    *view = nullptr;
    if (!(texture->bindFlags & D3D11_BIND_RENDER_TARGET))
      return Refuse("CreateRenderTargetView of a texture not made for rendering");
    *view = new ReferenceRenderTargetView(this, texture);
    return S_OK;
  }

  HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc, ID3D11DepthStencilView** view) override
  {
    ReferenceTexture* texture = dynamic_cast<ReferenceTexture*>(resource);
    if (view == nullptr || texture == nullptr)
      return Refuse("CreateDepthStencilView needs a texture and an output");
    *view = nullptr;
    if (!(texture->bindFlags & D3D11_BIND_DEPTH_STENCIL))
      return Refuse("CreateDepthStencilView of a texture not made for depth");
    if (desc != nullptr)
    {
      // The view's dimension has to agree with the sample count: 2D for one sample, 2DMS for more.
      // A null description skips these checks and views the texture as it is.
      const uint32_t wanted = texture->desc.SampleDesc.Count > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
      if (desc->Format != texture->desc.Format || desc->ViewDimension != wanted || desc->MipSlice != 0)
        return Refuse("CreateDepthStencilView with a format or dimension other than the texture's");
    }
    *view = new ReferenceDepthStencilView(this, texture);
    return S_OK;
  }

  // Works out which slots the layout reads and how many bytes of each vertex. The bytecode only
  // has to be present; the elements are not compared with it.
  HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, uint32_t count, const void* bytecode, size_t length, ID3D11InputLayout** layout) override
  {
    if (layout == nullptr || elements == nullptr || count == 0 || count > 32 || bytecode == nullptr || length == 0)
      return Refuse("CreateInputLayout needs 1 to 32 elements, a shader's bytecode and an output");
    *layout = nullptr;
    ReferenceInputLayout* made = new ReferenceInputLayout(this);
    made->elementCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
      const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
      const uint32_t size = element.Format == DXGI_FORMAT_R8G8B8A8_UNORM ? 4 : FormatBytes(element.Format);
      if (element.SemanticName == nullptr || element.SemanticName[0] == 0 || size == 0 || element.Format == DXGI_FORMAT_D24_UNORM_S8_UINT ||
          element.InputSlot >= 16 || element.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA)
      {
        // One refused element drops the whole layout, and the output stays null.
        made->Release();
        Message("CreateInputLayout element %u: semantic, format %u or slot refused", i, element.Format);
        return E_INVALIDARG;
      }
      made->slotsUsed |= 1u << element.InputSlot;
      // Keeps the furthest end of any element in the slot, whatever their order. Three floats at
      // 0, a packed colour at 12 and two floats at 16 end at 12, 16 and 24, so the extent is 24
      // and DrawIndexed wants a stride of at least that.
      made->extent[element.InputSlot] = std::max(made->extent[element.InputSlot], element.AlignedByteOffset + size);
    }
    *layout = made;
    return S_OK;
  }

  HRESULT CreateVertexShader(const void* bytecode, size_t length, void*, ID3D11VertexShader** shader) override
  {
    if (shader == nullptr || bytecode == nullptr || length == 0)
      return Refuse("CreateVertexShader without bytecode or an output");
    *shader = new ReferenceShader<ID3D11VertexShader>(this, bytecode, length);
    return S_OK;
  }
  HRESULT CreatePixelShader(const void* bytecode, size_t length, void*, ID3D11PixelShader** shader) override
  {
    if (shader == nullptr || bytecode == nullptr || length == 0)
      return Refuse("CreatePixelShader without bytecode or an output");
    *shader = new ReferenceShader<ID3D11PixelShader>(this, bytecode, length);
    return S_OK;
  }

  HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override
  {
    if (desc == nullptr || state == nullptr)
      return Refuse("CreateBlendState without a description or an output");
    // All 8 targets are checked, even if independent blending is off, so the unused ones must keep
    // valid values such as their defaults.
    for (const D3D11_RENDER_TARGET_BLEND_DESC& target : desc->RenderTarget)
    {
      auto valid = [](uint32_t factor) { return factor >= D3D11_BLEND_ZERO && factor <= D3D11_BLEND_SRC_ALPHA_SAT; };
      if (!valid(target.SrcBlend) || !valid(target.DestBlend) || !valid(target.SrcBlendAlpha) || !valid(target.DestBlendAlpha) ||
          IsColorFactor(target.SrcBlendAlpha) || IsColorFactor(target.DestBlendAlpha) || target.BlendOp != D3D11_BLEND_OP_ADD ||
          target.BlendOpAlpha != D3D11_BLEND_OP_ADD || target.RenderTargetWriteMask > 0xF)
        return Refuse("CreateBlendState with a factor out of range, a colour factor for alpha, another operation or a wide write mask");
    }
    *state = new ReferenceState11<ID3D11BlendState, D3D11_BLEND_DESC>(this, *desc);
    return S_OK;
  }
  HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override
  {
    if (desc == nullptr || state == nullptr)
      return Refuse("CreateDepthStencilState without a description or an output");
    // Checked even when depth testing is off, so a zeroed description is refused: comparison
    // functions start at 1.
    if (desc->DepthWriteMask > D3D11_DEPTH_WRITE_MASK_ALL || desc->DepthFunc < D3D11_COMPARISON_NEVER || desc->DepthFunc > D3D11_COMPARISON_ALWAYS)
      return Refuse("CreateDepthStencilState with a write mask or function out of range");
    *state = new ReferenceState11<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC>(this, *desc);
    return S_OK;
  }
  HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override
  {
    if (desc == nullptr || state == nullptr)
      return Refuse("CreateRasterizerState without a description or an output");
    if (desc->FillMode != D3D11_FILL_SOLID || desc->CullMode < D3D11_CULL_NONE || desc->CullMode > D3D11_CULL_BACK)
      return Refuse("CreateRasterizerState with a fill or cull mode out of range");
    *state = new ReferenceState11<ID3D11RasterizerState, D3D11_RASTERIZER_DESC>(this, *desc);
    return S_OK;
  }

  void GetImmediateContext(ID3D11DeviceContext** context) override
  {
    // The context counts on the device, so this is a device reference. A caller that keeps the
    // context keeps the device, and must release both.
    AddRef();
    *context = &m_Context;
  }
  uint32_t GetFeatureLevel() override { return m_Level; }
  HRESULT GetDXGIDevice(IDXGIDevice** device) override
  {
    if (device == nullptr)
      return Refuse("GetDXGIDevice without an output");
    // The reference goes on the device, to which the returned object passes its own AddRef and
    // Release.
    AddRef();
    *device = &m_DXGIDevice;
    return S_OK;
  }

  // Adds no reference; the pointer is good while the device lives.
  ReferenceAdapter* GetAdapter() { return m_Adapter; }
  // Plain pointers to the objects made by this device. ChildLink adds and removes them, and the
  // destructor uses the set to cut the links of those that outlive it.
  std::set<ChildLink*> children;

private:
  // Ties usage to CPU access: default and immutable take none, immutable also needs initial data,
  // dynamic takes exactly write, and staging takes some access but no bind flag. A dynamic
  // resource asking for write and read is therefore refused.
  static HRESULT CheckUsage(uint32_t usage, uint32_t bind, uint32_t cpu, bool hasInitial)
  {
    switch (usage)
    {
    case D3D11_USAGE_DEFAULT: if (cpu == 0) return S_OK; break;
    case D3D11_USAGE_IMMUTABLE: if (cpu == 0 && hasInitial) return S_OK; break;
    case D3D11_USAGE_DYNAMIC: if (cpu == D3D11_CPU_ACCESS_WRITE) return S_OK; break;
    case D3D11_USAGE_STAGING: if (bind == 0 && cpu != 0) return S_OK; break;
    default: break;
    }
    Message("usage %u with bind flags 0x%X and CPU access 0x%X refused", usage, bind, cpu);
    return E_INVALIDARG;
  }

  // Stands for the device on the DXGI side. It is a separate object because its interface has its
  // own AddRef and Release, which are passed on to keep a single count.
  class DXGIFacet final : public IDXGIDevice
  {
  public:
    explicit DXGIFacet(ReferenceDevice* owner) : m_Owner(owner) {}
    uint32_t AddRef() override { return m_Owner->AddRef(); }
    uint32_t Release() override { return m_Owner->Release(); }
    HRESULT GetAdapter(IDXGIAdapter** adapter) override
    {
      if (adapter == nullptr)
        return Refuse("GetAdapter without an output");
      m_Owner->GetAdapter()->AddRef();
      *adapter = m_Owner->GetAdapter();
      return S_OK;
    }

  private:
    ReferenceDevice* m_Owner;
  };

  ReferenceAdapter* m_Adapter;
  uint32_t m_Level;
  ReferenceContext m_Context;
  DXGIFacet m_DXGIDevice;
};

ChildLink::ChildLink(ReferenceDevice* owner) : device(owner) { owner->children.insert(this); }
// A null device means it went first; its children set no longer exists and must not be touched.
ChildLink::~ChildLink()
{
  if (device != nullptr)
    device->children.erase(this);
}

// The immediate context lives as long as its device.
uint32_t ReferenceContext::AddRef() { return m_Device->AddRef(); }
// Can delete the device, and this context with it, when the last reference goes.
uint32_t ReferenceContext::Release() { return m_Device->Release(); }

// Holds the factory and the back buffer but not the device, so it can outlive the device; Present
// then refuses. It takes over the reference the buffer was created with, which is why the
// constructor adds one for the factory alone.
class ReferenceSwapChain : public Counted<IDXGISwapChain>, public ChildLink
{
public:
  ReferenceSwapChain(ReferenceDevice* owner, ReferenceFactory* factory, const DXGI_SWAP_CHAIN_DESC& desc, ReferenceTexture* buffer)
    : ChildLink(owner), m_Factory(factory), m_Desc(desc), m_Buffer(buffer)
  {
    m_Factory->AddRef();
    m_Factory->windows.insert(desc.OutputWindow);
  }
  ~ReferenceSwapChain() override
  {
    // The window is freed before the factory is released, because that release may delete the
    // factory and its set. A new swap chain for the window is possible from here on, so the old
    // one must be fully released first.
    m_Factory->windows.erase(m_Desc.OutputWindow);
    m_Factory->Release();
    m_Buffer->Release();
  }
  HRESULT Present(uint32_t syncInterval, uint32_t flags) override
  {
    if (device == nullptr)
      return Refuse("Present after the device went");
    // Intervals 0 to 4 are accepted, the range DXGI defines.
    if (syncInterval > 4 || flags != 0)
      return Refuse("Present with a sync interval above 4 or flags");
    ++s_State.presents;
    return S_OK;
  }
  HRESULT GetBuffer(uint32_t index, ID3D11Texture2D** buffer) override
  {
    if (index != 0 || buffer == nullptr)
      return Refuse("GetBuffer of a buffer other than 0 or without an output");
    // The buffer has its own count, so a caller's reference keeps it alive after the swap chain is
    // gone.
    m_Buffer->AddRef();
    *buffer = m_Buffer;
    return S_OK;
  }
  HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override
  {
    if (desc == nullptr)
      return Refuse("GetDesc without an output");
    *desc = m_Desc;
    return S_OK;
  }

private:
  ReferenceFactory* m_Factory;
  DXGI_SWAP_CHAIN_DESC m_Desc;
  ReferenceTexture* m_Buffer;
};

HRESULT ReferenceFactory::CreateSwapChain(ID3D11Device* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain)
{
  // An unchecked cast: the device must be one of this library's.
  ReferenceDevice* owner = static_cast<ReferenceDevice*>(device);
  if (owner == nullptr || desc == nullptr || swapChain == nullptr)
    return Refuse("CreateSwapChain without a device, a description or an output");
  *swapChain = nullptr;
  const DXGI_MODE_DESC& mode = desc->BufferDesc;
  if (desc->OutputWindow == nullptr || mode.Width == 0 || mode.Height == 0 || desc->BufferCount == 0 ||
      mode.Format != DXGI_FORMAT_R8G8B8A8_UNORM || desc->SampleDesc.Count != 1 || !(desc->BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT))
    return Refuse("CreateSwapChain without a window, of size 0, of another format or sample count, or not for rendering");
  // One swap chain per window, as on the real thing.
  if (windows.count(desc->OutputWindow) != 0)
    return Refuse("CreateSwapChain for a window that has a swap chain");
  // The remaining fields keep their defaults, which give one level, one sample and default usage.
  // The description's own format and sample count were checked above.
  D3D11_TEXTURE2D_DESC buffer;
  buffer.Width = mode.Width;
  buffer.Height = mode.Height;
  buffer.Format = mode.Format;
  buffer.BindFlags = D3D11_BIND_RENDER_TARGET;
  ID3D11Texture2D* texture = nullptr;
  // The texture rules apply to the back buffer too. A 2560x1440 window on a 9_1 device passes the
  // 2048 limit, so the call answers E_INVALIDARG, with the output null and no window recorded.
  if (HRESULT hr = owner->CreateTexture2D(&buffer, nullptr, &texture); hr != S_OK)
    return hr;
  *swapChain = new ReferenceSwapChain(owner, this, *desc, static_cast<ReferenceTexture*>(texture));
  return S_OK;
}

// Has no data of its own; it reads and writes the shared state. Settings for level and creation
// failure act on later devices and leave existing ones alone.
class Control final : public D3D11ReferenceControl
{
public:
  void SetFeatureLevel(uint32_t level) override { s_State.level = level; }
  void SetAdapter(const char* description, uint32_t vendorId, uint64_t memory) override
  {
    // A null description becomes an empty one, since a std::string cannot be assigned from a null
    // pointer.
    s_State.adapterDescription = description != nullptr ? description : "";
    s_State.vendorId = vendorId;
    s_State.dedicatedMemory = memory;
  }
  void SetDeviceCreationFails(bool fails) override { s_State.creationFails = fails; }
  void FailBufferCreations(int count) override { s_State.bufferFailures = count; }
  size_t GetDrawCount() const override { return s_State.draws; }
  // Null until a draw has passed. The pointer leads to the one shared record, so the next accepted
  // draw overwrites what it shows; copy it to compare two draws.
  const D3D11ReferenceDraw* GetLastDraw() const override { return s_State.draws > 0 ? &s_State.lastDraw : nullptr; }
  int GetPresentCount() const override { return s_State.presents; }
  size_t GetMessageCount() const override { return s_State.messages.size(); }
  // An index past the end gives an empty string, not null. The pointer belongs to the stored
  // message, so copy the text before further calls add or clear messages.
  const char* GetMessage(size_t index) const override { return index < s_State.messages.size() ? s_State.messages[index].c_str() : ""; }
  void ClearMessages() override { s_State.messages.clear(); }
  int GetLiveObjectCount() const override { return s_State.live; }
  void Restore() override
  {
    // The live count is carried over, because objects made before still lower it when they go.
    // With 3 alive and the count set to 0, releasing them would end at -3.
    const int live = s_State.live;
    s_State = ReferenceState();
    s_State.live = live;
  }
};
Control s_Control;

// Highest first, since the first entry is chosen when no level is set. The count of 6 in
// D3D11CreateDevice must follow any change here.
const uint32_t kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
                                   D3D_FEATURE_LEVEL_9_3, D3D_FEATURE_LEVEL_9_2, D3D_FEATURE_LEVEL_9_1};
}

// C linkage keeps the name unmangled so that it can be looked up at run time, and the visibility
// attribute exports it even if the library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, uint32_t driverType, void* software, uint32_t flags,
                                                                           const uint32_t* levels, uint32_t levelCount, uint32_t sdkVersion,
                                                                           ID3D11Device** device, uint32_t* featureLevel, ID3D11DeviceContext** context)
{
  // Outputs are cleared before any check, so a caller sees null after every failure.
  if (device != nullptr)
    *device = nullptr;
  if (context != nullptr)
    *context = nullptr;
  // Answers without a message: a failure asked for through the control is not misuse. The same
  // holds for a level outside the list below.
  if (s_State.creationFails)
    return E_FAIL;
  if (sdkVersion != D3D11_SDK_VERSION)
    return Refuse("D3D11CreateDevice with another SDK version");
  if (adapter != nullptr || software != nullptr || driverType != D3D_DRIVER_TYPE_HARDWARE || (flags & ~D3D11_CREATE_DEVICE_SINGLETHREADED) != 0)
    return Refuse("D3D11CreateDevice takes the default adapter's hardware driver, no software module and no flags but single-threaded");
  if (device == nullptr)
    return Refuse("D3D11CreateDevice without a device output");
  // Without a list the caller's count is ignored and the default one used.
  if (levels == nullptr)
  {
    levels = kDefaultLevels;
    levelCount = 6;
  }
  if (levelCount == 0)
    return Refuse("D3D11CreateDevice with an empty level list");
  // The caller's order counts, not the highest value. For the list 11_0, 10_0 with no level set
  // the result is 11_0; with 10_0 set it is 10_0, and with 9_3 set creation fails.
  uint32_t level = levels[0];
  if (s_State.level != 0)
  {
    if (std::find(levels, levels + levelCount, s_State.level) == levels + levelCount)
      return E_FAIL;
    level = s_State.level;
  }
  ReferenceFactory* factory = new ReferenceFactory();
  ReferenceAdapter* defaultAdapter = new ReferenceAdapter(factory);
  // The adapter holds the factory now, so the creation reference is given up, and likewise for the
  // adapter once the device holds it. Each ends at one reference, so releasing the device later
  // takes down all three. The live count has grown by 3: factory, adapter and device.
  factory->Release();
  ReferenceDevice* made = new ReferenceDevice(defaultAdapter, level);
  defaultAdapter->Release();
  *device = made;
  if (featureLevel != nullptr)
    *featureLevel = level;
  // Adds a second reference to the device, so a caller that asked for the context has two to
  // release.
  if (context != nullptr)
    made->GetImmediateContext(context);
  return S_OK;
}

extern "C" __attribute__((visibility("default"))) D3D11ReferenceControl* D3D11ReferenceGetControl()
{
  // A static object without a reference count: there is nothing to release, and repeated calls
  // give the same pointer.
  return &s_Control;
}
