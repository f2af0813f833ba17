#pragma once
// The OpenGL ES 2.0 device (renderer kind 8): its EGL context, the cached render
// state, the fixed-function state kept as uniforms, the programs of passes and the
// programs generated for draws without one. What is not built here yet (texture units
// and combiners, vertex buffers, immediate mode, textures, render surfaces) answers as
// the null device does.

#include <map>
#include <set>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/gles20/ShaderGeneratorGLES20.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

class DynamicVBOGLES20;
class FixedFunctionProgramGLES20;
class GlslProgramGLES20;

struct DeviceBlendStateGLES20 : DeviceBlendState {};
struct DeviceDepthStateGLES20 : DeviceDepthState
{
  int glFunc;
};
struct DeviceStencilStateGLES20 : DeviceStencilState
{
  int glFuncFront, glFuncBack;
  int glFailFront, glZFailFront, glPassFront, glFailBack, glZFailBack, glPassBack;
};
struct DeviceRasterStateGLES20 : DeviceRasterState {};

struct CompareRawBytes
{
  template <typename T>
  bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

struct TextureUnitStateGLES20
{
  int texture;
  int dimension;
  int colorCombiner, alphaCombiner;
  Vector4f constantColor;
  int texGen;
  Matrix4x4f matrix;
  float bias;
  bool identityMatrix, positionTexGen, normalTexGen;
  void Reset();
};

struct TexEnvBinding;
// A pass's stages as the device keeps them (the bindings belong to the pass).
struct TextureCombinersGLES20
{
  int count;
  const TexEnvBinding* stages;
};

// One immediate-mode vertex as the arrays read it (stride 124).
struct ImmediateVertexGLES20
{
  float position[3];
  float normal[3];
  uint8_t color[4];
  float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124);

// Vertices collected between ImmediateBegin and ImmediateEnd, and the quad indices
// (v+1, v+2, v, v+2, v+3, v per quad) in a buffer made once.
struct ImmediateModeGLES20
{
  std::vector<ImmediateVertexGLES20> vertices;
  ImmediateVertexGLES20 current = {};
  int mode = 0;
  std::vector<uint16_t> quadIndices;
  unsigned quadIndexBuffer = 0;
};

// The cached values of everything the device has sent; -1 (or -1000 for the polygon
// offset) means "unknown", so the next setter reaches the driver.
struct DeviceStateGLES20
{
  unsigned sharedFramebuffer;   // made on first need; forgotten by a reset
  int depthFunc, depthWrite, blendEnabled;
  int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
  int blendEquation, blendEquationAlpha;
  int alphaFunc;
  float alphaValue;
  int culling;
  bool mirrorWorld, userBackface;
  int normalization;
  int scissor;
  bool lighting, separateSpecular;
  Vector4f matDiffuse, matAmbient, matSpecular, matEmissive, ambient;
  float matShininess;
  int colorMaterial;
  float offsetFactor, offsetUnits;
  int colorWriteMask;
  Vector4f color;
  bool colorSet;   // SetColor since the last reset
  TextureUnitStateGLES20 units[8];
  int textureStageCount;
  int activeTextureUnit;
  uint32_t positionTexGenMask, normalTexGenMask;
  int vertexLightCount;
  int lightType[8];
  Matrix4x4f world, view, projection, deviceProjection, worldView;
  int matrixDirty;   // 1 world, 2 view changed
  bool vertexColorsPresent;
  int viewport[4], scissorRect[4];
  const SubProgram* userProgram;
  const PropertySheet* userParams;
  int currentProgram;

  std::map<GfxBlendState, DeviceBlendStateGLES20, CompareRawBytes> blendStates;
  std::map<GfxDepthState, DeviceDepthStateGLES20, CompareRawBytes> depthStates;
  std::map<GfxStencilState, DeviceStencilStateGLES20, CompareRawBytes> stencilStates;
  std::map<GfxRasterState, DeviceRasterStateGLES20, CompareRawBytes> rasterStates;
  const DeviceBlendStateGLES20* currentBlend = nullptr;
  const DeviceDepthStateGLES20* currentDepth = nullptr;
  const DeviceStencilStateGLES20* currentStencil = nullptr;
  int stencilRef = -1;
  const DeviceRasterStateGLES20* currentRaster = nullptr;
  MaterialPropertyBlock propertyBlock;
  ImmediateModeGLES20 immediate;
};

class GfxDeviceGLES20 : public NullGfxDevice
{
public:
  GfxDeviceGLES20();
  ~GfxDeviceGLES20() override;

  void InvalidateState() override;
  void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
  void SetInvertProjectionMatrix(bool) override {}

  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
  void SetRasterState(const DeviceRasterState* state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
  void SetUserBackfaceMode(bool flip) override;

  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix, bool) override;
  void GetWorldViewMatrix(Matrix4x4f& out) override;
  const Matrix4x4f& GetWorldMatrix() override { return m_State.world; }
  const Matrix4x4f& GetViewMatrix() override { return m_State.view; }
  const Matrix4x4f& GetProjectionMatrix() override { return m_State.deviceProjection; }
  const Matrix4x4f& GetDeviceProjectionMatrix() override { return GetProjectionMatrix(); }
  void SetNormalizationMode(int normalization, bool oddNegativeScale) override;

