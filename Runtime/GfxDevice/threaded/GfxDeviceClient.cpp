/*
 * Routes rendering calls one of two ways: as commands written into a stream, or straight to the
 * real device when WritesCommands() is false. The stream is level 0, the ring handed to the
 * worker, or level 1, a growable buffer that EndRecording turns into a GfxCommandList. State that
 * callers read back, such as matrices, viewport and active surfaces, is mirrored here before the
 * route is chosen, so those getters need no round trip. Objects are handed out as client records
 * whose device field holds the real object. Calls that need an answer use WriteAndWait, and
 * AcquireThreadOwnership moves the real device to the calling thread.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ClientVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/Utilities/LogAssert.h"

// Sets up the mirrors and streams without a device: m_Real stays null until AdoptRealDevice, so
// calls that reach it must wait until then. The writer starts on level 0 whether or not a ring
// gets created there.
GfxDeviceClient::GfxDeviceClient(bool threaded)
  : m_Worker(nullptr),
    m_Real(nullptr),
    m_Threaded(threaded),
    m_WritesCommands(threaded),
    m_RecordingDepth(0),
    m_PlayWhenDone(false),
    m_CurrentLevel(&m_Levels[0]),
    m_Writer(m_Levels[0].stream),
    m_DynamicVBO(nullptr),
    m_MatrixDirty(3),
    m_InvertProjection(false),
    m_SRGBWrite(false),
    m_Viewport{0, 0, 0, 0},
    m_Scissor{0, 0, 0, 0},
    m_ScissorEnabled(-1),
    m_ActiveColor{nullptr, nullptr, nullptr, nullptr},
    m_ActiveDepth(nullptr),
    m_CurrentTargetHeight(0),
    m_BackBufferHeight(0),
    m_OwnershipCount(0),
    m_FenceCount(0),
    m_DeviceFrameFlag(false),
    m_InsideFrame(false),
    m_FrameSlotTaken(false)
{
  // An unthreaded client gets neither ring nor client-side dynamic VBO. Level 1 is created in both
  // modes, because a recording can be made without a worker thread.
  if (threaded)
  {
    m_Levels[0].stream.Create(StreamRingBuffer::kModeThreaded, kGfxCommandRingSize);
    m_DynamicVBO = new ClientDynamicVBO(*this);
  }
  m_Levels[1].stream.Create(StreamRingBuffer::kModeGrowable, 0);
  m_World.ResetToIdentity();
  m_View.ResetToIdentity();
  m_Projection.ResetToIdentity();
  m_DeviceProjection.ResetToIdentity();
  m_WorldView.ResetToIdentity();
  // Comes after the ring has been created, since its address is handed over here. An unthreaded
  // client passes null instead.
  m_Worker = new GfxDeviceWorker(4, threaded ? &m_Levels[0].stream : nullptr);
}

// Teardown runs in a fixed order: ownership goes back, the worker is told to quit, the worker is
// deleted, and after that the streams and state records go. Queued commands hold raw pointers to
// those records, so freeing them earlier would leave the worker reading dead memory.
GfxDeviceClient::~GfxDeviceClient()
{
  // Nested acquisitions are undone one by one; with a count of 2 the first call lowers it to 1 and
  // the second hands the device back. The loop ends for an unthreaded client as well, because
  // AcquireThreadOwnership does not raise the count there.
  while (m_OwnershipCount > 0)
    ReleaseThreadOwnership();
  // m_Real is still null when creation failed and the half-built client is being deleted; there is
  // then no device to shut down through the ring.
  if (m_Threaded && m_Real != nullptr && m_Worker->IsRunning())
  {
    m_Writer.SetStream(m_Levels[0].stream);
    WriteAndWait<kGfxCmd_Quit>();
  }
  delete m_DynamicVBO;
  m_DynamicVBO = nullptr;
  // The worker joins its thread and destroys the real device.
  delete m_Worker;
  m_Worker = nullptr;
  m_Real = nullptr;
  for (RecordingCommandStream& level : m_Levels)
  {
    level.patches.Clear();
    level.stream.Destroy();
  }
  for (auto& entry : m_RasterStates) delete entry.second;
  for (auto& entry : m_StencilStates) delete entry.second;
  for (auto& entry : m_DepthStates) delete entry.second;
  for (auto& entry : m_BlendStates) delete entry.second;
}

// Copies the device's fixed traits and its starting height so that later answers come from
// members. Both creation functions call it before AcquireThreadOwnership, which dereferences
// m_Real.
void GfxDeviceClient::AdoptRealDevice(GfxDevice* device)
{
  m_Real = device;
  m_Renderer = device->GetRenderer();
  m_UsesOpenGLConventions = device->UsesOpenGLConventions();
  m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
  m_MaxBufferedFrames = device->GetMaxBufferedFrames();
  m_DeviceFrameFlag = device->IsReadyToBeginFrame();
  // Both heights start out equal. MirrorRenderTargets later returns to m_BackBufferHeight whenever
  // colour slot 0 is empty.
  m_CurrentTargetHeight = m_BackBufferHeight = device->GetCurrentTargetHeight();
}

// Sends one command and blocks until the worker answers. The writer is moved to the ring for the
// write and put back afterwards, so a request made during a recording does not end up in the list.
// Because the caller stays blocked, the values may hold addresses of its locals, as
// CreateGpuProgram does with its result.
template<unsigned Id, class... Values> void GfxDeviceClient::WriteAndWait(const Values&... values)
{
  // One replying command at a time, always through the ring.
  StreamRingBuffer& current = m_Writer.GetStream();
  m_Writer.SetStream(m_Levels[0].stream);
  GfxWriteCommand<Id>(m_Writer, values...);
  static_assert((GfxCommandSpec<Id>::kFlags & kGfxCmd_P) != 0, "a replying command is published");
  m_Worker->WaitForReply();
  m_Writer.SetStream(current);
}

// Level 0 is the ring and level 1 the recording. The level pointer and the writer have to move
// together: patches and shader flags go to m_CurrentLevel while bytes go to the writer's stream,
// and patch offsets are meaningful just for that same stream.
void GfxDeviceClient::SetCurrentLevel(int level)
{
  m_CurrentLevel = &m_Levels[level];
  m_Writer.SetStream(m_CurrentLevel->stream);
}

// Replaces the three per-stage flags that IsShaderActive reads, for the current level alone. The
// other level keeps its own set, so recording and ring can disagree without harm.
void GfxDeviceClient::SetShaderActivitySummary(const uint8_t summary[3])
{
  std::memcpy(m_CurrentLevel->shaderActivity, summary, 3);
}

// ---------------------------------------------------------------- state

void GfxDeviceClient::InvalidateState()
{
  m_World.ResetToIdentity();
  m_View.ResetToIdentity();
  m_Projection.ResetToIdentity();
  m_DeviceProjection.ResetToIdentity();
  m_WorldView.ResetToIdentity();
  // Sets both dirty bits, so the next GetWorldViewMatrix multiplies again instead of returning a
  // stale product.
  m_MatrixDirty = 3;
  // A negative mode marks the fog state as unknown. SetShaders maps it to 0 before it picks a fog
  // variant.
  m_FogParams.mode = -1;
  m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  // The pattern used by most calls below: without command writing, the real device does the work
  // at once and the function returns; otherwise the same arguments become a command. Mirrors are
  // updated above this test so that they hold on both routes.
  if (!WritesCommands())
    return m_Real->InvalidateState();
  Write<kGfxCmd_InvalidateState>();
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
  m_MaxBufferedFrames = frames;
  if (!WritesCommands())
    return m_Real->SetMaxBufferedFrames(frames);
  Write<kGfxCmd_SetMaxBufferedFrames>(int32_t(frames));
}

void GfxDeviceClient::ResetTextureCombinerCache()
{
  if (!WritesCommands())
    return m_Real->ResetTextureCombinerCache();
  Write<kGfxCmd_ResetTextureCombinerCache>();
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  if (!WritesCommands())
    return m_Real->Clear(clearFlags, color, depth, stencil);
  // The command is executed after this function returns, so the colour is copied into the block
  // instead of being referred to by pointer. On this route color must point at readable floats.
  GfxClearBlock b;
  b.flags = clearFlags;
  std::memcpy(b.color, color, sizeof(b.color));
  b.depth = depth;
  b.stencil = stencil;
  Write<kGfxCmd_Clear>(b);
}

// The flag is used by SetProjectionMatrix when it derives m_DeviceProjection. Changing it does not
// touch the matrix already mirrored, so set it before the projection it is meant for.
void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
  m_InvertProjection = invert;
  if (!WritesCommands())
    return m_Real->SetInvertProjectionMatrix(invert);
  Write<kGfxCmd_SetInvertProjectionMatrix>(invert);
}

bool GfxDeviceClient::GetInvertProjectionMatrix() { return m_InvertProjection; }

namespace
{
// One record per distinct description; only a new one is created on the device.
template<class Description, class Record, class Cache, class Create>
Record* FindOrCreateState(Cache& cache, const Description& description, bool& created, Create create)
{
  auto found = cache.find(description);
  if (found != cache.end())
  {
    created = false;
    return found->second;
  }
  Record* record = new Record();
  record->description = description;
  cache.emplace(description, record);
  created = true;
  // The record is in the cache before the device object is asked for. On the command route the
  // caller gets its handle with device not yet set by this thread, which is why the setters queue
  // the record and not record->device.
  create(record);
  return record;
}
}

// The returned handle is the address of a ClientBlendState, not a device object, and has to come
// back through RecordOf. Two calls with equal descriptions return the same pointer and issue one
// creation. Records live until the client is destroyed, so a handle needs no release.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
  bool created;
  ClientBlendState* record = FindOrCreateState<GfxBlendState, ClientBlendState>(m_BlendStates, state, created, [&](ClientBlendState* r) {
    if (WritesCommands())
      Write<kGfxCmd_CreateBlendState>(r);
    else
      r->device = m_Real->CreateBlendState(state);
  });
  return reinterpret_cast<DeviceBlendState*>(record);
}

// Follows the same scheme as CreateBlendState with its own cache; the stencil and raster versions
// below do too. On the direct route the device field is filled before the handle is returned.
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
  bool created;
  ClientDepthState* record = FindOrCreateState<GfxDepthState, ClientDepthState>(m_DepthStates, state, created, [&](ClientDepthState* r) {
    if (WritesCommands())
      Write<kGfxCmd_CreateDepthState>(r);
    else
      r->device = m_Real->CreateDepthState(state);
  });
  return reinterpret_cast<DeviceDepthState*>(record);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
  bool created;
  ClientStencilState* record =
    FindOrCreateState<GfxStencilState, ClientStencilState>(m_StencilStates, state, created, [&](ClientStencilState* r) {
      if (WritesCommands())
        Write<kGfxCmd_CreateStencilState>(r);
      else
        r->device = m_Real->CreateStencilState(state);
    });
  return reinterpret_cast<DeviceStencilState*>(record);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
  bool created;
  ClientRasterState* record =
    FindOrCreateState<GfxRasterState, ClientRasterState>(m_RasterStates, state, created, [&](ClientRasterState* r) {
      if (WritesCommands())
        Write<kGfxCmd_CreateRasterState>(r);
      else
        r->device = m_Real->CreateRasterState(state);
    });
  return reinterpret_cast<DeviceRasterState*>(record);
}

namespace
{
// Undoes the cast made by the Create functions above, so the handle must come from this client. A
// null handle stays null, and the const is dropped because commands carry plain record pointers.
template<class Record, class Handle> Record* RecordOf(const Handle* handle) { return reinterpret_cast<Record*>(const_cast<Handle*>(handle)); }
}

// On the direct route record->device is read now; on the command route the record itself is
// queued, because its device object may not exist yet. A null state is passed on as a null device
// state.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
  ClientBlendState* record = RecordOf<ClientBlendState>(state);
  if (!WritesCommands())
    return m_Real->SetBlendState(record != nullptr ? record->device : nullptr, alphaRef);
  Write<kGfxCmd_SetBlendState>(record, alphaRef);
}

// Outside a recording, or when alphaRef is a plain number with property ID -1, the resolved value
// goes through SetBlendState. While recording a named property, the value is written and its place
// in the stream is remembered so that a later play can refresh it.
void GfxDeviceClient::SetBlendStateFromProperties(const DeviceBlendState* state, const ShaderFloatValue& alphaRef, const PropertySheet* props)
{
  const float value = alphaRef.Resolve(props);
  if (m_RecordingDepth > 0 && alphaRef.propertyID != -1)
  {
    // The alpha reference is the last word of the command: patched before each play.
    int source = kPropertyNotFound;
    const float* where = nullptr;
    if (props != nullptr)
      props->GetFloat(alphaRef.propertyID, &source, &where);
    Write<kGfxCmd_SetBlendState>(RecordOf<ClientBlendState>(state), value);
    // Values found in the sheet itself stay as recorded; global, built-in and missing ones may
    // differ by the next play and get a patch. With no sheet, source keeps its not-found start
    // value, so a patch is added with a null address. The offset points at the float just written:
    // a position of 120 after the write gives 116.
    if (source == kPropertyFromGlobal || source == kPropertyFromBuiltin || source == kPropertyNotFound)
      m_CurrentLevel->patches.floats.push_back(
        PropertyPatch{alphaRef.propertyID, source == kPropertyNotFound ? nullptr : where, int32_t(m_Writer.GetPosition() - 4)});
    return;
  }
  SetBlendState(state, value);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
  ClientRasterState* record = RecordOf<ClientRasterState>(state);
  if (!WritesCommands())
    return m_Real->SetRasterState(record != nullptr ? record->device : nullptr);
  Write<kGfxCmd_SetRasterState>(record);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
  ClientDepthState* record = RecordOf<ClientDepthState>(state);
  if (!WritesCommands())
    return m_Real->SetDepthState(record != nullptr ? record->device : nullptr);
  Write<kGfxCmd_SetDepthState>(record);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  ClientStencilState* record = RecordOf<ClientStencilState>(state);
  if (!WritesCommands())
    return m_Real->SetStencilState(record != nullptr ? record->device : nullptr, stencilRef);
  Write<kGfxCmd_SetStencilState>(record, int32_t(stencilRef));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
  m_SRGBWrite = enable;
  if (!WritesCommands())
    return m_Real->SetSRGBWrite(enable);
  Write<kGfxCmd_SetSRGBWrite>(enable);
}

bool GfxDeviceClient::GetSRGBWrite() { return m_SRGBWrite; }

void GfxDeviceClient::SetUserBackfaceMode(bool flip)
{
  if (!WritesCommands())
    return m_Real->SetUserBackfaceMode(flip);
  Write<kGfxCmd_SetUserBackfaceMode>(flip);
}

// ---------------------------------------------------------------- transforms

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  // Bit 1 stands for a changed world matrix. SetViewMatrix sets both bits, since it changes both
  // matrices.
  m_MatrixDirty |= 1;
  if (!WritesCommands())
    return m_Real->SetWorldMatrix(matrix);
  Write<kGfxCmd_SetWorldMatrix>(matrix);
}

// Setting the view also resets the world matrix to identity, so the view must be set first. After
// SetWorldMatrix(W) and then SetViewMatrix(V), GetWorldViewMatrix yields V alone; W has to be set
// again.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_View = matrix;
  m_World.ResetToIdentity();
  m_MatrixDirty |= 3;
  if (!WritesCommands())
    return m_Real->SetViewMatrix(matrix);
  Write<kGfxCmd_SetViewMatrix>(matrix);
}

// Keeps two forms: m_Projection exactly as passed, and m_DeviceProjection adjusted for the
// device's conventions and the invert flag. The unadjusted matrix is what gets forwarded, on
// either route.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix, bool flag)
{
  m_Projection = matrix;
  m_DeviceProjection = matrix;
  MakeGPUProjectionMatrix(m_DeviceProjection, m_UsesOpenGLConventions, m_InvertProjection);
  if (!WritesCommands())
    return m_Real->SetProjectionMatrix(matrix, flag);
  Write<kGfxCmd_SetProjectionMatrix>(matrix, flag);
}

// Multiplies lazily: a run of matrix changes costs nothing until somebody asks, and repeated
// questions reuse m_WorldView until a setter marks it dirty again.
void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out)
{
  if ((m_MatrixDirty & 3) != 0)
  {
    Matrix4x4fProduct(m_View, m_World, m_WorldView);
    m_MatrixDirty &= ~3;
  }
  out = m_WorldView;
}

const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() { return m_World; }
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() { return m_View; }
const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() { return m_Projection; }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() { return m_DeviceProjection; }

void GfxDeviceClient::SetInverseScale(float scale)
{
  GfxDevice::SetInverseScale(scale);
  if (!WritesCommands())
    return m_Real->SetInverseScale(scale);
  Write<kGfxCmd_SetInverseScale>(scale);
}

void GfxDeviceClient::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  if (!WritesCommands())
    return m_Real->SetNormalizationMode(normalization, oddNegativeScale);
  Write<kGfxCmd_SetNormalizationMode>(GfxNormalizationBlock{normalization, oddNegativeScale ? 1u : 0u});
}

// ---------------------------------------------------------------- fixed-function lighting and colour

void GfxDeviceClient::SetFixedFunctionLighting(bool lighting, bool separateSpecular, int colorMaterial)
{
  if (!WritesCommands())
    return m_Real->SetFixedFunctionLighting(lighting, separateSpecular, colorMaterial);
  GfxLightingBlock b = {};
  b.lighting = lighting ? 1 : 0;
  b.separateSpecular = separateSpecular ? 1 : 0;
  b.colorMaterial = colorMaterial;
  Write<kGfxCmd_SetFixedFunctionLighting>(b);
}

void GfxDeviceClient::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                                               float shininess)
{
  if (!WritesCommands())
    return m_Real->SetFixedFunctionMaterial(ambient, diffuse, specular, emission, shininess);
  // SetMaterialFromProperties depends on this block being the last thing written and on its
  // layout: the four vectors at byte offsets 0, 16, 32 and 48, and shininess at 64. Changing the
  // fields means changing those offsets too.
  GfxMaterialBlock b;
  std::memcpy(b.ambient, ambient, 16);
  std::memcpy(b.diffuse, diffuse, 16);
  std::memcpy(b.specular, specular, 16);
  std::memcpy(b.emission, emission, 16);
  b.shininess = shininess;
  Write<kGfxCmd_SetFixedFunctionMaterial>(b);
}

namespace
{
// Tells which recorded values need refreshing before a play. A value from the property sheet is
// not among them and keeps what it had at recording time.
bool IsPatchedSource(int source) { return source == kPropertyFromGlobal || source == kPropertyFromBuiltin || source == kPropertyNotFound; }

// Patch entries of a vector value written at offset: the whole vector, or each
// component that names a property.
void AddVectorPatches(PropertyPatchLists& patches, const ShaderVectorValue& value, const PropertySheet* props, int32_t offset)
{
  // A property ID on the vector itself covers all four components, so one vector patch is enough
  // and the per-component IDs are not looked at.
  if (value.propertyID != -1)
  {
    int source = kPropertyFromSheet;
    const Vector4f* where = nullptr;
    // Without a sheet the value is the global one, looked up by name at each play.
    if (props != nullptr)
      props->GetVector(value.propertyID, &source, &where);
    else
      source = kPropertyNotFound;
    if (IsPatchedSource(source))
      patches.vectors.push_back(PropertyPatch{value.propertyID, source == kPropertyNotFound ? nullptr : where, offset});
    return;
  }
  // Components can be bound one at a time, each with its own float patch four bytes after the
  // previous one. For a vector at offset 200 whose third component names a property, the patch
  // lands at 200 + 4 * 2 = 208; constant components need none, as their value is already in the
  // stream.
  for (int i = 0; i < 4; ++i)
  {
    const ShaderFloatValue& c = value.components[i];
    if (c.propertyID == -1)
      continue;
    int source = kPropertyFromSheet;
    const float* where = nullptr;
    if (props != nullptr)
      props->GetFloat(c.propertyID, &source, &where);
    else
      source = kPropertyNotFound;
    if (IsPatchedSource(source))
      patches.floats.push_back(PropertyPatch{c.propertyID, source == kPropertyNotFound ? nullptr : where, offset + 4 * i});
  }
}

// The single-float counterpart of AddVectorPatches. The offset must be that of a float already
// written to the recording, because a patch stores just the place and where the new value comes
// from.
void AddFloatPatch(PropertyPatchLists& patches, const ShaderFloatValue& value, const PropertySheet* props, int32_t offset)
{
  if (value.propertyID == -1)
    return;
  int source = kPropertyFromSheet;
  const float* where = nullptr;
  if (props != nullptr)
    props->GetFloat(value.propertyID, &source, &where);
  else
    source = kPropertyNotFound;
  if (IsPatchedSource(source))
    patches.floats.push_back(PropertyPatch{value.propertyID, source == kPropertyNotFound ? nullptr : where, offset});
}
}

void GfxDeviceClient::SetMaterialFromProperties(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse, const ShaderVectorValue& specular,
                                                const ShaderVectorValue& emission, const ShaderFloatValue& shininess, const PropertySheet* props)
{
  // Patches matter just for lists that are replayed, so outside a recording the base version does
  // the whole job.
  if (m_RecordingDepth == 0)
    return GfxDevice::SetMaterialFromProperties(ambient, diffuse, specular, emission, shininess, props);
  Vector4f a = ambient.Resolve(props), d = diffuse.Resolve(props), s = specular.Resolve(props), e = emission.Resolve(props);
  SetFixedFunctionMaterial(&a.x, &d.x, &s.x, &e.x, shininess.Resolve(props));
  // Measured after the write, by stepping back over the block that SetFixedFunctionMaterial has
  // just put at the end of the stream. If the block starts at 100, specular is patched at 132 and
  // shininess at 164. Nothing may be written between that call and this line.
  const int32_t block = int32_t(m_Writer.GetPosition() - sizeof(GfxMaterialBlock));
  PropertyPatchLists& patches = m_CurrentLevel->patches;
  AddVectorPatches(patches, ambient, props, block);
  AddVectorPatches(patches, diffuse, props, block + 16);
  AddVectorPatches(patches, specular, props, block + 32);
  AddVectorPatches(patches, emission, props, block + 48);
  AddFloatPatch(patches, shininess, props, block + 64);
}

void GfxDeviceClient::SetColor(const float color[4])
{
  if (!WritesCommands())
    return m_Real->SetColor(color);
  GfxColorBlock b;
  std::memcpy(b.rgba, color, 16);
  Write<kGfxCmd_SetColor>(b);
}

void GfxDeviceClient::SetColorFromProperty(const ShaderVectorValue& color, const PropertySheet* props)
{
  if (m_RecordingDepth == 0)
    return GfxDevice::SetColorFromProperty(color, props);
  // The recorded colour is the value at this moment. The patch added below points at the last 16
  // bytes written, which are the four floats: with the position at 96, the vector starts at 80.
  Vector4f c = color.Resolve(props);
  SetColor(&c.x);
  AddVectorPatches(m_CurrentLevel->patches, color, props, int32_t(m_Writer.GetPosition() - 16));
}

// ---------------------------------------------------------------- viewport and scissor

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
  m_Viewport[0] = x;
  m_Viewport[1] = y;
  m_Viewport[2] = width;
  m_Viewport[3] = height;
  if (!WritesCommands())
    return m_Real->SetViewport(x, y, width, height);
  Write<kGfxCmd_SetViewport>(GfxRectBlock{x, y, width, height});
}

// Answers with the last rectangle set on this client, even if the worker has not reached that
// command yet.
void GfxDeviceClient::GetViewport(int out[4]) { std::memcpy(out, m_Viewport, sizeof(m_Viewport)); }

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
  m_Scissor[0] = x;
  m_Scissor[1] = y;
  m_Scissor[2] = width;
  m_Scissor[3] = height;
  // m_ScissorEnabled has three states: -1 until the first call, then 1 or 0. IsScissorEnabled
  // compares with 1, so the initial state reads as disabled.
  m_ScissorEnabled = 1;
  if (!WritesCommands())
    return m_Real->SetScissorRect(x, y, width, height);
  Write<kGfxCmd_SetScissorRect>(GfxRectBlock{x, y, width, height});
}

void GfxDeviceClient::DisableScissor()
{
  m_ScissorEnabled = 0;
  if (!WritesCommands())
    return m_Real->DisableScissor();
  Write<kGfxCmd_DisableScissor>();
}

bool GfxDeviceClient::IsScissorEnabled() { return m_ScissorEnabled == 1; }
void GfxDeviceClient::GetScissorRect(int out[4]) { std::memcpy(out, m_Scissor, sizeof(m_Scissor)); }

// ---------------------------------------------------------------- textures and combiners

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
  // Refused here, before any command, when the device could not take the stages.
  if (count < 0 || count > gGraphicsCaps.maxTexUnits || (count > 0 && stages == nullptr))
    return nullptr;
  // Each stage must use a combine mode the device supports and a texture dimension its unit can
  // take. The first failure returns null while nothing has been allocated yet, so there is nothing
  // to undo. A count of 0 is accepted and yields a record with null stages.
  for (int i = 0; i < count; ++i)
  {
    if (!m_Real->IsCombineModeSupported(stages[i].colorCombiner))
      return nullptr;
    int dimension = kTexDim2D, texGen = kTexGenDisabled;
    stages[i].GetDimensionAndTexGen(props, dimension, texGen);
    if (!IsTexEnvDimensionSupported(i, dimension))
      return nullptr;
  }
  ClientTextureCombiners* record = new ClientTextureCombiners();
  // The worker builds from copies: the pass may go before the command is executed.
  TexEnvBinding* copies = count > 0 ? new TexEnvBinding[size_t(count)] : nullptr;
  for (int i = 0; i < count; ++i)
    copies[i] = stages[i];
  // From here the record owns the copies, and FreeClientTextureCombiners releases both together.
  // SetTextureCombiners also reads the stages from it later, so they have to last as long as the
  // record.
  record->stages = copies;
  record->stageCount = count;
  if (WritesCommands())
  {
    // A list holding device object creation cannot be replayed.
    MarkRecordingFailed();
    GfxCombinersCreateBlock b = {};
    b.stageCount = count;
    b.firstFlag = hasVertexColorOrLighting ? 1 : 0;
    b.secondFlag = usesAddSpecular ? 1 : 0;
    Write<kGfxCmd_CreateTextureCombiners>(record, b);
  }
  else
  {
    // Passes the record's copies and not the caller's array, so the stages given to the device
    // live until the record is freed.
    record->device = m_Real->CreateTextureCombiners(count, copies, props, hasVertexColorOrLighting, usesAddSpecular);
  }
  return reinterpret_cast<TextureCombinersHandle>(record);
}

// Frees the record and the stage copies it owns; null stages are fine for delete[]. On the command
// route this thread must not call it, because the queued delete command still points at the
// record.
void FreeClientTextureCombiners(ClientTextureCombiners* record)
{
  delete[] record->stages;
  delete record;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
  ClientTextureCombiners* record = reinterpret_cast<ClientTextureCombiners*>(combiners);
  // The caller's handle is cleared first, so it ends up null on each path, and a second delete
  // through the same variable does nothing.
  combiners = nullptr;
  if (record == nullptr)
    return;
  if (WritesCommands())
    return Write<kGfxCmd_DeleteTextureCombiners>(record);
  if (record->device != nullptr)
    m_Real->DeleteTextureCombiners(record->device);
  FreeClientTextureCombiners(record);
}

// On the command route the texture state of each stage is worked out on this thread and sent as
// two arrays, one of stage data and one of constant colours. While recording, stages whose texture
// or matrix may change before a replay are also collected as patches.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props)
{
  ClientTextureCombiners* record = reinterpret_cast<ClientTextureCombiners*>(combiners);
  if (record == nullptr)
    return;
  if (!WritesCommands())
    return m_Real->SetTextureCombiners(record->device, props);
  const uint32_t count = uint32_t(record->stageCount);
  // A null sheet falls back to the global properties for the texture lookup, so sheet can be used
  // below without a test.
  const PropertySheet& sheet = props != nullptr ? *props : GetGlobalProperties();
  const bool recording = m_RecordingDepth > 0;
  dynamic_array<TexEnvDeviceData> stages(kMemRenderer);
  dynamic_array<Vector4f> colors(kMemRenderer);
  dynamic_array<TexturePatch> patches(kMemRenderer);
  stages.resize_initialized(count);
  colors.resize_initialized(count);
  for (uint32_t i = 0; i < count; ++i)
  {
    const TexEnvBinding& stage = record->stages[i];
    int source = kPropertyNone;
    TexEnv* env = sheet.GetTexEnvWithSource(stage.textureName, kTexDimAny, &source);
    // Must come before PrepareDeviceData and the matrixPropertyID test below, so that both see the
    // matrix name this stage asks for. A name of -1 leaves the texture's own setting alone.
    if (stage.matrixName != -1)
      env->SetMatrixPropertyID(stage.matrixName);
    const int dimension = env->GetDimension();
    env->PrepareDeviceData(int(i), props, stages[i]);
    colors[i] = stage.constantColor.Resolve(props);
    if (!recording)
      continue;
    // A texture that no source supplied makes the recording fail, which EndRecording reports by
    // returning false and no list.
    if (source == kPropertyNotFound)
      MarkRecordingFailed();
    const bool sharedTexture = source == kPropertyFromGlobal || source == kPropertyFromBuiltin;
    // A patch is needed if the texture itself may be swapped, being global or built-in, or if a
    // matrix property drives it. In the second case alone kRefreshHead stays off, so the texture
    // from the sheet is kept and the matrix is what gets refreshed.
    if (sharedTexture || env->matrixPropertyID != -1)
    {
      uint32_t flags = TexturePatch::kRefreshMatrix;
      if (sharedTexture)
        flags |= TexturePatch::kRefreshHead;
      if (stage.matrixName != -1)
        flags |= TexturePatch::kHasMatrixName;
      // The offset within the stage block is filled in once the block is written.
      patches.push_back(TexturePatch{stage.textureName, stage.matrixName, env, dimension, int32_t(i * sizeof(TexEnvDeviceData)), flags});
    }
  }
  Write<kGfxCmd_SetTextureCombiners>(record, GfxBytes{stages.data(), count * uint32_t(sizeof(TexEnvDeviceData))},
                                     GfxBytes{colors.data(), count * uint32_t(sizeof(Vector4f))});
  if (!recording)
    return;
  // A recording never wraps and both blocks are 4-aligned after an 8-byte pointer,
  // so the stage block ends where the colour block begins.
  const int32_t stageBlock = int32_t(m_Writer.GetPosition()) - int32_t(count * (sizeof(TexEnvDeviceData) + sizeof(Vector4f)));
  for (TexturePatch& patch : patches)
  {
    // Turns an offset within the stage block into one within the recording. Say TexEnvDeviceData
    // took 96 bytes and two stages ended at position 1000: the block starts at 1000 - 2 * (96 +
    // 16) = 776, so a patch for stage 1 moves from 96 to 872.
    patch.offset += stageBlock;
    m_CurrentLevel->patches.textures.push_back(patch);
  }
}

void GfxDeviceClient::SetTexture(int unit, TextureID texture, int dimension)
{
  if (!WritesCommands())
    return m_Real->SetTexture(unit, texture, dimension);
  Write<kGfxCmd_SetTexture>(GfxSetTextureBlock{unit, texture, dimension});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace)
{
  if (!WritesCommands())
    return m_Real->SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace);
  Write<kGfxCmd_SetTextureParams>(GfxTextureParamsBlock{texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap ? 1u : 0u, colorSpace});
}

void GfxDeviceClient::SetTextureBias(int unit, float mipBias)
{
  if (!WritesCommands())
    return m_Real->SetTextureBias(unit, mipBias);
  Write<kGfxCmd_SetTextureBias>(GfxTextureBiasBlock{unit, mipBias});
}

void GfxDeviceClient::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
  if (!WritesCommands())
    return m_Real->SetTextureTransform(unit, dimension, texGen, identity, matrix);
  GfxTextureTransformBlock b = {};
  b.unit = unit;
  b.dimension = dimension;
  b.texGen = texGen;
  b.identity = identity ? 1 : 0;
  std::memcpy(b.matrix, matrix, sizeof(b.matrix));
  Write<kGfxCmd_SetTextureTransform>(b);
}

// ---------------------------------------------------------------- GPU programs

void GfxDeviceClient::SetGpuProgramParameters(const MaterialPropertyBlock& block)
{
  if (!WritesCommands())
    return m_Real->SetGpuProgramParameters(block);
  // The two counts travel ahead of the arrays so that the reader knows how long each is. The
  // buffer size is counted in 4-byte values: 12 values make 48 bytes.
  const uint32_t entries = uint32_t(block.GetProperties().size());
  const uint32_t values = uint32_t(block.GetBufferSize());
  Write<kGfxCmd_SetGpuProgramParameters>(GfxParameterCountsBlock{entries, values},
                                         GfxBytes{block.GetProperties().data(), entries * uint32_t(sizeof(MaterialPropertyBlock::Property))},
                                         GfxBytes{block.GetBuffer(), values * 4u});
}

// Needs its answer at once, so it asks RingWrites() rather than WritesCommands() and waits for the
// reply. The block carries addresses of the caller's arguments and of the local result, which stay
// valid because this thread is blocked until the worker has answered.
GpuProgram* GfxDeviceClient::CreateGpuProgram(SubProgram& owner, const EngineString& source, ShaderErrors& errors)
{
  if (!RingWrites())
    return m_Real->CreateGpuProgram(owner, source, errors);
  GpuProgram* result = nullptr;
  WriteAndWait<kGfxCmd_CreateGpuProgram>(GfxCreateProgramBlock{AddressOf(&owner), AddressOf(source.c_str()), AddressOf(&errors), AddressOf(&result)});
  return result;
}

// Returns after the variant has been made, on either route. SetShaders relies on this, because
// right afterwards it reads the parameter list that goes with the variant.
void GfxDeviceClient::RequestFogProgramVariant(SubProgram& program, int fogMode)
{
  if (!RingWrites())
    return m_Real->MakeFogProgramVariant(program, fogMode);
  WriteAndWait<kGfxCmd_MakeFogProgramVariant>(GfxFogVariantBlock{AddressOf(&program), fogMode, 0});
}

// Picks each program's parameter list for the current fog mode, updates the activity flags of the
// level, then writes one command followed by the constant values of both programs. Fog must
// therefore be set before the shaders, since the mode in m_FogParams decides which list is used.
void GfxDeviceClient::SetShaders(const SubProgram* vertex, const SubProgram* fragment, const PropertySheet* props)
{
  const int fog = m_FogParams.mode < 0 ? 0 : m_FogParams.mode;
  RecordingCommandStream& level = *m_CurrentLevel;
  // Stages 1 and 2 are worked out afresh from the two programs, so passing null for both leaves
  // them inactive. Entry 0 is not touched.
  level.shaderActivity[1] = level.shaderActivity[2] = 0;
  // The values are written from the list of the fog variant the device will bind, so
  // the variant is made first (the device fills its list).
  auto listFor = [&](const SubProgram* program) -> GpuProgramParamList& {
    // The const is dropped because making a fog variant and sorting the list both change the
    // sub-program, although the caller passes it as const.
    SubProgram& sub = const_cast<SubProgram&>(*program);
    if (sub.GetGpuProgram() != nullptr && sub.GetGpuProgram()->NeedsFogVariant(fog))
      RequestFogProgramVariant(sub, fog);
    return sub.GetParamsForFog(fog).EnsureSorted();
  };
  GpuProgramParamList* lists[2] = {nullptr, nullptr};
  int32_t vertexSize = 0, fragmentSize = 0;
  if (vertex != nullptr)
  {
    lists[0] = &listFor(vertex);
    vertexSize = lists[0]->GetValueBufferSize();
    const GpuProgram* program = vertex->GetGpuProgram();
    const int kind = program != nullptr ? program->m_Kind : GpuProgram::kKindVertex;
    // A program of kind kKindPair serves both stages, so it switches on stage 2 as well, even with
    // no fragment program passed. A sub-program without a GPU program is counted as the plain
    // vertex kind.
    level.shaderActivity[1] = kind == GpuProgram::kKindVertex || kind == GpuProgram::kKindPair;
    level.shaderActivity[2] = kind == GpuProgram::kKindPair;
  }
  if (fragment != nullptr)
  {
    lists[1] = &listFor(fragment);
    fragmentSize = lists[1]->GetValueBufferSize();
    const GpuProgram* program = fragment->GetGpuProgram();
    const int kind = program != nullptr ? program->m_Kind : GpuProgram::kKindFragment;
    // Keeps a stage 2 flag that a vertex-side pair has already set and adds the fragment program's
    // own claim.
    level.shaderActivity[2] = level.shaderActivity[2] || kind == GpuProgram::kKindFragment || kind == GpuProgram::kKindPair;
  }
  level.shadersSet = true;
  if (!WritesCommands())
    return m_Real->SetShaders(vertex, fragment, props);

  // The two sizes in the block tell the reader how many value bytes follow. The byte ranges here
  // are empty because the values are produced straight into the stream below instead of being
  // copied from a buffer.
  Write<kGfxCmd_SetShaders>(GfxSetShadersBlock{AddressOf(vertex), AddressOf(fragment), vertexSize, fragmentSize}, GfxBytes{nullptr, 0},
                            GfxBytes{nullptr, 0});
  // The values are written in place after the block; while recording, the ones that
  // may change between plays are listed by their offset in the recording.
  const bool recording = m_RecordingDepth > 0;
  const uint8_t* base = recording ? static_cast<const uint8_t*>(level.stream.GetBufferData()) : nullptr;
  auto writeValues = [&](GpuProgramParamList* list, int32_t size) {
    if (list == nullptr || size <= 0)
      return;
    uint8_t* values = static_cast<uint8_t*>(m_Writer.GetBlock(uint32_t(size), 1));
    if (values == nullptr)
      return;
    // Zeroed first, so that constants the list does not fill have a defined value and not
    // leftovers from the stream's memory.
    std::memset(values, 0, size_t(size));
    // Growth may move a recording: offsets are taken against the buffer after it.
    base = recording ? static_cast<const uint8_t*>(level.stream.GetBufferData()) : nullptr;
    list->WriteValues(props, values, base, recording ? &level.patches : nullptr, recording ? &level.failed : nullptr);
  };
  // The order must match the block: vertex values first, then fragment values. A missing program
  // has size 0 and adds no bytes.
  writeValues(lists[0], vertexSize);
  writeValues(lists[1], fragmentSize);
}

// Answers for the current level, so during a recording it describes the shaders set in the list. A
// stage outside 0 to 2 is inactive.
bool GfxDeviceClient::IsShaderActive(int stage)
{
  return stage >= 0 && stage < 3 && m_CurrentLevel->shaderActivity[stage] != 0;
}

void GfxDeviceClient::DestroySubProgram(SubProgram* subProgram)
{
  if (!WritesCommands())
    return m_Real->DestroySubProgram(subProgram);
  Write<kGfxCmd_DestroySubProgram>(subProgram);
}

// ---------------------------------------------------------------- lights and fog

void GfxDeviceClient::DisableLights(int startIndex)
{
  for (int i = startIndex < 0 ? 0 : startIndex; i < 4; ++i)
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + i, Vector4f(0, 0, 0, 0));
  if (!WritesCommands())
    return m_Real->DisableLights(startIndex);
  Write<kGfxCmd_DisableLights>(int32_t(startIndex));
}

void GfxDeviceClient::SetLight(int index, const GfxVertexLight& light)
{
  // Light positions are stored in view space using m_View, so the view matrix has to be set before
  // the lights. An index outside 0 to 3 leaves the built-in values alone but is still forwarded.
  if (index >= 0 && index < 4)
  {
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightColor0 + index, light.color);
    Vector4f position;
    if (light.type == 1)
    {
      // Type 1 is stored as a negated vector with w = 0, the other types as a point with w = 1.
      // With an identity view, a type 1 light holding (0, -1, 0) is stored as (0, 1, 0, 0).
      const Vector3f d = m_View.MultiplyVector3(Vector3f(-light.position.x, -light.position.y, -light.position.z));
      position = Vector4f(d.x, d.y, d.z, 0.0f);
    }
    else
    {
      const Vector3f p = m_View.MultiplyPoint3(Vector3f(light.position.x, light.position.y, light.position.z));
      position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightPosition0 + index, position);
    m_BuiltinParamValues.SetVectorParam(kBuiltinVectorLightAtten0 + index,
                                        Vector4f(1.0f, 0.0f, light.quadraticAttenuation, 0.0f));
  }
  if (!WritesCommands())
    return m_Real->SetLight(index, light);
  Write<kGfxCmd_SetLight>(int32_t(index), light);
}

void GfxDeviceClient::SetAmbient(const float color[4])
{
  // Set before every forward draw: the name is looked up once.
  static const int ambientIndex = BuiltinVector("glstate_lightmodel_ambient");
  // A negative index is taken as the name not being found; the built-in value is then skipped
  // while the device still gets the colour.
  if (ambientIndex >= 0)
    m_BuiltinParamValues.SetVectorParam(ambientIndex, Vector4f(color[0], color[1], color[2], color[3]));
  if (!WritesCommands())
    return m_Real->SetAmbient(color);
  GfxColorBlock b;
  std::memcpy(b.rgba, color, 16);
  Write<kGfxCmd_SetAmbient>(b);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
  // Mirrored before the route is chosen because SetShaders takes the fog mode from here on both
  // routes.
  m_FogParams = fog;
  if (!WritesCommands())
    return m_Real->EnableFog(fog);
  Write<kGfxCmd_EnableFog>(fog);
  // While recording, fogEndState holds the offset of the last fog parameters in the stream, or
  // kFogEndStateDisabled after DisableFog. EnableFogFromProperties reads this offset right after
  // the write.
  if (m_RecordingDepth > 0)
    m_CurrentLevel->fogEndState = int32_t(m_Writer.GetPosition() - sizeof(GfxFogParams));
}

void GfxDeviceClient::EnableFogFromProperties(int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end, const ShaderFloatValue& density,
                                              const ShaderVectorValue& color, const PropertySheet* props)
{
  if (m_RecordingDepth == 0)
    return GfxDevice::EnableFogFromProperties(fogMode, start, end, density, color, props);
  GfxDevice::EnableFogFromProperties(fogMode, start, end, density, color, props);
  // Depends on the base call above having ended in EnableFog, which left the block's offset here.
  // The patches assume the mode at 0, colour at 4, start at 20, end at 24 and density at 28: a
  // block at 300 has its colour patched at 304 and its density at 328.
  const int32_t block = m_CurrentLevel->fogEndState;
  PropertyPatchLists& patches = m_CurrentLevel->patches;
  AddVectorPatches(patches, color, props, block + 4);
  AddFloatPatch(patches, start, props, block + 20);
  AddFloatPatch(patches, end, props, block + 24);
  AddFloatPatch(patches, density, props, block + 28);
}

void GfxDeviceClient::DisableFog()
{
  m_FogParams.mode = kFogDisabled;
  if (!WritesCommands())
    return m_Real->DisableFog();
  Write<kGfxCmd_DisableFog>();
  if (m_RecordingDepth > 0)
    m_CurrentLevel->fogEndState = kFogEndStateDisabled;
}

// ---------------------------------------------------------------- buffers, skinning and batching

VBO* GfxDeviceClient::CreateVBO()
{
  VBO* vbo = new ClientVBO(*this);
  RegisterVBO(*vbo);
  return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo) { GfxDevice::DeleteVBO(vbo); }

// The client's own buffer is used just when it exists and commands are being written. An
// unthreaded client has none, so it gets the real device's buffer even while recording.
DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
  if (m_DynamicVBO != nullptr && WritesCommands())
    return *m_DynamicVBO;
  return m_Real->GetDynamicVBO();
}

// Skinning and batching go by whether commands are written, not by the threaded
// flag: while this thread owns the device the worker must not touch it.
void GfxDeviceClient::BeginSkinning(int jobCount)
{
  // m_Threaded is tested as well because an unthreaded client also writes commands while
  // recording, yet has no worker to do the skinning; the base version then works on this thread.
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::BeginSkinning(jobCount);
  Write<kGfxCmd_BeginSkinning>(int32_t(jobCount));
  GfxDevice::BeginSkinning(jobCount);
}

bool GfxDeviceClient::QueueSkinningJob(SkinMeshInfo& info, VBO* destination)
{
  // A job with an output pointer of its own, or without a destination VBO, stays on the base
  // route. The command names its target by the VBO's cell, so it cannot describe such a job.
  if (!WritesCommands() || !m_Threaded || info.outVertices != nullptr || destination == nullptr)
    return GfxDevice::QueueSkinningJob(info, destination);
  Write<kGfxCmd_QueueSkinningJob>(info, static_cast<ClientVBO*>(destination)->GetCell());
  info.cachedPose = nullptr;   // the worker's copy owns the bone matrices now
  return true;
}

void GfxDeviceClient::EndSkinning()
{
  if (WritesCommands() && m_Threaded)
    Write<kGfxCmd_EndSkinning>();
  GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssignments& channels, bool strips)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::BeginStaticBatching(channels, strips);
  Write<kGfxCmd_BeginStaticBatching>(GfxStaticBatchBeginBlock{channels, strips ? 1u : 0u});
}

void GfxDeviceClient::StaticBatchMesh(int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
  Write<kGfxCmd_StaticBatchMesh>(GfxStaticBatchMeshBlock{firstVertex, vertexCount, indices, firstIndexByte, indexCount});
}

int GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& world, int transformType, uint32_t extra0, uint32_t extra1, uint32_t extra2)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::EndStaticBatching(vbo, world, transformType, extra0, extra1, extra2);
  GfxStaticBatchEndBlock b = {};
  b.cell = AddressOf(static_cast<ClientVBO&>(vbo).GetCell());
  std::memcpy(b.world, world.m_Data, sizeof(b.world));
  b.transformType = transformType;
  b.extra0 = extra0;
  b.extra1 = extra1;
  b.extra2 = extra2;
  Write<kGfxCmd_EndStaticBatching>(b);
  // The worker has not built the batch yet, so there is no real result to give; on this route 0
  // says nothing about how much was drawn.
  return 0;
}

bool GfxDeviceClient::BeginBatch(const ChannelAssignments& channels, uint32_t channelMask, int maxVertices, int maxIndices, bool strips)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::BeginBatch(channels, channelMask, maxVertices, maxIndices, strips);
  GfxBatchBeginBlock b = {};
  b.channels = channels;
  b.channelMask = channelMask;
  b.maxVertices = maxVertices;
  b.maxIndices = maxIndices;
  b.strips = strips ? 1 : 0;
  Write<kGfxCmd_BeginBatch>(b);
  // Reports success before the worker has started the batch, so on this route a caller cannot
  // learn of a refusal here.
  return true;
}

int GfxDeviceClient::AppendMeshToBatch(const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex, int vertexCount,
                                       const IndexBufferData& indices, int firstIndexByte, int indexCount)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::AppendMeshToBatch(world, mesh, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
  GfxBatchAppendBlock b;
  std::memcpy(b.world, world.m_Data, sizeof(b.world));
  b.mesh = mesh;
  b.firstVertex = firstVertex;
  b.vertexCount = vertexCount;
  b.indices = indices;
  b.firstIndexByte = firstIndexByte;
  b.indexCount = indexCount;
  Write<kGfxCmd_AppendMeshToBatch>(b);
  // Claims that the whole mesh was taken, since the worker has yet to run the append. A caller
  // adding up results therefore counts what was asked for, not what was done.
  return vertexCount;
}

int GfxDeviceClient::EndBatch(int transformType, uint32_t drawArgument)
{
  if (!WritesCommands() || !m_Threaded)
    return GfxDevice::EndBatch(transformType, drawArgument);
  Write<kGfxCmd_EndBatch>(GfxBatchEndBlock{transformType, 0, drawArgument});
  return 0;
}

// ---------------------------------------------------------------- render targets

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags)
{
  ClientRenderSurface* record = new ClientRenderSurface();
  // Size is kept in the record because MirrorRenderTargets takes the current target height from
  // it, which works even while the device surface has still to be created.
  record->width = uint32_t(width);
  record->height = uint32_t(height);
  if (WritesCommands())
    Write<kGfxCmd_CreateRenderColorSurface>(record, GfxSurfaceCreateBlock{texture, width, height, colorFormat, createFlags});
  else
    record->device = m_Real->CreateRenderColorSurface(texture, width, height, colorFormat, createFlags);
  return AsSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t createFlags)
{
  ClientRenderSurface* record = new ClientRenderSurface();
  record->width = uint32_t(width);
  record->height = uint32_t(height);
  if (WritesCommands())
    Write<kGfxCmd_CreateRenderDepthSurface>(record, GfxSurfaceCreateBlock{texture, width, height, depthFormat, createFlags});
  else
    record->device = m_Real->CreateRenderDepthSurface(texture, width, height, depthFormat, createFlags);
  return AsSurfaceHandle(record);
}

// Also drops the surface from the mirrored active targets; otherwise the getters would return the
// address of a freed record. On the command route the record is not deleted here, because the
// queued command still refers to it.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
  ClientRenderSurface* record = AsSurfaceRecord(surface);
  surface = nullptr;
  if (record == nullptr)
    return;
  for (ClientRenderSurface*& active : m_ActiveColor)
    if (active == record)
      active = nullptr;
  if (m_ActiveDepth == record)
    m_ActiveDepth = nullptr;
  if (WritesCommands())
    return Write<kGfxCmd_DestroyRenderSurface>(record);
  if (record->device != nullptr)
    m_Real->DestroyRenderSurface(record->device);
  delete record;
}

// Updates the mirrored targets and returns the block for the command, so that both describe the
// same set. Slots from count up to 3 become null, which removes targets left over from an earlier
// call with a larger count.
GfxRenderTargetsBlock GfxDeviceClient::MirrorRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  GfxRenderTargetsBlock b = {};
  for (int i = 0; i < 4; ++i)
  {
    m_ActiveColor[i] = i < count && colors != nullptr ? AsSurfaceRecord(colors[i]) : nullptr;
    b.colors[i] = AddressOf(m_ActiveColor[i]);
  }
  m_ActiveDepth = AsSurfaceRecord(depth);
  b.depth = AddressOf(m_ActiveDepth);
  m_ActiveRenderSurface = count > 0 && colors != nullptr ? colors[0] : nullptr;
  b.count = count;
  b.faceAndMip = faceAndMip;
  // Height follows colour slot 0: a 512-high surface there gives 512, while an empty slot, as with
  // a count of 0, gives the back buffer height.
  m_CurrentTargetHeight = m_ActiveColor[0] != nullptr ? int(m_ActiveColor[0]->height) : m_BackBufferHeight;
  return b;
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip, uint32_t flags)
{
  const GfxRenderTargetsBlock b = MirrorRenderTargets(count, colors, depth, faceAndMip);
  if (WritesCommands())
    return Write<kGfxCmd_SetRenderTargetsWithFlags>(b, flags);
  // The real device does not know client records, so each one is swapped for the device's own
  // handle. MirrorRenderTargets must have run first, because the translation starts from
  // m_ActiveColor.
  RenderSurfaceHandle real[4];
  for (int i = 0; i < 4; ++i)
    real[i] = DeviceSurfaceOf(m_ActiveColor[i]);
  m_Real->SetRenderTargetsWithFlags(count, real, DeviceSurfaceOf(m_ActiveDepth), faceAndMip, flags);
}

bool GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  const GfxRenderTargetsBlock b = MirrorRenderTargets(count, colors, depth, faceAndMip);
  if (WritesCommands())
  {
    Write<kGfxCmd_SetRenderTargets>(b);
    // The worker sets the targets later, so true here means queued, not done; on the direct route
    // the device's own result is returned.
    return true;
  }
  RenderSurfaceHandle real[4];
  for (int i = 0; i < 4; ++i)
    real[i] = DeviceSurfaceOf(m_ActiveColor[i]);
  return m_Real->SetRenderTargets(count, real, DeviceSurfaceOf(m_ActiveDepth), faceAndMip);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
  ClientRenderSurface* record = AsSurfaceRecord(surface);
  if (record == nullptr)
    return;
  if (WritesCommands())
    return Write<kGfxCmd_DiscardContents>(record);
  m_Real->DiscardContents(record->device);
}

void GfxDeviceClient::ResolveDepthIntoTexture(TextureID depthTexture)
{
  if (!WritesCommands())
    return m_Real->ResolveDepthIntoTexture(depthTexture);
  Write<kGfxCmd_ResolveDepthIntoTexture>(depthTexture);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
  return index >= 0 && index < 4 ? AsSurfaceHandle(m_ActiveColor[index]) : nullptr;
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() { return AsSurfaceHandle(m_ActiveDepth); }
bool GfxDeviceClient::IsTextureSizeSupported(int width, int height) { return m_Real->IsTextureSizeSupported(width, height); }

void GfxDeviceClient::SetRenderSurfaceFlags(RenderSurfaceHandle surface, int flags, int keepMask)
{
  ClientRenderSurface* record = AsSurfaceRecord(surface);
  if (!WritesCommands())
    return m_Real->SetRenderSurfaceFlags(DeviceSurfaceOf(record), flags, keepMask);
  Write<kGfxCmd_SetRenderSurfaceFlags>(GfxSurfaceFlagsBlock{AddressOf(record), flags, keepMask});
}

// ---------------------------------------------------------------- texture data

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                                      int mipCount, uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace)
{
  if (!WritesCommands())
    return m_Real->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode,
                                   colorSpace);
  // An upload cannot be part of a replayable list, so an open recording is marked as failed. The
  // other upload functions do the same.
  MarkRecordingFailed();
  // Missing data or a size of zero or less becomes an empty byte range, and the block carries this
  // corrected size. With null data and a dataSize of 4096, both say 0, so the reader does not
  // expect bytes that were not written.
  const uint32_t size = data != nullptr && dataSize > 0 ? uint32_t(dataSize) : 0;
  Write<kGfxCmd_UploadTexture2D>(GfxUpload2DBlock{texture, dimension, int32_t(size), width, height, format, mipCount, uploadFlags, skipMipLevels,
                                                  usageMode, colorSpace},
                                 GfxBytes{data, size});
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height,
                                             int format, int colorSpace)
{
  if (!WritesCommands())
    return m_Real->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
  MarkRecordingFailed();
  const uint32_t size = data != nullptr && dataSize > 0 ? uint32_t(dataSize) : 0;
  Write<kGfxCmd_UploadTextureSubData2D>(GfxUploadSubBlock{texture, int32_t(size), mipLevel, x, y, width, height, format, colorSpace},
                                        GfxBytes{data, size});
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount,
                                        uint8_t uploadFlags, int colorSpace)
{
  if (!WritesCommands())
    return m_Real->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
  MarkRecordingFailed();
  const uint32_t bytes = data != nullptr && dataSize > 0 ? uint32_t(dataSize) : 0;
  Write<kGfxCmd_UploadTextureCube>(GfxUploadCubeBlock{texture, int32_t(bytes), faceDataSize, size, format, mipCount, uploadFlags, colorSpace},
                                   GfxBytes{data, bytes});
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                                      int mipCount, uint8_t uploadFlags)
{
  if (!WritesCommands())
    return m_Real->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
  MarkRecordingFailed();
  const uint32_t size = data != nullptr && dataSize > 0 ? uint32_t(dataSize) : 0;
  Write<kGfxCmd_UploadTexture3D>(GfxUpload3DBlock{texture, int32_t(size), width, height, depth, format, mipCount, uploadFlags}, GfxBytes{data, size});
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
  if (!WritesCommands())
    return m_Real->DeleteTexture(texture);
  Write<kGfxCmd_DeleteTexture>(texture);
}

// ---------------------------------------------------------------- frames

void GfxDeviceClient::EnsureFrameBegun(bool noWait)
{
  m_InsideFrame = true;
  if (!WritesCommands())
    return m_Real->BeginFrame();
  // At most one frame ahead of the worker: the slot comes back with its frame end.
  m_FrameSlotTaken = !noWait && m_RecordingDepth == 0;
  // The wait comes before BeginFrame is written, so the client is held back at the start of a
  // frame. With noWait, or during a recording, no slot is taken.
  if (m_FrameSlotTaken)
    m_Worker->WaitForFrameSlot();
  Write<kGfxCmd_BeginFrame>();
}

void GfxDeviceClient::BeginFrame() { EnsureFrameBegun(false); }

void GfxDeviceClient::EndFrame()
{
  m_InsideFrame = false;
  if (!WritesCommands())
    return m_Real->EndFrame();
  // Tells the worker whether this frame took a slot, so that one is given back just for frames
  // that did. Returning one that was not taken would let the client run further ahead than
  // intended.
  Write<kGfxCmd_EndFrame>(m_FrameSlotTaken ? 1u : 0u);
  m_FrameSlotTaken = false;
}

// Uses the flag copied by AdoptRealDevice together with the mirrored frame state, so the device is
// not asked again.
bool GfxDeviceClient::IsReadyToBeginFrame() { return m_DeviceFrameFlag && !m_InsideFrame; }

void GfxDeviceClient::PresentFrame()
{
  if (!WritesCommands())
    return m_Real->PresentFrame();
  Write<kGfxCmd_PresentFrame>();
}

bool GfxDeviceClient::IsValidState() { return m_Real->IsValidState(); }

bool GfxDeviceClient::HandleInvalidState()
{
  if (IsValidState())
    return true;
  ReleaseVBODeviceResources();
  RecreateGfxResources(kRecreateReleaseRenderTextures);
  // The handover command is read after the release commands already in the ring, and the call
  // waits for its reply. By the time the device is reset, those commands have been executed.
  AcquireThreadOwnership();
  const bool frameWasOpen = m_InsideFrame;
  // An open frame is closed before the reset and opened again just if the reset worked. After a
  // failure m_InsideFrame stays false. Ownership is held meanwhile, so unless a recording is open
  // both calls go straight to the device.
  if (frameWasOpen)
    EndFrame();
  const bool result = m_Real->HandleInvalidState();
  if (result && frameWasOpen)
    BeginFrame();
  ReleaseThreadOwnership();
  return result;
}

void GfxDeviceClient::ResetDynamicResources()
{
  ReleaseVBODeviceResources();
  m_Real->ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
  if (!RingWrites())
    return m_Real->FinishRendering();
  WriteAndWait<kGfxCmd_FinishRendering>();
}

// ---------------------------------------------------------------- fences and ownership

uint32_t GfxDeviceClient::InsertCPUFence()
{
  if (!m_Threaded)
    return 0;
  // While this thread owns the device nothing is queued: the last fence stands.
  if (!RingWrites())
    return m_FenceCount;
  // A fence marks a place in the ring, so the writer leaves any recording for this one command and
  // comes back afterwards. The number returned is the count after the increment: the first fence
  // is 1, and an unthreaded client gets 0.
  StreamRingBuffer& current = m_Writer.GetStream();
  m_Writer.SetStream(m_Levels[0].stream);
  Write<kGfxCmd_InsertCPUFence>();
  m_Writer.SetStream(current);
  return ++m_FenceCount;
}

// Predicts the number the next InsertCPUFence will hand out: after 7 fences it returns 8. Waiting
// on that number before the fence is inserted is refused by WaitOnCPUFence.
uint32_t GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCount + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
  if (!m_Threaded)
    return;
  // The signed difference rejects fences not inserted yet and survives wrap-around. With a count
  // of 7, fence 8 gives 1 and is refused, as its command is not in the ring and the wait might not
  // end. With the count wrapped to 1, fence 0xFFFFFFFF gives -2 and is accepted.
  if (int32_t(fence - m_FenceCount) > 0)
  {
    ErrorString("CPU fence is invalid or very old!");
    return;
  }
  m_Worker->WaitForCPUFence(fence);
}

// Lets the calling thread use the real device directly. Calls nest, and just the first one does
// the handover. An unthreaded client returns at once without counting, because it needs no
// handover.
void GfxDeviceClient::AcquireThreadOwnership()
{
  if (!m_Threaded || ++m_OwnershipCount != 1)
    return;
  if (m_Worker->IsRunning())
  {
    m_Writer.SetStream(m_Levels[0].stream);
    WriteAndWait<kGfxCmd_AcquireThreadOwnership>();
    m_Writer.SetStream(m_CurrentLevel->stream);
  }
  // Must follow the worker's reply above: until the worker has let go, two threads could be using
  // the device.
  m_Real->AcquireThreadOwnership();
  RecordRenderThreadId();
  // From here calls go directly to the device, unless a recording is open; its calls still belong
  // in the list.
  m_WritesCommands = m_RecordingDepth > 0;
}

// Reverses AcquireThreadOwnership at the outermost call; a release without a matching acquire is
// ignored. This thread lets go of the device before the worker is told to take it, and the wait
// ensures the worker has answered before further commands are queued.
void GfxDeviceClient::ReleaseThreadOwnership()
{
  if (!m_Threaded || m_OwnershipCount == 0 || --m_OwnershipCount > 0)
    return;
  m_Real->ReleaseThreadOwnership();
  m_WritesCommands = true;
  if (m_Worker->IsRunning())
    WriteAndWait<kGfxCmd_ReleaseThreadOwnership>();
}

// ---------------------------------------------------------------- immediate mode

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateVertex(x, y, z);
  Write<kGfxCmd_ImmediateVertex>(GfxVector3Block{x, y, z});
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateNormal(x, y, z);
  Write<kGfxCmd_ImmediateNormal>(GfxVector3Block{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
  if (!WritesCommands())
    return m_Real->ImmediateColor(r, g, b, a);
  Write<kGfxCmd_ImmediateColor>(GfxColorBlock{{r, g, b, a}});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateTexCoordAll(x, y, z);
  Write<kGfxCmd_ImmediateTexCoordAll>(GfxVector3Block{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateTexCoord(unit, x, y, z);
  Write<kGfxCmd_ImmediateTexCoord>(GfxTexCoordBlock{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(int primitiveType)
{
  if (!WritesCommands())
    return m_Real->ImmediateBegin(primitiveType);
  Write<kGfxCmd_ImmediateBegin>(int32_t(primitiveType));
}

void GfxDeviceClient::ImmediateEnd()
{
  if (!WritesCommands())
    return m_Real->ImmediateEnd();
  Write<kGfxCmd_ImmediateEnd>();
}

// ---------------------------------------------------------------- recording

bool GfxDeviceClient::BeginRecording(int flags)
{
  // One recording level beyond the ring: a nested begin is refused.
  if (m_RecordingDepth > 0)
    return false;
  const uint8_t* outer = m_Levels[0].shaderActivity;
  ++m_RecordingDepth;
  // Moves the writer to the growable stream, so what follows goes into the list and not to the
  // worker.
  SetCurrentLevel(1);
  // The recording starts with the shader flags of the ring level, so IsShaderActive gives a
  // sensible answer before the list sets shaders of its own. shadersSet then shows whether it did.
  std::memcpy(m_CurrentLevel->shaderActivity, outer, 3);
  m_CurrentLevel->shadersSet = false;
  m_PlayWhenDone = flags != 0;
  // Needed for an unthreaded client or while this thread owns the device, where the flag would
  // otherwise be false and calls would be executed instead of recorded.
  m_WritesCommands = true;
  return true;
}

// Closes the recording and turns it into a list. On success the list passes to the caller, or is
// released if no outList was given. A failed recording returns false and leaves *outList null.
bool GfxDeviceClient::EndRecording(GfxCommandList** outList)
{
  if (outList != nullptr)
    *outList = nullptr;
  if (m_RecordingDepth == 0)
    return false;
  RecordingCommandStream& level = *m_CurrentLevel;
  Write<kGfxCmd_EndCommandList>();
  // Read before ResetRecordingState, and the list is built before it too, since both depend on
  // what the level holds from this recording.
  const bool failed = level.failed;
  GfxCommandList* list = new GfxCommandList(level.stream.GetBufferData(), level.stream.GetUsedSize(), level);
  level.ResetRecordingState();
  --m_RecordingDepth;
  // Recomputed from the remaining conditions: an unthreaded client, or one whose thread owns the
  // device, goes back to direct calls, while a threaded client without ownership writes to the
  // ring again.
  m_WritesCommands = (m_Threaded && m_OwnershipCount == 0) || m_RecordingDepth != 0;
  SetCurrentLevel(m_RecordingDepth);
  // Played after the level has been switched back, so the commands go to the ring or the device
  // and not into the recording buffer. It happens before the failure test, so even a list that may
  // not be reused still produces its one rendering.
  if (m_PlayWhenDone)
    list->Play(*this);
  m_PlayWhenDone = false;
  if (failed)
  {
    list->Release();
    return false;
  }
  if (outList != nullptr)
    *outList = list;
  else
    list->Release();
  return true;
}

// ---------------------------------------------------------------- reading the frame back

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
  if (!RingWrites())
    return m_Real->CaptureScreenshot(left, bottom, width, height, rgba32);
  bool result = false;
  WriteAndWait<kGfxCmd_CaptureScreenshot>(GfxScreenshotBlock{left, bottom, width, height, AddressOf(rgba32), AddressOf(&result)});
  return result;
}

bool GfxDeviceClient::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  if (!RingWrites())
    return m_Real->ReadbackImage(image, left, bottom, width, height, destX, destY);
  bool result = false;
  // Image and result are passed by address and may be written by the worker, which works because
  // this thread stays blocked until the reply arrives.
  WriteAndWait<kGfxCmd_ReadbackImage>(GfxReadbackBlock{AddressOf(&image), left, bottom, width, height, destX, destY, AddressOf(&result)});
  return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height)
{
  if (!WritesCommands())
    return m_Real->GrabIntoRenderTexture(DeviceSurfaceOf(AsSurfaceRecord(color)), DeviceSurfaceOf(AsSurfaceRecord(depth)), x, y, width, height);
  Write<kGfxCmd_GrabIntoRenderTexture>(GfxGrabBlock{AddressOf(AsSurfaceRecord(color)), AddressOf(AsSurfaceRecord(depth)), x, y, width, height});
}

// Reports an error on the client; this step belongs to the real device, which does the drawing.
void GfxDeviceClient::BeforeDrawCall(bool)
{
  ErrorString("BeforeDrawCall should be called on real device");
}

bool GfxDeviceClient::IsPositionRequiredForTexGen() { return false; }
bool GfxDeviceClient::IsPositionRequiredForTexGenUnit(int) { return false; }
bool GfxDeviceClient::IsNormalRequiredForTexGen() { return false; }
bool GfxDeviceClient::IsNormalRequiredForTexGenUnit(int) { return false; }

void GfxDeviceClient::ActivateGraphicsContext(GraphicsContextHandle* context)
{
  if (!RingWrites())
    return m_Real->ActivateGraphicsContext(context);
  WriteAndWait<kGfxCmd_ActivateGraphicsContext>(context);
}

// ---------------------------------------------------------------- statistics

void GfxDeviceClient::ResetFrameStats()
{
  GfxDevice::ResetFrameStats();
  if (!WritesCommands())
    return m_Real->ResetFrameStats();
  Write<kGfxCmd_ResetFrameStats>();
}

void GfxDeviceClient::BeginFrameStats()
{
  GfxDevice::BeginFrameStats();
  if (!WritesCommands())
    return m_Real->BeginFrameStats();
  // Cleared at the start so that EndFrameStats subtracts just the waiting of this frame.
  m_Writer.GetStream().ResetWriteStallTime();
  Write<kGfxCmd_BeginFrameStats>();
}

void GfxDeviceClient::EndFrameStats()
{
  // Saved first, because the base call below ends the collecting. A frame with 12 ms of render
  // time and 3 ms of waiting for ring space is reported as 9 ms.
  const bool collecting = m_Stats.collecting;
  GfxDevice::EndFrameStats();
  if (!WritesCommands())
    return m_Real->EndFrameStats();
  // The seconds spent waiting for ring space are the worker's, not this frame's work.
  if (collecting)
    m_Stats.renderTime -= m_Writer.GetStream().GetWriteStallTime();
  Write<kGfxCmd_EndFrameStats>();
}

void GfxDeviceClient::SaveStats()
{
  GfxDevice::SaveStats();
  if (!WritesCommands())
    return m_Real->SaveStats();
  Write<kGfxCmd_SaveStats>();
}

void GfxDeviceClient::RestoreStats()
{
  GfxDevice::RestoreStats();
  if (!WritesCommands())
    return m_Real->RestoreStats();
  Write<kGfxCmd_RestoreStats>();
}

// Takes the counters from the worker while keeping the client's timer start, render time and
// collecting flag. It does not wait for fresh numbers: it reads the last snapshot and then asks
// for the next, so threaded results lag by one call.
void GfxDeviceClient::CopyStatsFromRenderThread()
{
  if (!m_Threaded)
  {
    m_Stats = m_Real->GetFrameStats();
    return;
  }
  // The snapshot the worker took at the previous call; the clock stays the client's.
  GfxFrameStats snapshot;
  m_Worker->CopyFrameStats(snapshot);
  const double timerStart = m_Stats.timerStart, renderTime = m_Stats.renderTime;
  const bool collecting = m_Stats.collecting;
  m_Stats = snapshot;
  m_Stats.timerStart = timerStart;
  m_Stats.renderTime = renderTime;
  m_Stats.collecting = collecting;
  // Requests the snapshot that the next call will read, through the ring even during a recording.
  // While the ring is not in use no request is made, and the next call may see the same numbers
  // again.
  if (RingWrites())
  {
    StreamRingBuffer& current = m_Writer.GetStream();
    m_Writer.SetStream(m_Levels[0].stream);
    Write<kGfxCmd_CopyStatsFromRenderThread>();
    m_Writer.SetStream(current);
  }
}

// ---------------------------------------------------------------- target height, formats, native access, plug-ins

int GfxDeviceClient::GetCurrentTargetHeight() { return m_CurrentTargetHeight; }
void GfxDeviceClient::SetCurrentTargetHeight(int height) { m_CurrentTargetHeight = height; }

// Sets both heights, so the new value counts right away and also later, when colour slot 0 is
// emptied. SetCurrentTargetHeight changes just the first and is overwritten by the next change of
// targets.
void GfxDeviceClient::SetBackBufferHeight(int height)
{
  m_CurrentTargetHeight = height;
  m_BackBufferHeight = height;
}

int GfxDeviceClient::GetDefaultRTFormat() { return m_Real->GetDefaultRTFormat(); }
int GfxDeviceClient::GetDefaultHDRRTFormat() { return m_Real->GetDefaultHDRRTFormat(); }

void* GfxDeviceClient::GetNativeDevicePointer()
{
  // The device is taken over for the duration of the query, so the worker is not using it
  // meanwhile. The pointer is returned after ownership has gone back; callers that use it must
  // arrange their own access.
  AcquireThreadOwnership();
  void* pointer = m_Real->GetNativeDevicePointer();
  ReleaseThreadOwnership();
  return pointer;
}

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
  if (!WritesCommands())
    return m_Real->IssuePluginEvent(eventID);
  Write<kGfxCmd_IssuePluginEvent>(int32_t(eventID));
}

// ---------------------------------------------------------------- creation

GfxDeviceClient* CreateGfxDeviceClientWith(GfxDevice* device, bool threaded)
{
  GfxDeviceClient* client = new GfxDeviceClient(threaded);
  GfxDevice* real = client->GetWorker().StartWithDevice(device, threaded);
  // The client still has a null m_Real here, so its destructor skips the quit command and just
  // frees what the constructor made.
  if (real == nullptr)
  {
    delete client;
    return nullptr;
  }
  // Adoption has to come first, because AcquireThreadOwnership calls into m_Real. The device's
  // follow-up step then runs on this thread while it owns the device.
  client->AdoptRealDevice(real);
  client->AcquireThreadOwnership();
  real->AfterCreateOnOwnerThread();
  client->ReleaseThreadOwnership();
  return client;
}

// Depending on flags, returns either a bare backend or a client wrapped around one. A client is
// handed out after its device has started and been adopted; if the start fails, the client is
// deleted and null is returned.
GfxDevice* CreateGfxDeviceClient(int kind, uint32_t flags)
{
  // The direct flag wins over the threaded one: the caller gets the backend itself, with no
  // client, worker or command stream in between.
  if (flags & kGfxCreateDirect)
    return CreateGfxBackend(kind, (flags & kGfxCreateReferenceRasterizer) != 0);
  const bool threaded = (flags & kGfxCreateThreaded) != 0;
  // A retry keeps quiet, so that repeated attempts do not print the message again.
  if ((flags & kGfxCreateRetry) == 0)
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
  GfxDeviceClient* client = new GfxDeviceClient(threaded);
  GfxDevice* real = client->GetWorker().Start(kind, threaded, (flags & kGfxCreateReferenceRasterizer) != 0);
  if (real == nullptr)
  {
    delete client;
    return nullptr;
  }
  client->AdoptRealDevice(real);
  client->AcquireThreadOwnership();
  real->AfterCreateOnOwnerThread();
  client->ReleaseThreadOwnership();
  return client;
}
