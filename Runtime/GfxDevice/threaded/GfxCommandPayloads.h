/*
 * Blocks are copied into the ring by value, while a client record stays where it is and only its
 * address travels, so a record must outlive the commands that name it. The blocks' own address
 * fields are 64-bit integers, made by AddressOf and turned back by FromAddress. The stream has no
 * length fields, so the asserted sizes matter: a block that differed in size between writer and
 * reader would shift whatever is read after it.
 */
#pragma once
// The fixed blocks the threaded device's commands carry, laid out field by field as
// the command table names them, and the client records that commands name by
// address. Writer and reader both use these types, so a layout exists only once.

#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/IndexBufferData.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"

struct TexEnvBinding;

// ---------------------------------------------------------------- client records

// The description first, so the record's address doubles as the state handle the
// engine holds (device state objects also begin with their description).
struct ClientBlendState { GfxBlendState description; uint32_t padding = 0; DeviceBlendState* device = nullptr; };
struct ClientDepthState { GfxDepthState description; DeviceDepthState* device = nullptr; };
struct ClientStencilState { GfxStencilState description; uint32_t padding = 0; DeviceStencilState* device = nullptr; };
struct ClientRasterState { GfxRasterState description; uint32_t padding = 0; DeviceRasterState* device = nullptr; };
// With an 8-byte pointer and the padding word, 36 bytes are left for the blend and stencil
// descriptions and 12 for the raster one; the depth description has to fit in 8. A description
// that outgrows its share stops the build here.
static_assert(sizeof(ClientBlendState) == 48 && sizeof(ClientDepthState) == 16 && sizeof(ClientStencilState) == 48 &&
              sizeof(ClientRasterState) == 24);

// The engine is given this record's address, cast to a RenderSurfaceHandle, while device holds a
// handle of the same type that belongs to the real device. The compiler cannot tell the two apart,
// so device must never go through AsSurfaceRecord.
struct ClientRenderSurface
{
  RenderSurfaceHandle device = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
};
static_assert(sizeof(ClientRenderSurface) == 16);

struct ClientTextureCombiners
{
  TextureCombinersHandle device = nullptr;
  // Owned by the record and released with it by FreeClientTextureCombiners, so it must not point
  // at an array that somebody else frees.
  const TexEnvBinding* stages = nullptr;
  int32_t stageCount = 0;
};
static_assert(sizeof(ClientTextureCombiners) == 24);
// Frees the stage copies and the record.
void FreeClientTextureCombiners(ClientTextureCombiners* record);

// The real VBO behind a client VBO; filled by the worker, polled by the client only
// for its size query.
struct VBOCell
{
  // Atomic because one thread stores the pointer while another may load it. Null means that the
  // worker has not filled it yet.
  std::atomic<VBO*> vbo{nullptr};
};
static_assert(sizeof(VBOCell) == 8);

class GfxCommandList;
struct GraphicsContextHandle;
class SubProgram;

inline RenderSurfaceHandle AsSurfaceHandle(ClientRenderSurface* record) { return reinterpret_cast<RenderSurfaceHandle>(record); }
inline ClientRenderSurface* AsSurfaceRecord(RenderSurfaceHandle handle) { return reinterpret_cast<ClientRenderSurface*>(handle); }
// The device surface a record holds; none for no record.
inline RenderSurfaceHandle DeviceSurfaceOf(const ClientRenderSurface* record) { return record != nullptr ? record->device : nullptr; }

// ---------------------------------------------------------------- fixed blocks

