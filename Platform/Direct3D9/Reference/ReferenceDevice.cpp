// The in-memory reference device: every resource keeps its bytes, state is
// remembered as set, and calls the API forbids are refused with D3DERR_INVALIDCALL
// and a message. With the GL executor on, draws and clears also run on GL: a
// resource's bytes and its GL copy each say when they are the newer one, and are
// brought across only when the other side reads them.
#include "Platform/Direct3D9/Reference/ReferenceDevice.h"
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>
#include "Platform/Direct3D9/D3D9ShaderTokens.h"
#include "Platform/Direct3D9GL/D3D9GLExecutor.h"

namespace d3d9ref
{
namespace
{
class Device;

// Entered by every device call: a second thread inside the device is refused.
class CallGuard
{
public:
  // The exchange succeeds only while no thread is recorded, which a default-made thread id stands
  // for. When it fails, it writes the recorded owner into expected, and the comparison that
  // follows uses that value to recognise a call made from inside another call on the same thread.
  explicit CallGuard(std::atomic<std::thread::id>& owner) : m_Owner(owner)
  {
    std::thread::id expected;
    std::thread::id self = std::this_thread::get_id();
    if (m_Owner.compare_exchange_strong(expected, self))
      m_Entered = m_Owned = true;
    else
      m_Entered = expected == self;   // re-entry from the same thread
  }
  // Only the outermost guard clears the owner. If a nested guard did so, a second thread could
  // enter while the outer call is still running.
  ~CallGuard()
  {
    if (m_Owned)
      m_Owner.store(std::thread::id());
  }
  bool Entered() const { return m_Entered; }

private:
  std::atomic<std::thread::id>& m_Owner;
  bool m_Entered = false;
  bool m_Owned = false;
};

// Must come first in a method, before any device state is touched, and fits only methods that
// return an HRESULT because it returns the refusal itself. The name has to be a string literal,
// since it is joined to the message at compile time. The guard lives until the end of the method.
#define GUARD(name)                                                                             \
  CallGuard guard(m_Owner);                                                                     \
  if (!guard.Entered())                                                                         \
    return GetState().Refuse(name ": called from a second thread while another is inside");

// Resources know their device without holding it: the device's last release
// drops its bindings and orphans what the caller still holds.
struct ResourceLink
{
  // Enters the resource in the device's list on construction, and the destructor takes it out
  // again. The list holds plain pointers without references, so a resource that left without
  // removing itself would be written to when the device goes.
  ResourceLink(Device* device, uint32_t pool, bool counted);
  virtual ~ResourceLink();
  // Becomes null when the device is destroyed before the resource. Every path that reaches for the
  // executor has to test it first, because the caller may hold a texture or buffer longer than the
  // device.
  Device* device;
  uint32_t pool;
  bool counted;   // against Reset while in the default pool
};

template <class Interface>
class Resource : public Counted<Interface>, public ResourceLink
{
public:
  Resource(Device* owner, uint32_t pool, bool counted = true) : ResourceLink(owner, pool, counted) {}
  HRESULT GetDevice(IDirect3DDevice9** out) override;
  uint32_t Pool() const { return pool; }
};

class Surface;

class Device final : public Counted<IDirect3DDevice9>
{
public:
  Device(const Profile& profile, const D3DCAPS9& caps, uint32_t behaviorFlags, const D3DPRESENT_PARAMETERS& params);
  ~Device() override;

  // The number of counted default-pool resources that exist now. Reset refuses while it is above
  // zero after the bindings are dropped. Texture levels stay out of it, so a texture with nine
  // levels counts once.
  int defaultPoolLive = 0;
  std::vector<ResourceLink*> resources;

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const void*, const void*, void*, const void*) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override;
  HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
  HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t lockable, IDirect3DSurface9** surface, void* shared) override;
  HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t discard, IDirect3DSurface9** surface, void* shared) override;
  HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool, IDirect3DSurface9** surface, void* shared) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const D3DRECT* sourceRect, IDirect3DSurface9* dest, const D3DRECT* destRect, uint32_t filter) override;
  HRESULT CreateQuery(uint32_t type, IDirect3DQuery9** query) override;
  HRESULT SetRenderState(uint32_t state, uint32_t value) override;
  HRESULT GetRenderState(uint32_t state, uint32_t* value) override;
  HRESULT SetTransform(uint32_t state, const float* matrix) override;
  HRESULT SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
  HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const D3DRECT* rect) override;
  HRESULT SetSoftwareVertexProcessing(int32_t software) override;
  // Reads a plain member and takes no guard, as it has no result code with which to report a
  // refusal.
  int32_t GetSoftwareVertexProcessing() override { return m_SoftwareProcessing; }
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, IDirect3DVertexBuffer9** buffer, void* shared) override;
  HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DIndexBuffer9** buffer, void* shared) override;
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DTexture9** texture, void* shared) override;
  HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DCubeTexture9** texture, void* shared) override;
  HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool,
                              IDirect3DVolumeTexture9** texture, void* shared) override;
  HRESULT SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) override;
  HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT CreateVertexShader(const uint32_t* tokens, IDirect3DVertexShader9** shader) override;
  HRESULT CreatePixelShader(const uint32_t* tokens, IDirect3DPixelShader9** shader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT SetVertexShaderConstantF(uint32_t start, const float* values, uint32_t count) override;
  HRESULT SetPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) override;
  HRESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override;
  HRESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override;
  HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) override;
  HRESULT LightEnable(uint32_t index, int32_t enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT SetVertexShaderConstantI(uint32_t start, const int32_t* values, uint32_t count) override;
  HRESULT SetVertexShaderConstantB(uint32_t start, const int32_t* values, uint32_t count) override;
  HRESULT SetPixelShaderConstantI(uint32_t start, const int32_t* values, uint32_t count) override;
  HRESULT SetPixelShaderConstantB(uint32_t start, const int32_t* values, uint32_t count) override;

private:
  void MakeBackBuffer();
  void ReleaseBindings();
  HRESULT CheckDrawState(const char* name);
  // Derived from the caps and not stored, so the size of m_PixelConstants and the range check of
  // SetPixelShaderConstantF cannot drift apart.
  uint32_t PixelConstantCount() const;
  HRESULT StoreIntConstants(const char* call, int32_t (*registers)[4], uint32_t start, const int32_t* values, uint32_t count);
  HRESULT StoreBoolConstants(const char* call, int32_t* registers, uint32_t start, const int32_t* values, uint32_t count);
  uint32_t VertexConstantCount() const { return m_Caps.MaxVertexShaderConst; }

public:
  // The GL side; null when the executor is off.
  std::unique_ptr<D3D9GLExecutor> executor;
  void PushSurface(Surface* surface);
  void PullSurface(Surface* surface);
  void PushVolume(class VolumeTexture* volume);
  void EnsureImage(Surface* surface);
  // Lets the GL context go when no scene is open (see D3D9GLExecutor::Leave).
  void ExecutorDone()
  {
    if (executor != nullptr && !m_InScene)
      executor->Leave();
  }

private:
  void SetDefaultStates();
  void FillDrawState(D3D9GLDrawState& state);
  void FillLightingAndIntegerState(D3D9GLDrawState& state);
  void PresentOnWindow(void* window);
  // Copied from the shared settings when the device is made. A later change of the setting reaches
  // devices made afterwards but not this one.
  bool m_PresentOnWindows = false;
  void TargetsWritten();
  void DrawOnGL(uint32_t type, uint32_t startVertex, uint32_t vertexCount, int32_t baseVertex, uint32_t startIndex, uint32_t indexCount);

  // A reference and not a copy: the profile has to outlive the device, which reads it in the
  // format checks of its Create calls.
  const Profile& m_Profile;
  D3DCAPS9 m_Caps;
  uint32_t m_BehaviorFlags;
  D3DPRESENT_PARAMETERS m_Params;
  std::atomic<std::thread::id> m_Owner{};
  bool m_InScene = false;
  int m_SoftwareProcessing = 0;
  // Moves in one circle: Present turns kNotLost into kLost, TestCooperativeLevel turns kLost into
  // kNeedsReset once the counted checks are used up, and a successful Reset returns to kNotLost.
  enum LossState { kNotLost, kLost, kNeedsReset } m_Loss = kNotLost;
  int m_LostChecksLeft = 0;

  // Holds the reference made with the surface, apart from the one that render target 0 takes. The
  // back buffer therefore survives while another surface is bound as target 0.
  Surface* m_BackBuffer = nullptr;
  // This pointer and the other bindings below hold a reference on what they point to. They are
  // changed through Assign, which keeps the counts right, and emptied together in ReleaseBindings.
  IDirect3DSurface9* m_RenderTargets[4] = {};
  IDirect3DSurface9* m_DepthStencil = nullptr;
  IDirect3DBaseTexture9* m_Textures[kD3DPixelSamplerCount + kD3DVertexSamplerCount] = {};
  IDirect3DVertexBuffer9* m_Streams[16] = {};
  uint32_t m_StreamOffsets[16] = {}, m_StreamStrides[16] = {};
  IDirect3DIndexBuffer9* m_Indices = nullptr;
  IDirect3DVertexDeclaration9* m_Declaration = nullptr;
  IDirect3DVertexShader9* m_VertexShader = nullptr;
  IDirect3DPixelShader9* m_PixelShader = nullptr;
  uint32_t m_RenderStates[kD3DRenderStateCount] = {};
  // Rows 0 to 15 belong to the pixel samplers and rows 16 to 19 to the vertex samplers, the same
  // slots that m_Textures uses.
  uint32_t m_SamplerStates[kD3DPixelSamplerCount + kD3DVertexSamplerCount][kD3DSamplerStateCount] = {};
  uint32_t m_StageStates[kD3DTextureStageCount][kD3DTextureStageStateCount] = {};
  // Slot 0 is the world matrix, 1 the view, 2 the projection and 3 to 10 the eight texture
  // matrices. SetTransform does the mapping, and the executor gets the whole block through one
  // pointer, so this order is shared with it.
  float m_Transforms[11][16] = {};
  D3DVIEWPORT9 m_Viewport;
  D3DRECT m_Scissor;
  // Four floats to a register, in one flat block sized in the constructor: register 5 starts at
  // float 20.
  std::vector<float> m_VertexConstants, m_PixelConstants;
  D3DLIGHT9 m_Lights[kD3DMaxLights];
  bool m_LightEnabled[kD3DMaxLights] = {};
  D3DMATERIAL9 m_Material;
  int32_t m_VertexIntConstants[16][4] = {};
  int32_t m_VertexBoolConstants[16] = {};
  int32_t m_PixelIntConstants[16][4] = {};
  int32_t m_PixelBoolConstants[16] = {};
};

// Surfaces: free-standing (render targets, depth, offscreen) or a level of a texture,
// whose reference count is its texture's.
class Surface final : public Resource<IDirect3DSurface9>
{
public:
  // A level of a texture is not counted against Reset, because its texture already is. The pitch
  // is filled in by the same call that sizes the bytes, so it has to be declared with a plain
  // default and is set from here on.
  Surface(Device* owner, const D3DSURFACE_DESC& surfaceDesc, IUnknownD3D* levelOf, bool countedAgainstReset = true)
    : Resource(owner, surfaceDesc.Pool, countedAgainstReset && levelOf == nullptr), desc(surfaceDesc), container(levelOf)
  {
    bytes.resize(SurfaceBytes(desc.Format, desc.Width, desc.Height, &pitch));
    // Points at the surface's own image for a free-standing surface. Texture and CubeTexture
    // redirect it to their shared image right after construction, before anything can ask for an
    // image.
    image = &ownImage;
    baseWidth = desc.Width;
    baseHeight = desc.Height;
  }
  ~Surface() override
  {
    // Only a free-standing surface destroys its image; the image of a level belongs to the
    // texture. An orphaned surface, whose device is already gone, has no executor left to ask.
    if (levelOf() == nullptr && ownImage != 0 && device != nullptr && device->executor != nullptr)
    {
      device->executor->DestroyImage(ownImage);
      device->ExecutorDone();
    }
  }
  IUnknownD3D* levelOf() const { return container; }
  // For a level the count goes to the texture, so a caller who holds just a level keeps the whole
  // texture alive, and the last Release on the level can delete the texture with all its surfaces.
  uint32_t AddRef() override { return container != nullptr ? container->AddRef() : Resource::AddRef(); }
  uint32_t Release() override { return container != nullptr ? container->Release() : Resource::Release(); }
  // Drops the surface's own count, passing by the forwarding Release above. The destructors of the
  // textures need this: forwarding would reach back into the texture that is being destroyed.
  void Destroy() { Resource::Release(); }