  void SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial) override;
  void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                                float shininess) override;
  void SetColor(const float color[4]) override;

  void SetViewport(int x, int y, int width, int height) override;
  void GetViewport(int out[4]) override;
  void SetScissorRect(int x, int y, int width, int height) override;
  void DisableScissor() override;
  bool IsScissorEnabled() override { return m_State.scissor == 1; }
  void GetScissorRect(int out[4]) override;

  TextureCombinersHandle CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props,
                                                bool hasVertexColorOrLighting, bool usesAddSpecular) override;
  void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
  void SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props) override;
  void SetTexture(int unit, TextureID texture, int dimension) override;
  void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap,
                        int colorSpace) override;
  void SetTextureBias(int unit, float mipBias) override;
  void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
  void DeleteTexture(TextureID texture) override;
  bool IsPositionRequiredForTexGen() override;
  bool IsPositionRequiredForTexGenUnit(int unit) override;
  bool IsNormalRequiredForTexGen() override;
  bool IsNormalRequiredForTexGenUnit(int unit) override;
  // The texture matrix unit contributes as a uniform, by its texgen mode.
  Matrix4x4f ComputeTextureMatrix(int unit, const Matrix4x4f& worldView, const Matrix4x4f& world) const;

  void SetGpuProgramParameters(const MaterialPropertyBlock& block) override { m_State.propertyBlock.CopyFrom(block); }
  void SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props) override;
  bool IsShaderActive(int) override { return m_State.userProgram != nullptr; }
  void DestroySubProgram(SubProgram* subProgram) override;

  void DisableLights(int startIndex) override;
  void SetLight(int index, const GfxVertexLight& light) override;
  void SetAmbient(const float color[4]) override;
  void EnableFog(const GfxFogParams& fog) override;
  void DisableFog() override;

  void ImmediateVertex(float x, float y, float z) override;
  void ImmediateNormal(float x, float y, float z) override;
  void ImmediateColor(float r, float g, float b, float a) override;
  void ImmediateTexCoordAll(float x, float y, float z) override;
  void ImmediateTexCoord(int unit, float x, float y, float z) override;
  void ImmediateBegin(int primitiveType) override;
  void ImmediateEnd() override;

  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t createFlags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
  RenderSurfaceHandle GetActiveRenderDepthSurface() override;
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override;
  // The format of what is drawn into, when render textures support it; else 0. HDR asks
  // the same: ES 2.0 renders into no half-float format.
  int GetDefaultRTFormat() override;
  int GetDefaultHDRRTFormat() override;
  unsigned GetSharedFramebuffer();

  VBO* CreateVBO() override;
  DynamicVBO& GetDynamicVBO() override;

  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                       int mipCount, uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height,
                              int format, int colorSpace) override;
  void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount,
                         uint8_t uploadFlags, int colorSpace) override;
  bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override;
  void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint8_t) override;
  bool IsReadyToBeginFrame() override { return true; }
  void PresentFrame() override;
  bool IsValidState() override { return true; }
  void FinishRendering() override;

  bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
  void BeforeDrawCall(bool immediateMode) override;
  void AfterCreateOnOwnerThread() override;

  // The cached glUseProgram and the vertex-colour flag the draws set.
  void UseProgram(unsigned program);
  void SetHasVertexColors(bool present) { m_State.vertexColorsPresent = present; }
  // The key of the current fixed-function state (over a cleared key).
  void BuildFixedFunctionState(FixedFunctionStateGLES20& key) const;
  const DeviceStateGLES20& GetState() const { return m_State; }

private:
  void ResetDeviceState();
  void ApplyFrontFace();
  void UpdateTexGenMasks(int unit);

  DeviceStateGLES20 m_State;
  DynamicVBOGLES20* m_DynamicVBO = nullptr;
  // Textures holding alpha only (GL_ALPHA): without combiners they keep the incoming colour.
  std::set<TextureID> m_AlphaTextures;
};

// The device GetGfxDevice's back end is, when it is the ES 2.0 one; else null.
GfxDeviceGLES20* GetGfxDeviceGLES20();
void SetHasVertexColorsGLES20(bool present);

// The generated programs of every key; the shaders are shared by keys that differ only
// in the other stage's part. Process-wide; emptied only by ClearFixedFunctionCachesGLES20.
FixedFunctionProgramGLES20* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES20& key);
void ClearFixedFunctionCachesGLES20();
struct FixedFunctionCacheSizesGLES20
{
  size_t programs, vertexShaders, fragmentShaders;
};
FixedFunctionCacheSizesGLES20 GetFixedFunctionCacheSizesGLES20();

// The creator of renderer kind 8: context, caps, device; null when the context cannot
// be made (selection then falls back) or ES 2.0 cannot run. Installs the "!!GLES"
// program factory.
GfxDevice* CreateGfxDeviceGLES20Backend(bool reference);
// Reads the capability record from the current context.
void InitGLES20Caps();
