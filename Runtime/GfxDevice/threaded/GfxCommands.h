#pragma once
// Command ids of the threaded device's byte stream, one table for writer and reader.
// Ids not listed are never written. 10002 carries an operation that has no command of
// its own yet: the client waits while the worker runs it on the real device.

#define GFX_COMMANDS(X) \
  X(10001, InvalidateState) X(10002, CallOnWorker) X(10004, SetMaxBufferedFrames) X(10005, ResetTextureCombinerCache) X(10006, Clear) \
  X(10007, SetUserBackfaceMode) X(10008, SetInvertProjectionMatrix) \
  X(10010, CreateBlendState) X(10011, CreateDepthState) X(10012, CreateStencilState) X(10013, CreateRasterState) \
  X(10014, SetBlendState) X(10015, SetDepthState) X(10016, SetStencilState) X(10017, SetRasterState) \
  X(10018, SetSRGBWrite) X(10019, SetWorldMatrix) X(10020, SetViewMatrix) X(10021, SetProjectionMatrix) \
  X(10022, SetInverseScale) X(10023, SetNormalizationMode) X(10024, SetFixedFunctionLighting) \
  X(10025, SetFixedFunctionMaterial) X(10026, SetColor) X(10027, SetViewport) X(10028, SetScissorRect) \
  X(10029, DisableScissor) X(10030, CreateTextureCombiners) X(10031, DeleteTextureCombiners) \
  X(10032, SetTextureCombiners) X(10033, SetTexture) X(10034, SetTextureParams) X(10035, SetTextureBias) \
  X(10036, SetTextureTransform) X(10037, SetGpuProgramParameters) X(10038, CreateGpuProgram) X(10039, SetShaders) \
  X(10040, MakeFogProgramVariant) X(10041, DestroySubProgram) X(10042, DisableLights) X(10043, SetLight) \
  X(10044, SetAmbient) X(10045, EnableFog) X(10046, DisableFog) X(10047, BeginSkinning) X(10048, QueueSkinningJob) \
  X(10049, EndSkinning) X(10050, BeginStaticBatching) X(10051, StaticBatchMesh) X(10052, EndStaticBatching) \
  X(10053, BeginBatch) X(10054, AppendMeshToBatch) X(10055, EndBatch) X(10056, CreateRenderColorSurface) \
  X(10057, CreateRenderDepthSurface) X(10058, DestroyRenderSurface) X(10059, DiscardContents) X(10060, SetRenderTargets) \
  X(10061, SetRenderTargetsWithFlags) X(10062, ResolveDepthIntoTexture) X(10063, SetRenderSurfaceFlags) \
  X(10064, UploadTexture2D) X(10065, UploadTextureSubData2D) X(10066, UploadTextureCube) X(10067, UploadTexture3D) \
  X(10068, DeleteTexture) X(10069, BeginFrame) X(10070, EndFrame) X(10071, PresentFrame) X(10072, HandleInvalidState) \
  X(10073, FinishRendering) X(10074, InsertCPUFence) X(10075, ImmediateVertex) X(10076, ImmediateNormal) \
  X(10077, ImmediateColor) X(10078, ImmediateTexCoordAll) X(10079, ImmediateTexCoord) X(10080, ImmediateBegin) \
  X(10081, ImmediateEnd) X(10082, CaptureScreenshot) X(10083, ReadbackImage) X(10084, GrabIntoRenderTexture) \
  X(10085, ActivateGraphicsContext) X(10086, ResetFrameStats) X(10087, BeginFrameStats) X(10088, EndFrameStats) \
  X(10089, SaveStats) X(10090, RestoreStats) X(10091, CopyStatsFromRenderThread) X(10096, Quit) \
  X(10097, VBOUpdateVertexData) X(10098, VBOUpdateIndexData) X(10099, VBODrawVBO) X(10100, VBODrawCustomIndexed) \
  X(10103, VBORecreateAfterContextChange) X(10104, VBOUnmapVertexStream) X(10106, VBOSetVertexStreamMode) \
  X(10107, VBOMarkForMappedUpdates) X(10112, CreateVBO) X(10113, DeleteVBO) X(10114, DynamicVBOReleaseChunk) \
  X(10115, DynamicVBODrawChunk) X(10116, PlayCommandList) X(10117, EndCommandList) \
  X(10124, ReleaseThreadOwnership) X(10125, AcquireThreadOwnership) X(10134, IssuePluginEvent)

enum GfxCommand : unsigned
{
#define GFX_COMMAND_ENUM(id, name) kGfxCmd_##name = id,
  GFX_COMMANDS(GFX_COMMAND_ENUM)
#undef GFX_COMMAND_ENUM
  kGfxCmdFirst = 10001,
  kGfxCmdLast = 10134
};

// The command's name ("SetWorldMatrix"), null for an id not in the table.
const char* GetGfxCommandName(unsigned id);
