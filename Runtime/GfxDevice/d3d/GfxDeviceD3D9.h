#pragma once
// The Direct3D 9 device: keeps a shadow of what it told Direct3D 9 so that requests
// that change nothing never reach the driver. Render state, matrices, viewport and
// scissor, clears, frames and device loss, shader constants and draw preparation,
// textures, vertex and index buffers, programs, render textures and immediate mode
// are all carried to Direct3D 9.

#include <map>
#include <vector>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionD3D9.h"
#include "Runtime/GfxDevice/d3d/ShaderConstantCacheD3D9.h"
#include "Runtime/GfxDevice/d3d/TexturesD3D9.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

struct ImmediateModeD3D9;
struct D3D9TextureCombiners;
// One pixel of a surface row as RGBA bytes, channels in the top bits (X8R8G8B8 and
// R5G6B5 read alpha 255, A1R5G5B5 0 or 128).
void ReadD3D9Pixel(D3DFORMAT format, const uint8_t* row, int x, uint8_t rgba[4]);
// The render texture format's Direct3D format (0: none).
D3DFORMAT GetD3D9RenderTextureFormat(int colorFormat);

// The blend render states as one byte each (Direct3D 9's values are small), so that a
// state change compares them all at once: enable, source, destination, operation,
// separate alpha, alpha source, alpha destination, alpha operation.
namespace BlendLanes
{
enum : int { kEnable, kSrc, kDst, kOp, kSeparate, kSrcAlpha, kDstAlpha, kOpAlpha };
constexpr uint64_t Byte(int lane) { return 0xFFull << (8 * lane); }
constexpr uint64_t kColorFactors = Byte(kSrc) | Byte(kDst);
constexpr uint64_t kAlphaGroup = Byte(kSeparate) | Byte(kSrcAlpha) | Byte(kDstAlpha) | Byte(kOpAlpha);
inline uint32_t Get(uint64_t lanes, int lane) { return uint32_t(lanes >> (8 * lane)) & 0xFF; }
}

struct DeviceBlendStateD3D9 : DeviceBlendState
{
  uint32_t colorWriteMask = 0;
  uint32_t alphaFunc = 0;
  uint64_t lanes = 0;   // the blend render states this one wants (BlendLanes)
  bool off = false;     // blending off: only the enable lane is sent
};
struct DeviceDepthStateD3D9 : DeviceDepthState
{
  uint32_t depthFunc = 0;
};
struct DeviceStencilStateD3D9 : DeviceStencilState
{
  uint32_t stencilFuncFront = 0, stencilFailOpFront = 0, depthFailOpFront = 0, depthPassOpFront = 0;
  uint32_t stencilFuncBack = 0, stencilFailOpBack = 0, depthFailOpBack = 0, depthPassOpBack = 0;
};
struct DeviceRasterStateD3D9 : DeviceRasterState
{
  int cull = 0;             // the cull table's index
  float depthBias = 0.0f;   // the engine's bias as a float, before Direct3D 9's scale
};

class GfxDeviceD3D9 : public NullGfxDevice
{
public:
  GfxDeviceD3D9();
  ~GfxDeviceD3D9() override;

  // The screen manager's resolution switch: creates the Direct3D 9 device the first
  // time and resets it afterwards (outputs are 4, 4, 4, 0 on failure).
  bool InitializeOrResetD3DDevice(void* window, int width, int height, int refreshRate, bool fullscreen, int vSyncCount,
                                  int antiAliasing, int& colorBytes, int& desktopBytes, int& depthBytes, int& sampleCount);

