#pragma once
// The OpenGL ES 1.x device (renderer kind 7): the fixed-function ES 1.1 pipeline on
// the EGL context of ContextGLES, made only when the command line forces it and never
// behind the threaded client. Every piece of driver state it sets is cached in
// DeviceStateGLES and sent only when it changes; a reset writes values no caller
// sends, so the next call of every setter reaches the driver.

#include <map>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESIncludes.h"

class DynamicGLESVBO;
struct RenderSurfaceGLES;

struct DeviceBlendStateGLES : DeviceBlendState
{
  GLenum alphaFunc;
};
struct DeviceDepthStateGLES : DeviceDepthState
{
  GLenum depthFunc;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
  GLenum funcFront, funcBack;
  GLenum failFront, depthFailFront, passFront, failBack, depthFailBack, passBack;
};
struct DeviceRasterStateGLES : DeviceRasterState
{
};

struct TextureUnitStateGLES
{
  int64_t boundTexture = -1;
  int64_t colorCombiner = -1, alphaCombiner = -1;
  int texGen = -1;
  Matrix4x4f matrix = Matrix4x4f::Identity();
  float mipBias = 1000000.0f;
  bool identityMatrix = true;
  bool driverIdentity = false;
  bool enabled = false;
  bool positionTexGen = false, normalTexGen = false;
};

struct LightStateGLES
{
  int enabled = -1;
  float attenuation = -1.0f;
  float spotAngle = -1000.0f;
};

// 92 bytes: position, normal, colour bytes, eight coordinate pairs.
struct ImmediateVertexGLES
{
  float position[3];
  float normal[3];
  uint8_t color[4];
  float texCoords[8][2];
};
static_assert(sizeof(ImmediateVertexGLES) == 92);

struct ImmediateModeGLES
{
  std::vector<ImmediateVertexGLES> vertices;
  ImmediateVertexGLES current = {};
  int mode = 0;
  // 256 quads: a+1, a+2, a, a+2, a+3, a for a = 4q.
  std::unique_ptr<uint16_t[]> quadIndices;
};

template<typename T>
struct RawLessGLES
{
  bool operator()(const T& a, const T& b) const;
};

struct DeviceStateGLES
{
  GLuint framebuffer = 0;
  int depthFunc = -1, depthWrite = -1;
  int blending = -1;
  int srcBlend = -1, dstBlend = -1, srcBlendAlpha = -1, dstBlendAlpha = -1;
  int alphaFunc = -1;
  float alphaValue = -1.0f;
  int culling = -1;
  bool mirroredWorld = false, userBackface = false;
  int normalization = -1;
  int scissor = -1;
  int lighting = -1;
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmission[4];
  float ambient[4];
  float shininess = -1.0f;
  int colorMaterial = -1;
  float offsetFactor = -1000.0f, offsetUnits = -1000.0f;
  int colorWriteMask = -1;
  float color[4];
  TextureUnitStateGLES units[8];
  int activeUnit = -1;
  uint32_t positionTexGenMask = 0, normalTexGenMask = 0;
  LightStateGLES lights[8];
  std::unique_ptr<DynamicGLESVBO> dynamicVBO;
  int viewport[4] = {};
  int scissorRect[4] = {};

  std::map<GfxBlendState, DeviceBlendStateGLES, RawLessGLES<GfxBlendState>> blendStates;
  std::map<GfxDepthState, DeviceDepthStateGLES, RawLessGLES<GfxDepthState>> depthStates;
  std::map<GfxStencilState, DeviceStencilStateGLES, RawLessGLES<GfxStencilState>> stencilStates;
  std::map<GfxRasterState, DeviceRasterStateGLES, RawLessGLES<GfxRasterState>> rasterStates;
  const DeviceBlendStateGLES* currentBlend = nullptr;
  const DeviceDepthStateGLES* currentDepth = nullptr;
  const DeviceStencilStateGLES* currentStencil = nullptr;
  const DeviceRasterStateGLES* currentRaster = nullptr;
  int stencilRef = 0;

  ImmediateModeGLES immediate;
  Matrix4x4f viewMatrix = Matrix4x4f::Identity(), worldMatrix = Matrix4x4f::Identity(), projectionMatrix = Matrix4x4f::Identity();

  // Render surfaces bound now (Part of the device's framebuffer handling).
  RenderSurfaceGLES* boundColor = nullptr;
  RenderSurfaceGLES* boundDepth = nullptr;
  int boundLevel = 0;

  DeviceStateGLES();
  ~DeviceStateGLES();
};

class GfxDeviceGLES : public GfxDevice
{
public:
  GfxDeviceGLES();
  ~GfxDeviceGLES() override;

#define GLES_DEVICE_DECLARE_PURE(ret, name, params) ret name params override;
#define GLES_DEVICE_DECLARE_BASE(ret, name, params)
#define GLES_DEVICE_DECLARE_DEFAULT(ret, name, params)
#define GLES_DEVICE_DECLARE(kind, ret, name, params, args, neutral, null, client) GLES_DEVICE_DECLARE_##kind(ret, name, params)
  GFX_DEVICE_OPERATIONS(GLES_DEVICE_DECLARE)
#undef GLES_DEVICE_DECLARE
#undef GLES_DEVICE_DECLARE_PURE
#undef GLES_DEVICE_DECLARE_BASE
#undef GLES_DEVICE_DECLARE_DEFAULT

  bool IsScissorEnabled() override { return m_State.scissor == 1; }
  int GetDefaultRTFormat() override;
  // ES 1.x renders into no half-float format: HDR gets the default format.
  int GetDefaultHDRRTFormat() override;

  const DeviceStateGLES& GetState() const { return m_State; }
  DeviceStateGLES& GetMutableState() { return m_State; }
  // Draw-time pieces the buffers and immediate mode share.
  void ApplyTextureMatrices();
  // Binds surfaces on the given framebuffer; false when nothing changed.
  bool BindRenderSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int level, GLint framebuffer);
  bool CurrentTargetHasColor() const;

private:
  void ResetDeviceState();
  void ApplyFrontFace();
  void SelectUnit(int unit);
  void DisableUnit(int unit);
  void EnsureFramebuffer();

  DeviceStateGLES m_State;
  // The last texture set-up, repeated without work while the vertex-lit loop draws.
  TextureCombinersHandle m_LastCombiners = nullptr;
  const PropertySheet* m_LastCombinerSheet = nullptr;
};

// The device alive now, or null.
GfxDeviceGLES* GetGfxDeviceGLES();

// The creator of renderer kind 7: loads the ES library, makes the context on the
// screen's window (or a pbuffer), fills the capability record and makes the device.
// Without the library or its entry points there is no device, so selection falls back.
GfxDevice* CreateGfxDeviceGLESBackend(bool reference);
