#pragma once
// The operations of GfxDevice, in their fixed order, as one table. The device class
// declares itself from it; the null device, the threaded client and the trace device
// generate their overrides from it, so a new operation cannot be forgotten by one of
// them.
//
// X(kind, return type, name, (parameters), (arguments), neutral answer, null device)
//   kind    PURE: every back end supplies it; BASE: the base class implements it;
//           DEFAULT: the base gives the neutral answer and back ends may replace it.
//   neutral what a device that does not implement the operation answers.
//   null    N: the null device answers with the neutral value; S: it has its own
//           body; B: it keeps the base's.
// The destructor comes first in the device's operation order and is not listed.

#define GFX_DEVICE_OPERATIONS(X) \
  /* Lifetime and state cache */ \
  X(PURE, void, InvalidateState, (), (), void(), N) \
  X(BASE, void, SetMaxBufferedFrames, (int frames), (frames), void(), B) \
  X(PURE, void, ResetTextureCombinerCache, (), (), void(), N) \
  X(PURE, void, Clear, (uint32_t clearFlags, const float color[4], float depth, int stencil), (clearFlags, color, depth, stencil), void(), N) \
  X(PURE, void, SetInvertProjectionMatrix, (bool invert), (invert), void(), N) \
  X(DEFAULT, bool, GetInvertProjectionMatrix, (), (), false, B) \
  /* Render state objects */ \
  X(PURE, DeviceBlendState*, CreateBlendState, (const GfxBlendState& state), (state), nullptr, S) \
  X(PURE, DeviceDepthState*, CreateDepthState, (const GfxDepthState& state), (state), nullptr, S) \
  X(PURE, DeviceStencilState*, CreateStencilState, (const GfxStencilState& state), (state), nullptr, S) \
  X(PURE, DeviceRasterState*, CreateRasterState, (const GfxRasterState& state), (state), nullptr, S) \
  X(PURE, void, SetBlendState, (const DeviceBlendState* state, float alphaRef), (state, alphaRef), void(), N) \
  X(BASE, void, SetBlendStateFromProperties, (const DeviceBlendState* state, const ShaderFloatValue& alphaRef, const PropertySheet* props), (state, alphaRef, props), void(), B) \
  X(PURE, void, SetRasterState, (const DeviceRasterState* state), (state), void(), N) \
  X(PURE, void, SetDepthState, (const DeviceDepthState* state), (state), void(), N) \
  X(PURE, void, SetStencilState, (const DeviceStencilState* state, int stencilRef), (state, stencilRef), void(), N) \
  X(PURE, void, SetSRGBWrite, (bool enable), (enable), void(), N) \
  X(DEFAULT, bool, GetSRGBWrite, (), (), false, B) \
  X(PURE, void, SetUserBackfaceMode, (bool flip), (flip), void(), N) \
  /* Transforms */ \
  X(BASE, void, SetWorldMatrixAndType, (const Matrix4x4f& world, int transformType), (world, transformType), void(), B) \
  X(PURE, void, SetWorldMatrix, (const Matrix4x4f& matrix), (matrix), void(), S) \
  X(PURE, void, SetViewMatrix, (const Matrix4x4f& matrix), (matrix), void(), S) \
  X(PURE, void, SetProjectionMatrix, (const Matrix4x4f& matrix, bool flag), (matrix, flag), void(), S) \
  X(PURE, void, GetWorldViewMatrix, (Matrix4x4f& out), (out), void(), S) \
  X(PURE, const Matrix4x4f&, GetWorldMatrix, (), (), void(), S) \
  X(PURE, const Matrix4x4f&, GetViewMatrix, (), (), void(), S) \
  X(PURE, const Matrix4x4f&, GetProjectionMatrix, (), (), void(), S) \
  X(PURE, const Matrix4x4f&, GetDeviceProjectionMatrix, (), (), void(), S) \
  X(BASE, void, SetInverseScale, (float scale), (scale), void(), B) \
  X(PURE, void, SetNormalizationMode, (int normalization, bool oddNegativeScale), (normalization, oddNegativeScale), void(), N) \
  /* Fixed-function lighting and colour */ \
  X(PURE, void, SetFixedFunctionLighting, (bool lighting, bool separateSpecular, int colorMaterial), (lighting, separateSpecular, colorMaterial), void(), N) \
  X(PURE, void, SetFixedFunctionMaterial, (const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4], float shininess), (ambient, diffuse, specular, emission, shininess), void(), N) \
  X(BASE, void, SetMaterialFromProperties, (const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse, const ShaderVectorValue& specular, const ShaderVectorValue& emission, const ShaderFloatValue& shininess, const PropertySheet* props), (ambient, diffuse, specular, emission, shininess, props), void(), B) \
  X(PURE, void, SetColor, (const float color[4]), (color), void(), N) \
  X(BASE, void, SetColorFromProperty, (const ShaderVectorValue& color, const PropertySheet* props), (color, props), void(), B) \
  /* Viewport and scissor */ \
  X(PURE, void, SetViewport, (int x, int y, int width, int height), (x, y, width, height), void(), N) \
  X(PURE, void, GetViewport, (int out[4]), (out), void(), S) \
  X(PURE, void, SetScissorRect, (int x, int y, int width, int height), (x, y, width, height), void(), N) \
  X(PURE, void, DisableScissor, (), (), void(), N) \
  X(DEFAULT, bool, IsScissorEnabled, (), (), false, B) \
  X(PURE, void, GetScissorRect, (int out[4]), (out), void(), S) \
  /* Textures, texture environments and combiners */ \
  X(PURE, TextureCombinersHandle, CreateTextureCombiners, (int count, const TexEnvBinding* stages, const PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular), (count, stages, props, hasVertexColorOrLighting, usesAddSpecular), nullptr, S) \
  X(PURE, void, DeleteTextureCombiners, (TextureCombinersHandle& combiners), (combiners), void(), S) \
  X(PURE, void, SetTextureCombiners, (TextureCombinersHandle combiners, const PropertySheet* props), (combiners, props), void(), N) \
  X(PURE, void, SetTexture, (int unit, TextureID texture, int dimension), (unit, texture, dimension), void(), N) \
  X(PURE, void, SetTextureParams, (TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace), (texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace), void(), N) \
  X(PURE, void, SetTextureBias, (int unit, float mipBias), (unit, mipBias), void(), N) \
  X(PURE, void, SetTextureTransform, (int unit, int dimension, int texGen, bool identity, const float matrix[16]), (unit, dimension, texGen, identity, matrix), void(), N) \
  /* GPU programs */ \
  X(PURE, void, SetGpuProgramParameters, (const MaterialPropertyBlock& block), (block), void(), N) \
  X(BASE, GpuProgram*, CreateGpuProgram, (SubProgram& owner, const EngineString& source, ShaderErrors& errors), (owner, source, errors), nullptr, B) \
  X(PURE, void, SetShaders, (const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props), (vertex, fragment, props), void(), N) \
  X(DEFAULT, bool, IsShaderActive, (int stage), (stage), false, B) \
  X(PURE, void, DestroySubProgram, (SubProgram* subProgram), (subProgram), void(), S) \
  /* Lights and fog */ \
  X(PURE, void, DisableLights, (int startIndex), (startIndex), void(), N) \
  X(PURE, void, SetLight, (int index, const GfxVertexLight& light), (index, light), void(), N) \
  X(PURE, void, SetAmbient, (const float color[4]), (color), void(), N) \
  X(PURE, void, EnableFog, (const GfxFogParams& fog), (fog), void(), N) \
  X(BASE, void, EnableFogFromProperties, (int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end, const ShaderFloatValue& density, const ShaderVectorValue& color, const PropertySheet* props), (fogMode, start, end, density, color, props), void(), B) \
  X(PURE, void, DisableFog, (), (), void(), N) \
  /* Buffers, skinning and batching */ \
  X(PURE, VBO*, CreateVBO, (), (), nullptr, S) \
  X(BASE, void, DeleteVBO, (VBO* vbo), (vbo), void(), B) \
  X(PURE, DynamicVBO&, GetDynamicVBO, (), (), void(), S) \
  X(BASE, void, BeginSkinning, (int jobCount), (jobCount), void(), B) \
  X(BASE, bool, QueueSkinningJob, (SkinMeshInfo& info, VBO* destination), (info, destination), false, B) \
  X(BASE, void, EndSkinning, (), (), void(), B) \
  X(BASE, void, BeginStaticBatching, (const ChannelAssignments& channels, bool strips), (channels, strips), void(), B) \
  X(BASE, void, StaticBatchMesh, (int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount), (firstVertex, vertexCount, indices, firstIndexByte, indexCount), void(), B) \
  X(BASE, int, EndStaticBatching, (VBO& vbo, const Matrix4x4f& world, int transformType, uint32_t extra0, uint32_t extra1, uint32_t extra2), (vbo, world, transformType, extra0, extra1, extra2), 0, B) \
  X(BASE, bool, BeginBatch, (const ChannelAssignments& channels, uint32_t channelMask, int maxVertices, int maxIndices, bool strips), (channels, channelMask, maxVertices, maxIndices, strips), false, B) \
  X(BASE, int, AppendMeshToBatch, (const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount), (world, mesh, firstVertex, vertexCount, indices, firstIndexByte, indexCount), 0, B) \
  X(BASE, int, EndBatch, (int transformType, uint32_t drawArgument), (transformType, drawArgument), 0, B) \
  /* Render targets */ \
  X(PURE, RenderSurfaceHandle, CreateRenderColorSurface, (TextureID texture, int width, int height, int colorFormat, uint32_t createFlags), (texture, width, height, colorFormat, createFlags), nullptr, N) \
  X(PURE, RenderSurfaceHandle, CreateRenderDepthSurface, (TextureID texture, int width, int height, int depthFormat, uint32_t createFlags), (texture, width, height, depthFormat, createFlags), nullptr, N) \
  X(PURE, void, DestroyRenderSurface, (RenderSurfaceHandle& surface), (surface), void(), N) \
  X(BASE, void, SetRenderTargetsWithFlags, (int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip, uint32_t flags), (count, colors, depth, faceAndMip, flags), void(), B) \
  X(PURE, bool, SetRenderTargets, (int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip), (count, colors, depth, faceAndMip), false, N) \
  X(DEFAULT, void, DiscardContents, (RenderSurfaceHandle& surface), (surface), void(), B) \
  X(DEFAULT, void, ResolveDepthIntoTexture, (TextureID depthTexture), (depthTexture), void(), B) \
  X(PURE, RenderSurfaceHandle, GetActiveRenderColorSurface, (int index), (index), nullptr, N) \
  X(PURE, RenderSurfaceHandle, GetActiveRenderDepthSurface, (), (), nullptr, N) \
  X(BASE, bool, IsTextureSizeSupported, (int width, int height), (width, height), false, B) \
  X(DEFAULT, void, SetRenderSurfaceFlags, (RenderSurfaceHandle surface, int flags, int keepMask), (surface, flags, keepMask), void(), B) \
  /* Texture data */ \
  X(BASE, TextureID, CreateTextureID, (), (), 0, B) \
  X(DEFAULT, void, FreeTextureID, (TextureID texture), (texture), void(), B) \
  X(PURE, void, UploadTexture2D, (TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount, uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace), (texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace), void(), N) \
  X(PURE, void, UploadTextureSubData2D, (TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format, int colorSpace), (texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace), void(), N) \
  X(PURE, void, UploadTextureCube, (TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount, uint8_t uploadFlags, int colorSpace), (texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace), void(), N) \
  X(PURE, void, UploadTexture3D, (TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount, uint8_t uploadFlags), (texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags), void(), N) \
  X(PURE, void, DeleteTexture, (TextureID texture), (texture), void(), N) \
  /* Frames, presentation and device loss */ \
  X(BASE, void, EnsureFrameBegun, (bool noWait), (noWait), void(), B) \
  X(PURE, void, BeginFrame, (), (), void(), N) \
  X(PURE, void, EndFrame, (), (), void(), N) \
  X(PURE, bool, IsReadyToBeginFrame, (), (), false, N) \
  X(PURE, void, PresentFrame, (), (), void(), N) \
  X(PURE, bool, IsValidState, (), (), true, N) \
  X(DEFAULT, bool, HandleInvalidState, (), (), true, B) \
  X(DEFAULT, void, ResetDynamicResources, (), (), void(), B) \
  X(PURE, void, FinishRendering, (), (), void(), N) \
  /* Fences and thread ownership */ \
  X(DEFAULT, uint32_t, InsertCPUFence, (), (), 0, B) \
  X(DEFAULT, uint32_t, GetNextCPUFence, (), (), 0, B) \
  X(DEFAULT, void, WaitOnCPUFence, (uint32_t fence), (fence), void(), B) \
  X(DEFAULT, void, AcquireThreadOwnership, (), (), void(), B) \
  X(DEFAULT, void, ReleaseThreadOwnership, (), (), void(), B) \
  /* Immediate mode */ \
  X(PURE, void, ImmediateVertex, (float x, float y, float z), (x, y, z), void(), N) \
  X(PURE, void, ImmediateNormal, (float x, float y, float z), (x, y, z), void(), N) \
  X(PURE, void, ImmediateColor, (float r, float g, float b, float a), (r, g, b, a), void(), N) \
  X(PURE, void, ImmediateTexCoordAll, (float x, float y, float z), (x, y, z), void(), N) \
  X(PURE, void, ImmediateTexCoord, (int unit, float x, float y, float z), (unit, x, y, z), void(), N) \
  X(PURE, void, ImmediateBegin, (int primitiveType), (primitiveType), void(), N) \
  X(PURE, void, ImmediateEnd, (), (), void(), N) \
  /* Command recording */ \
  X(DEFAULT, bool, BeginRecording, (int flags), (flags), false, B) \
  X(DEFAULT, bool, EndRecording, (GfxCommandList** outList), (outList), false, B) \
  /* Reading the frame back */ \
  X(PURE, bool, CaptureScreenshot, (int left, int bottom, int width, int height, uint8_t* rgba32), (left, bottom, width, height, rgba32), true, N) \
  X(PURE, bool, ReadbackImage, (ImageView& image, int left, int bottom, int width, int height, int destX, int destY), (image, left, bottom, width, height, destX, destY), true, N) \
  X(PURE, void, GrabIntoRenderTexture, (RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height), (color, depth, x, y, width, height), void(), N) \
  /* Draw hook and fixed-function emulation queries */ \
  X(PURE, void, BeforeDrawCall, (bool immediateMode), (immediateMode), void(), N) \
  X(DEFAULT, void, ReservedOperation, (), (), void(), B) \
  X(PURE, bool, IsPositionRequiredForTexGen, (), (), false, N) \
  X(PURE, bool, IsPositionRequiredForTexGenUnit, (int unit), (unit), false, N) \
  X(PURE, bool, IsNormalRequiredForTexGen, (), (), false, N) \
  X(PURE, bool, IsNormalRequiredForTexGenUnit, (int unit), (unit), false, N) \
  X(DEFAULT, void, ActivateGraphicsContext, (GraphicsContextHandle* context), (context), void(), B) \
  /* Statistics */ \
  X(BASE, void, ResetFrameStats, (), (), void(), B) \
  X(BASE, void, BeginFrameStats, (), (), void(), B) \
  X(BASE, void, EndFrameStats, (), (), void(), B) \
  X(BASE, void, SaveStats, (), (), void(), B) \
  X(BASE, void, RestoreStats, (), (), void(), B) \
  X(DEFAULT, void, CopyStatsFromRenderThread, (), (), void(), B) \
  /* Target height, default formats, native access, plug-ins */ \
  X(DEFAULT, int, GetCurrentTargetHeight, (), (), 0, B) \
  X(DEFAULT, void, SetCurrentTargetHeight, (int height), (height), void(), B) \
  X(DEFAULT, void, SetBackBufferHeight, (int height), (height), void(), B) \
  X(DEFAULT, int, GetDefaultRTFormat, (), (), 0, B) \
  X(DEFAULT, int, GetDefaultHDRRTFormat, (), (), 2, B) \
  X(DEFAULT, void*, GetNativeDevicePointer, (), (), nullptr, B) \
  X(BASE, void, IssuePluginEvent, (int eventID), (eventID), void(), B)