  HRESULT GetDesc(D3DSURFACE_DESC* out) override
  {
    if (out == nullptr)
      return GetState().Refuse("Surface::GetDesc: no output");
    *out = desc;
    return D3D_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override
  {
    if (locked == nullptr)
      return GetState().Refuse("Surface::LockRect: no output");
    if (this->locked)
      return GetState().Refuse("Surface::LockRect: the surface is locked already");
    // For a default-pool surface one of two things opens the lock: dynamic usage, or the lockable
    // flag that CreateRenderTarget takes from its caller and CreateOffscreenPlainSurface sets.
    // Other pools need neither.
    if (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC) && !lockable)
      return GetState().Refuse("Surface::LockRect: a default-pool surface that is not lockable");
    uint32_t x = 0, y = 0;
    if (rect != nullptr)
    {
      // The rectangle has to be non-empty and lie wholly inside the surface. The signed comparison
      // with zero comes first so that the corners can be used as unsigned offsets below.
      if (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > int32_t(desc.Width) || rect->y2 > int32_t(desc.Height) || rect->x1 >= rect->x2 || rect->y1 >= rect->y2)
        return GetState().Refuse("Surface::LockRect: rectangle outside the surface");
      x = rect->x1;
      y = rect->y1;
      if (IsBlockFormat(desc.Format))
      {
        // In a block format the smallest unit is a 4 x 4 block, so texel positions become block
        // positions. For DXT1 a corner at (8, 4) becomes block (2, 1), which lies one pitch plus 2
        // * 8 = 16 bytes into the data.
        x /= 4;
        y /= 4;
      }
    }
    uint32_t pixelBytes = IsBlockFormat(desc.Format) ? (desc.Format == D3DFMT_DXT1 ? 8 : 16) : FormatBits(desc.Format) / 8;
    if (device != nullptr)
    {
      // Anything GL drew is brought back before the pointer is handed out, for reading and writing
      // alike: a caller who writes a part of the surface expects the rest to hold the current
      // picture.
      device->PullSurface(this);
      device->ExecutorDone();
    }
    // Set at Lock rather than Unlock, after the pull above has settled gpuNewer. A read-only lock
    // leaves the mark alone, which spares an upload at the next draw.
    if (!(flags & D3DLOCK_READONLY))
      cpuNewer = true;
    locked->Pitch = int32_t(pitch);
    locked->pBits = bytes.data() + y * pitch + x * pixelBytes;
    this->locked = true;
    return D3D_OK;
  }
  HRESULT UnlockRect() override
  {
    if (!locked)
      return GetState().Refuse("Surface::UnlockRect: the surface is not locked");
    locked = false;
    return D3D_OK;
  }

  // Writes one colour over the whole surface when no executor draws. For 16 bits the colour is
  // packed as 5-6-5: opaque red 0xFFFF0000 becomes 0xF800 and pure green becomes 0x07E0. The loops
  // stop before an incomplete last pixel.
  void Fill(D3DCOLOR color)
  {
    uint32_t bits = FormatBits(desc.Format);
    if (bits == 32)
    {
      for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        memcpy(&bytes[i], &color, 4);
    }
    else if (bits == 16)
    {
      uint16_t packed = uint16_t(((color >> 8) & 0xF800) | ((color >> 5) & 0x07E0) | ((color >> 3) & 0x001F));
      for (size_t i = 0; i + 2 <= bytes.size(); i += 2)
        memcpy(&bytes[i], &packed, 2);
    }
    else
      memset(bytes.data(), int(color & 0xFF), bytes.size());
  }

  D3DSURFACE_DESC desc;
  IUnknownD3D* container;
  std::vector<uint8_t> bytes;
  uint32_t pitch = 0;
  bool locked = false;
  bool lockable = false;
  // The GL texture (a texture's levels share their texture's) and which copy is newer.
  uint32_t ownImage = 0;
  // Reached through a pointer so that all levels and faces see the image as soon as the first of
  // them has it made.
  uint32_t* image = nullptr;
  // The base size and the number of levels describe the whole texture, not this level. EnsureImage
  // needs them because whichever level is used first creates storage for the full chain.
  uint32_t level = 0, levelCount = 1, baseWidth = 0, baseHeight = 0;
  // A face of a cube texture: its GL image is a cube map and face is its layer.
  bool cubeFace = false;
  uint32_t face = 0;
  // At most one of the two is set by the code here. A new surface starts with its bytes as the
  // newer copy, PushSurface clears cpuNewer, a draw sets gpuNewer through TargetsWritten, and
  // PullSurface clears that. Both false means that the copies agree.
  bool cpuNewer = true, gpuNewer = false;
  // What Clear last wrote as depth, one float for each pixel; empty until the first depth clear.
  // The stencil values below work the same way with a byte each.
  std::vector<float> depth;
  std::vector<uint8_t> stencil;
};

class Texture final : public Resource<IDirect3DTexture9>
{
public:
  // Builds one surface for each level, halving both sides and stopping at 1: a 16 x 4 texture has
  // levels 16 x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The level count must already be resolved, as
  // zero would make a texture without surfaces.
  Texture(Device* owner, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t texturePool)
    : Resource(owner, texturePool)
  {
    for (uint32_t level = 0; level < levels; ++level)
    {
      D3DSURFACE_DESC desc;
      desc.Format = format;
      desc.Type = D3DRTYPE_SURFACE;
      desc.Usage = usage;
      desc.Pool = texturePool;
      desc.Width = std::max(1u, width >> level);
      desc.Height = std::max(1u, height >> level);
      Surface* surface = new Surface(owner, desc, this);
      surface->image = &m_Image;
      surface->level = level;
      surface->levelCount = levels;
      surface->baseWidth = width;
      surface->baseHeight = height;
      m_Levels.push_back(surface);
    }
  }
  ~Texture() override
  {
    // The surfaces go first, through Destroy because their Release would come back to this object.
    // The shared image goes after them, and only when a device with an executor still exists.
    for (Surface* surface : m_Levels)
      surface->Destroy();
    if (m_Image != 0 && device != nullptr && device->executor != nullptr)
    {
      device->executor->DestroyImage(m_Image);
      device->ExecutorDone();
    }
  }
  uint32_t GetLevelCount() override { return uint32_t(m_Levels.size()); }
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override
  {
    if (level >= m_Levels.size())
      return GetState().Refuse("Texture::GetLevelDesc: level %u of %zu", level, m_Levels.size());
    return m_Levels[level]->GetDesc(desc);
  }
  HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override
  {
    if (surface == nullptr || level >= m_Levels.size())
      return GetState().Refuse("Texture::GetSurfaceLevel: level %u of %zu", level, m_Levels.size());
    // The reference goes on the texture, which is the count that the caller's Release on the
    // returned surface will lower.
    AddRef();
    *surface = m_Levels[level];
    return D3D_OK;
  }
  HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override
  {
    if (level >= m_Levels.size())
      return GetState().Refuse("Texture::LockRect: level %u of %zu", level, m_Levels.size());
    // Tested here so that the message names the texture. The surface's own test would refuse the
    // same lock, since a level carries the usage and pool of its texture and its lockable flag
    // stays false.
    if (Pool() == D3DPOOL_DEFAULT && !(m_Levels[level]->desc.Usage & D3DUSAGE_DYNAMIC))
      return GetState().Refuse("Texture::LockRect: a default-pool texture that is not dynamic");
    return m_Levels[level]->LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect(uint32_t level) override
  {
    if (level >= m_Levels.size())
      return GetState().Refuse("Texture::UnlockRect: level %u of %zu", level, m_Levels.size());
    return m_Levels[level]->UnlockRect();
  }
  Surface* Level(uint32_t level) { return m_Levels[level]; }

private:
  std::vector<Surface*> m_Levels;
  uint32_t m_Image = 0;
};

// Counts the levels down to a single texel along the longest side: 256 gives 9, and 5 x 3 gives 3
// (sides of 5, 2 and 1). Callers refuse zero sizes beforehand; a zero would give 1.
uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth = 1)
{
  uint32_t chain = 1;
  for (uint32_t size = std::max({width, height, depth}); size > 1; size >>= 1)
    ++chain;
  return chain;
}

