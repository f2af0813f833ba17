/*
 * Turns two lists of operations into code: the user passes the name of an eight-parameter macro,
 * and the list invokes it once per row, so row order becomes declaration order. Parameters and
 * arguments sit in their own parentheses, so their commas do not split the row, and either one
 * placed directly after the name forms a declaration or a call. GfxDevice joins the kind onto a
 * macro name, so a kind needs a matching macro there, and it expands the extension list second,
 * which puts those virtuals after the main ones. The closing enum runs both lists through a
 * counting macro, and the assertion pins the totals.
 */
#pragma once
// The operations of GfxDevice, in their fixed order, as one table. The device class
// declares itself from it; the null device, the threaded client and the trace device
// generate their overrides from it, so a new operation cannot be forgotten by one of
// them.
//
// X(kind, return type, name, (parameters), (arguments), neutral answer, null device, client)
//   kind    PURE: every back end supplies it; BASE: the base class implements it;
//           DEFAULT: the base gives the neutral answer and back ends may replace it.
//   neutral what a device that does not implement the operation answers.
//   null    N: the null device answers with the neutral value; S: it has its own
//           body; B: it keeps the base's.
//   client  A: the threaded client writes its own command; S: the client runs it on the
//           worker and waits (or directly while the calling thread owns the device);
//           N: the client keeps the base's.
// The destructor comes first in the device's operation order and is not listed.

