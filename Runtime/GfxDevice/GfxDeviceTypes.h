#pragma once
// The value types that cross the graphics device interface. Back ends, the threaded
// client (which copies them into its command stream) and engine code share these
// layouts, so field order and widths are fixed.

#include <compare>
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// Vertex channels as the device and the mesh vertex data see them.
enum ShaderChannel
{
  kShaderChannelVertex = 0,
  kShaderChannelNormal = 1,
  kShaderChannelColor = 2,
  kShaderChannelTexCoord0 = 3,
  kShaderChannelTexCoord1 = 4,
  kShaderChannelTangent = 5,
  kShaderChannelCount = 6
};

// Byte size of one vertex of channel 0..5: 12, 12, 4, 8, 8, 16.
int GetVertexChannelSize(int channel);
// Sum of the channel sizes over a channel mask.
int GetVertexStrideForChannels(uint32_t channelMask);

enum GfxDeviceRenderer : int32_t
{
  kGfxRendererOpenGL = 0,
  kGfxRendererD3D9 = 1,
  kGfxRendererD3D11 = 2,
  kGfxRendererNull = 4,
  kGfxRendererReservedThreadable = 6,   // may run behind the threaded client; no back end
  kGfxRendererOpenGLES = 7,
  kGfxRendererOpenGLES20 = 8,
  kGfxRendererReservedGLES = 10         // treated like 8; no back end
};

enum CompareFunction : int32_t
{
  kFuncDisabled = 0, kFuncNever, kFuncLess, kFuncEqual, kFuncLEqual, kFuncGreater, kFuncNotEqual, kFuncGEqual, kFuncAlways,
  kFuncCount
};

enum BlendMode : int32_t
{
  kBlendZero = 0, kBlendOne, kBlendDstColor, kBlendSrcColor, kBlendOneMinusDstColor, kBlendSrcAlpha,
  kBlendOneMinusSrcColor, kBlendDstAlpha, kBlendOneMinusDstAlpha, kBlendSrcAlphaSaturate, kBlendOneMinusSrcAlpha,
  kBlendCount
};

enum BlendOp : int32_t { kBlendOpAdd = 0, kBlendOpSub, kBlendOpRevSub, kBlendOpMin, kBlendOpMax, kBlendOpCount };

enum StencilOp : int32_t
{
  kStencilOpKeep = 0, kStencilOpZero, kStencilOpReplace, kStencilOpIncrSat, kStencilOpDecrSat, kStencilOpInvert,
  kStencilOpIncrWrap, kStencilOpDecrWrap, kStencilOpCount
};

enum CullMode : int32_t { kCullOff = 0, kCullFront, kCullBack, kCullCount };

enum ColorWriteMask : int32_t
{
  kColorWriteA = 1, kColorWriteB = 2, kColorWriteG = 4, kColorWriteR = 8, kColorWriteAll = 15
};

enum ColorMaterialMode : int32_t { kColorMatDisabled = 0, kColorMatEmission, kColorMatAmbientAndDiffuse };

enum NormalizationMode : int32_t { kNormalizationDisabled = 0, kNormalizationScale = 2, kNormalizationFull = 4 };

// Transform type bits as SetWorldMatrixAndType reads them.
enum { kTransformScaleMask = 6, kTransformOddNegativeScale = 8 };

enum FogMode : int32_t { kFogDisabled = 0, kFogLinear, kFogExp, kFogExp2, kFogModeCount };

enum TexGenMode : int32_t
{
  kTexGenDisabled = 0, kTexGenSphereMap, kTexGenObject, kTexGenEyeLinear, kTexGenCubeReflect, kTexGenCubeNormal
};

enum TextureDimension : int32_t { kTexDimNone = 0, kTexDim1D, kTexDim2D, kTexDim3D, kTexDimCUBE, kTexDimAny };

enum TextureFilterMode : int32_t { kTexFilterNearest = 0, kTexFilterBilinear, kTexFilterTrilinear };

enum TextureWrapMode : int32_t { kTexWrapRepeat = 0, kTexWrapClamp };

enum GfxPrimitiveType : int32_t
{
  kPrimitiveTriangles = 0, kPrimitiveTriangleStripDeprecated = 1, kPrimitiveQuads = 2, kPrimitiveLines = 3,
  kPrimitiveLineStrip = 4
};

enum ClearFlags : uint32_t { kGfxClearColor = 1, kGfxClearDepth = 2, kGfxClearStencil = 4, kGfxClearAll = 7 };

enum ShaderType : int32_t { kShaderNone = 0, kShaderVertex = 1, kShaderFragment = 2, kShaderTypeCount = 3 };

// Primitives a draw of vertexCount vertices makes: triangles n/3, strips n-2, quads
// (n/4)*2, lines n/2, line strips nothing.
int CountPrimitives(GfxPrimitiveType type, int vertexCount);

