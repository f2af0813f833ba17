#pragma once
// The Direct3D 9 objects as COM-shaped interfaces: reference counted, results as
// HRESULT codes, outputs through pointers. Only the methods the back end calls.
// A library providing them exports
//   IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
// (type PFN_Direct3DCreate9), loaded at run time.

#include "Platform/Direct3D9/D3D9Types.h"

class IDirect3DDevice9;

class IUnknownD3D
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  virtual ~IUnknownD3D() = default;
};

class IDirect3DResource9 : public IUnknownD3D
{
public:
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9
{
public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9
{
public:
  virtual uint32_t GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
  virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(uint32_t level) = 0;
};

// A cube texture: six faces (D3DCUBEMAP_FACE_POSITIVE_X .. NEGATIVE_Z) of equal levels.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
{
public:
  virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(uint32_t face, uint32_t level) = 0;
  // One face's level as a surface (a render target when the cube is one); the caller releases it.
  virtual HRESULT GetCubeMapSurface(uint32_t face, uint32_t level, IDirect3DSurface9** surface) = 0;
};

class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9
{
public:
  virtual HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) = 0;
  virtual HRESULT UnlockBox(uint32_t level) = 0;
};

struct D3DBUFFER_DESC
{
  D3DFORMAT Format = 0;
  uint32_t Usage = 0, Pool = 0, Size = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9
{
public:
  virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9
{
public:
  virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknownD3D {};
class IDirect3DVertexShader9 : public IUnknownD3D {};
class IDirect3DPixelShader9 : public IUnknownD3D {};

class IDirect3DQuery9 : public IUnknownD3D
{
public:
  virtual HRESULT Issue(uint32_t flags) = 0;
  virtual HRESULT GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

class IDirect3DDevice9 : public IUnknownD3D
{
public:
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  virtual HRESULT Present(const void* sourceRect, const void* destRect, void* window, const void* dirty) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) = 0;

  virtual HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t lockable, IDirect3DSurface9** surface, void* shared) = 0;
  virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t discard, IDirect3DSurface9** surface, void* shared) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool, IDirect3DSurface9** surface, void* shared) = 0;
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
  virtual HRESULT StretchRect(IDirect3DSurface9* source, const D3DRECT* sourceRect, IDirect3DSurface9* dest, const D3DRECT* destRect, uint32_t filter) = 0;
  virtual HRESULT CreateQuery(uint32_t type, IDirect3DQuery9** query) = 0;

  virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual HRESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
  // Column-major 4 x 4 as the engine keeps matrices.
  virtual HRESULT SetTransform(uint32_t state, const float* matrix) = 0;
  virtual HRESULT SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
  virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT SetScissorRect(const D3DRECT* rect) = 0;
  virtual HRESULT SetSoftwareVertexProcessing(int32_t software) = 0;
  virtual int32_t GetSoftwareVertexProcessing() = 0;

  virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, IDirect3DVertexBuffer9** buffer, void* shared) = 0;
  virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DIndexBuffer9** buffer, void* shared) = 0;
  virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DTexture9** texture, void* shared) = 0;
  virtual HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DCubeTexture9** texture, void* shared) = 0;
  virtual HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool,
                                      IDirect3DVolumeTexture9** texture, void* shared) = 0;
  virtual HRESULT SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;

  // Shader objects take the instruction form of Platform/D3DX9 (D3DXShaderTokens.h).
  virtual HRESULT CreateVertexShader(const uint32_t* tokens, IDirect3DVertexShader9** shader) = 0;
  virtual HRESULT CreatePixelShader(const uint32_t* tokens, IDirect3DPixelShader9** shader) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
  virtual HRESULT SetVertexShaderConstantF(uint32_t start, const float* values, uint32_t count) = 0;
  virtual HRESULT SetPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) = 0;

  virtual HRESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual HRESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) = 0;

  // Fixed-function lighting, and the integer registers of generated vertex shaders.
  virtual HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(uint32_t index, int32_t enable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT SetVertexShaderConstantI(uint32_t start, const int32_t* values, uint32_t count) = 0;
  virtual HRESULT SetVertexShaderConstantB(uint32_t start, const int32_t* values, uint32_t count) = 0;
  virtual HRESULT SetPixelShaderConstantI(uint32_t start, const int32_t* values, uint32_t count) = 0;
  virtual HRESULT SetPixelShaderConstantB(uint32_t start, const int32_t* values, uint32_t count) = 0;
};

class IDirect3D9 : public IUnknownD3D
{
public:
  virtual uint32_t GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
  virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
  virtual HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT CheckDeviceType(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, int32_t windowed) = 0;
  virtual HRESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, uint32_t usage, uint32_t resourceType, D3DFORMAT format) = 0;
  virtual HRESULT CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, D3DFORMAT surfaceFormat, int32_t windowed, uint32_t type, uint32_t* qualityLevels) = 0;
  virtual HRESULT CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) = 0;
  virtual HRESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* caps) = 0;
  virtual HRESULT CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};

typedef IDirect3D9* (*PFN_Direct3DCreate9)(uint32_t sdkVersion);