#define GFX_DEVICE_OPERATIONS(X) \
  /* Lifetime and state cache */ \
  X(PURE, void, InvalidateState, (), (), void(), N, A) \
  X(BASE, void, SetMaxBufferedFrames, (int frames), (frames), void(), B, S) \
  X(PURE, void, ResetTextureCombinerCache, (), (), void(), N, S) \
  X(PURE, void, Clear, (uint32_t clearFlags, const float color[4], float depth, int stencil), (clearFlags, color, depth, stencil), void(), N, A) \
  X(PURE, void, SetInvertProjectionMatrix, (bool invert), (invert), void(), N, S) \
  X(DEFAULT, bool, GetInvertProjectionMatrix, (), (), false, B, S) \
  /* Render state objects */ \
  X(PURE, DeviceBlendState*, CreateBlendState, (const GfxBlendState& state), (state), nullptr, S, S) \
  X(PURE, DeviceDepthState*, CreateDepthState, (const GfxDepthState& state), (state), nullptr, S, S) \
  X(PURE, DeviceStencilState*, CreateStencilState, (const GfxStencilState& state), (state), nullptr, S, S) \
  X(PURE, DeviceRasterState*, CreateRasterState, (const GfxRasterState& state), (state), nullptr, S, S) \
  X(PURE, void, SetBlendState, (const DeviceBlendState* state, float alphaRef), (state, alphaRef), void(), N, S) \
  X(BASE, void, SetBlendStateFromProperties, (const DeviceBlendState* state, const ShaderFloatValue& alphaRef, const PropertySheet* props), (state, alphaRef, props), void(), B, S) \
  X(PURE, void, SetRasterState, (const DeviceRasterState* state), (state), void(), N, S) \
  X(PURE, void, SetDepthState, (const DeviceDepthState* state), (state), void(), N, S) \
  X(PURE, void, SetStencilState, (const DeviceStencilState* state, int stencilRef), (state, stencilRef), void(), N, S) \
  X(PURE, void, SetSRGBWrite, (bool enable), (enable), void(), N, S) \
  X(DEFAULT, bool, GetSRGBWrite, (), (), false, B, S) \
  X(PURE, void, SetUserBackfaceMode, (bool flip), (flip), void(), N, S) \
  /* Transforms */ \
  X(BASE, void, SetWorldMatrixAndType, (const Matrix4x4f& world, int transformType), (world, transformType), void(), B, N) \
  X(PURE, void, SetWorldMatrix, (const Matrix4x4f& matrix), (matrix), void(), S, A) \
  X(PURE, void, SetViewMatrix, (const Matrix4x4f& matrix), (matrix), void(), S, A) \
  X(PURE, void, SetProjectionMatrix, (const Matrix4x4f& matrix, bool flag), (matrix, flag), void(), S, A) \
  X(PURE, void, GetWorldViewMatrix, (Matrix4x4f& out), (out), void(), S, A) \
  X(PURE, const Matrix4x4f&, GetWorldMatrix, (), (), void(), S, A) \
  X(PURE, const Matrix4x4f&, GetViewMatrix, (), (), void(), S, A) \
  X(PURE, const Matrix4x4f&, GetProjectionMatrix, (), (), void(), S, A) \
  X(PURE, const Matrix4x4f&, GetDeviceProjectionMatrix, (), (), void(), S, S) \
  X(BASE, void, SetInverseScale, (float scale), (scale), void(), B, A) \
  X(PURE, void, SetNormalizationMode, (int normalization, bool oddNegativeScale), (normalization, oddNegativeScale), void(), N, A) \
  /* Fixed-function lighting and colour */ \
  X(PURE, void, SetFixedFunctionLighting, (bool lighting, bool separateSpecular, int colorMaterial), (lighting, separateSpecular, colorMaterial), void(), N, S) \
  X(PURE, void, SetFixedFunctionMaterial, (const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4], float shininess), (ambient, diffuse, specular, emission, shininess), void(), N, S) \
  X(BASE, void, SetMaterialFromProperties, (const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse, const ShaderVectorValue& specular, const ShaderVectorValue& emission, const ShaderFloatValue& shininess, const PropertySheet* props), (ambient, diffuse, specular, emission, shininess, props), void(), B, S) \
  X(PURE, void, SetColor, (const float color[4]), (color), void(), N, A) \
  X(BASE, void, SetColorFromProperty, (const ShaderVectorValue& color, const PropertySheet* props), (color, props), void(), B, S) \
  /* Viewport and scissor */ \
  X(PURE, void, SetViewport, (int x, int y, int width, int height), (x, y, width, height), void(), N, A) \
  X(PURE, void, GetViewport, (int out[4]), (out), void(), S, A) \
  X(PURE, void, SetScissorRect, (int x, int y, int width, int height), (x, y, width, height), void(), N, S) \
  X(PURE, void, DisableScissor, (), (), void(), N, S) \
  X(DEFAULT, bool, IsScissorEnabled, (), (), false, B, S) \
  X(PURE, void, GetScissorRect, (int out[4]), (out), void(), S, S) \
  /* Textures, texture environments and combiners */ \
  X(PURE, TextureCombinersHandle, CreateTextureCombiners, (int count, const TexEnvBinding* stages, const PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular), (count, stages, props, hasVertexColorOrLighting, usesAddSpecular), nullptr, S, S) \
  X(PURE, void, DeleteTextureCombiners, (TextureCombinersHandle& combiners), (combiners), void(), S, S) \
  X(PURE, void, SetTextureCombiners, (TextureCombinersHandle combiners, const PropertySheet* props), (combiners, props), void(), N, S) \
  X(PURE, void, SetTexture, (int unit, TextureID texture, int dimension), (unit, texture, dimension), void(), N, S) \
  X(PURE, void, SetTextureParams, (TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace), (texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace), void(), N, S) \
  X(PURE, void, SetTextureBias, (int unit, float mipBias), (unit, mipBias), void(), N, S) \
  X(PURE, void, SetTextureTransform, (int unit, int dimension, int texGen, bool identity, const float matrix[16]), (unit, dimension, texGen, identity, matrix), void(), N, S) \
  /* GPU programs */ \
  X(PURE, void, SetGpuProgramParameters, (const MaterialPropertyBlock& block), (block), void(), N, S) \
  X(BASE, GpuProgram*, CreateGpuProgram, (SubProgram& owner, const EngineString& source, ShaderErrors& errors), (owner, source, errors), nullptr, B, S) \
  X(PURE, void, SetShaders, (const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props), (vertex, fragment, props), void(), N, S) \
  X(DEFAULT, bool, IsShaderActive, (int stage), (stage), false, B, S) \
  X(PURE, void, DestroySubProgram, (SubProgram* subProgram), (subProgram), void(), S, S) \
  /* Lights and fog */ \
  X(PURE, void, DisableLights, (int startIndex), (startIndex), void(), N, S) \
  X(PURE, void, SetLight, (int index, const GfxVertexLight& light), (index, light), void(), N, S) \
  X(PURE, void, SetAmbient, (const float color[4]), (color), void(), N, S) \
  X(PURE, void, EnableFog, (const GfxFogParams& fog), (fog), void(), N, A) \
  X(BASE, void, EnableFogFromProperties, (int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end, const ShaderFloatValue& density, const ShaderVectorValue& color, const PropertySheet* props), (fogMode, start, end, density, color, props), void(), B, S) \
  X(PURE, void, DisableFog, (), (), void(), N, A) \
  /* Buffers, skinning and batching */ \
  X(PURE, VBO*, CreateVBO, (), (), nullptr, S, S) \
  X(BASE, void, DeleteVBO, (VBO* vbo), (vbo), void(), B, S) \
  X(PURE, DynamicVBO&, GetDynamicVBO, (), (), void(), S, S) \
  X(BASE, void, BeginSkinning, (int jobCount), (jobCount), void(), B, S) \
  X(BASE, bool, QueueSkinningJob, (SkinMeshInfo& info, VBO* destination), (info, destination), false, B, S) \
  X(BASE, void, EndSkinning, (), (), void(), B, S) \
  X(BASE, void, BeginStaticBatching, (const ChannelAssignments& channels, bool strips), (channels, strips), void(), B, S) \
  X(BASE, void, StaticBatchMesh, (int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount), (firstVertex, vertexCount, indices, firstIndexByte, indexCount), void(), B, S) \
  X(BASE, int, EndStaticBatching, (VBO& vbo, const Matrix4x4f& world, int transformType, uint32_t extra0, uint32_t extra1, uint32_t extra2), (vbo, world, transformType, extra0, extra1, extra2), 0, B, S) \
  X(BASE, bool, BeginBatch, (const ChannelAssignments& channels, uint32_t channelMask, int maxVertices, int maxIndices, bool strips), (channels, channelMask, maxVertices, maxIndices, strips), false, B, S) \
  X(BASE, int, AppendMeshToBatch, (const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount), (world, mesh, firstVertex, vertexCount, indices, firstIndexByte, indexCount), 0, B, S) \
  X(BASE, int, EndBatch, (int transformType, uint32_t drawArgument), (transformType, drawArgument), 0, B, S) \
  /* Render targets */ \
  X(PURE, RenderSurfaceHandle, CreateRenderColorSurface, (TextureID texture, int width, int height, int colorFormat, uint32_t createFlags), (texture, width, height, colorFormat, createFlags), nullptr, N, S) \
  X(PURE, RenderSurfaceHandle, CreateRenderDepthSurface, (TextureID texture, int width, int height, int depthFormat, uint32_t createFlags), (texture, width, height, depthFormat, createFlags), nullptr, N, S) \
  X(PURE, void, DestroyRenderSurface, (RenderSurfaceHandle& surface), (surface), void(), N, S) \
  X(BASE, void, SetRenderTargetsWithFlags, (int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip, uint32_t flags), (count, colors, depth, faceAndMip, flags), void(), B, S) \
  X(PURE, bool, SetRenderTargets, (int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip), (count, colors, depth, faceAndMip), false, N, S) \
  X(DEFAULT, void, DiscardContents, (RenderSurfaceHandle& surface), (surface), void(), B, S) \
  X(DEFAULT, void, ResolveDepthIntoTexture, (TextureID depthTexture), (depthTexture), void(), B, S) \
  X(PURE, RenderSurfaceHandle, GetActiveRenderColorSurface, (int index), (index), nullptr, N, S) \
  X(PURE, RenderSurfaceHandle, GetActiveRenderDepthSurface, (), (), nullptr, N, S) \
  X(BASE, bool, IsTextureSizeSupported, (int width, int height), (width, height), false, B, S) \
  X(DEFAULT, void, SetRenderSurfaceFlags, (RenderSurfaceHandle surface, int flags, int keepMask), (surface, flags, keepMask), void(), B, S) \
  /* Texture data */ \
  X(BASE, TextureID, CreateTextureID, (), (), 0, B, N) \
  X(DEFAULT, void, FreeTextureID, (TextureID texture), (texture), void(), B, N) \
  X(PURE, void, UploadTexture2D, (TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount, uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace), (texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace), void(), N, S) \
  X(PURE, void, UploadTextureSubData2D, (TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format, int colorSpace), (texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace), void(), N, S) \
  X(PURE, void, UploadTextureCube, (TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount, uint8_t uploadFlags, int colorSpace), (texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace), void(), N, S) \
  X(PURE, void, UploadTexture3D, (TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount, uint8_t uploadFlags), (texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags), void(), N, S) \
  X(PURE, void, DeleteTexture, (TextureID texture), (texture), void(), N, S) \
  /* Frames, presentation and device loss */ \
  X(BASE, void, EnsureFrameBegun, (bool noWait), (noWait), void(), B, S) \
  X(PURE, void, BeginFrame, (), (), void(), N, A) \
  X(PURE, void, EndFrame, (), (), void(), N, A) \
  X(PURE, bool, IsReadyToBeginFrame, (), (), false, N, S) \
  X(PURE, void, PresentFrame, (), (), void(), N, A) \
  X(PURE, bool, IsValidState, (), (), true, N, S) \
  X(DEFAULT, bool, HandleInvalidState, (), (), true, B, S) \
  X(DEFAULT, void, ResetDynamicResources, (), (), void(), B, S) \
  X(PURE, void, FinishRendering, (), (), void(), N, S) \
  /* Fences and thread ownership */ \
  X(DEFAULT, uint32_t, InsertCPUFence, (), (), 0, B, A) \
  X(DEFAULT, uint32_t, GetNextCPUFence, (), (), 0, B, A) \
  X(DEFAULT, void, WaitOnCPUFence, (uint32_t fence), (fence), void(), B, A) \
  X(DEFAULT, void, AcquireThreadOwnership, (), (), void(), B, A) \
  X(DEFAULT, void, ReleaseThreadOwnership, (), (), void(), B, A) \
  /* Immediate mode */ \
  X(PURE, void, ImmediateVertex, (float x, float y, float z), (x, y, z), void(), N, A) \
  X(PURE, void, ImmediateNormal, (float x, float y, float z), (x, y, z), void(), N, A) \
  X(PURE, void, ImmediateColor, (float r, float g, float b, float a), (r, g, b, a), void(), N, A) \
  X(PURE, void, ImmediateTexCoordAll, (float x, float y, float z), (x, y, z), void(), N, A) \
  X(PURE, void, ImmediateTexCoord, (int unit, float x, float y, float z), (unit, x, y, z), void(), N, A) \
  X(PURE, void, ImmediateBegin, (int primitiveType), (primitiveType), void(), N, A) \
  X(PURE, void, ImmediateEnd, (), (), void(), N, A) \
  /* Command recording */ \
  X(DEFAULT, bool, BeginRecording, (int flags), (flags), false, B, S) \
  X(DEFAULT, bool, EndRecording, (GfxCommandList** outList), (outList), false, B, S) \
  /* Reading the frame back */ \
  X(PURE, bool, CaptureScreenshot, (int left, int bottom, int width, int height, uint8_t* rgba32), (left, bottom, width, height, rgba32), true, N, S) \
  X(PURE, bool, ReadbackImage, (ImageView& image, int left, int bottom, int width, int height, int destX, int destY), (image, left, bottom, width, height, destX, destY), true, N, S) \
  X(PURE, void, GrabIntoRenderTexture, (RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height), (color, depth, x, y, width, height), void(), N, S) \
  /* Draw hook and fixed-function emulation queries */ \
  X(PURE, void, BeforeDrawCall, (bool immediateMode), (immediateMode), void(), N, A) \
  X(DEFAULT, void, ReservedOperation, (), (), void(), B, N) \
  X(PURE, bool, IsPositionRequiredForTexGen, (), (), false, N, S) \
  X(PURE, bool, IsPositionRequiredForTexGenUnit, (int unit), (unit), false, N, S) \
  X(PURE, bool, IsNormalRequiredForTexGen, (), (), false, N, S) \
  X(PURE, bool, IsNormalRequiredForTexGenUnit, (int unit), (unit), false, N, S) \
  X(DEFAULT, void, ActivateGraphicsContext, (GraphicsContextHandle* context), (context), void(), B, S) \
  /* Statistics */ \
  X(BASE, void, ResetFrameStats, (), (), void(), B, A) \
  X(BASE, void, BeginFrameStats, (), (), void(), B, A) \
  X(BASE, void, EndFrameStats, (), (), void(), B, A) \
  X(BASE, void, SaveStats, (), (), void(), B, S) \
  X(BASE, void, RestoreStats, (), (), void(), B, S) \
  X(DEFAULT, void, CopyStatsFromRenderThread, (), (), void(), B, A) \
  /* Target height, default formats, native access, plug-ins */ \
  X(DEFAULT, int, GetCurrentTargetHeight, (), (), 0, B, S) \
  X(DEFAULT, void, SetCurrentTargetHeight, (int height), (height), void(), B, S) \
  X(DEFAULT, void, SetBackBufferHeight, (int height), (height), void(), B, S) \
  X(DEFAULT, int, GetDefaultRTFormat, (), (), 0, B, S) \
  X(DEFAULT, int, GetDefaultHDRRTFormat, (), (), 2, B, S) \
  X(DEFAULT, void*, GetNativeDevicePointer, (), (), nullptr, B, S) \
  X(BASE, void, IssuePluginEvent, (int eventID), (eventID), void(), B, A)

