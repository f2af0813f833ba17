#pragma once
// The threaded device's commands: one row per id with its payload items, in order.
// The client writes a command with GfxWriteCommand<id> and the worker reads it with
// GfxReadCommand<id>, both from the row, so a command cannot be written one way and
// read another. Ids not listed are never written.
//
// X(id, name, flags, (items))
//   flags  P: the writer publishes after the command; R: the writer waits for the
//          worker's reply; C: the worker hands the ring space back after it.
//          Immediate vertices are published with their primitive's end (or the
//          writer's every-256 publication), not one by one.

#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxCommandList;

// The vertex upload of 10097: stride, count, stream layouts and formats, then the
// bytes in chunks (one block with a common stride, else one per present channel).
struct GfxVertexUploadCodec
{
  using Value = VertexUploadData;
  static void Write(GfxCommandWriter& w, const VertexUploadData& data);
  // The bytes go into scratch (grown as needed); out's channels point into it.
  static void Read(GfxCommandReader& r, dynamic_array<uint8_t>& scratch, VertexUploadData& out);
};

// The values a list's patch entries have at the moment it is played (10116).
struct GfxPatchValuesCodec
{
  using Value = const GfxCommandList*;
  static void Write(GfxCommandWriter& w, const GfxCommandList* list);
};

enum GfxCommandFlags { kGfxCmd_ = 0, kGfxCmd_P = 1, kGfxCmd_R = 2, kGfxCmd_C = 4, kGfxCmd_PC = 5, kGfxCmd_PR = 3, kGfxCmd_PRC = 7 };