// Six faces of equal levels; every face level is a surface sharing one GL cube map.
class CubeTexture final : public Resource<IDirect3DCubeTexture9>
{
public:
  CubeTexture(Device* owner, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t texturePool) : Resource(owner, texturePool)
  {
    // The order of the loops fixes the layout that Face relies on: all levels of face 0, then all
    // of face 1, and so on.
    for (uint32_t face = 0; face < 6; ++face)
      for (uint32_t level = 0; level < levels; ++level)
      {
        D3DSURFACE_DESC desc;
        desc.Format = format;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = texturePool;
        desc.Width = desc.Height = std::max(1u, edge >> level);
        Surface* surface = new Surface(owner, desc, this);
        surface->image = &m_Image;
        surface->level = level;
        surface->levelCount = levels;
        surface->baseWidth = surface->baseHeight = edge;
        surface->cubeFace = true;
        surface->face = face;
        m_Surfaces.push_back(surface);
      }
    m_Levels = levels;
  }
  ~CubeTexture() override
  {
    for (Surface* surface : m_Surfaces)
      surface->Destroy();
    if (m_Image != 0 && device != nullptr && device->executor != nullptr)
    {
      device->executor->DestroyImage(m_Image);
      device->ExecutorDone();
    }
  }
  uint32_t GetLevelCount() override { return m_Levels; }
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override
  {
    if (level >= m_Levels)
      return GetState().Refuse("CubeTexture::GetLevelDesc: level %u of %u", level, m_Levels);
    // The faces are alike, so the entries of face 0, which come first in the list, answer for all
    // six.
    return m_Surfaces[level]->GetDesc(desc);
  }
  HRESULT LockRect(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override
  {
    if (face >= 6 || level >= m_Levels)
      return GetState().Refuse("CubeTexture::LockRect: face %u level %u of %u", face, level, m_Levels);
    if (Pool() == D3DPOOL_DEFAULT && !(m_Surfaces[0]->desc.Usage & D3DUSAGE_DYNAMIC))
      return GetState().Refuse("CubeTexture::LockRect: a default-pool texture that is not dynamic");
    GetState().Log("CubeTexture::LockRect(%u, %u)", face, level);
    return Face(face, level)->LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect(uint32_t face, uint32_t level) override
  {
    if (face >= 6 || level >= m_Levels)
      return GetState().Refuse("CubeTexture::UnlockRect: face %u level %u of %u", face, level, m_Levels);
    return Face(face, level)->UnlockRect();
  }
  HRESULT GetCubeMapSurface(uint32_t face, uint32_t level, IDirect3DSurface9** surface) override
  {
    if (surface == nullptr || face >= 6 || level >= m_Levels)
      return GetState().Refuse("CubeTexture::GetCubeMapSurface: face %u level %u of %u", face, level, m_Levels);
    AddRef();
    *surface = Face(face, level);
    return D3D_OK;
  }
  // With 3 levels, face 2 at level 1 is entry 2 * 3 + 1 = 7. Nothing is checked here; callers test
  // the face and the level before.
  Surface* Face(uint32_t face, uint32_t level) { return m_Surfaces[face * m_Levels + level]; }
  const std::vector<Surface*>& Surfaces() const { return m_Surfaces; }

private:
  std::vector<Surface*> m_Surfaces;
  uint32_t m_Levels = 0;
  uint32_t m_Image = 0;
};

// Levels of width x height x depth texels, rows and slices packed.
class VolumeTexture final : public Resource<IDirect3DVolumeTexture9>
{
public:
  // The bytes of a volume are the newest copy at all times, as volumes cannot be render targets
  // and GL does not write them. That is why a level has cpuNewer but no mark for the other
  // direction, and LockBox has nothing to bring back.
  struct Level
  {
    uint32_t width, height, depth, rowPitch, slicePitch;
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool cpuNewer = true;
  };
  VolumeTexture(Device* owner, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, D3DFORMAT textureFormat, uint32_t texturePool)
    : Resource(owner, texturePool), format(textureFormat), baseWidth(width), baseHeight(height), baseDepth(depth)
  {
    for (uint32_t level = 0; level < levels; ++level)
    {
      Level made;
      made.width = std::max(1u, width >> level);
      made.height = std::max(1u, height >> level);
      made.depth = std::max(1u, depth >> level);
      // The call measures a single slice and fills the row pitch; the level holds that many bytes
      // for each slice of its depth. The depth halves along with the other sides, so 16 x 16 x 4
      // is followed by 8 x 8 x 2 and 4 x 4 x 1.
      made.slicePitch = SurfaceBytes(format, made.width, made.height, &made.rowPitch);
      made.bytes.resize(size_t(made.slicePitch) * made.depth);
      m_Levels.push_back(std::move(made));
    }
  }
  ~VolumeTexture() override
  {
    if (image != 0 && device != nullptr && device->executor != nullptr)
    {
      device->executor->DestroyImage(image);
      device->ExecutorDone();
    }
  }
  uint32_t GetLevelCount() override { return uint32_t(m_Levels.size()); }
  HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override
  {
    if (locked == nullptr || level >= m_Levels.size())
      return GetState().Refuse("VolumeTexture::LockBox: level %u of %zu or no output", level, m_Levels.size());
    Level& at = m_Levels[level];
    if (at.locked)
      return GetState().Refuse("VolumeTexture::LockBox: level %u is locked already", level);
    uint32_t x = 0, y = 0, z = 0;
    if (box != nullptr)
    {
      // The order of each pair of edges is tested as well as the outer bounds, so an empty or
      // reversed box is refused. No test against zero is needed for unsigned edges.
      if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back || box->Right > at.width || box->Bottom > at.height ||
          box->Back > at.depth)
        return GetState().Refuse("VolumeTexture::LockBox: box outside level %u", level);
      x = box->Left;
      y = box->Top;
      z = box->Front;
      if (IsBlockFormat(format))
      {
        x /= 4;
        y /= 4;
      }
    }
    uint32_t pixelBytes = IsBlockFormat(format) ? (format == D3DFMT_DXT1 ? 8 : 16) : FormatBits(format) / 8;
    GetState().Log("VolumeTexture::LockBox(%u)", level);
    if (!(flags & D3DLOCK_READONLY))
      at.cpuNewer = true;
    locked->RowPitch = int32_t(at.rowPitch);
    locked->SlicePitch = int32_t(at.slicePitch);
    // Slices, rows and texels each add their own step, and the casts to size_t make the products
    // wide before they are multiplied.
    locked->pBits = at.bytes.data() + size_t(z) * at.slicePitch + size_t(y) * at.rowPitch + size_t(x) * pixelBytes;
    at.locked = true;
    return D3D_OK;
  }
  HRESULT UnlockBox(uint32_t level) override
  {
    if (level >= m_Levels.size() || !m_Levels[level].locked)
      return GetState().Refuse("VolumeTexture::UnlockBox: level %u is not locked", level);
    m_Levels[level].locked = false;
    return D3D_OK;
  }
  std::vector<Level>& Levels() { return m_Levels; }

  D3DFORMAT format;
  uint32_t baseWidth, baseHeight, baseDepth;
  uint32_t image = 0;

private:
  std::vector<Level> m_Levels;
};

template <class Interface>
class Buffer final : public Resource<Interface>
{
public:
  // The bytes start out as zeros. The kind is kept as a pointer for the messages, so it has to be
  // a string that lives as long as the buffer; both callers pass literals.
  Buffer(Device* owner, uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t bufferPool, const char* kind)
    : Resource<Interface>(owner, bufferPool), bytes(length), m_Kind(kind)
  {
    m_Desc.Format = format;
    m_Desc.Usage = usage;
    m_Desc.Pool = bufferPool;
    m_Desc.Size = length;
  }
  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
  {
    if (data == nullptr)
      return GetState().Refuse("%s::Lock: no output", m_Kind);
    *data = nullptr;
    if (locked)
      return GetState().Refuse("%s::Lock: the buffer is locked already", m_Kind);
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(m_Desc.Usage & D3DUSAGE_DYNAMIC))
      return GetState().Refuse("%s::Lock: DISCARD or NOOVERWRITE on a static buffer", m_Kind);
    // Offset 0 with size 0 asks for the whole buffer. A size of 0 at any other offset stays an
    // empty range.
    if (size == 0 && offset == 0)
      size = m_Desc.Size;
    // Added in 64 bits: an offset of 0xFFFFFFF0 with a size of 0x20 would wrap to 0x10 in 32 bits
    // and pass the test.
    if (uint64_t(offset) + size > m_Desc.Size)
      return GetState().Refuse("%s::Lock: bytes %u-%u of %u", m_Kind, offset, offset + size, m_Desc.Size);
    GetState().Log("%s::Lock(%u, %u, %x)", m_Kind, offset, size, flags);
    *data = bytes.data() + offset;
    locked = true;
    m_LockOffset = offset;
    // A read-only lock records a size of zero, and that is how Unlock knows that there is nothing
    // to upload.
    m_LockSize = (flags & D3DLOCK_READONLY) ? 0 : size;
    return D3D_OK;
  }
  HRESULT Unlock() override
  {
    if (!locked)
      return GetState().Refuse("%s::Unlock: the buffer is not locked", m_Kind);
    locked = false;
    // The written range goes to GL at once: later locks may overwrite other parts.
    if (m_LockSize > 0 && this->device != nullptr && this->device->executor != nullptr)
    {
      // On the first upload the whole buffer goes over, because bytes outside the locked range may
      // have been written before or must read as zero. After that only the range goes: a lock of
      // 32 bytes at offset 64 uploads those 32 bytes to the same place.
      if (glBuffer == 0)
      {
        glBuffer = this->device->executor->CreateBuffer(m_Desc.Size);
        this->device->executor->UploadBuffer(glBuffer, 0, m_Desc.Size, bytes.data());
      }
      else
        this->device->executor->UploadBuffer(glBuffer, m_LockOffset, m_LockSize, bytes.data() + m_LockOffset);
      this->device->ExecutorDone();
    }
    return D3D_OK;
  }
  ~Buffer() override
  {
    if (glBuffer != 0 && this->device != nullptr && this->device->executor != nullptr)
    {
      this->device->executor->DestroyBuffer(glBuffer);
      this->device->ExecutorDone();
    }
  }
  // The GL buffer, made on first use.
  uint32_t GLBuffer()
  {
    if (glBuffer == 0 && this->device != nullptr && this->device->executor != nullptr)
    {
      glBuffer = this->device->executor->CreateBuffer(m_Desc.Size);
      this->device->executor->UploadBuffer(glBuffer, 0, m_Desc.Size, bytes.data());
    }
    return glBuffer;
  }
  HRESULT GetDesc(D3DBUFFER_DESC* desc) override
  {
    if (desc == nullptr)
      return GetState().Refuse("%s::GetDesc: no output", m_Kind);
    *desc = m_Desc;
    return D3D_OK;
  }
  uint32_t Size() const { return m_Desc.Size; }
  D3DFORMAT Format() const { return m_Desc.Format; }

  std::vector<uint8_t> bytes;
  bool locked = false;
  uint32_t glBuffer = 0;

private:
  uint32_t m_LockOffset = 0, m_LockSize = 0;
  D3DBUFFER_DESC m_Desc;
  const char* m_Kind;
};
typedef Buffer<IDirect3DVertexBuffer9> VertexBuffer;
typedef Buffer<IDirect3DIndexBuffer9> IndexBuffer;

class Declaration final : public Counted<IDirect3DVertexDeclaration9>
{
public:
  // Holds the elements without the end marker, so loops can run over the whole list.
  std::vector<D3DVERTEXELEMENT9> elements;
};

// Shared by vertex and pixel shaders and raised before it is used, so the first serial is 1.
// FillDrawState passes a serial on in the form of a pointer, and starting at 1 keeps it apart from
// null. It is atomic because devices on different threads may make shaders at once.
inline std::atomic<uint64_t> s_ShaderSerial{0};

template <class Interface>
class Shader final : public Counted<Interface>
{
public:
  std::vector<uint32_t> tokens;
  // The GL program cache's key: never reused, unlike the object's address.
  uint64_t serial = ++s_ShaderSerial;
};

class Query final : public Counted<IDirect3DQuery9>
{
public:
  explicit Query(uint32_t type) : m_Type(type) {}
  HRESULT Issue(uint32_t) override { return D3D_OK; }
  // Answers at once and with success, so a loop that polls a query ends on its first turn. An
  // event query fills the output with ones, which reads as done; the two timestamp kinds give
  // zero.
  HRESULT GetData(void* data, uint32_t size, uint32_t) override
  {
    if (data != nullptr && size > 0)
      memset(data, m_Type == D3DQUERYTYPE_EVENT ? 1 : 0, size);
    return D3D_OK;
  }

private:
  uint32_t m_Type;
};

// The device has to exist already, as the new entry goes straight into its list. Only a resource
// that is both counted and in the default pool raises the number that holds up Reset.
ResourceLink::ResourceLink(Device* owner, uint32_t resourcePool, bool isCounted) : device(owner), pool(resourcePool), counted(isCounted)
{
  device->resources.push_back(this);
  if (counted && pool == D3DPOOL_DEFAULT)
    ++device->defaultPoolLive;
}

ResourceLink::~ResourceLink()
{
  // With the device gone there is neither a list nor a counter to correct. Otherwise the same
  // condition as in the constructor lowers the counter, so the two stay in balance.
  if (device == nullptr)
    return;
  if (counted && pool == D3DPOOL_DEFAULT)
    --device->defaultPoolLive;
  std::erase(device->resources, this);
}

template <class Interface>
HRESULT Resource<Interface>::GetDevice(IDirect3DDevice9** out)
{
  if (out == nullptr || device == nullptr)
    return GetState().Refuse("GetDevice: no output, or the device is gone");
  // Hands out a counted reference, which the caller has to release. The resource itself holds
  // none, otherwise a bound resource and its device would keep each other alive.
  device->AddRef();
  *out = device;
  return D3D_OK;
}

// Takes the new reference before it drops the old one. Binding the object that is already in the
// slot would otherwise delete it when the slot held its last reference. Null on either side is
// allowed, and assigning null empties the slot.
template <class T>
void Assign(T*& slot, T* value)
{
  if (value != nullptr)
    value->AddRef();
  if (slot != nullptr)
    slot->Release();
  slot = value;
}

// Gives the number of vertices or indices that a draw reads: 4 triangles take 12 as a list but 6
// as a strip or fan. A type it does not know gives 0, and both draw calls refuse on that.
uint32_t VerticesOfPrimitives(uint32_t type, uint32_t count)
{
  switch (type)
  {
  case D3DPT_POINTLIST: return count;
  case D3DPT_LINELIST: return count * 2;
  case D3DPT_LINESTRIP: return count + 1;
  case D3DPT_TRIANGLELIST: return count * 3;
  case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return count + 2;
  default: return 0;
  }
}

