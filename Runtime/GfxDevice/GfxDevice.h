#pragma once
// The graphics device: the one door through which the engine renders. Back ends
// derive from GfxDevice; engine code reaches the current one with GetGfxDevice.
// Operations a back end does not implement are no-ops or neutral answers, so engine
// code may call every operation on every device.

#include <cstdint>
#include "Runtime/GfxDevice/IndexBufferData.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

class IntrusiveList;
class MaterialPropertyBlock;
class PropertySheet;
class ShaderErrors;
class SubProgram;
class ImageView;
struct ShaderFloatValue;
struct ShaderVectorValue;
struct TexEnvBinding;
struct GraphicsContextHandle;
class GfxCommandList;

enum ImmediateShapeKind { kImmediateShapeCube = 0, kImmediateShapeDodecahedron = 1 };

class GfxDevice
{
public:
  GfxDevice();
  virtual ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

#define GFX_DEVICE_DECLARE_PURE(ret, name, params, neutral) virtual ret name params = 0;
#define GFX_DEVICE_DECLARE_BASE(ret, name, params, neutral) virtual ret name params;
#define GFX_DEVICE_DECLARE_DEFAULT(ret, name, params, neutral) virtual ret name params { return neutral; }
#define GFX_DEVICE_DECLARE(kind, ret, name, params, args, neutral, null, client) GFX_DEVICE_DECLARE_##kind(ret, name, params, neutral)
  GFX_DEVICE_OPERATIONS(GFX_DEVICE_DECLARE)
  GFX_DEVICE_THREADED_EXTENSION(GFX_DEVICE_DECLARE)
#undef GFX_DEVICE_DECLARE
#undef GFX_DEVICE_DECLARE_PURE
#undef GFX_DEVICE_DECLARE_BASE
#undef GFX_DEVICE_DECLARE_DEFAULT

  // A cube (quads) or a dodecahedron (triangles) of half extent / inradius size
  // around (x, y, z), drawn with the immediate operations.
  void ImmediateShape(float x, float y, float z, float size, int shape);

  // The device's list of live VBOs (every back end's CreateVBO registers).
  void RegisterVBO(VBO& vbo);
  void UnregisterVBO(VBO& vbo);
  void NotifyVBOsOfContextChange();
  void ReleaseVBODeviceResources();
  int GetRegisteredVBOCount() const;

  BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
  const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
  GfxFrameStats& GetFrameStats() { return m_Stats; }
  const GfxFrameStats& GetFrameStats() const { return m_Stats; }
  const GfxFrameStats& GetSavedFrameStats() const { return m_SavedStats; }
  const GfxFogParams& GetFogParams() const { return m_FogParams; }

  GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
  bool UsesOpenGLConventions() const { return m_UsesOpenGLConventions; }
  bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
  int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
  RenderSurfaceHandle GetActiveRenderSurface() const { return m_ActiveRenderSurface; }

  bool IsStaticBatchingOpen() const { return m_StaticBatch.open; }
  bool IsDynamicBatchingOpen() const { return m_DynamicBatch.open; }
  bool IsSkinningOpen() const { return m_SkinningOpen; }

  // Register tables of the current programs: 0 a further one, 1 vertex, 2 fragment.
  const BuiltinStateMatrixTable& GetBuiltinMatrixParams(int which) const { return *m_BuiltinMatrixParams[which]; }

protected:
  void SetBuiltinMatrixParams(int which, const BuiltinStateMatrixTable* table)
  {
    m_BuiltinMatrixParams[which] = table != nullptr ? table : &m_DefaultBuiltinMatrixParams;
  }

  BuiltinShaderParamValues m_BuiltinParamValues;
  GfxFogParams m_FogParams;
  GfxFrameStats m_Stats;
  GfxFrameStats m_SavedStats;
  RenderSurfaceHandle m_ActiveRenderSurface;
  const BuiltinStateMatrixTable* m_BuiltinMatrixParams[3];
  BuiltinStateMatrixTable m_DefaultBuiltinMatrixParams;