#define GFX_COMMAND_ITEMS(...) __VA_ARGS__
#define GFX_COMMANDS(X) \
  X(10001, InvalidateState, , ()) \
  X(10004, SetMaxBufferedFrames, , (GfxWord<int32_t>)) \
  X(10005, ResetTextureCombinerCache, , ()) \
  X(10006, Clear, PC, (GfxBlock<GfxClearBlock, 4>)) \
  X(10007, SetUserBackfaceMode, , (GfxWord<bool>)) \
  X(10008, SetInvertProjectionMatrix, , (GfxWord<bool>)) \
  X(10010, CreateBlendState, PC, (GfxPointer<ClientBlendState>)) \
  X(10011, CreateDepthState, PC, (GfxPointer<ClientDepthState>)) \
  X(10012, CreateStencilState, PC, (GfxPointer<ClientStencilState>)) \
  X(10013, CreateRasterState, PC, (GfxPointer<ClientRasterState>)) \
  X(10014, SetBlendState, , (GfxPointer<ClientBlendState>, GfxWord<float>)) \
  X(10015, SetDepthState, , (GfxPointer<ClientDepthState>)) \
  X(10016, SetStencilState, , (GfxPointer<ClientStencilState>, GfxWord<int32_t>)) \
  X(10017, SetRasterState, , (GfxPointer<ClientRasterState>)) \
  X(10018, SetSRGBWrite, , (GfxWord<bool>)) \
  X(10019, SetWorldMatrix, , (GfxBlock<Matrix4x4f, 4>)) \
  X(10020, SetViewMatrix, , (GfxBlock<Matrix4x4f, 4>)) \
  X(10021, SetProjectionMatrix, , (GfxBlock<Matrix4x4f, 4>, GfxWord<bool>)) \
  X(10022, SetInverseScale, , (GfxWord<float>)) \
  X(10023, SetNormalizationMode, , (GfxBlock<GfxNormalizationBlock, 4>)) \
  X(10024, SetFixedFunctionLighting, , (GfxBlock<GfxLightingBlock, 4>)) \
  X(10025, SetFixedFunctionMaterial, , (GfxBlock<GfxMaterialBlock, 4>)) \
  X(10026, SetColor, , (GfxBlock<GfxColorBlock, 4>)) \
  X(10027, SetViewport, , (GfxBlock<GfxRectBlock, 4>)) \
  X(10028, SetScissorRect, , (GfxBlock<GfxRectBlock, 4>)) \
  X(10029, DisableScissor, , ()) \
  X(10030, CreateTextureCombiners, , (GfxPointer<ClientTextureCombiners>, GfxBlock<GfxCombinersCreateBlock, 4>)) \
  X(10031, DeleteTextureCombiners, , (GfxPointer<ClientTextureCombiners>)) \
  X(10032, SetTextureCombiners, P, (GfxPointer<ClientTextureCombiners>, GfxVariableBlock<4>, GfxVariableBlock<4>)) \
  X(10033, SetTexture, , (GfxBlock<GfxSetTextureBlock, 4>)) \
  X(10034, SetTextureParams, PC, (GfxBlock<GfxTextureParamsBlock, 4>)) \
  X(10035, SetTextureBias, , (GfxBlock<GfxTextureBiasBlock, 4>)) \
  X(10036, SetTextureTransform, , (GfxBlock<GfxTextureTransformBlock, 4>)) \
  X(10037, SetGpuProgramParameters, , (GfxBlock<GfxParameterCountsBlock, 4>, GfxVariableBlock<8>, GfxVariableBlock<4>)) \
  X(10038, CreateGpuProgram, PRC, (GfxBlock<GfxCreateProgramBlock, 8>)) \
  X(10039, SetShaders, , (GfxBlock<GfxSetShadersBlock, 8>, GfxVariableBlock<1>, GfxVariableBlock<1>)) \
  X(10040, MakeFogProgramVariant, PR, (GfxBlock<GfxFogVariantBlock, 8>)) \
  X(10041, DestroySubProgram, , (GfxPointer<SubProgram>)) \
  X(10042, DisableLights, , (GfxWord<int32_t>)) \
  X(10043, SetLight, , (GfxWord<int32_t>, GfxBlock<GfxVertexLight, 4>)) \
  X(10044, SetAmbient, , (GfxBlock<GfxColorBlock, 4>)) \
  X(10045, EnableFog, , (GfxBlock<GfxFogParams, 4>)) \
  X(10046, DisableFog, , ()) \
  X(10047, BeginSkinning, , (GfxWord<int32_t>)) \
  X(10048, QueueSkinningJob, PC, (GfxBlock<SkinMeshInfo, 8>, GfxPointer<VBOCell>)) \
  X(10049, EndSkinning, , ()) \
  X(10050, BeginStaticBatching, , (GfxBlock<GfxStaticBatchBeginBlock, 4>)) \
  X(10051, StaticBatchMesh, C, (GfxBlock<GfxStaticBatchMeshBlock, 8>)) \
  X(10052, EndStaticBatching, PC, (GfxBlock<GfxStaticBatchEndBlock, 8>)) \
  X(10053, BeginBatch, , (GfxBlock<GfxBatchBeginBlock, 8>)) \
  X(10054, AppendMeshToBatch, PC, (GfxBlock<GfxBatchAppendBlock, 8>)) \
  X(10055, EndBatch, PC, (GfxBlock<GfxBatchEndBlock, 8>)) \
  X(10056, CreateRenderColorSurface, C, (GfxPointer<ClientRenderSurface>, GfxBlock<GfxSurfaceCreateBlock, 4>)) \
  X(10057, CreateRenderDepthSurface, C, (GfxPointer<ClientRenderSurface>, GfxBlock<GfxSurfaceCreateBlock, 4>)) \
  X(10058, DestroyRenderSurface, C, (GfxPointer<ClientRenderSurface>)) \
  X(10059, DiscardContents, C, (GfxPointer<ClientRenderSurface>)) \
  X(10060, SetRenderTargets, PC, (GfxBlock<GfxRenderTargetsBlock, 8>)) \
  X(10061, SetRenderTargetsWithFlags, PC, (GfxBlock<GfxRenderTargetsBlock, 8>, GfxWord<uint32_t>)) \
  X(10062, ResolveDepthIntoTexture, , (GfxWord<uint32_t>)) \
  X(10063, SetRenderSurfaceFlags, C, (GfxBlock<GfxSurfaceFlagsBlock, 8>)) \
  X(10064, UploadTexture2D, , (GfxBlock<GfxUpload2DBlock, 4>, GfxChunked)) \
  X(10065, UploadTextureSubData2D, , (GfxBlock<GfxUploadSubBlock, 4>, GfxChunked)) \
  X(10066, UploadTextureCube, , (GfxBlock<GfxUploadCubeBlock, 4>, GfxChunked)) \
  X(10067, UploadTexture3D, , (GfxBlock<GfxUpload3DBlock, 4>, GfxChunked)) \
  X(10068, DeleteTexture, C, (GfxWord<uint32_t>)) \
  X(10069, BeginFrame, , ()) \
  X(10070, EndFrame, P, (GfxWord<uint32_t>)) \
  X(10071, PresentFrame, , ()) \
  X(10072, HandleInvalidState, PR, (GfxPointer<bool>)) \
  X(10073, FinishRendering, PR, ()) \
  X(10074, InsertCPUFence, P, ()) \
  X(10075, ImmediateVertex, C, (GfxBlock<GfxVector3Block, 4>)) \
  X(10076, ImmediateNormal, C, (GfxBlock<GfxVector3Block, 4>)) \
  X(10077, ImmediateColor, C, (GfxBlock<GfxColorBlock, 4>)) \
  X(10078, ImmediateTexCoordAll, C, (GfxBlock<GfxVector3Block, 4>)) \
  X(10079, ImmediateTexCoord, C, (GfxBlock<GfxTexCoordBlock, 4>)) \
  X(10080, ImmediateBegin, P, (GfxWord<int32_t>)) \
  X(10081, ImmediateEnd, PC, ()) \
  X(10082, CaptureScreenshot, PRC, (GfxBlock<GfxScreenshotBlock, 8>)) \
  X(10083, ReadbackImage, PRC, (GfxBlock<GfxReadbackBlock, 8>)) \
  X(10084, GrabIntoRenderTexture, PC, (GfxBlock<GfxGrabBlock, 8>)) \
  X(10085, ActivateGraphicsContext, PR, (GfxPointer<GraphicsContextHandle>)) \
  X(10086, ResetFrameStats, , ()) \
  X(10087, BeginFrameStats, , ()) \
  X(10088, EndFrameStats, , ()) \
  X(10089, SaveStats, , ()) \
  X(10090, RestoreStats, , ()) \
  X(10091, CopyStatsFromRenderThread, , ()) \
  X(10096, Quit, PR, ()) \
  X(10097, VBOUpdateVertexData, , (GfxPointer<VBOCell>, GfxCodedTail<GfxVertexUploadCodec>)) \
  X(10098, VBOUpdateIndexData, , (GfxPointer<VBOCell>, GfxWord<int32_t>, GfxWord<int32_t>, GfxChunked)) \
  X(10099, VBODrawVBO, PC, (GfxBlock<GfxDrawVBOBlock, 8>)) \
  X(10100, VBODrawCustomIndexed, , (GfxBlock<GfxDrawCustomBlock, 8>, GfxChunked)) \
  X(10103, VBORecreateAfterContextChange, , (GfxPointer<VBOCell>)) \
  X(10104, VBOUnmapVertexStream, , (GfxBlock<GfxUnmapBlock, 8>, GfxChunked)) \
  X(10106, VBOSetVertexStreamMode, , (GfxPointer<VBOCell>, GfxWord<int32_t>)) \
  X(10107, VBOMarkForMappedUpdates, , (GfxPointer<VBOCell>)) \
  X(10112, CreateVBO, P, (GfxPointer<VBOCell>)) \
  X(10113, DeleteVBO, , (GfxPointer<VBOCell>)) \
  X(10114, DynamicVBOReleaseChunk, PC, (GfxBlock<GfxDynamicChunkBlock, 4>, GfxChunked, GfxOptionalChunked)) \
  X(10115, DynamicVBODrawChunk, PC, (GfxBlock<ChannelAssignments, 4>, GfxWord<uint32_t>)) \
  X(10116, PlayCommandList, , (GfxPointer<GfxCommandList>, GfxCodedTail<GfxPatchValuesCodec>)) \
  X(10117, EndCommandList, , ()) \
  X(10124, ReleaseThreadOwnership, PR, ()) \
  X(10125, AcquireThreadOwnership, PR, ()) \
  X(10134, IssuePluginEvent, , (GfxWord<int32_t>))