Device::Device(const Profile& profile, const D3DCAPS9& caps, uint32_t behaviorFlags, const D3DPRESENT_PARAMETERS& params)
  : m_Profile(profile), m_Caps(caps), m_BehaviorFlags(behaviorFlags), m_Params(params)
{
  m_SoftwareProcessing = (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? 1 : 0;
  m_VertexConstants.assign(size_t(VertexConstantCount()) * 4, 0.0f);
  m_PixelConstants.assign(size_t(PixelConstantCount()) * 4, 0.0f);
  State& state = GetState();
  bool useExecutor;
  GLContextSystem* system;
  {
    // The settings can be changed from outside the device, so they are copied together under the
    // lock and the executor is created after it is released.
    std::lock_guard<std::mutex> lock(state.mutex);
    useExecutor = state.executor;
    system = state.executorSystem;
    m_PresentOnWindows = state.presentOnWindows && state.executorSystem != nullptr;
  }
  if (useExecutor)
  {
    std::string error;
    executor = D3D9GLExecutor::Create(system, error);
    // Failure here does not stop the device: the executor stays null, the message remains as a
    // trace, and the calls go on checking and remembering their state.
    if (executor == nullptr)
      state.Refuse("CreateDevice: no GL executor (%s); nothing will be drawn", error.c_str());
  }
  // Needs m_Params, which the default depth test and the scissor rectangle are taken from.
  // MakeBackBuffer then adds the viewport and binds the first target.
  SetDefaultStates();
  MakeBackBuffer();
}

// Direct3D's initial states; the back end sets most of them again.
void Device::SetDefaultStates()
{
  memset(m_RenderStates, 0, sizeof(m_RenderStates));
  const float one = 1.0f;
  uint32_t oneBits;
  // Render states are 32-bit integers, and those that mean a float carry its bits. Copying the
  // bits of 1.0 gives 0x3F800000, whereas an ordinary conversion would store the integer 1.
  memcpy(&oneBits, &one, 4);
  uint32_t* rs = m_RenderStates;
  rs[D3DRS_ZENABLE] = m_Params.EnableAutoDepthStencil ? 1 : 0;
  rs[D3DRS_FILLMODE] = 3;
  rs[D3DRS_ZWRITEENABLE] = 1;
  rs[D3DRS_SRCBLEND] = 2;
  rs[D3DRS_DESTBLEND] = 1;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = oneBits;
  rs[D3DRS_FOGDENSITY] = oneBits;
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1;
  rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = 1;
  rs[D3DRS_STENCILFUNC] = rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = 1;
  rs[D3DRS_LIGHTING] = 1;
  rs[D3DRS_COLORVERTEX] = rs[D3DRS_LOCALVIEWER] = 1;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = 1;
  rs[D3DRS_SRCBLENDALPHA] = 2;
  rs[D3DRS_DESTBLENDALPHA] = 1;
  for (auto& sampler : m_SamplerStates)
  {
    // The loop variable is a reference to an array, so sizeof covers the full row of 14 states.
    memset(sampler, 0, sizeof(sampler));
    sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = 1;
    sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = 1;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }
  for (uint32_t stage = 0; stage < kD3DTextureStageCount; ++stage)
  {
    uint32_t* ss = m_StageStates[stage];
    // Here the row is reached through a pointer whose sizeof would be that of the pointer, so the
    // size is taken from the table itself.
    memset(ss, 0, sizeof(m_StageStates[stage]));
    ss[D3DTSS_COLOROP] = stage == 0 ? 4 : 1;
    ss[D3DTSS_ALPHAOP] = stage == 0 ? 2 : 1;
    ss[D3DTSS_COLORARG1] = ss[D3DTSS_ALPHAARG1] = 2;
    ss[D3DTSS_COLORARG2] = ss[D3DTSS_ALPHAARG2] = 1;
    // Each stage reads the coordinate set of its own number to begin with.
    ss[D3DTSS_TEXCOORDINDEX] = stage;
    ss[28] = 1;   // result to current
  }
  memset(m_Transforms, 0, sizeof(m_Transforms));
  // Elements 0, 5, 10 and 15 are the diagonal, so all eleven matrices start as the identity.
  for (auto& matrix : m_Transforms)
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
  // The scissor is set here and the viewport in MakeBackBuffer; Reset calls both, so the two
  // follow a change of the back buffer's size.
  m_Scissor = D3DRECT{0, 0, int32_t(m_Params.BackBufferWidth), int32_t(m_Params.BackBufferHeight)};
}

// Images are made on first use, and a non-zero handle means that it is done. As levels share the
// handle, the first surface that arrives creates the image for the whole texture in its base size.
void Device::EnsureImage(Surface* surface)
{
  if (executor == nullptr || *surface->image != 0)
    return;
  *surface->image = surface->cubeFace ? executor->CreateCubeImage(surface->desc.Format, surface->baseWidth, surface->levelCount)
                                      : executor->CreateImage(surface->desc.Format, surface->baseWidth, surface->baseHeight, surface->levelCount);
}

// Readies a surface for use by GL: makes sure that the image exists, then uploads the bytes if
// they are newer. A surface that was last drawn to passes through without a transfer, which is how
// a rendered texture is sampled without a trip through memory.
void Device::PushSurface(Surface* surface)
{
  if (executor == nullptr)
    return;
  EnsureImage(surface);
  if (surface->cpuNewer && surface->cubeFace)
    executor->UploadCubeFace(*surface->image, surface->face, surface->level, surface->desc.Format, surface->desc.Width, surface->bytes.data(),
                             surface->pitch);
  else if (surface->cpuNewer)
    executor->UploadImage(*surface->image, surface->level, surface->desc.Format, surface->desc.Width, surface->desc.Height, surface->bytes.data(),
                          surface->pitch);
  surface->cpuNewer = false;
}

// Uploads just the levels locked for writing since the last draw, plus all of them the first time,
// as each starts out marked. The level counter has to advance for skipped levels too.
void Device::PushVolume(VolumeTexture* volume)
{
  if (executor == nullptr)
    return;
  if (volume->image == 0)
    volume->image = executor->CreateVolumeImage(volume->format, volume->baseWidth, volume->baseHeight, volume->baseDepth, volume->GetLevelCount());
  uint32_t level = 0;
  for (VolumeTexture::Level& at : volume->Levels())
  {
    if (at.cpuNewer)
      executor->UploadVolume(volume->image, level, volume->format, at.width, at.height, at.depth, at.bytes.data(), at.rowPitch, at.slicePitch);
    at.cpuNewer = false;
    ++level;
  }
}

void Device::PullSurface(Surface* surface)
{
  // Without the mark the bytes are current and nothing is fetched, so calling this before any read
  // costs little.
  if (executor == nullptr || !surface->gpuNewer)
    return;
  // A cube face comes back alone (the cube's image holds all six).
  if (surface->cubeFace)
    executor->DownloadCubeFace(*surface->image, surface->face, surface->level, surface->desc.Format, surface->desc.Width, surface->bytes.data(),
                               surface->pitch);
  else
    executor->DownloadImage(*surface->image, surface->level, surface->desc.Format, surface->desc.Width, surface->desc.Height, surface->bytes.data(),
                            surface->pitch);
  surface->gpuNewer = false;
}

// Gathers all that a draw depends on and brings the GL copies up to date on the way. The record
// mostly points into the device's own tables instead of copying them, so it is valid for the draw
// at hand and must not be kept. CheckDrawState has to have passed, since the declaration is used
// without a test.
void Device::FillDrawState(D3D9GLDrawState& state)
{
  state.renderStates = m_RenderStates;
  state.viewport = m_Viewport;
  state.scissor = m_Scissor;
  for (int i = 0; i < 4; ++i)
  {
    Surface* target = static_cast<Surface*>(m_RenderTargets[i]);
    if (target == nullptr)
      continue;
    PushSurface(target);
    state.targets[i] = *target->image;
    state.targetLevels[i] = target->level;
    // A face number of 0 or more selects one side of a cube map; -1 says that the target is an
    // ordinary image. Face 0 is a real face and could not serve as the mark.
    state.targetFaces[i] = target->cubeFace ? int32_t(target->face) : -1;
    state.targetFormats[i] = target->desc.Format;
    if (i == 0)
    {
      // The size comes from target 0 alone, which SetRenderTarget does not allow to be null.
      state.targetWidth = target->desc.Width;
      state.targetHeight = target->desc.Height;
    }
  }
  if (Surface* depth = static_cast<Surface*>(m_DepthStencil))
  {
    PushSurface(depth);
    state.depth = *depth->image;
    state.depthFormat = depth->desc.Format;
  }
  // Runs over all 20 slots, so textures for the vertex stage sit in units 16 to 19.
  for (uint32_t unit = 0; unit < kD3DPixelSamplerCount + kD3DVertexSamplerCount; ++unit)
  {
    IDirect3DBaseTexture9* bound = m_Textures[unit];
    if (bound == nullptr)
      continue;
    // The binding is kept as the common base interface, so the kind is found by trying the cast to
    // a cube, then to a volume. What is neither is taken to be a plain Texture by an unchecked
    // cast, so a new kind of texture needs its own branch before that.
    if (auto* cube = dynamic_cast<CubeTexture*>(bound))
    {
      // All levels of all six faces have to be in place, because one lookup may read any of them.
      // The faces share one image, so the handle of the first stands for the cube.
      for (Surface* face : cube->Surfaces())
        PushSurface(face);
      state.textures[unit] = *cube->Face(0, 0)->image;
      state.textureFormats[unit] = cube->Face(0, 0)->desc.Format;
      state.textureKinds[unit] = kD3D9GLTextureCube;
      continue;
    }
    if (auto* volume = dynamic_cast<VolumeTexture*>(bound))
    {
      PushVolume(volume);
      state.textures[unit] = volume->image;
      state.textureFormats[unit] = volume->format;
      state.textureKinds[unit] = kD3D9GLTextureVolume;
      continue;
    }
    Texture* texture = static_cast<Texture*>(bound);
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
      PushSurface(texture->Level(level));
    state.textures[unit] = *texture->Level(0)->image;
    state.textureFormats[unit] = texture->Level(0)->desc.Format;
  }
  state.samplerStates = m_SamplerStates;
  state.stageStates = m_StageStates;
  state.transforms = &m_Transforms[0][0];
  for (uint32_t stream = 0; stream < 16; ++stream)
  {
    if (m_Streams[stream] == nullptr)
      continue;
    // May create and fill the GL buffer right here, when the buffer has not been uploaded before.
    state.streamBuffers[stream] = static_cast<VertexBuffer*>(m_Streams[stream])->GLBuffer();
    state.streamOffsets[stream] = m_StreamOffsets[stream];
    state.streamStrides[stream] = m_StreamStrides[stream];
  }
  const auto& elements = static_cast<Declaration*>(m_Declaration)->elements;
  state.elements = elements.data();
  state.elementCount = elements.size();
  if (auto* shader = static_cast<Shader<IDirect3DVertexShader9>*>(m_VertexShader))
  {
    state.vertexTokens = shader->tokens.data();
    // The serial and not the address identifies the shader to the program cache: a new shader
    // could be placed at the address of a deleted one and would then be drawn with the old
    // program.
    state.vertexShader = reinterpret_cast<const void*>(uintptr_t(shader->serial));
  }
  if (auto* shader = static_cast<Shader<IDirect3DPixelShader9>*>(m_PixelShader))
  {
    state.pixelTokens = shader->tokens.data();
    state.pixelShader = reinterpret_cast<const void*>(uintptr_t(shader->serial));
  }
  state.vertexConstants = m_VertexConstants.data();
  state.vertexConstantCount = uint32_t(m_VertexConstants.size() / 4);
  state.pixelConstants = m_PixelConstants.data();
  state.pixelConstantCount = uint32_t(m_PixelConstants.size() / 4);
  FillLightingAndIntegerState(state);
}

void Device::FillLightingAndIntegerState(D3D9GLDrawState& state)
{
  state.vertexIntConstants = &m_VertexIntConstants[0][0];
  state.vertexBoolConstants = m_VertexBoolConstants;
  state.pixelIntConstants = &m_PixelIntConstants[0][0];
  state.pixelBoolConstants = m_PixelBoolConstants;
  state.lights = m_Lights;
  state.lightEnabled = m_LightEnabled;
  state.material = &m_Material;
}

// Records that GL now holds the newer picture of every bound colour target. Clearing cpuNewer
// matters just as much, as a stale mark would upload the old bytes over the drawing at the next
// push.
void Device::TargetsWritten()
{
  for (IDirect3DSurface9* target : m_RenderTargets)
    if (target != nullptr)
    {
      static_cast<Surface*>(target)->gpuNewer = true;
      static_cast<Surface*>(target)->cpuNewer = false;
    }
}

// An index count of 0 means a draw without indices, and otherwise the caller has made sure that an
// index buffer is bound. The method returns nothing: when the executor cannot draw, a message is
// left but the draw call itself still succeeds.
void Device::DrawOnGL(uint32_t type, uint32_t startVertex, uint32_t vertexCount, int32_t baseVertex, uint32_t startIndex, uint32_t indexCount)
{
  if (executor == nullptr)
    return;
  D3D9GLDrawState state;
  FillDrawState(state);
  if (indexCount > 0)
  {
    IndexBuffer* indices = static_cast<IndexBuffer*>(m_Indices);
    state.indexBuffer = indices->GLBuffer();
    state.indices32 = indices->Format() == D3DFMT_INDEX32;
  }
  std::string error;
  if (!executor->Draw(state, type, startVertex, vertexCount, baseVertex, startIndex, indexCount, error))
  {
    GetState().Refuse("Draw: the GL executor cannot draw it (%s)", error.c_str());
    ExecutorDone();
    return;
  }
  // Only a draw that went through marks the targets, so after a failure their bytes stay valid as
  // they were.
  TargetsWritten();
  ExecutorDone();
}

// Sits inside the unnamed namespace because Device is known by name only there. The cast is
// unchecked, so the pointer has to come from CreateReferenceDevice.
size_t ReferenceDeviceProgramCountOf(IDirect3DDevice9* device)
{
  Device* reference = static_cast<Device*>(device);
  return reference->executor != nullptr ? reference->executor->GetProgramCount() : 0;
}

// The order counts. Bindings and back buffer are released while the executor still exists, as
// their destructors hand their images back to it; members such as the executor are destroyed after
// this body. What the caller still holds then loses its device pointer, so its later destruction
// touches nothing that is gone.
Device::~Device()
{
  ReleaseBindings();
  Surface* backBuffer = m_BackBuffer;
  m_BackBuffer = nullptr;
  if (backBuffer != nullptr)
    backBuffer->Release();
  for (ResourceLink* resource : resources)
    resource->device = nullptr;
}

uint32_t Device::PixelConstantCount() const
{
  // Drops the tag in the upper half and leaves major and minor: 0xFFFF0300 becomes 0x300 and gives
  // 224 registers, 0x200 gives 32 and 0x104 gives 8.
  uint32_t version = m_Caps.PixelShaderVersion & 0xFFFF;
  return version >= 0x300 ? 224 : version >= 0x200 ? 32 : 8;
}

void Device::MakeBackBuffer()
{
  D3DSURFACE_DESC desc;
  desc.Format = m_Params.BackBufferFormat != 0 ? m_Params.BackBufferFormat : D3DFMT_X8R8G8B8;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = m_Params.MultiSampleType;
  desc.Width = m_Params.BackBufferWidth;
  desc.Height = m_Params.BackBufferHeight;
  // The device's own back buffer is not one of the caller's default-pool objects.
  m_BackBuffer = new Surface(this, desc, nullptr, false);
  // The surface now has two references, the device's own and that of the slot. Reset counts on
  // this: once the bindings are dropped, anything above one belongs to the caller.
  Assign(m_RenderTargets[0], static_cast<IDirect3DSurface9*>(m_BackBuffer));
  m_Viewport = D3DVIEWPORT9{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
}

// Called with the device's last reference gone or at Reset: the bindings hold
// references that must go first.
void Device::ReleaseBindings()
{
  for (IDirect3DSurface9*& target : m_RenderTargets)
    Assign(target, static_cast<IDirect3DSurface9*>(nullptr));
  Assign(m_DepthStencil, static_cast<IDirect3DSurface9*>(nullptr));
  for (IDirect3DBaseTexture9*& texture : m_Textures)
    Assign(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
  for (IDirect3DVertexBuffer9*& stream : m_Streams)
    Assign(stream, static_cast<IDirect3DVertexBuffer9*>(nullptr));
  Assign(m_Indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
  Assign(m_Declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
  Assign(m_VertexShader, static_cast<IDirect3DVertexShader9*>(nullptr));
  Assign(m_PixelShader, static_cast<IDirect3DPixelShader9*>(nullptr));
}

// The answer changes as it is polled. With two lost checks ordered, the first two calls say
// DEVICELOST, and the third and all later ones say DEVICENOTRESET until a Reset succeeds.
HRESULT Device::TestCooperativeLevel()
{
  GUARD("TestCooperativeLevel");
  GetState().Log("TestCooperativeLevel()");
  if (m_Loss == kLost)
  {
    if (m_LostChecksLeft > 0)
    {
      --m_LostChecksLeft;
      return D3DERR_DEVICELOST;
    }
    m_Loss = kNeedsReset;
  }
  return m_Loss == kNeedsReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
{
  GUARD("Reset");
  if (params == nullptr)
    return GetState().Refuse("Reset: no parameters");
  GetState().Log("Reset(%ux%u, format %u, depth %u, samples %u)", params->BackBufferWidth, params->BackBufferHeight, params->BackBufferFormat, params->AutoDepthStencilFormat, params->MultiSampleType);
  // Comes before the bindings are dropped, so an attempt while the device is still lost changes
  // nothing. Only after TestCooperativeLevel has moved on to DEVICENOTRESET can a Reset go
  // through.
  if (m_Loss == kLost)
    return D3DERR_DEVICELOST;
  if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)
    return GetState().Refuse("Reset: back buffer %ux%u", params->BackBufferWidth, params->BackBufferHeight);
  // The device's own references go first (a reset drops every binding); what is
  // left alive in the default pool is the caller's.
  ReleaseBindings();
  // By now a resource that was alive only through a binding is gone, and what is left over is held
  // by the caller. The back buffer is outside the counter, so its references are looked at
  // separately; one from GetRenderTarget that was not released shows up here.
  if (defaultPoolLive > 0 || m_BackBuffer->RefCount() > 1)
  {
    // Even a refused Reset has to leave target 0 bound, because the rest of the code takes it for
    // granted. The other bindings stay dropped.
    Assign(m_RenderTargets[0], static_cast<IDirect3DSurface9*>(m_BackBuffer));
    if (defaultPoolLive > 0)
      return GetState().Refuse("Reset: %d default-pool resources are still alive", defaultPoolLive);
    return GetState().Refuse("Reset: the back buffer is still referenced");
  }
  m_BackBuffer->Release();
  // The new parameters have to be in place before the two calls below, which read the size, the
  // format and the depth setting from them.
  m_Params = *params;
  m_Loss = kNotLost;
  m_InScene = false;
  SetDefaultStates();
  MakeBackBuffer();
  return D3D_OK;
}

HRESULT Device::Present(const void*, const void*, void* window, const void*)
{
  GUARD("Present");
  GetState().Log("Present()");
  if (m_InScene)
    return GetState().Refuse("Present: inside BeginScene/EndScene");
  State& state = GetState();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The counter runs down with each Present and acts on reaching zero: set to 3, it loses the
    // device at the third call. Zero means that no loss is planned, and the first test keeps it
    // from going below.
    if (state.losePresent > 0 && --state.losePresent == 0)
    {
      m_Loss = kLost;
      m_LostChecksLeft = state.lostChecks;
    }
  }
  // Shows the picture only while the device is healthy, and after the lock above has been
  // released. A window given to Present itself takes precedence over the one from the presentation
  // parameters.
  if (m_Loss == kNotLost)
    PresentOnWindow(window != nullptr ? window : m_Params.hDeviceWindow);
  return m_Loss != kNotLost ? D3DERR_DEVICELOST : D3D_OK;
}

void Device::PresentOnWindow(void* window)
{
  // Without window presentation the handle is opaque and must not be followed. Past this line it
  // is taken to be a PlatformWindow by an unchecked cast.
  if (executor == nullptr || !m_PresentOnWindows || window == nullptr || m_BackBuffer == nullptr)
    return;
  // The bytes may be the newer copy, after a StretchRect into the back buffer for example, and
  // would otherwise be missing from the window.
  PushSurface(m_BackBuffer);
  std::string error;
  if (!executor->Present(*m_BackBuffer->image, m_BackBuffer->desc.Width, m_BackBuffer->desc.Height, *static_cast<PlatformWindow*>(window), error))
    GetState().Refuse("Present: %s", error.c_str());
  ExecutorDone();
}

HRESULT Device::BeginScene()
{
  GUARD("BeginScene");
  GetState().Log("BeginScene()");
  if (m_InScene)
    return GetState().Refuse("BeginScene: a scene is open already");
  m_InScene = true;
  return D3D_OK;
}

HRESULT Device::EndScene()
{
  GUARD("EndScene");
  GetState().Log("EndScene()");
  if (!m_InScene)
    return GetState().Refuse("EndScene: no scene is open");
  // Cleared first because ExecutorDone keeps the context as long as a scene is open.
  m_InScene = false;
  ExecutorDone();
  return D3D_OK;
}

HRESULT Device::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil)
{
  GUARD("Clear");
  GetState().Log("Clear(%u, %x, %08x, %g, %u)", count, flags, color, z, stencil);
  if (count > 0 && rects == nullptr)
    return GetState().Refuse("Clear: %u rectangles without a list", count);
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && m_DepthStencil == nullptr)
    return GetState().Refuse("Clear: depth or stencil without a depth surface");
  // Direct3D 9 refuses the whole clear, colour and depth too, when it names a stencil
  // the depth surface does not have.
  if (flags & D3DCLEAR_STENCIL)
  {
    // The test above has already refused a stencil clear without a depth surface, so the pointer
    // can be used here.
    const D3DFORMAT format = static_cast<Surface*>(m_DepthStencil)->desc.Format;
    if (format != D3DFMT_D24S8 && format != D3DFMT_D24X4S4 && format != D3DFMT_D15S1 && format != D3DFMT_INTZ)
      return GetState().Refuse("Clear: stencil on a depth surface without stencil (format %u)", uint32_t(format));
  }
  if (executor != nullptr)
  {
    // Filled by hand instead of through FillDrawState, which needs a vertex declaration and would
    // push every bound texture. A clear is allowed with neither bound and, unlike a draw, outside
    // a scene.
    D3D9GLDrawState state;
    state.renderStates = m_RenderStates;
    state.viewport = m_Viewport;
    state.scissor = m_Scissor;
    for (int i = 0; i < 4; ++i)
      if (Surface* target = static_cast<Surface*>(m_RenderTargets[i]))
      {
        // Uploaded even though a clear follows, because the clear can be limited to rectangles and
        // the rest has to keep its content.
        PushSurface(target);
        state.targets[i] = *target->image;
        state.targetLevels[i] = target->level;
        state.targetFaces[i] = target->cubeFace ? int32_t(target->face) : -1;
        state.targetFormats[i] = target->desc.Format;
      }
    if (Surface* depth = static_cast<Surface*>(m_DepthStencil))
    {
      PushSurface(depth);
      state.depth = *depth->image;
      state.depthFormat = depth->desc.Format;
    }
    executor->Clear(state, count, rects, flags, color, z, stencil);
    if (flags & D3DCLEAR_TARGET)
      TargetsWritten();
    ExecutorDone();
  }
  else if (flags & D3DCLEAR_TARGET)
  {
    for (IDirect3DSurface9* target : m_RenderTargets)
      if (target != nullptr)
        static_cast<Surface*>(target)->Fill(color);
  }
  // The values are recorded with and without an executor. The first clear also gives the lists
  // their size, one entry for each pixel, and of the stencil value the low 8 bits are kept.
  if (m_DepthStencil != nullptr)
  {
    Surface* depth = static_cast<Surface*>(m_DepthStencil);
    size_t pixels = size_t(depth->desc.Width) * depth->desc.Height;
    if (flags & D3DCLEAR_ZBUFFER)
      depth->depth.assign(pixels, z);
    if (flags & D3DCLEAR_STENCIL)
      depth->stencil.assign(pixels, uint8_t(stencil));
  }
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface)
{
  GUARD("GetRenderTarget");
  if (surface == nullptr || index >= 4)
    return GetState().Refuse("GetRenderTarget: index %u or no output", index);
  *surface = m_RenderTargets[index];
  // An empty slot is an ordinary answer and not misuse, so it leaves no message; the output is
  // null by then. A surface that is found gets a reference which the caller has to release, or a
  // later Reset is refused.
  if (*surface == nullptr)
    return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface)
{
  GUARD("SetRenderTarget");
  GetState().Log("SetRenderTarget(%u, %p)", index, static_cast<void*>(surface));
  // The limit comes from the caps, yet the table has four slots, so the caps must not promise more
  // than four.
  if (index >= m_Caps.NumSimultaneousRTs)
    return GetState().Refuse("SetRenderTarget: index %u of %u", index, m_Caps.NumSimultaneousRTs);
  if (index == 0 && surface == nullptr)
    return GetState().Refuse("SetRenderTarget: render target 0 cannot be null");
  if (surface != nullptr && !(static_cast<Surface*>(surface)->desc.Usage & D3DUSAGE_RENDERTARGET))
    return GetState().Refuse("SetRenderTarget: the surface is not a render target");
  Assign(m_RenderTargets[index], surface);
  // Setting the first target sets the viewport to all of it.
  if (index == 0)
  {
    // The scissor rectangle follows along with the viewport, so a caller who wants other values
    // has to set them after the target. Targets 1 to 3 leave both alone.
    const D3DSURFACE_DESC& desc = static_cast<Surface*>(surface)->desc;
    m_Viewport = D3DVIEWPORT9{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    m_Scissor = D3DRECT{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
  }
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
  GUARD("SetDepthStencilSurface");
  GetState().Log("SetDepthStencilSurface(%p)", static_cast<void*>(surface));
  // Null is accepted and unbinds the depth surface; after that, Clear refuses the depth and
  // stencil flags.
  if (surface != nullptr && !(static_cast<Surface*>(surface)->desc.Usage & D3DUSAGE_DEPTHSTENCIL))
    return GetState().Refuse("SetDepthStencilSurface: the surface is not a depth surface");
  Assign(m_DepthStencil, surface);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t lockable, IDirect3DSurface9** surface, void*)
{
  GUARD("CreateRenderTarget");
  if (surface == nullptr || width == 0 || height == 0)
    return GetState().Refuse("CreateRenderTarget: %ux%u or no output", width, height);
  if (!FormatSupported(m_Profile, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format))
    return GetState().Refuse("CreateRenderTarget: format %u is no render target format", format);
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = multiSample;
  desc.MultiSampleQuality = quality;
  desc.Width = width;
  desc.Height = height;
  Surface* made = new Surface(this, desc, nullptr);
  // Kept outside the description, as the usage has no bit for it. Surface::LockRect reads it to
  // let a default-pool target be locked.
  made->lockable = lockable != 0;
  *surface = made;
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample, uint32_t quality, int32_t, IDirect3DSurface9** surface, void*)
{
  GUARD("CreateDepthStencilSurface");
  if (surface == nullptr || width == 0 || height == 0)
    return GetState().Refuse("CreateDepthStencilSurface: %ux%u or no output", width, height);
  *surface = nullptr;
  // The output was set to null before this, so a caller who ignores the result code does not end
  // up with an old pointer.
  if (!FormatSupported(m_Profile, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format))
    return GetState().Refuse("CreateDepthStencilSurface: format %u is no depth format", format);
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_DEPTHSTENCIL;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = multiSample;
  desc.MultiSampleQuality = quality;
  desc.Width = width;
  desc.Height = height;
  *surface = new Surface(this, desc, nullptr);
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool, IDirect3DSurface9** surface, void*)
{
  GUARD("CreateOffscreenPlainSurface");
  if (surface == nullptr || width == 0 || height == 0 || pool == D3DPOOL_MANAGED)
    return GetState().Refuse("CreateOffscreenPlainSurface: %ux%u in pool %u or no output", width, height, pool);
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  Surface* made = new Surface(this, desc, nullptr);
  // Such a surface has no usage bits, and in the default pool this flag is what makes it lockable.
  made->lockable = true;
  *surface = made;
  return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
  GUARD("GetRenderTargetData");
  GetState().Log("GetRenderTargetData()");
  Surface* source = static_cast<Surface*>(renderTarget);
  Surface* dest = static_cast<Surface*>(destination);
  if (source == nullptr || dest == nullptr)
    return GetState().Refuse("GetRenderTargetData: a null surface");
  if (!(source->desc.Usage & D3DUSAGE_RENDERTARGET) || dest->desc.Pool != D3DPOOL_SYSTEMMEM)
    return GetState().Refuse("GetRenderTargetData: needs a render target and a system-memory surface");
  // Equal size and format make the byte counts and pitches equal, which both ways of copying below
  // rely on, as neither converts anything.
  if (source->desc.Width != dest->desc.Width || source->desc.Height != dest->desc.Height || source->desc.Format != dest->desc.Format)
    return GetState().Refuse("GetRenderTargetData: sizes or formats differ");
  if (source->desc.MultiSampleType != 0)
    return GetState().Refuse("GetRenderTargetData: a multisampled render target");
  if (executor != nullptr && source->gpuNewer && !source->cubeFace && dest->bytes.size() == source->bytes.size())
  {
    // Straight into the copy (same size, format and pitch); the target's own bytes
    // stay behind GL's, as after a draw.
    executor->DownloadImage(*source->image, source->level, source->desc.Format, source->desc.Width, source->desc.Height, dest->bytes.data(),
                            source->pitch);
  }
  else
  {
    // Taken when there is no executor, when the source's bytes are current already, or for a cube
    // face, which needs its own download. The bytes are then copied as a whole.
    PullSurface(source);
    dest->bytes = source->bytes;
  }
  ExecutorDone();
  // The destination was overwritten from end to end. Setting cpuNewer makes a later push upload
  // it, and clearing gpuNewer keeps a later pull from putting an older GL picture over the fresh
  // bytes.
  dest->cpuNewer = true;
  dest->gpuNewer = false;
  return D3D_OK;
}

// Copies in memory, taking the nearest source pixel; the filter argument has no name and no
// effect. Formats have to match, and block formats are refused because the loop moves single
// pixels.
HRESULT Device::StretchRect(IDirect3DSurface9* sourceSurface, const D3DRECT* sourceRect, IDirect3DSurface9* destSurface, const D3DRECT* destRect, uint32_t)
{
  GUARD("StretchRect");
  GetState().Log("StretchRect()");
  Surface* source = static_cast<Surface*>(sourceSurface);
  Surface* dest = static_cast<Surface*>(destSurface);
  if (source == nullptr || dest == nullptr || source == dest)
    return GetState().Refuse("StretchRect: a null or the same surface");
  if (source->desc.Pool != D3DPOOL_DEFAULT || dest->desc.Pool != D3DPOOL_DEFAULT)
    return GetState().Refuse("StretchRect: both surfaces must be in the default pool");
  if (source->desc.Format != dest->desc.Format || IsBlockFormat(source->desc.Format))
    return GetState().Refuse("StretchRect: formats %u and %u", source->desc.Format, dest->desc.Format);
  D3DRECT s = sourceRect != nullptr ? *sourceRect : D3DRECT{0, 0, int32_t(source->desc.Width), int32_t(source->desc.Height)};
  D3DRECT d = destRect != nullptr ? *destRect : D3DRECT{0, 0, int32_t(dest->desc.Width), int32_t(dest->desc.Height)};
  // Requires a rectangle that is not empty and does not leave its surface, which also keeps the
  // divisions by the destination's size below away from zero.
  auto inside = [](const D3DRECT& r, const Surface* surface) {
    return r.x1 >= 0 && r.y1 >= 0 && r.x1 < r.x2 && r.y1 < r.y2 && r.x2 <= int32_t(surface->desc.Width) && r.y2 <= int32_t(surface->desc.Height);
  };
  if (!inside(s, source) || !inside(d, dest))
    return GetState().Refuse("StretchRect: a rectangle outside its surface");
  PullSurface(source);
  // The destination is brought back as well, as the copy may cover just a part of it and the
  // pixels around it have to be current before its bytes are declared the newer copy.
  PullSurface(dest);
  ExecutorDone();
  dest->cpuNewer = true;
  uint32_t pixel = FormatBits(source->desc.Format) / 8;
  int sw = s.x2 - s.x1, sh = s.y2 - s.y1, dw = d.x2 - d.x1, dh = d.y2 - d.y1;
  for (int y = 0; y < dh; ++y)
  {
    // Scales by whole-number division that rounds down. Shrinking 4 rows to 2 reads rows 0 and 2;
    // stretching 2 rows to 4 reads 0, 0, 1, 1.
    int sy = s.y1 + y * sh / dh;
    for (int x = 0; x < dw; ++x)
    {
      int sx = s.x1 + x * sw / dw;
      memcpy(&dest->bytes[(d.y1 + y) * dest->pitch + (d.x1 + x) * pixel], &source->bytes[sy * source->pitch + sx * pixel], pixel);
    }
  }
  return D3D_OK;
}

HRESULT Device::CreateQuery(uint32_t type, IDirect3DQuery9** query)
{
  GUARD("CreateQuery");
  // An unknown type is reported by its result code alone, without a message, as asking is the
  // normal way to find out.
  if (type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_TIMESTAMP && type != D3DQUERYTYPE_TIMESTAMPFREQ)
    return D3DERR_NOTAVAILABLE;
  // A null output asks whether the type is supported.
  if (query != nullptr)
    *query = new Query(type);
  return D3D_OK;
}

HRESULT Device::SetRenderState(uint32_t state, uint32_t value)
{
  GUARD("SetRenderState");
  GetState().Log("SetRenderState(%u, %u)", state, value);
  // The only check is the range of the table. Values are stored as they come and take effect when
  // a draw or clear hands the table to the executor.
  if (state >= kD3DRenderStateCount)
    return GetState().Refuse("SetRenderState: state %u", state);
  m_RenderStates[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(uint32_t state, uint32_t* value)
{
  GUARD("GetRenderState");
  if (state >= kD3DRenderStateCount || value == nullptr)
    return GetState().Refuse("GetRenderState: state %u or no output", state);
  *value = m_RenderStates[state];
  return D3D_OK;
}

HRESULT Device::SetTransform(uint32_t state, const float* matrix)
{
  GUARD("SetTransform");
  // Has to come before the log line, which reads all 16 elements.
  if (matrix == nullptr)
    return GetState().Refuse("SetTransform: no matrix");
  GetState().Log("SetTransform(%u, %g %g %g %g / %g %g %g %g / %g %g %g %g / %g %g %g %g)", state, matrix[0], matrix[1], matrix[2], matrix[3],
                 matrix[4], matrix[5], matrix[6], matrix[7], matrix[8], matrix[9], matrix[10], matrix[11], matrix[12], matrix[13], matrix[14], matrix[15]);
  bool known = state == D3DTS_VIEW || state == D3DTS_PROJECTION || state == D3DTS_WORLD || (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8);
  if (!known)
    return GetState().Refuse("SetTransform: state %u", state);
  // Squeezes the scattered state numbers into the eleven slots: the matrix of texture stage 2 is
  // state 18 and goes to slot 3 + 18 - 16 = 5.
  uint32_t slot = state == D3DTS_WORLD ? 0 : state == D3DTS_VIEW ? 1 : state == D3DTS_PROJECTION ? 2 : 3 + state - D3DTS_TEXTURE0;
  memcpy(m_Transforms[slot], matrix, sizeof(m_Transforms[slot]));
  return D3D_OK;
}

HRESULT Device::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
  GUARD("SetSamplerState");
  GetState().Log("SetSamplerState(%u, %u, %u)", sampler, state, value);
  bool pixel = sampler < kD3DPixelSamplerCount;
  bool vertex = sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + kD3DVertexSamplerCount;
  if ((!pixel && !vertex) || state == 0 || state >= kD3DSamplerStateCount)
    return GetState().Refuse("SetSamplerState: sampler %u state %u", sampler, state);
  // Sampler 258 goes to row 16 + 258 - 257 = 17. Number 256 belongs to neither range and has been
  // refused above.
  m_SamplerStates[pixel ? sampler : kD3DPixelSamplerCount + sampler - D3DVERTEXTEXTURESAMPLER0][state] = value;
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
  GUARD("SetTextureStageState");
  GetState().Log("SetTextureStageState(%u, %u, %u)", stage, state, value);
  if (stage >= kD3DTextureStageCount || state == 0 || state >= kD3DTextureStageStateCount)
    return GetState().Refuse("SetTextureStageState: stage %u state %u", stage, state);
  m_StageStates[stage][state] = value;
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
  GUARD("SetViewport");
  if (viewport == nullptr)
    return GetState().Refuse("SetViewport: no viewport");
  GetState().Log("SetViewport(%u, %u, %u, %u)", viewport->X, viewport->Y, viewport->Width, viewport->Height);
  m_Viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::SetScissorRect(const D3DRECT* rect)
{
  GUARD("SetScissorRect");
  if (rect == nullptr)
    return GetState().Refuse("SetScissorRect: no rectangle");
  GetState().Log("SetScissorRect(%d, %d, %d, %d)", rect->x1, rect->y1, rect->x2, rect->y2);
  m_Scissor = *rect;
  return D3D_OK;
}

HRESULT Device::SetSoftwareVertexProcessing(int32_t software)
{
  GUARD("SetSoftwareVertexProcessing");
  GetState().Log("SetSoftwareVertexProcessing(%d)", software);
  // Switching is reserved for devices created with mixed processing; on others the mode chosen at
  // creation stays for good.
  if (!(m_BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING))
    return GetState().Refuse("SetSoftwareVertexProcessing: the device does not mix vertex processing");
  m_SoftwareProcessing = software != 0;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, uint32_t pool, IDirect3DVertexBuffer9** buffer, void*)
{
  GUARD("CreateVertexBuffer");
  if (buffer == nullptr || length == 0)
    return GetState().Refuse("CreateVertexBuffer: %u bytes or no output", length);
  // Refused here so that a buffer cannot have the two properties at once; Buffer::Lock later looks
  // only at the usage when it judges DISCARD and NOOVERWRITE.
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
    return GetState().Refuse("CreateVertexBuffer: a dynamic buffer in the managed pool");
  GetState().Log("CreateVertexBuffer(%u, %x, %u)", length, usage, pool);
  *buffer = new VertexBuffer(this, length, usage, 0, pool, "VertexBuffer");
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DIndexBuffer9** buffer, void*)
{
  GUARD("CreateIndexBuffer");
  // The two index formats are the only ones let through, so a draw may take anything that is not
  // INDEX32 to be 2 bytes wide.
  if (buffer == nullptr || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return GetState().Refuse("CreateIndexBuffer: %u bytes of format %u or no output", length, format);
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
    return GetState().Refuse("CreateIndexBuffer: a dynamic buffer in the managed pool");
  GetState().Log("CreateIndexBuffer(%u, %x, %u)", length, usage, pool);
  *buffer = new IndexBuffer(this, length, usage, format, pool, "IndexBuffer");
  return D3D_OK;
}

HRESULT Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DTexture9** texture, void*)
{
  GUARD("CreateTexture");
  if (texture == nullptr || width == 0 || height == 0)
    return GetState().Refuse("CreateTexture: %ux%u or no output", width, height);
  *texture = nullptr;
  if (width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight)
    return GetState().Refuse("CreateTexture: %ux%u is above %ux%u", width, height, m_Caps.MaxTextureWidth, m_Caps.MaxTextureHeight);
  // Only the target and depth bits take part in the question about the format. Others, such as
  // dynamic usage, are left out of it but still reach the texture.
  uint32_t checkUsage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
  if (!FormatSupported(m_Profile, checkUsage, D3DRTYPE_TEXTURE, format))
    return D3DERR_NOTAVAILABLE;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
    return GetState().Refuse("CreateTexture: render and depth textures live in the default pool");
  uint32_t fullChain = 1;
  for (uint32_t size = std::max(width, height); size > 1; size >>= 1)
    ++fullChain;
  // Zero asks for the full chain, and Texture has to be given the resolved number. A 256 x 64
  // texture gets 9 levels, counted along its longer side, and asking for 10 is refused.
  if (levels == 0)
    levels = fullChain;
  if (levels > fullChain)
    return GetState().Refuse("CreateTexture: %u levels for %ux%u", levels, width, height);
  GetState().Log("CreateTexture(%u, %u, %u, %x, %u, %u)", width, height, levels, usage, format, pool);
  *texture = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool, IDirect3DCubeTexture9** texture, void*)
{
  GUARD("CreateCubeTexture");
  if (texture == nullptr || edge == 0)
    return GetState().Refuse("CreateCubeTexture: edge %u or no output", edge);
  *texture = nullptr;
  // Cube support is looked up in the caps, so a profile without the bit behaves like hardware that
  // lacks them. The bit tested further down does the same for mipmapped cubes, and there a request
  // for one level still passes.
  if (!(m_Caps.TextureCaps & 0x800))
    return GetState().Refuse("CreateCubeTexture: the device has no cube textures");
  if (edge > m_Caps.MaxTextureWidth)
    return GetState().Refuse("CreateCubeTexture: edge %u is above %u", edge, m_Caps.MaxTextureWidth);
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    return GetState().Refuse("CreateCubeTexture: cube depth textures are not kept by this device");
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
    return GetState().Refuse("CreateCubeTexture: a render target outside the default pool");
  if (!FormatSupported(m_Profile, 0, D3DRTYPE_CUBETEXTURE, format))
    return D3DERR_NOTAVAILABLE;
  const uint32_t chain = FullChain(edge, edge);
  // Resolved before the test for mipmaps below, so a request for the full chain counts as the
  // levels it really means.
  if (levels == 0)
    levels = chain;
  if (levels > chain)
    return GetState().Refuse("CreateCubeTexture: %u levels for edge %u", levels, edge);
  if (levels > 1 && !(m_Caps.TextureCaps & 0x10000))
    return GetState().Refuse("CreateCubeTexture: %u levels without mipmapped cube textures", levels);
  GetState().Log("CreateCubeTexture(%u, %u, %x, %u, %u)", edge, levels, usage, format, pool);
  *texture = new CubeTexture(this, edge, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool,
                                    IDirect3DVolumeTexture9** texture, void*)
{
  GUARD("CreateVolumeTexture");
  if (texture == nullptr || width == 0 || height == 0 || depth == 0)
    return GetState().Refuse("CreateVolumeTexture: %ux%ux%u or no output", width, height, depth);
  *texture = nullptr;
  if (!(m_Caps.TextureCaps & 0x2000))
    return GetState().Refuse("CreateVolumeTexture: the device has no volume textures");
  // One limit serves all three sides, so the longest side decides.
  if (std::max({width, height, depth}) > m_Caps.MaxTextureWidth)
    return GetState().Refuse("CreateVolumeTexture: %ux%ux%u is above %u", width, height, depth, m_Caps.MaxTextureWidth);
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
    return GetState().Refuse("CreateVolumeTexture: volumes cannot be render targets");
  // Reported without a message, like other formats that are not available. Since block formats end
  // here, the textures made by this call hold single texels.
  if (IsBlockFormat(format) || !FormatSupported(m_Profile, 0, D3DRTYPE_VOLUMETEXTURE, format))
    return D3DERR_NOTAVAILABLE;
  const uint32_t chain = FullChain(width, height, depth);
  if (levels == 0)
    levels = chain;
  if (levels > chain)
    return GetState().Refuse("CreateVolumeTexture: %u levels for %ux%ux%u", levels, width, height, depth);
  GetState().Log("CreateVolumeTexture(%u, %u, %u, %u, %x, %u, %u)", width, height, depth, levels, usage, format, pool);
  *texture = new VolumeTexture(this, width, height, depth, levels, format, pool);
  return D3D_OK;
}

HRESULT Device::SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture)
{
  GUARD("SetTexture");
  GetState().Log("SetTexture(%u, %p)", sampler, static_cast<void*>(texture));
  uint32_t slot;
  if (sampler < kD3DPixelSamplerCount)
    slot = sampler;
  else if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + kD3DVertexSamplerCount)
    slot = kD3DPixelSamplerCount + sampler - D3DVERTEXTEXTURESAMPLER0;
  else
    return GetState().Refuse("SetTexture: sampler %u", sampler);
  // Any kind of texture can go into any slot, and null empties it. The reference taken here keeps
  // a texture alive after the caller has released it, until it is replaced or the bindings are
  // dropped.
  Assign(m_Textures[slot], texture);
  return D3D_OK;
}

HRESULT Device::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride)
{
  GUARD("SetStreamSource");
  GetState().Log("SetStreamSource(%u, %p, %u, %u)", stream, static_cast<void*>(buffer), offset, stride);
  // The table of streams has 16 places, so the caps must not name more.
  if (stream >= m_Caps.MaxStreams)
    return GetState().Refuse("SetStreamSource: stream %u of %u", stream, m_Caps.MaxStreams);
  // Only the start is tested here; whether the vertices fit is known at the draw, which repeats
  // the sum with the stride and the range.
  if (buffer != nullptr && offset >= static_cast<VertexBuffer*>(buffer)->Size())
    return GetState().Refuse("SetStreamSource: offset %u past the buffer", offset);
  Assign(m_Streams[stream], buffer);
  m_StreamOffsets[stream] = offset;
  m_StreamStrides[stream] = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer)
{
  GUARD("SetIndices");
  GetState().Log("SetIndices(%p)", static_cast<void*>(buffer));
  Assign(m_Indices, buffer);
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
  GUARD("CreateVertexDeclaration");
  if (elements == nullptr || declaration == nullptr)
    return GetState().Refuse("CreateVertexDeclaration: no elements or output");
  Declaration* made = new Declaration();
  for (const D3DVERTEXELEMENT9* element = elements; element->Stream != kD3DDeclEndStream; ++element)
  {
    // The first condition makes each stored stream number a valid index for the draw checks. The
    // second limits the list to 64 elements, which also ends the walk over a list without its end
    // marker.
    if (element->Stream >= m_Caps.MaxStreams || made->elements.size() >= 64)
    {
      // The half-built declaration is given up before the refusal, so it neither leaks nor stays
      // in the count of live objects, and the output is left untouched.
      made->Release();
      return GetState().Refuse("CreateVertexDeclaration: element of stream %u", element->Stream);
    }
    made->elements.push_back(*element);
  }
  *declaration = made;
  return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
  GUARD("SetVertexDeclaration");
  GetState().Log("SetVertexDeclaration(%p)", static_cast<void*>(declaration));
  Assign(m_Declaration, declaration);
  return D3D_OK;
}

// Shared by both kinds of shader. The first two words have to be readable before anything is known
// about the rest, and the second gives the length that is copied, so the caller's array has to
// hold that many words.
template <class ShaderType>
HRESULT MakeShader(const uint32_t* tokens, bool pixel, uint32_t maxVersion, ShaderType** out, const char* name)
{
  if (tokens == nullptr || out == nullptr)
    return GetState().Refuse("%s: no instructions or output", name);
  bool kindMatches = pixel ? D3DShaderTokensArePixel(tokens) : D3DShaderTokensAreVertex(tokens);
  if (!kindMatches || tokens[1] < kD3DShaderHeaderWords)
    return GetState().Refuse("%s: not a %s shader", name, pixel ? "pixel" : "vertex");
  // Major and minor sit in one number with the major part higher, so a plain comparison orders the
  // versions: 1.4 is 0x104 and lies below 2.0, which is 0x200.
  if ((tokens[0] & 0xFFFF) > (maxVersion & 0xFFFF))
    return GetState().Refuse("%s: version %x is above the device's %x", name, tokens[0] & 0xFFFF, maxVersion & 0xFFFF);
  auto* made = new Shader<ShaderType>();
  // Copies all words including the header, so the caller's array is not needed after the call.
  made->tokens.assign(tokens, tokens + tokens[1]);
  *out = made;
  return D3D_OK;
}

HRESULT Device::CreateVertexShader(const uint32_t* tokens, IDirect3DVertexShader9** shader)
{
  GUARD("CreateVertexShader");
  return MakeShader(tokens, false, m_Caps.VertexShaderVersion, shader, "CreateVertexShader");
}

HRESULT Device::CreatePixelShader(const uint32_t* tokens, IDirect3DPixelShader9** shader)
{
  GUARD("CreatePixelShader");
  return MakeShader(tokens, true, m_Caps.PixelShaderVersion, shader, "CreatePixelShader");
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader)
{
  GUARD("SetVertexShader");
  GetState().Log("SetVertexShader(%p)", static_cast<void*>(shader));
  Assign(m_VertexShader, shader);
  return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader)
{
  GUARD("SetPixelShader");
  GetState().Log("SetPixelShader(%p)", static_cast<void*>(shader));
  Assign(m_PixelShader, shader);
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(uint32_t start, const float* values, uint32_t count)
{
  GUARD("SetVertexShaderConstantF");
  GetState().Log("SetVertexShaderConstantF(%u, %u)", start, count);
  // The sum is made in 64 bits so that a large start cannot wrap round and slip under the limit.
  if (values == nullptr || uint64_t(start) + count > VertexConstantCount())
    return GetState().Refuse("SetVertexShaderConstantF: registers %u-%u of %u", start, start + count, VertexConstantCount());
  // A register is four floats or 16 bytes: writing 2 registers from register 5 copies 32 bytes to
  // float 20.
  memcpy(&m_VertexConstants[size_t(start) * 4], values, size_t(count) * 16);
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(uint32_t start, const float* values, uint32_t count)
{
  GUARD("SetPixelShaderConstantF");
  GetState().Log("SetPixelShaderConstantF(%u, %u)", start, count);
  if (values == nullptr || uint64_t(start) + count > PixelConstantCount())
    return GetState().Refuse("SetPixelShaderConstantF: registers %u-%u of %u", start, start + count, PixelConstantCount());
  memcpy(&m_PixelConstants[size_t(start) * 4], values, size_t(count) * 16);
  return D3D_OK;
}

// The checks that both kinds of draw share. They run first because the code after them uses the
// declaration and the streams without testing for null. An element's stream is a valid index, as
// CreateVertexDeclaration has seen to that.
HRESULT Device::CheckDrawState(const char* name)
{
  if (!m_InScene)
    return GetState().Refuse("%s: outside BeginScene/EndScene", name);
  if (m_Declaration == nullptr)
    return GetState().Refuse("%s: no vertex declaration", name);
  for (const D3DVERTEXELEMENT9& element : static_cast<Declaration*>(m_Declaration)->elements)
    if (m_Streams[element.Stream] == nullptr)
      return GetState().Refuse("%s: the declaration reads stream %u, which has no buffer", name, element.Stream);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
  GUARD("DrawPrimitive");
  GetState().Log("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount);
  HRESULT state = CheckDrawState("DrawPrimitive");
  if (state != D3D_OK)
    return state;
  uint32_t vertices = VerticesOfPrimitives(type, primitiveCount);
  if (vertices == 0 || primitiveCount > m_Caps.MaxPrimitiveCount)
    return GetState().Refuse("DrawPrimitive: %u primitives of type %u", primitiveCount, type);
  for (const D3DVERTEXELEMENT9& element : static_cast<Declaration*>(m_Declaration)->elements)
  {
    uint32_t stream = element.Stream;
    // The end of the last vertex read, as a byte position in the stream: 6 vertices from vertex 10
    // on, at a stride of 24 with no offset, end at 16 * 24 = 384. A buffer of exactly that size
    // passes.
    uint64_t end = m_StreamOffsets[stream] + uint64_t(startVertex + vertices) * m_StreamStrides[stream];
    if (end > static_cast<VertexBuffer*>(m_Streams[stream])->Size())
      return GetState().Refuse("DrawPrimitive: vertices %u-%u run past stream %u", startVertex, startVertex + vertices, stream);
  }
  // No base vertex and an index count of 0, which marks the draw as one without indices.
  DrawOnGL(type, startVertex, vertices, 0, 0, 0);
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount)
{
  GUARD("DrawIndexedPrimitive");
  GetState().Log("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
  HRESULT state = CheckDrawState("DrawIndexedPrimitive");
  if (state != D3D_OK)
    return state;
  if (m_Indices == nullptr)
    return GetState().Refuse("DrawIndexedPrimitive: no index buffer");
  uint32_t indices = VerticesOfPrimitives(type, primitiveCount);
  if (indices == 0 || primitiveCount > m_Caps.MaxPrimitiveCount)
    return GetState().Refuse("DrawIndexedPrimitive: %u primitives of type %u", primitiveCount, type);
  IndexBuffer* indexBuffer = static_cast<IndexBuffer*>(m_Indices);
  uint32_t indexSize = indexBuffer->Format() == D3DFMT_INDEX32 ? 4 : 2;
  // Counts in bytes, so an index buffer of 12 bytes holds 6 short indices but only 3 long ones.
  // This has to pass before the loop below reads the data.
  if ((uint64_t(startIndex) + indices) * indexSize > indexBuffer->Size())
    return GetState().Refuse("DrawIndexedPrimitive: indices %u-%u run past the index buffer", startIndex, startIndex + indices);
  // Signed and 64 bits wide, as a negative base is allowed as long as the lowest vertex does not
  // fall below zero: base -4 with a minimum index of 4 starts at vertex 0.
  int64_t firstVertex = int64_t(baseVertex) + minIndex;
  if (firstVertex < 0)
    return GetState().Refuse("DrawIndexedPrimitive: base vertex %d below 0", baseVertex);
  // Every index read must fall inside [minIndex, minIndex + numVertices).
  const uint8_t* data = indexBuffer->bytes.data() + size_t(startIndex) * indexSize;
  for (uint32_t i = 0; i < indices; ++i)
  {
    // Reads from the buffer's own bytes, which are current even with the executor on, as GL does
    // not write to buffers. The value is copied out with memcpy, so the data needs no alignment.
    uint32_t index;
    if (indexSize == 2)
    {
      uint16_t value;
      memcpy(&value, data + i * 2, 2);
      index = value;
    }
    else
      memcpy(&index, data + i * 4, 4);
    // Compares the index as it is stored, before the base vertex is added; minIndex and
    // numVertices are given in the same terms. The base comes in with firstVertex when the streams
    // are checked next.
    if (index < minIndex || index >= uint64_t(minIndex) + numVertices)
      return GetState().Refuse("DrawIndexedPrimitive: index %u outside vertices %u-%u", index, minIndex, minIndex + numVertices);
  }
  for (const D3DVERTEXELEMENT9& element : static_cast<Declaration*>(m_Declaration)->elements)
  {
    uint32_t stream = element.Stream;
    uint64_t end = m_StreamOffsets[stream] + uint64_t(firstVertex + numVertices) * m_StreamStrides[stream];
    if (end > static_cast<VertexBuffer*>(m_Streams[stream])->Size())
      return GetState().Refuse("DrawIndexedPrimitive: vertices up to %lld run past stream %u", static_cast<long long>(firstVertex + numVertices), stream);
  }
  // The vertex range (checked above) lets GL process only the vertices the indices reach.
  DrawOnGL(type, minIndex, numVertices, baseVertex, startIndex, indices);
  return D3D_OK;
}
}

// The one way to get a device out of this code, as the class is hidden in the unnamed namespace.
// The new device carries a reference that belongs to the caller.
IDirect3DDevice9* CreateReferenceDevice(const Profile& profile, const D3DCAPS9& caps, uint32_t behaviorFlags, const D3DPRESENT_PARAMETERS& params)
{
  return new Device(profile, caps, behaviorFlags, params);
}

size_t ReferenceDeviceProgramCount(IDirect3DDevice9* device) { return ReferenceDeviceProgramCountOf(device); }

HRESULT Device::SetLight(uint32_t index, const D3DLIGHT9* light)
{
  GUARD("SetLight");
  // The type has to be one of the three known kinds, 1 to 3, so the executor is not given a record
  // with another type. The test comes before the log line, which reads the light.
  if (light == nullptr || index >= kD3DMaxLights || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
    return GetState().Refuse("SetLight: light %u", index);
  GetState().Log("SetLight(%u, type %u, colour %g %g %g, position %g %g %g, direction %g %g %g, range %g, attenuation %g %g %g, theta %g, phi %g)",
                 index, light->Type, light->Diffuse.r, light->Diffuse.g, light->Diffuse.b, light->Position.x, light->Position.y, light->Position.z,
                 light->Direction.x, light->Direction.y, light->Direction.z, light->Range, light->Attenuation0, light->Attenuation1,
                 light->Attenuation2, light->Theta, light->Phi);
  m_Lights[index] = *light;
  return D3D_OK;
}

HRESULT Device::LightEnable(uint32_t index, int32_t enable)
{
  GUARD("LightEnable");
  GetState().Log("LightEnable(%u, %d)", index, enable ? 1 : 0);
  if (index >= kD3DMaxLights)
    return GetState().Refuse("LightEnable: light %u", index);
  // Kept apart from the light itself, so switching a light off and on again does not lose its
  // values, and a light may be enabled before it is set.
  m_LightEnabled[index] = enable != 0;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material)
{
  GUARD("SetMaterial");
  if (material == nullptr)
    return GetState().Refuse("SetMaterial: no material");
  GetState().Log("SetMaterial(diffuse %g %g %g %g, power %g)", material->Diffuse.r, material->Diffuse.g, material->Diffuse.b, material->Diffuse.a,
                 material->Power);
  // Copied whole, so the caller's record can go away after the call, and the log shows only some
  // of what was stored.
  m_Material = *material;
  return D3D_OK;
}

// The integer and boolean registers of both stages: 16 each.
HRESULT Device::StoreIntConstants(const char* call, int32_t (*registers)[4], uint32_t start, const int32_t* values, uint32_t count)
{
  GetState().Log("%s(%u, %u)", call, start, count);
  if (values == nullptr || uint64_t(start) + count > 16)
    return GetState().Refuse("%s: registers %u-%u of 16", call, start, start + count);
  // A register is four 32-bit integers, 16 bytes, and the rows follow each other without gaps, so
  // one copy can fill several registers.
  memcpy(registers[start], values, size_t(count) * 16);
  return D3D_OK;
}

// Works like the integer version but with one value for each register. The log line comes before
// the check, so a refused call shows in the log as well.
HRESULT Device::StoreBoolConstants(const char* call, int32_t* registers, uint32_t start, const int32_t* values, uint32_t count)
{
  GetState().Log("%s(%u, %u)", call, start, count);
  if (values == nullptr || uint64_t(start) + count > 16)
    return GetState().Refuse("%s: registers %u-%u of 16", call, start, start + count);
  // Stores plain 0 or 1 whatever non-zero value came in: {5, 0, -1} becomes {1, 0, 1}.
  for (uint32_t i = 0; i < count; ++i)
    registers[start + i] = values[i] != 0 ? 1 : 0;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantI(uint32_t start, const int32_t* values, uint32_t count)
{
  GUARD("SetVertexShaderConstantI");
  // The guard belongs in the public method and not in the shared helper, so that a refusal names
  // the call that was made; the name is passed on for the helper's messages too.
  return StoreIntConstants("SetVertexShaderConstantI", m_VertexIntConstants, start, values, count);
}

HRESULT Device::SetVertexShaderConstantB(uint32_t start, const int32_t* values, uint32_t count)
{
  GUARD("SetVertexShaderConstantB");
  return StoreBoolConstants("SetVertexShaderConstantB", m_VertexBoolConstants, start, values, count);
}

HRESULT Device::SetPixelShaderConstantI(uint32_t start, const int32_t* values, uint32_t count)
{
  GUARD("SetPixelShaderConstantI");
  return StoreIntConstants("SetPixelShaderConstantI", m_PixelIntConstants, start, values, count);
}

HRESULT Device::SetPixelShaderConstantB(uint32_t start, const int32_t* values, uint32_t count)
{
  GUARD("SetPixelShaderConstantB");
  return StoreBoolConstants("SetPixelShaderConstantB", m_PixelBoolConstants, start, values, count);
}
}
