#pragma once
// The OpenGL device (renderer kind 0): fixed-function OpenGL with extensions inside
// the contexts of GLContext. Every piece of driver state it sets is cached in
// DeviceStateGL and sent only when it changes; a reset writes values no caller sends
// so that the next call of every setter reaches the driver.

#include <map>
#include <unordered_map>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Platform/GLContext/GLContextSystem.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

class ClientMemoryDynamicVBO;
struct ChannelTargetsGL;

struct DeviceBlendStateGL : DeviceBlendState
{
  GLenum alphaFunc;
  // The description translated once: factors, equations, whether it blends at all.
  int src, dst, srcAlpha, dstAlpha;
  int op, opAlpha;
  bool blendingOff;
};
struct DeviceDepthStateGL : DeviceDepthState
{
  GLenum depthFunc;
};
struct DeviceStencilStateGL : DeviceStencilState
{
  GLenum funcFront, failFront, depthFailFront, passFront;
  GLenum funcBack, failBack, depthFailBack, passBack;
};
struct DeviceRasterStateGL : DeviceRasterState
{
};

// Descriptions compared as raw memory over the whole record, the unread flag too.
template<typename T>
struct RawMemoryLess
{
  bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

struct LightStateGL
{
  int enabled;
  float attenQuad;
  float spotAngle;
};

struct TextureUnitStateGL
{
  int64_t boundTexture = 0;   // -1 unknown
  int enabledDimension = -1;  // 0 none, 1-4 the dimension whose target is on; -1 unknown
  int64_t colorCombiner = -1, alphaCombiner = -1;
  int texGen = -1;
  float mipBias = 1000000.0f;

  void Reset() { *this = TextureUnitStateGL(); boundTexture = -1; }
};

// What a program stage has bound: the sub program, its program kind (-1 none or
// unknown, 0 ARB vertex, 1 ARB fragment, 2 GLSL) and the GL name (-1 unknown).
struct ProgramStageGL
{
  const SubProgram* program = nullptr;
  int kind = -1;
  int64_t name = -1;
};

struct DeviceStateGL
{
  GLuint framebuffer = 0;
  int depthFunc, depthWrite;
  int blending;
  int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
  int blendOp, blendOpAlpha;
  int alphaFunc;
  float alphaValue;
  int culling;
  bool appBackfaceMode = false, userBackfaceMode = false;
  int normalization;
  int scissor;
  int lighting;
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
  float ambient[4];
  float matShininess;
  int colorMaterial;
  float offsetFactor, offsetUnits;
  int separateSpecular;
  int colorWriteMask;
  TextureUnitStateGL units[16];
  ProgramStageGL stages[3];   // 1 vertex, 2 fragment
  MaterialPropertyBlock pendingProperties;   // sent by the next draw
  LightStateGL lights[8];
  int viewport[4] = {};
  int scissorRect[4] = {};
  int immediatePrimitive = 0, immediateVertices = 0;

  std::map<GfxBlendState, DeviceBlendStateGL, RawMemoryLess<GfxBlendState>> blendStates;
  std::map<GfxDepthState, DeviceDepthStateGL, RawMemoryLess<GfxDepthState>> depthStates;
  std::map<GfxStencilState, DeviceStencilStateGL, RawMemoryLess<GfxStencilState>> stencilStates;
  std::map<GfxRasterState, DeviceRasterStateGL, RawMemoryLess<GfxRasterState>> rasterStates;
  const DeviceBlendStateGL* currentBlend = nullptr;
  const DeviceDepthStateGL* currentDepth = nullptr;
  const DeviceStencilStateGL* currentStencil = nullptr;
  int stencilRef = 0;
  const DeviceRasterStateGL* currentRaster = nullptr;

  Matrix4x4f viewMatrix, worldMatrix;

  void Reset();
  void ApplyFrontFace();
  void DisableTextureUnit(int unit);
};

class GfxDeviceGL : public GfxDevice
{
public:
  GfxDeviceGL();
  ~GfxDeviceGL() override;

#define GL_DEVICE_DECLARE_PURE(ret, name, params) ret name params override;
#define GL_DEVICE_DECLARE_BASE(ret, name, params)
#define GL_DEVICE_DECLARE_DEFAULT(ret, name, params)
#define GL_DEVICE_DECLARE(kind, ret, name, params, args, neutral, null, client) GL_DEVICE_DECLARE_##kind(ret, name, params)
  GFX_DEVICE_OPERATIONS(GL_DEVICE_DECLARE)
#undef GL_DEVICE_DECLARE
#undef GL_DEVICE_DECLARE_PURE
#undef GL_DEVICE_DECLARE_BASE
#undef GL_DEVICE_DECLARE_DEFAULT

  bool GetSRGBWrite() override;
  bool IsShaderActive(int stage) override;
  bool IsCombineModeSupported(uint32_t combineMode) override;
  void SetTextureCombinersOnRenderThread(TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors) override;
  void SetShadersOnRenderThread(const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues,
                                const uint8_t* fragmentValues) override;
  void MakeFogProgramVariant(SubProgram& program, int fogMode) override;
  bool IsScissorEnabled() override { return m_State.scissor == 1; }
  void ActivateGraphicsContext(GraphicsContextHandle* context) override;
  void AfterCreateOnOwnerThread() override;
  // Behind the threaded client the context moves with the device: the thread giving
  // the device up releases its current context, the taking thread makes it current.
  void AcquireThreadOwnership() override;
  void ReleaseThreadOwnership() override;

  // Texturing off on every unit, no program, no array or element buffer bound.
  void UnbindObjects();
  const DeviceStateGL& GetState() const { return m_State; }
  // The device's framebuffer object, made on first use (0 without render textures).
  GLuint GetFramebuffer();
  // A program was bound behind the cache: the stage's binding is unknown.
  void ForgetProgramStage(int stage);
  // The attribute targets of the bound GLSL program; null when none is bound.
  const ChannelTargetsGL* GetVertexProgramAttributes() const;
  // Bytes of render surfaces the device holds (counted against the video memory).
  int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
  int64_t GetTextureBytes() const { return m_TextureBytes; }

private:
  void BindProgramForStage(int fog, int stage, const SubProgram* program);
  TextureID FallbackWhiteTexture();

  DeviceStateGL m_State;
  GpuProgramFactory m_PreviousFactories[3] = {};
  ClientMemoryDynamicVBO* m_DynamicVBO = nullptr;
  // Bytes of render-texture surfaces in use (counted against the video memory).
  int64_t m_RenderTextureBytes = 0;
  // Bytes of uploaded 2D textures, by texture.
  std::unordered_map<TextureID, int64_t> m_TextureSizes;
  int64_t m_TextureBytes = 0;
  // Bound where a 2D stage has no texture at all, so its combiner still runs.
  TextureID m_FallbackWhite = 0;
  Matrix4x4f m_ProjectionReadback;
  GLDrawable* m_HandedDrawable = nullptr;
  GLNativeContext m_HandedContext = nullptr;
};

// The OpenGL device alive now (its buffers and programs report to it), or null.
GfxDeviceGL* GetGfxDeviceGL();

// The back end of kind 0 over the current GL context system; null when the master
// context cannot be made or the driver is known broken.
GfxDevice* CreateGfxDeviceGL();
// SetGfxBackendCreator's form of it.
GfxDevice* CreateGfxDeviceGLBackend(bool reference);