struct GfxClearBlock { uint32_t flags; float color[4]; float depth; int32_t stencil; };
struct GfxNormalizationBlock { int32_t mode; uint32_t oddNegativeScale; };   // u8 in a word
// The two padding bytes put colorMaterial at offset 4 and bring the block to 8 bytes.
struct GfxLightingBlock { uint8_t lighting; uint8_t separateSpecular; uint8_t padding[2]; int32_t colorMaterial; };
struct GfxMaterialBlock { float ambient[4]; float diffuse[4]; float specular[4]; float emission[4]; float shininess; };
struct GfxColorBlock { float rgba[4]; };
struct GfxRectBlock { int32_t x, y, width, height; };
struct GfxCombinersCreateBlock { int32_t stageCount; uint8_t firstFlag; uint8_t secondFlag; uint8_t padding[2]; };
struct GfxSetTextureBlock { int32_t unit; uint32_t texture; int32_t dimension; };
struct GfxTextureParamsBlock { uint32_t texture; int32_t dimension, filterMode, wrapMode, anisoLevel; uint32_t hasMipMap; int32_t colorSpace; };
struct GfxTextureBiasBlock { int32_t unit; float bias; };
// Three ints take 12 bytes, identity and its padding 4 and the matrix 64, which makes the asserted
// 80.
struct GfxTextureTransformBlock { int32_t unit, dimension, texGen; uint8_t identity; uint8_t padding[3]; float matrix[16]; };
// A variable block stores no size of its own, so the handler of command 10037 has to size the two
// that follow from these counts.
struct GfxParameterCountsBlock { uint32_t entries; uint32_t values; };
// Command 10038 waits for the worker's reply, so memory addressed here has to stay valid at least
// until that reply arrives.
struct GfxCreateProgramBlock { uint64_t owner, source, errors, result; };
// The two sizes measure the unaligned blocks that follow in command 10039. For a size of 0 nothing
// is written, and reading it gives null without touching the stream.
struct GfxSetShadersBlock { uint64_t vertex, fragment; int32_t vertexSize, fragmentSize; };
struct GfxFogVariantBlock { uint64_t program; int32_t fogMode; uint32_t padding; };
struct GfxStaticBatchBeginBlock { ChannelAssignments channels; uint32_t strips; };
struct GfxStaticBatchMeshBlock { int32_t firstVertex, vertexCount; IndexBufferData indices; int32_t firstIndexByte, indexCount; };
// The padding word keeps extra0 aligned: cell ends at 8, world at 72, transformType at 76 and the
// padding at 80, a multiple of 8.
struct GfxStaticBatchEndBlock
{
  uint64_t cell;
  float world[16];
  int32_t transformType;
  uint32_t padding;
  uint64_t extra0;
  uint32_t extra1, extra2;
};
// The channel assignments fill 40 bytes; four 8-byte slots follow, each a value with its padding,
// for a total of 72.
struct GfxBatchBeginBlock
{
  ChannelAssignments channels;
  uint32_t channelMask, padding0;
  int32_t maxVertices; uint32_t padding1;
  int32_t maxIndices; uint32_t padding2;
  uint8_t strips; uint8_t padding3[7];
};
// The matrix takes 64 bytes and the mesh 168, so the vertex range starts at 232 and indices at
// 240, which keeps it on an 8-byte boundary.
struct GfxBatchAppendBlock
{
  float world[16];
  VertexUploadData mesh;   // 168 bytes, the record's size in the stream
  int32_t firstVertex, vertexCount;
  IndexBufferData indices;
  int32_t firstIndexByte, indexCount;
};
struct GfxBatchEndBlock { int32_t transformType; uint32_t padding; uint64_t drawArgument; };
struct GfxSurfaceCreateBlock { uint32_t texture; int32_t width, height, format; uint32_t flags; };
struct GfxRenderTargetsBlock { uint64_t colors[4]; uint64_t depth; int32_t count; int32_t faceAndMip; };
struct GfxSurfaceFlagsBlock { uint64_t surface; int32_t flags, keepMask; };
// The pixels follow as a chunked item with a byte count of its own. dataSize is known before that
// item is read, so a destination can be sized first.
struct GfxUpload2DBlock { uint32_t texture; int32_t dimension, dataSize, width, height, format, mipCount; uint32_t uploadFlags; int32_t skipMipLevels, usageMode, colorSpace; };
struct GfxUploadSubBlock { uint32_t texture; int32_t dataSize, mipLevel, x, y, width, height, format, colorSpace; };
struct GfxUploadCubeBlock { uint32_t texture; int32_t dataSize, faceDataSize, size, format, mipCount; uint32_t uploadFlags; int32_t colorSpace; };
struct GfxUpload3DBlock { uint32_t texture; int32_t dataSize, width, height, depth, format, mipCount; uint32_t uploadFlags; };
struct GfxVector3Block { float x, y, z; };
struct GfxTexCoordBlock { int32_t unit; float x, y, z; };
struct GfxScreenshotBlock { int32_t left, bottom, width, height; uint64_t destination, result; };
// The six ints between the two addresses take 24 bytes, so result lands at offset 32 without
// padding.
struct GfxReadbackBlock { uint64_t image; int32_t left, bottom, width, height, destX, destY; uint64_t result; };
struct GfxGrabBlock { uint64_t color, depth; int32_t x, y, width, height; };
struct GfxDrawVBOBlock
{
  uint64_t cell;
  ChannelAssignments channels;
  uint32_t firstIndexByte, indexCount;
  int32_t topology;
  uint32_t firstVertex, vertexCount, extra0, extra1, extra2;
};
// The indices themselves follow as a chunked item in command 10100, which is why there is no first
// index byte as in GfxDrawVBOBlock.
struct GfxDrawCustomBlock
{
  uint64_t cell;
  ChannelAssignments channels;
  uint32_t indexCount;
  int32_t topology;
  uint32_t rangeBegin, rangeEnd, vertexCount, extra0, extra1, extra2;
};
struct GfxUnmapBlock { uint64_t cell; int32_t byteCount; uint32_t padding; };
// A vertex stream layout as the vertex upload carries it (16 bytes).
struct GfxStreamInfoBlock { StreamInfo stream; uint8_t padding[16 - sizeof(StreamInfo)]; };
// The writer leaves out the second chunked item of command 10114 when it has no bytes, so the
// handler must work out from this block whether to read it.
struct GfxDynamicChunkBlock { uint32_t channelMask; int32_t stride, vertexCount, indexCount, primitiveType; };