enum GfxCommand : unsigned
{
#define GFX_COMMAND_ENUM(id, name, flags, items) kGfxCmd_##name = id,
  GFX_COMMANDS(GFX_COMMAND_ENUM)
#undef GFX_COMMAND_ENUM
  kGfxCmdFirst = 10001,
  kGfxCmdLast = 10134
};

template<unsigned Id> struct GfxCommandSpec;
#define GFX_COMMAND_SPEC(id, name, flags, items)                        \
  template<> struct GfxCommandSpec<id>                                  \
  {                                                                     \
    using Items = GfxItems<GFX_COMMAND_ITEMS items>;                    \
    static constexpr unsigned kFlags = kGfxCmd_##flags;                 \
    static constexpr const char* kName = #name;                         \
  };
GFX_COMMANDS(GFX_COMMAND_SPEC)
#undef GFX_COMMAND_SPEC

// Writes the command (id, then its items) and publishes when its row says so; the
// caller waits for a reply the row asks for.
template<unsigned Id, class... Values> inline void GfxWriteCommand(GfxCommandWriter& w, const Values&... values)
{
  using Spec = GfxCommandSpec<Id>;
  static_assert(int(sizeof...(Values)) == Spec::Items::kCount, "a value for every item of the command's row");
  w.WriteCommand(Id);
  Spec::Items::Put(w, values...);
  if constexpr ((Spec::kFlags & kGfxCmd_P) != 0)
    w.Publish();
}

// Reads the items after the id (the id was read by the dispatcher).
template<unsigned Id> inline typename GfxCommandSpec<Id>::Items::ReadTuple GfxReadCommand(GfxCommandReader& r)
{
  return GfxCommandSpec<Id>::Items::Get(r);
}

// The command's name ("SetWorldMatrix"), null for an id not in the table.
const char* GetGfxCommandName(unsigned id);
// The row's flags (kGfxCmd_P, _R, _C); 0 for an id not in the table.
unsigned GetGfxCommandFlags(unsigned id);