struct GfxBlendState
{
  int32_t srcBlend = kBlendOne;
  int32_t dstBlend = kBlendZero;
  int32_t srcBlendAlpha = kBlendOne;
  int32_t dstBlendAlpha = kBlendZero;
  int32_t blendOp = kBlendOpAdd;
  int32_t blendOpAlpha = kBlendOpAdd;
  int32_t renderTargetWriteMask = kColorWriteAll;
  int32_t alphaTest = kFuncDisabled;
  int32_t alphaToMask = 0;   // bool in the low byte

  // Off for (one, zero) with the alpha factors (same source, zero).
  bool IsBlendingEnabled() const
  {
    return !(srcBlend == kBlendOne && dstBlend == kBlendZero && srcBlendAlpha == srcBlend && dstBlendAlpha == kBlendZero);
  }

  auto operator<=>(const GfxBlendState&) const = default;
  bool operator==(const GfxBlendState&) const = default;
};
static_assert(sizeof(GfxBlendState) == 36);

// Depth function 0 turns the test off on every back end, and with it depth writes:
// the API cannot write depth without running the test.
struct GfxDepthState
{
  bool depthWrite = true;
  int32_t depthFunc = kFuncLess;

  bool IsDepthTestEnabled() const { return depthFunc != kFuncDisabled; }
  bool WritesDepth() const { return depthWrite && depthFunc != kFuncDisabled; }

  auto operator<=>(const GfxDepthState&) const = default;
  bool operator==(const GfxDepthState&) const = default;
};
static_assert(sizeof(GfxDepthState) == 8);

struct GfxStencilState
{
  bool stencilEnable = false;
  uint8_t readMask = 255;
  uint8_t writeMask = 255;
  uint8_t padding = 0;
  int32_t stencilFuncFront = kFuncAlways;
  int32_t stencilFailOpFront = kStencilOpKeep;
  int32_t stencilZFailOpFront = kStencilOpKeep;
  int32_t stencilPassOpFront = kStencilOpKeep;
  int32_t stencilFuncBack = kFuncAlways;
  int32_t stencilFailOpBack = kStencilOpKeep;
  int32_t stencilZFailOpBack = kStencilOpKeep;
  int32_t stencilPassOpBack = kStencilOpKeep;

  auto operator<=>(const GfxStencilState&) const = default;
  bool operator==(const GfxStencilState&) const = default;
};
static_assert(sizeof(GfxStencilState) == 36);

struct GfxRasterState
{
  int32_t cullMode = kCullBack;
  int32_t depthBias = 0;
  float slopeScaledDepthBias = 0.0f;

  auto operator<=>(const GfxRasterState&) const = default;
  bool operator==(const GfxRasterState&) const = default;
};
static_assert(sizeof(GfxRasterState) == 12);

// Device state objects begin with a copy of their description; back ends put their
// translated values after it.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

typedef uint32_t TextureID;   // 0: no texture

struct RenderSurfaceBase;
typedef RenderSurfaceBase* RenderSurfaceHandle;   // null: none (the back buffer for colour)
struct TextureCombinersBase;
typedef TextureCombinersBase* TextureCombinersHandle;   // null: not supported

struct GfxVertexLight
{
  Vector4f position;        // directional: xyz the direction it shines along, w 0
  Vector4f spotDirection;
  Vector4f color;
  float range;
  float quadraticAttenuation;
  float spotAngle;          // full cone in degrees; -1 not a spot light
  int32_t type;             // 1 directional
};
static_assert(sizeof(GfxVertexLight) == 64);

struct GfxFogParams
{
  int32_t mode;
  Vector4f color;
  float start;
  float end;
  float density;
};
static_assert(sizeof(GfxFogParams) == 32);

struct GfxFrameStats
{
  // Counters, zeroed by ResetFrameStats.
  int32_t renderTextureSwitches;
  int32_t vertexUploads, vertexUploadBytes;
  int32_t indexUploads, indexUploadBytes;
  int32_t drawCalls, triangles, primitives, vertices;
  int32_t batches, batchedDrawCalls, batchedTriangles, batchedVertices;
  int64_t batchTime;
  int32_t shadowCasters;
  double renderLoopTime;
  // The screen part and the clock outlive a counter reset.
  int32_t screenWidth, screenHeight, screenAA;
  int32_t screenBytes;
  double timerStart, renderTime;
  bool collecting;

  void ResetCounters();
  // Stores the size and samples; memory = w * (bytesB + (bytesA + bytesC) * max(1, samples)) * h.
  void SetScreenParams(int width, int height, int bytesA, int bytesB, int bytesC, int samples);

  void AddDraw(GfxPrimitiveType type, int vertexCount)
  {
    if (!collecting)
      return;
    ++drawCalls;
    int prims = CountPrimitives(type, vertexCount);
    primitives += prims;
    if (type != kPrimitiveLines && type != kPrimitiveLineStrip)
      triangles += prims;
    vertices += vertexCount;
  }
  void AddBatch(int meshes, int64_t ticks, int batchTriangles, int batchVertices)
  {
    if (!collecting)
      return;
    ++batches;
    batchedDrawCalls += meshes;
    batchTime += ticks;
    batchedTriangles += batchTriangles;
    batchedVertices += batchVertices;
    ++drawCalls;
    triangles += batchTriangles;
    vertices += batchVertices;
  }
};