// The extension of the back ends that can run behind the threaded client (after the
// operations above). Every back end has the first; the base answers neutrally.
#define GFX_DEVICE_THREADED_EXTENSION(X) \
  X(DEFAULT, void, AfterCreateOnOwnerThread, (), (), void(), B, S) \
  X(DEFAULT, bool, IsCombineModeSupported, (uint32_t combineMode), (combineMode), true, B, S) \
  X(DEFAULT, void, SetTextureCombinersOnRenderThread, (TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors), (combiners, stages, stageColors), void(), B, S) \
  X(DEFAULT, void, SetShadersOnRenderThread, (const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues), (vertex, fragment, vertexValues, fragmentValues), void(), B, S) \
  X(DEFAULT, void, MakeFogProgramVariant, (SubProgram& program, int fogMode), (program, fogMode), void(), B, S)

// Takes the same eight parameters as any X, because the lists pass eight fields per row; a new
// column must be added here and in every other macro handed to them. All fields are discarded
// here, so counting needs none of the types the rows name. Declaring is stricter: a DEFAULT row
// puts its neutral answer after return, where void() is valid only for a void operation. The rows
// that return references also carry void(), which works because they are PURE, where the
// declaration ignores that field, and marked S, so the null device has its own body for them.
#define GFX_DEVICE_COUNT_OPERATION(kind, ret, name, params, args, neutral, null, client) +1
// The enumerators are compile-time constants with no storage, so they can be used in the assertion
// below or as array bounds. They are worked out from the lists themselves and follow a row being
// added or removed without being edited.
enum
{
  // Each row contributes +1, so the expansion reads 1 +1 +1 and so on: 134 rows and the leading 1
  // give 135. The leading 1 is needed because the destructor is declared by hand in the class and
  // has no row. The section comments inside the list become blanks before macros are expanded and
  // add nothing to the sum.
  kGfxDeviceOperationCount = 1 GFX_DEVICE_OPERATIONS(GFX_DEVICE_COUNT_OPERATION),   // with the destructor
  // Starts from 0 because the destructor is already in the other total; the five rows give 0 +1 +1
  // +1 +1 +1 = 5. The explicit 0 also keeps the initializer a valid expression if the list ever
  // becomes empty. The extension is counted apart from the main operations, so a row moved from
  // one list to the other changes both totals.
  kGfxDeviceExtensionCount = 0 GFX_DEVICE_THREADED_EXTENSION(GFX_DEVICE_COUNT_OPERATION)
};
#undef GFX_DEVICE_COUNT_OPERATION
// Stops the build when a row is added to or removed from either list until the number here is
// changed too, which makes a change to the device interface a deliberate step. For example, one
// more row in the main list gives 136 and fails the first comparison, while the second still
// holds. Only totals are compared: swapping two rows, renaming one or changing its parameters
// leaves both numbers as they are, so the fixed order has to be kept by whoever edits the lists.
static_assert(kGfxDeviceOperationCount == 135 && kGfxDeviceExtensionCount == 5);