  void InvalidateState() override;
  void ResetTextureCombinerCache() override {}
  void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
  void SetInvertProjectionMatrix(bool invert) override;
  bool GetInvertProjectionMatrix() override { return m_InvertProjection; }
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
  void SetRasterState(const DeviceRasterState* state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
  void SetSRGBWrite(bool enable) override;
  bool GetSRGBWrite() override;
  void SetUserBackfaceMode(bool flip) override;
  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix, bool flag) override;
  void GetWorldViewMatrix(Matrix4x4f& out) override;
  const Matrix4x4f& GetWorldMatrix() override { return m_World; }
  const Matrix4x4f& GetViewMatrix() override { return m_View; }
  const Matrix4x4f& GetProjectionMatrix() override { return m_Projection; }
  const Matrix4x4f& GetDeviceProjectionMatrix() override { return m_DeviceProjection; }
  void SetNormalizationMode(int normalization, bool oddNegativeScale) override;
  void SetColor(const float color[4]) override;
  void SetViewport(int x, int y, int width, int height) override;
  void GetViewport(int out[4]) override;
  void SetScissorRect(int x, int y, int width, int height) override;
  void DisableScissor() override;
  bool IsScissorEnabled() override { return m_ScissorState == 1; }
  void GetScissorRect(int out[4]) override;
  void SetGpuProgramParameters(const MaterialPropertyBlock& block) override;
  void SetTexture(int unit, TextureID texture, int dimension) override;
  void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace) override;
  void SetTextureBias(int unit, float mipBias) override;
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                       uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format,
                              int colorSpace) override;
  void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount, uint8_t uploadFlags,
                         int colorSpace) override;
  void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount,
                       uint8_t uploadFlags) override;
  void DeleteTexture(TextureID texture) override;
  DynamicVBO& GetDynamicVBO() override;
  VBO* CreateVBO() override;
  TexturesD3D9& GetTextures() { return m_Textures; }
  bool IsShaderActive(int stage) override;
  void SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props) override;
  void SetShadersOnRenderThread(const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues) override;
  void DestroySubProgram(SubProgram* subProgram) override;
  void EnableFog(const GfxFogParams& fog) override;
  void DisableFog() override;
  bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
  RenderSurfaceHandle GetActiveRenderDepthSurface() override;
  void BeginFrame() override;
  void EndFrame() override;
  bool IsReadyToBeginFrame() override { return !m_InsideScene; }
  void PresentFrame() override;
  bool IsValidState() override { return !m_DeviceLost; }
  bool HandleInvalidState() override;
  void ResetDynamicResources() override;
  void BeforeDrawCall(bool immediateMode) override;
  int GetCurrentTargetHeight() override { return m_CurrentTargetHeight; }
  void SetCurrentTargetHeight(int height) override { m_CurrentTargetHeight = height; }
  void SetBackBufferHeight(int height) override { m_BackBufferHeight = height; m_CurrentTargetHeight = height; }
  void* GetNativeDevicePointer() override { return GetD3DDevice(); }
  // Immediate mode and read-back (ImmediateModeD3D9.cpp).
  void ImmediateBegin(int primitiveType) override;
  void ImmediateVertex(float x, float y, float z) override;
  void ImmediateNormal(float x, float y, float z) override;
  void ImmediateColor(float r, float g, float b, float a) override;
  void ImmediateTexCoordAll(float x, float y, float z) override;
  void ImmediateTexCoord(int unit, float x, float y, float z) override;
  void ImmediateEnd() override;
  bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
  // Copies a rectangle of render target 0 into the surface's texture (scaled to it).
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override;
  // The multisampled depth buffer into a depth texture, where the driver takes RESZ.
  void ResolveDepthIntoTexture(TextureID texture) override;
  bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override;
  // Render textures (RenderTextureD3D9.cpp).
  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t createFlags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;

  // Fixed-function state: kept in the key and the state block, applied before draws.
  void SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial) override;
  void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4], float shininess) override;
  void DisableLights(int startIndex) override;
  void SetLight(int index, const GfxVertexLight& light) override;
  void SetAmbient(const float color[4]) override;
  void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
  TextureCombinersHandle CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props, bool hasVertexColorOrLighting,
                                                bool usesAddSpecular) override;
  void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
  void SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props) override;
  void SetTextureCombinersOnRenderThread(TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors) override;
  FixedFunctionKeyD3D9 GetFixedFunctionKey() const { return m_FFKey; }
  // Bit 47: the vertices about to be drawn carry a colour (the buffers' draws set it).
  void SetVertexColorInKey(bool hasColor) { m_FFKey = FixedFunctionKey::WithBit(m_FFKey, FixedFunctionKey::kVertexColor, hasColor); }
  // Without a vertex program: units reading a mesh coordinate set take the one the
  // pass assigns (uv0 source 0, uv1 source 1), and bit 47 follows the colour channel.
  void UpdateFixedFunctionTexCoordSources(const ChannelAssignments& channels);
  const FixedFunctionStateD3D9& GetFixedFunctionState() const { return m_FFState; }

  // Every sampler holding the texture lets go of it (a render target is about to be
  // drawn into, or the texture goes).
  void UnbindTextureFromSamplers(TextureID texture);
  // One draw into the frame statistics, when they are being collected.
  void CountDraw(uint32_t primitives, uint32_t vertices)
  {
    if (!m_Stats.collecting)
      return;
    ++m_Stats.drawCalls;
    m_Stats.triangles += int32_t(primitives);
    m_Stats.primitives += int32_t(primitives);
    m_Stats.vertices += int32_t(vertices);
  }
  // Set and cleared by the context.
  void SetDeviceLost(bool lost) { m_DeviceLost = lost; }
  bool IsDeviceLost() const { return m_DeviceLost; }
  bool IsInsideScene() const { return m_InsideScene; }
  void SetInsideScene(bool inside) { m_InsideScene = inside; }
  ShaderConstantCacheD3D9& GetVertexConstantCache() { return m_VertexConstants; }
  ShaderConstantCacheD3D9& GetPixelConstantCache() { return m_PixelConstants; }
  // The vertex and pixel built-in matrix tables the next draw serves (the bound
  // programs'; null: none of that stage).
  void SetBuiltinMatrixTables(const BuiltinStateMatrixTable* vertex, const BuiltinStateMatrixTable* pixel);
  // The bound programs' parameter lists, for the per-draw properties (null: none).
  void SetCurrentParamLists(GpuProgramParamList* vertex, GpuProgramParamList* pixel)
  {
    m_VertexParams = vertex;
    m_PixelParams = pixel;
  }
  void SetPixelShaderBound(bool bound) { m_PixelShaderBound = bound; }
  void SetMaxBufferedFramesForThrottle(int frames) { m_MaxBufferedFrames = frames; }
  size_t GetThrottleQueueLength() const { return m_FrameQueries.size(); }
  uint32_t GetCullTableEntry(int cull) const { return m_CullTable[cull]; }
  // The fog mode last sent (-1 unknown); it also picks the programs' fog variants.
  int GetCachedFogMode() const { return m_FogMode; }