  GfxDeviceRenderer m_Renderer;
  bool m_UsesOpenGLConventions;
  bool m_UsesHalfTexelOffset;
  int m_MaxBufferedFrames;

private:
  // AppendMeshToBatch past its common case (strips, other channel sets, a full chunk).
  int AppendMeshToBatchInGeneral(const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex, int vertexCount,
                                 const IndexBufferData& indices, int firstIndexByte, int indexCount);

  IntrusiveList* m_VBOList;

  struct SkinJob
  {
    SkinMeshInfo info;
    VBO* destination;
  };
  int m_SkinningGroup;
  bool m_SkinningOpen;
  dynamic_array<SkinJob> m_SkinJobs;

  struct StaticBatchState
  {
    ChannelAssignments channels;
    bool strips = false;
    bool open = false;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    uint32_t firstVertex = 0;
    uint32_t endVertex = 0;
    uint64_t startTicks = 0;
  } m_StaticBatch;

  struct DynamicBatchState
  {
    ChannelAssignments channels;
    uint32_t channelMask = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    bool strips = false;
    bool open = false;
    // Open, a triangle list of position, normal and uv, on a CPU with AVX2.
    bool fastLayout = false;
    uint32_t vertexLimit = 0;   // maxVertices, at most what 16-bit indices reach
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint16_t* indexBase = nullptr;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t meshCount = 0;
    uint64_t startTicks = 0;
  } m_DynamicBatch;
};

// Projection as the engine makes it (OpenGL convention) turned into what the API
// wants: unchanged for OpenGL; else y negated when inverted and clip depth mapped
// from -w..w to 0..w.
void MakeGPUProjectionMatrix(Matrix4x4f& matrix, bool openGLConvention, bool invertY);
// 0 none, 1 16-bit, 2 24-bit.
int DepthFormatFromBits(int bits);
// The multisample count a back buffer of this size may use within the video memory.
int ChooseAntiAliasingSamples(int width, int height, int bytesA, int bytesB, int bytesC, int samples);
// The static batch index capacity: batches must be split at it (joins included).
int GetStaticBatchMaxIndices();
// On while the vertex-lit loop draws its own entries (off for custom render objects and
// after it): there a texture set-up applied twice in a row holds the same values until
// ResetTextureCombinerCache, so a back end may skip the repeat.
void SetVertexLitLoopDrawing(bool drawing);
bool IsVertexLitLoopDrawing();
// Indices a strip of indexCount adds to a batch already holding some (joins included).
int StaticBatchStripCost(int indexCount, bool batchHasIndices);

enum RecreateGfxResourcesFlags
{
  kRecreateReleaseRenderTextures = 1,
  kRecreateReloadShaders = 2,
  kRecreateReuploadTextures = 4
};
// After the device or its context was reset: textures, then shaders, then render
// textures, each through the hook its owner installs.
void RecreateGfxResources(uint32_t flags);
typedef void (*GfxResourceHook)();
void SetGfxResourceHooks(GfxResourceHook reuploadTextures, GfxResourceHook reloadShaders, GfxResourceHook releaseRenderTextures);
// The texture entry alone (the texture classes install it; the others keep theirs).
// Returns the one installed before.
GfxResourceHook SetGfxTextureReuploadHook(GfxResourceHook reuploadTextures);

// The current device (the threaded client when there is one) and the back end.
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDevicePointer();
bool HasGfxDevice();
void SetGfxDevice(GfxDevice* device);
void DestroyGfxDevice();
GfxDevice& GetRealGfxDevice();
// The back end set by SetRealGfxDevice, or null.
GfxDevice* GetRealGfxDevicePointer();
void SetRealGfxDevice(GfxDevice* device);
void DestroyRealGfxDevice();
bool IsRealGfxDeviceThread();
void RecordRenderThreadId();
