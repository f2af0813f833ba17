/*
 * Declares the pure virtual interfaces through which a back end drives a Direct3D 11 library
 * without the platform's own headers. A D3D11CreateDevice function yields the device and its
 * immediate context. The device makes buffers, textures, views, shaders and state objects; the
 * context binds them, maps or copies their memory and draws with what is bound. A swap chain is
 * reached by walking from the device through GetDXGIDevice, GetAdapter and GetFactory to
 * CreateSwapChain. Each object obtained on the way carries a reference that its receiver gives
 * back with Release.
 */
#pragma once
// The Direct3D 11 and DXGI objects as COM-shaped interfaces: reference counted,
// results as HRESULT codes, outputs through pointers. Only the methods the back end
// calls; where the real thing asks an object for another of its interfaces, a named
// getter stands in (GetDXGIDevice, GetFactory). A library providing them exports
//   HRESULT D3D11CreateDevice(adapter, driverType, software, flags, levels,
//                             levelCount, sdkVersion, device, level, context)
// (type PFN_D3D11CreateDevice), loaded at run time.

#include "Platform/Direct3D11/D3D11Types.h"

// There is no QueryInterface, so the order of virtual methods differs from real COM. Objects must
// come from a library built against these declarations; a pointer from the system's own d3d11
// cannot be cast to them.
class IUnknownD3D11
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  // Protected, so that deleting through an interface pointer does not compile and Release stays
  // the way to give an object up.
  virtual ~IUnknownD3D11() = default;
};

class ID3D11DeviceChild : public IUnknownD3D11 {};

class ID3D11Resource : public ID3D11DeviceChild
{
public:
  // Writes one of the D3D11_RESOURCE_DIMENSION values, which tells a buffer from a texture before
  // a cast down from ID3D11Resource.
  virtual void GetType(uint32_t* dimension) = 0;
};

class ID3D11Buffer : public ID3D11Resource
{
public:
  virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

class ID3D11Texture2D : public ID3D11Resource
{
public:
  virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

class ID3D11View : public ID3D11DeviceChild
{
public:
  // The viewed resource, with a reference the caller releases.
  virtual void GetResource(ID3D11Resource** resource) = 0;
};
class ID3D11RenderTargetView : public ID3D11View {};
class ID3D11DepthStencilView : public ID3D11View {};

class ID3D11VertexShader : public ID3D11DeviceChild {};
class ID3D11PixelShader : public ID3D11DeviceChild {};
class ID3D11InputLayout : public ID3D11DeviceChild {};
class ID3D11BlendState : public ID3D11DeviceChild {};
class ID3D11DepthStencilState : public ID3D11DeviceChild {};
class ID3D11RasterizerState : public ID3D11DeviceChild {};

// Bound objects are held by the context until they are replaced or the device goes.
class ID3D11DeviceContext : public ID3D11DeviceChild
{
public:
  virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const float color[4]) = 0;
  virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) = 0;
  // On S_OK, mapped points at memory that may be used until Unmap of the same resource and
  // subresource.
  virtual HRESULT Map(ID3D11Resource* resource, uint32_t subresource, uint32_t mapType, uint32_t flags, D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
  virtual void Unmap(ID3D11Resource* resource, uint32_t subresource) = 0;
  virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;

  // Replaces the whole output binding: slots from count upwards are unbound, so a count of 0 with
  // a null depth view unbinds everything.
  virtual void OMSetRenderTargets(uint32_t count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) = 0;
  virtual void OMSetBlendState(ID3D11BlendState* state, const float factor[4], uint32_t sampleMask) = 0;
  virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, uint32_t stencilRef) = 0;
  virtual void RSSetState(ID3D11RasterizerState* state) = 0;
  virtual void RSSetViewports(uint32_t count, const D3D11_VIEWPORT* viewports) = 0;

  virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
  // The three arrays run in parallel, one entry per buffer, and entry i goes to slot startSlot +
  // i.
  virtual void IASetVertexBuffers(uint32_t startSlot, uint32_t count, ID3D11Buffer* const* buffers, const uint32_t* strides, const uint32_t* offsets) = 0;
  virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, uint32_t offset) = 0;
  virtual void IASetPrimitiveTopology(uint32_t topology) = 0;
  virtual void VSSetShader(ID3D11VertexShader* shader) = 0;
  virtual void PSSetShader(ID3D11PixelShader* shader) = 0;
  virtual void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, ID3D11Buffer* const* buffers) = 0;

  // baseVertex is added to each index after it is read and may be negative; startIndex counts
  // indices, not bytes.
  virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
};

class IDXGIAdapter;
class IDXGIFactory;

class IDXGIDevice : public IUnknownD3D11
{
public:
  virtual HRESULT GetAdapter(IDXGIAdapter** adapter) = 0;
};

class IDXGIAdapter : public IUnknownD3D11
{
public:
  virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
  // The factory the adapter came from.
  virtual HRESULT GetFactory(IDXGIFactory** factory) = 0;
};

class IDXGISwapChain : public IUnknownD3D11
{
public:
  virtual HRESULT Present(uint32_t syncInterval, uint32_t flags) = 0;
  // Adds a reference to the texture, which the caller must release.
  virtual HRESULT GetBuffer(uint32_t index, ID3D11Texture2D** buffer) = 0;
  virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
};

// The Create methods answer through the last parameter, with an object whose single reference
// belongs to the caller.
class ID3D11Device : public IUnknownD3D11
{
public:
  virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial, ID3D11Buffer** buffer) = 0;
  virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial, ID3D11Texture2D** texture) = 0;
  // A null description views the whole resource in its own format.
  virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const void* desc, ID3D11RenderTargetView** view) = 0;
  virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc, ID3D11DepthStencilView** view) = 0;
  // The bytecode is that of the vertex shader the layout will feed; Direct3D matches the elements
  // to its inputs by semantic.
  virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, uint32_t count, const void* bytecode, size_t length, ID3D11InputLayout** layout) = 0;
  virtual HRESULT CreateVertexShader(const void* bytecode, size_t length, void* linkage, ID3D11VertexShader** shader) = 0;
  virtual HRESULT CreatePixelShader(const void* bytecode, size_t length, void* linkage, ID3D11PixelShader** shader) = 0;
  virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
  virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
  virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
  virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
  virtual uint32_t GetFeatureLevel() = 0;
  virtual HRESULT GetDXGIDevice(IDXGIDevice** device) = 0;
};

class IDXGIFactory : public IUnknownD3D11
{
public:
  virtual HRESULT CreateSwapChain(ID3D11Device* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) = 0;
};

// Must keep the same parameters as the exported function: a symbol looked up at run time is cast
// to this type, and no compiler checks the match.
typedef HRESULT (*PFN_D3D11CreateDevice)(IDXGIAdapter* adapter, uint32_t driverType, void* software, uint32_t flags, const uint32_t* featureLevels,
                                         uint32_t featureLevelCount, uint32_t sdkVersion, ID3D11Device** device, uint32_t* featureLevel,
                                         ID3D11DeviceContext** context);