static_assert(sizeof(GfxClearBlock) == 28 && sizeof(GfxNormalizationBlock) == 8 && sizeof(GfxLightingBlock) == 8);
static_assert(sizeof(GfxMaterialBlock) == 68 && sizeof(GfxColorBlock) == 16 && sizeof(GfxRectBlock) == 16);
static_assert(sizeof(GfxCombinersCreateBlock) == 8 && sizeof(GfxSetTextureBlock) == 12 && sizeof(GfxTextureParamsBlock) == 28);
static_assert(sizeof(GfxTextureBiasBlock) == 8 && sizeof(GfxTextureTransformBlock) == 80 && sizeof(GfxParameterCountsBlock) == 8);
static_assert(sizeof(GfxCreateProgramBlock) == 32 && sizeof(GfxSetShadersBlock) == 24 && sizeof(GfxFogVariantBlock) == 16);
static_assert(sizeof(GfxStaticBatchBeginBlock) == 44 && sizeof(GfxStaticBatchMeshBlock) == 32 && sizeof(GfxStaticBatchEndBlock) == 96);

static_assert(sizeof(GfxBatchEndBlock) == 16 && sizeof(GfxSurfaceCreateBlock) == 20 && sizeof(GfxRenderTargetsBlock) == 48);
static_assert(sizeof(GfxSurfaceFlagsBlock) == 16 && sizeof(GfxUpload2DBlock) == 44 && sizeof(GfxUploadSubBlock) == 36);
static_assert(sizeof(GfxUploadCubeBlock) == 32 && sizeof(GfxUpload3DBlock) == 32 && sizeof(GfxVector3Block) == 12);
static_assert(sizeof(GfxTexCoordBlock) == 16 && sizeof(GfxScreenshotBlock) == 32 && sizeof(GfxReadbackBlock) == 40);
static_assert(sizeof(GfxGrabBlock) == 32 && sizeof(GfxDrawVBOBlock) == 80 && sizeof(GfxDrawCustomBlock) == 80);
static_assert(sizeof(GfxBatchBeginBlock) == 72 && sizeof(GfxBatchAppendBlock) == 264);
static_assert(sizeof(GfxUnmapBlock) == 16 && sizeof(GfxDynamicChunkBlock) == 20 && sizeof(GfxStreamInfoBlock) == 16);

// Going through uintptr_t widens a shorter pointer to 8 bytes, so the block layouts do not depend
// on the pointer size.
template<class T> inline uint64_t AddressOf(T* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
// The type is not checked: T must be the type whose address was stored.
template<class T> inline T* FromAddress(uint64_t address) { return reinterpret_cast<T*>(uintptr_t(address)); }