private:
  // A texture made again is another object: the units holding the id bind it anew.
  void ForgetUnitsOf(TextureID texture);
  void ReleaseImmediateMode();
  void ResetImmediateMode();
  ImmediateModeD3D9* m_Immediate = nullptr;
  void UpdateCullTable();
  void SendProjection();
  void Throttle();
  void ReleaseFrameQueries();
  void UpdateWorldView();
  void SendBuiltinMatrices();
  void SendPerDrawProperties();
  // The combiners' pixel shader, or their stage states and no pixel shader.
  void ApplyCombinerStages(const D3D9TextureCombiners& combiners);
  void SendRasterStates(IDirect3DDevice9* dev, const DeviceRasterStateD3D9& raster, uint32_t cullValue);
  void SendBlendStates(IDirect3DDevice9* dev, const DeviceBlendStateD3D9& blend, float alphaRef, int mask, uint64_t wanted, uint64_t changed);

  // Render-state cache (invalid values as written by InvalidateState).
  int m_DepthFunc, m_DepthWrite;
  uint64_t m_BlendLanes;   // as sent (BlendLanes; a byte of 0xFF unknown)
  int m_AlphaFunc;
  float m_AlphaRef;
  int m_CullMode;
  uint32_t m_CullValue;
  float m_DepthBias, m_SlopeDepthBias;
  int m_ColorWriteMask;
  int m_StencilRef;
  int m_ScissorState;
  const DeviceBlendState* m_CurrentBlend = nullptr;
  const DeviceDepthState* m_CurrentDepth = nullptr;
  const DeviceStencilState* m_CurrentStencil = nullptr;
  const DeviceRasterState* m_CurrentRaster = nullptr;
  bool m_OddNegativeScale = false, m_UserBackface = false, m_InvertProjection = false;
  uint32_t m_CullTable[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  int m_NormalizationMode = 0;

  std::map<GfxBlendState, DeviceBlendStateD3D9> m_BlendStates;
  std::map<GfxDepthState, DeviceDepthStateD3D9> m_DepthStates;
  std::map<GfxStencilState, DeviceStencilStateD3D9> m_StencilStates;
  std::map<GfxRasterState, DeviceRasterStateD3D9> m_RasterStates;

  int m_Viewport[4] = {};
  int m_Scissor[4] = {};
  Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_WorldView;
  uint32_t m_MatrixDirty = 0;
  uint32_t m_TransformGeneration = 1;   // moves with every world, view or projection change

  bool m_DeviceLost = false;
  bool m_InsideScene = false;
  int m_CurrentTargetHeight = 0, m_BackBufferHeight = 0;
  static constexpr int kMaxColorTargetsD3D9 = 4;
  RenderSurfaceD3D9* m_ActiveColors[kMaxColorTargetsD3D9] = {};
  int m_ActiveColorCount = 0;
  RenderSurfaceD3D9* m_ActiveDepth = nullptr;
  int m_ActiveFace = -1;   // the bound cube render texture's face
  std::vector<IDirect3DQuery9*> m_FrameQueries;

  struct TextureUnit
  {
    int64_t texture = 0;   // -1 unknown
    float bias = 0.0f;
  };
  TextureUnit m_TextureUnits[20];
  TexturesD3D9 m_Textures;
  DynamicVBO* m_DynamicVBOD3D9 = nullptr;
  ShaderConstantCacheD3D9 m_VertexConstants, m_PixelConstants;
  const BuiltinStateMatrixTable* m_VertexBuiltins = nullptr;
  const BuiltinStateMatrixTable* m_PixelBuiltins = nullptr;
  bool m_PixelShaderBound = false;
  IDirect3DVertexShader9* m_VertexShader = nullptr;
  IDirect3DPixelShader9* m_PixelShader = nullptr;
  GpuProgramFactory m_PreviousFactories[2] = {};
  MaterialPropertyBlock m_PerDrawProperties;
  GpuProgramParamList* m_VertexParams = nullptr;
  GpuProgramParamList* m_PixelParams = nullptr;
  FixedFunctionKeyD3D9 m_FFKey = 0;
  FixedFunctionStateD3D9 m_FFState;
  Matrix4x4f m_GivenTextureMatrices[8];
  AppliedFixedFunctionState m_FFApplied;
  int m_FFModeIsShader = -1;
  int m_LastCombinerId = 0;
  // The combiners SetTextureCombiners applied last (immediate draws swap in their
  // vertex-colour form); cleared when they are deleted.
  D3D9TextureCombiners* m_AppliedCombiners = nullptr;
  // Software vertex processing on a mixed-processing device: on while any request is.
  enum : uint32_t { kSoftwareVPForShader = 1, kSoftwareVPForTexGen = 2 };
  uint32_t m_SoftwareVPRequests = 0;
  bool m_SoftwareVPOn = false;
  int m_FogMode = -1;
  float m_FogColor[4] = {-1, -1, -1, -1};
  float m_FogStart = -1, m_FogEnd = -1, m_FogDensity = -1;
};

// The creator the device selection calls for kind 1: null when Direct3D 9 cannot start.
GfxDevice* CreateGfxDeviceD3D9(bool forceReference);
// The real device when it is a Direct3D 9 device, else null.
GfxDeviceD3D9* GetRealGfxDeviceD3D9();