// The extension of the back ends that can run behind the threaded client (after the
// operations above). Every back end has the first; the base answers neutrally.
#define GFX_DEVICE_THREADED_EXTENSION(X) \
  X(DEFAULT, void, AfterCreateOnOwnerThread, (), (), void(), B) \
  X(DEFAULT, bool, IsCombineModeSupported, (uint32_t combineMode), (combineMode), true, B) \
  X(DEFAULT, void, SetTextureCombinersOnRenderThread, (TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors), (combiners, stages, stageColors), void(), B) \
  X(DEFAULT, void, SetShadersOnRenderThread, (const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues), (vertex, fragment, vertexValues, fragmentValues), void(), B) \
  X(DEFAULT, void, MakeFogProgramVariant, (SubProgram& program, int fogMode), (program, fogMode), void(), B)

#define GFX_DEVICE_COUNT_OPERATION(kind, ret, name, params, args, neutral, null) +1
enum
{
  kGfxDeviceOperationCount = 1 GFX_DEVICE_OPERATIONS(GFX_DEVICE_COUNT_OPERATION),   // with the destructor
  kGfxDeviceExtensionCount = 0 GFX_DEVICE_THREADED_EXTENSION(GFX_DEVICE_COUNT_OPERATION)
};
#undef GFX_DEVICE_COUNT_OPERATION
static_assert(kGfxDeviceOperationCount == 135 && kGfxDeviceExtensionCount == 5);
