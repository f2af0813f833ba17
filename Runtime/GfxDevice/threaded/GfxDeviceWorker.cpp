/*
 * Replays recorded graphics commands on the real device, either on a worker thread or, when
 * started without one, on the thread that calls in. RunCommand reads a command id from m_Reader,
 * runs the matching Execute handler, then commits the consumed bytes and signals a reply if the
 * command's flags ask for it. RunLoop drives this for the main stream and RunCommandListNow for a
 * single list; OpenList and CloseList redirect the same reader into nested lists and back. Client
 * objects are passed as records or cells whose device pointer is filled in by a create command, so
 * creation has to precede use in the stream. The two semaphores, the fence counter and the locked
 * statistics snapshot carry results back to the client.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/FatalExit.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// A capacity of zero or less becomes 1, so there is room for at least one open list. Both arrays
// are sized from m_NestingCapacity, and members initialise in declaration order, so that member
// has to be declared ahead of them. The trailing () nulls the list slots, while the reader falls
// back to m_NoStream when no main stream is given. The frame semaphore starts at 1 so one frame
// can begin before any has ended; the reply semaphore starts at 0 so the first wait blocks until
// Reply.
GfxDeviceWorker::GfxDeviceWorker(int nestingCapacity, StreamRingBuffer* mainStream)
  : m_NestingCapacity(nestingCapacity > 0 ? nestingCapacity : 1),
    m_Thread(nullptr),
    m_DeviceKind(-1),
    m_Reference(false),
    m_CreatedDevice(nullptr),
    m_PreviousRealDevice(nullptr),
    m_MainStream(mainStream),
    m_Reader(mainStream != nullptr ? *mainStream : m_NoStream),
    m_ListDepth(0),
    m_ListStreams(new StreamRingBuffer[size_t(m_NestingCapacity)]),
    m_OpenLists(new GfxCommandList*[size_t(m_NestingCapacity)]()),
    m_Scratch(kMemRenderer),
    m_PendingSkins(kMemSkinning),
    m_PendingSkinTargets(kMemSkinning),
    m_SkinningGroup(-1),
    m_FrameSemaphore(1, 255),
    m_ReplySemaphore(0, 255),
    m_CPUFence(0),
    m_StatsSnapshot(),
    m_Device(nullptr),
    m_FrameOpened(false),
    m_Quit(false),
    m_Stopped(false)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
  // The thread is joined before anything else is torn down, because its loop uses the device, the
  // streams and the open lists. That loop ends once a Quit command, or an unknown one in a release
  // build, has set m_Quit.
  if (m_Thread != nullptr)
  {
    m_Thread->JoinAndClose(true);
    delete m_Thread;
    m_Thread = nullptr;
  }
  if (m_Device != nullptr)
  {
    // The destroying thread renders from now on; the process-wide real device goes
    // back to what it was before this worker made its own.
    RecordRenderThreadId();
    if (GetRealGfxDevicePointer() == m_Device)
      SetRealGfxDevice(m_PreviousRealDevice);
    // The worker owns its device in both modes, including one handed to StartWithDevice, so the
    // caller must not delete it.
    delete m_Device;
    m_Device = nullptr;
  }
  // Lists still open when replay stopped each hold the reference OpenList took over; CloseList
  // will not run for them any more, so it is dropped here.
  for (int i = 0; i < m_ListDepth; ++i)
    if (m_OpenLists[i] != nullptr)
      m_OpenLists[i]->Release();
  delete[] m_ListStreams;
  delete[] m_OpenLists;
}

GfxDevice* GfxDeviceWorker::Start(int kind, bool threaded, bool reference)
{
  // Both values are read only when a backend has to be created, so they must be stored before
  // StartWithDevice runs: a new thread may use them at once.
  m_DeviceKind = kind;
  m_Reference = reference;
  return StartWithDevice(nullptr, threaded);
}

GfxDevice* GfxDeviceWorker::StartWithDevice(GfxDevice* device, bool threaded)
{
  // Saved before either path installs the new device, since the destructor puts this pointer back.
  m_PreviousRealDevice = GetRealGfxDevicePointer();
  if (!threaded)
  {
    // Without a thread the device is created and installed right here, and no reply is involved. A
    // failed creation leaves the process-wide device as it was and returns null.
    m_Device = device != nullptr ? device : CreateGfxBackend(m_DeviceKind, m_Reference);
    if (m_Device != nullptr)
      SetRealGfxDevice(m_Device);
    return m_Device;
  }
  // Hands the device to ThreadEntry, so it has to be set before the thread starts. Null tells the
  // thread to create a backend itself.
  m_CreatedDevice = device;
  m_Thread = new Thread();
  m_Thread->SetName("ZentuGfxDeviceWorker");
  if (!m_Thread->Start(&GfxDeviceWorker::ThreadEntry, this))
  {
    // The thread never ran, so nobody else will take the device that was handed in. It is deleted
    // here, and the caller gets null.
    delete m_Thread;
    m_Thread = nullptr;
    delete device;
    return nullptr;
  }
  WaitForReply();   // the reply semaphore orders the worker's m_Device write
  // A reply with m_Device still null means the backend could not be created and ThreadEntry is
  // returning. The thread is joined and its pointer cleared, so the destructor does not join it a
  // second time.
  if (m_Device == nullptr)
  {
    m_Thread->JoinAndClose();
    delete m_Thread;
    m_Thread = nullptr;
  }
  return m_Device;
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
  GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(self);
  // Creating the backend here puts its setup on the same thread that will replay commands into it.
  GfxDevice* device = worker.m_CreatedDevice != nullptr ? worker.m_CreatedDevice : CreateGfxBackend(worker.m_DeviceKind, worker.m_Reference);
  worker.m_CreatedDevice = nullptr;
  if (device == nullptr)
  {
    // The failure path has to reply too, or StartWithDevice would wait forever.
    worker.Reply();
    return nullptr;
  }
  SetRealGfxDevice(device);
  // Must be written before RunLoop, whose first reply lets StartWithDevice read it.
  worker.m_Device = device;
  worker.RunLoop();
  return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
  // Answers the wait in StartWithDevice rather than a command. Later replies come from commands
  // flagged for one, or from the stop on an unknown command, so each wait has to be matched with
  // one such signal.
  Reply();
  while (!m_Quit)
    RunCommand();
}

void GfxDeviceWorker::WaitForReply()
{
  m_ReplySemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForFrameSlot()
{
  m_FrameSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForCPUFence(uint32_t fence)
{
  // The signed difference keeps the comparison right when the counter wraps. With fence 2 and
  // counter 0xFFFFFFFF the difference is 3, so it waits; with fence 5 and counter 7 it is -2, so
  // it returns. This holds while the two are less than 2^31 apart. The IsRunning test ends the
  // wait for a worker that will never reach the fence.
  while (int32_t(fence - GetCPUFence()) > 0 && IsRunning())
    Thread::SleepSeconds(0.001);
}

void GfxDeviceWorker::CopyFrameStats(GfxFrameStats& destination)
{
  // The worker writes the snapshot under the same lock when it replays CopyStatsFromRenderThread.
  // The caller therefore gets the figures as of the last such command, not live ones.
  Mutex::AutoLock lock(m_StatsLock);
  destination = m_StatsSnapshot;
}

uint8_t* GfxDeviceWorker::Scratch(uint32_t size)
{
  // Only grows, so steady replay does not allocate; null when it cannot.
  if (size == 0)
    return nullptr;
  // One buffer serves all handlers, so a returned pointer is good only until the next use of
  // m_Scratch. After a request for 4096 bytes, one for 1024 returns the same block, while one for
  // 8192 grows it and may move it. Old contents do not matter, hence the uninitialized resize.
  if (m_Scratch.size() < size && !m_Scratch.resize_uninitialized(size))
    return nullptr;
  return m_Scratch.data();
}

void GfxDeviceWorker::StopOnUnknownCommand(unsigned id)
{
  // Nothing in the stream tells where the next command starts: replaying on would
  // feed the device garbage. A debug build stops here; a release build stops the
  // worker cleanly, and the client stops writing and calls the device itself.
  ErrorString(FormatToString("Gfx command not handled:%d", int(id)));
#if !defined(NDEBUG)
  FatalExit(1);
#else
  // The release store makes what the worker did before this point visible to a client that reads
  // the flag with acquire.
  m_Stopped.store(true, std::memory_order_release);
  m_Quit = true;
  m_Reader.Commit();
  // A client waiting for a reply gets one, and one waiting for a frame a slot.
  Reply();
  m_FrameSemaphore.Signal();
#endif
}

void GfxDeviceWorker::OpenList(GfxCommandList* list)
{
  // The caller passes one reference in with the list. It is either kept until CloseList or dropped
  // here, so callers must not release it themselves.
  if (m_ListDepth >= m_NestingCapacity)
  {
    // Deeper than the worker can follow: the list is skipped, its reference dropped.
    ErrorString("Gfx command lists nested too deeply");
    list->Release();
    return;
  }
  m_OpenLists[m_ListDepth] = list;
  StreamRingBuffer& stream = m_ListStreams[m_ListDepth];
  // The stream is a read-only view of the list's own bytes, so the list has to stay referenced for
  // as long as the stream is open.
  stream.CreateReadOnly(list->GetBytes(), list->GetSize());
  ++m_ListDepth;
  // The outer stream object is left untouched so that replay can go on there later. If the main
  // stream plays list A and A plays B, A uses slot 0 and B slot 1; closing B returns to slot 0,
  // and closing A returns to the main stream.
  m_Reader.SetStream(stream);
}

void GfxDeviceWorker::CloseList()
{
  // An end command outside any list has nothing to close and leaves the reader on its current
  // stream.
  if (m_ListDepth == 0)
    return;
  --m_ListDepth;
  GfxCommandList* list = m_OpenLists[m_ListDepth];
  m_OpenLists[m_ListDepth] = nullptr;
  // The list is released only at the end of this method: until the view is destroyed and the
  // reader has moved on, its bytes are still referred to, and the release may free them.
  m_ListStreams[m_ListDepth].Destroy();
  if (m_ListDepth > 0)
    m_Reader.SetStream(m_ListStreams[m_ListDepth - 1]);
  else
    m_Reader.SetStream(m_MainStream != nullptr ? *m_MainStream : m_NoStream);
  if (list != nullptr)
    list->Release();
}

// ---------------------------------------------------------------- one handler per command

#define GFX_EXECUTE(name) template<> void GfxDeviceWorker::Execute<kGfxCmd_##name>(GfxCommandReader & r)
// Reads the arguments of a command from the stream in their declared order. A handler has to take
// all of them, because the next command id follows directly. Bulk data such as pixels or indices
// comes back as a separate part that the handler reads afterwards.
#define GFX_ITEMS(name) GfxReadCommand<kGfxCmd_##name>(r)

GFX_EXECUTE(InvalidateState) { m_Device->InvalidateState(); }
GFX_EXECUTE(SetMaxBufferedFrames) { auto [frames] = GFX_ITEMS(SetMaxBufferedFrames); m_Device->SetMaxBufferedFrames(frames); }
GFX_EXECUTE(ResetTextureCombinerCache) { m_Device->ResetTextureCombinerCache(); }
GFX_EXECUTE(Clear)
{
  auto [b] = GFX_ITEMS(Clear);
  m_Device->Clear(b.flags, b.color, b.depth, b.stencil);
}
GFX_EXECUTE(SetUserBackfaceMode) { auto [flip] = GFX_ITEMS(SetUserBackfaceMode); m_Device->SetUserBackfaceMode(flip); }
GFX_EXECUTE(SetInvertProjectionMatrix) { auto [invert] = GFX_ITEMS(SetInvertProjectionMatrix); m_Device->SetInvertProjectionMatrix(invert); }
// The client keeps only the record; the device's own state object is written into it here. The Set
// commands below look it up at replay time, so they work even if the client recorded them before
// this create had run.
GFX_EXECUTE(CreateBlendState) { auto [s] = GFX_ITEMS(CreateBlendState); s->device = m_Device->CreateBlendState(s->description); }
GFX_EXECUTE(CreateDepthState) { auto [s] = GFX_ITEMS(CreateDepthState); s->device = m_Device->CreateDepthState(s->description); }
GFX_EXECUTE(CreateStencilState) { auto [s] = GFX_ITEMS(CreateStencilState); s->device = m_Device->CreateStencilState(s->description); }
GFX_EXECUTE(CreateRasterState) { auto [s] = GFX_ITEMS(CreateRasterState); s->device = m_Device->CreateRasterState(s->description); }
// A null record is passed on as a null state, while a record's device pointer is handed over as it
// stands.
GFX_EXECUTE(SetBlendState) { auto [s, alphaRef] = GFX_ITEMS(SetBlendState); m_Device->SetBlendState(s != nullptr ? s->device : nullptr, alphaRef); }
GFX_EXECUTE(SetDepthState) { auto [s] = GFX_ITEMS(SetDepthState); m_Device->SetDepthState(s != nullptr ? s->device : nullptr); }
GFX_EXECUTE(SetStencilState) { auto [s, ref] = GFX_ITEMS(SetStencilState); m_Device->SetStencilState(s != nullptr ? s->device : nullptr, ref); }
GFX_EXECUTE(SetRasterState) { auto [s] = GFX_ITEMS(SetRasterState); m_Device->SetRasterState(s != nullptr ? s->device : nullptr); }
GFX_EXECUTE(SetSRGBWrite) { auto [enable] = GFX_ITEMS(SetSRGBWrite); m_Device->SetSRGBWrite(enable); }
GFX_EXECUTE(SetWorldMatrix) { auto [m] = GFX_ITEMS(SetWorldMatrix); m_Device->SetWorldMatrix(m); }
GFX_EXECUTE(SetViewMatrix) { auto [m] = GFX_ITEMS(SetViewMatrix); m_Device->SetViewMatrix(m); }
GFX_EXECUTE(SetProjectionMatrix) { auto [m, flag] = GFX_ITEMS(SetProjectionMatrix); m_Device->SetProjectionMatrix(m, flag); }
GFX_EXECUTE(SetInverseScale) { auto [scale] = GFX_ITEMS(SetInverseScale); m_Device->SetInverseScale(scale); }
GFX_EXECUTE(SetNormalizationMode)
{
  auto [b] = GFX_ITEMS(SetNormalizationMode);
  // Only the low byte of the field counts as the flag: 0x01 gives true, 0x100 gives false.
  m_Device->SetNormalizationMode(b.mode, (b.oddNegativeScale & 0xFF) != 0);
}
GFX_EXECUTE(SetFixedFunctionLighting)
{
  auto [b] = GFX_ITEMS(SetFixedFunctionLighting);
  m_Device->SetFixedFunctionLighting(b.lighting != 0, b.separateSpecular != 0, b.colorMaterial);
}
GFX_EXECUTE(SetFixedFunctionMaterial)
{
  auto [b] = GFX_ITEMS(SetFixedFunctionMaterial);
  m_Device->SetFixedFunctionMaterial(b.ambient, b.diffuse, b.specular, b.emission, b.shininess);
}
GFX_EXECUTE(SetColor) { auto [c] = GFX_ITEMS(SetColor); m_Device->SetColor(c.rgba); }
GFX_EXECUTE(SetViewport) { auto [v] = GFX_ITEMS(SetViewport); m_Device->SetViewport(v.x, v.y, v.width, v.height); }
GFX_EXECUTE(SetScissorRect) { auto [v] = GFX_ITEMS(SetScissorRect); m_Device->SetScissorRect(v.x, v.y, v.width, v.height); }
GFX_EXECUTE(DisableScissor) { m_Device->DisableScissor(); }
GFX_EXECUTE(CreateTextureCombiners)
{
  auto [record, b] = GFX_ITEMS(CreateTextureCombiners);
  record->device = m_Device->CreateTextureCombiners(b.stageCount, record->stages, nullptr, b.firstFlag != 0, b.secondFlag != 0);
}
GFX_EXECUTE(DeleteTextureCombiners)
{
  auto [record] = GFX_ITEMS(DeleteTextureCombiners);
  // The record may have no device object, so only an existing one is deleted. The client's record
  // is freed here, not by the client, because commands recorded earlier may still have needed it;
  // nothing later in the stream may refer to it.
  if (record->device != nullptr)
    m_Device->DeleteTextureCombiners(record->device);
  FreeClientTextureCombiners(record);
}
GFX_EXECUTE(SetTextureCombiners)
{
  auto [record, stages, colors] = GFX_ITEMS(SetTextureCombiners);
  const int count = record->stageCount;
  // Both arrays are read before the device pointer is tested. Skipping them when there is no
  // device object would leave their bytes in the stream, to be taken for the next command. With a
  // stageCount of 2 that is two TexEnvDeviceData followed by two Vector4f.
  const void* stageData = stages.Read(uint32_t(count) * sizeof(TexEnvDeviceData));
  const void* colorData = colors.Read(uint32_t(count) * sizeof(Vector4f));
  if (record->device != nullptr)
    m_Device->SetTextureCombinersOnRenderThread(record->device, static_cast<const TexEnvDeviceData*>(stageData),
                                                static_cast<const Vector4f*>(colorData));
}
GFX_EXECUTE(SetTexture)
{
  auto [b] = GFX_ITEMS(SetTexture);
  m_Device->SetTexture(b.unit, b.texture, b.dimension);
}
GFX_EXECUTE(SetTextureParams)
{
  auto [b] = GFX_ITEMS(SetTextureParams);
  m_Device->SetTextureParams(b.texture, b.dimension, b.filterMode, b.wrapMode, b.anisoLevel, (b.hasMipMap & 0xFF) != 0, b.colorSpace);
}
GFX_EXECUTE(SetTextureBias) { auto [b] = GFX_ITEMS(SetTextureBias); m_Device->SetTextureBias(b.unit, b.bias); }
GFX_EXECUTE(SetTextureTransform)
{
  auto [b] = GFX_ITEMS(SetTextureTransform);
  m_Device->SetTextureTransform(b.unit, b.dimension, b.texGen, b.identity != 0, b.matrix);
}
GFX_EXECUTE(SetGpuProgramParameters)
{
  auto [counts, entries, values] = GFX_ITEMS(SetGpuProgramParameters);
  // Entries come first and values second, as in the stream. Each value is a 4-byte float, so 3
  // values take 12 bytes. If either read gives null, its count is passed as 0 so that the block
  // never walks a null array.
  const auto* e = static_cast<const MaterialPropertyBlock::Property*>(entries.Read(counts.entries * sizeof(MaterialPropertyBlock::Property)));
  const float* v = static_cast<const float*>(values.Read(counts.values * 4));
  // Read in place: the block borrows the stream's memory for this one call.
  const MaterialPropertyBlock block(e, e != nullptr ? counts.entries : 0, v, v != nullptr ? counts.values : 0);
  m_Device->SetGpuProgramParameters(block);
}
GFX_EXECUTE(CreateGpuProgram)
{
  // The block carries addresses of the client's own objects. The source, the sub program, the
  // error list and the result slot must all stay alive until this command has run, and the result
  // may only be read after that.
  auto [b] = GFX_ITEMS(CreateGpuProgram);
  const EngineString source(FromAddress<const char>(b.source));
  *FromAddress<GpuProgram*>(b.result) =
    m_Device->CreateGpuProgram(*FromAddress<SubProgram>(b.owner), source, *FromAddress<ShaderErrors>(b.errors));
}
GFX_EXECUTE(SetShaders)
{
  auto [b, vertexValues, fragmentValues] = GFX_ITEMS(SetShaders);
  // Vertex values precede fragment values in the stream. A negative size is taken as 0, since a
  // plain cast would turn -1 into about four billion bytes.
  const void* a = vertexValues.Read(b.vertexSize > 0 ? uint32_t(b.vertexSize) : 0);
  const void* f = fragmentValues.Read(b.fragmentSize > 0 ? uint32_t(b.fragmentSize) : 0);
  m_Device->SetShadersOnRenderThread(FromAddress<const SubProgram>(b.vertex), FromAddress<const SubProgram>(b.fragment),
                                     static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(f));
}
GFX_EXECUTE(MakeFogProgramVariant)
{
  auto [b] = GFX_ITEMS(MakeFogProgramVariant);
  m_Device->MakeFogProgramVariant(*FromAddress<SubProgram>(b.program), b.fogMode);
}
GFX_EXECUTE(DestroySubProgram) { auto [p] = GFX_ITEMS(DestroySubProgram); m_Device->DestroySubProgram(p); }
GFX_EXECUTE(DisableLights) { auto [start] = GFX_ITEMS(DisableLights); m_Device->DisableLights(start); }
GFX_EXECUTE(SetLight) { auto [index, light] = GFX_ITEMS(SetLight); m_Device->SetLight(index, light); }
GFX_EXECUTE(SetAmbient) { auto [c] = GFX_ITEMS(SetAmbient); m_Device->SetAmbient(c.rgba); }
GFX_EXECUTE(EnableFog) { auto [fog] = GFX_ITEMS(EnableFog); m_Device->EnableFog(fog); }
GFX_EXECUTE(DisableFog) { m_Device->DisableFog(); }

// Skinning runs here, on job groups: the jobs write into the mapped destinations
// while this thread goes on replaying, until the end command waits for them.
GFX_EXECUTE(BeginSkinning)
{
  auto [count] = GFX_ITEMS(BeginSkinning);
  JobScheduler* scheduler = GetJobSchedulerInstance();
  // A group of -1 means no jobs can be scheduled; QueueSkinningJob then skins each mesh on this
  // thread.
  m_SkinningGroup = scheduler != nullptr ? scheduler->OpenJobGroup(1) : -1;
  m_PendingSkins.clear();
  m_PendingSkinTargets.clear();
  // Records must not move while their jobs run: room for the announced jobs now.
  m_PendingSkins.reserve(count > 0 ? size_t(count) : 1);
  m_PendingSkinTargets.reserve(count > 0 ? size_t(count) : 1);
}
GFX_EXECUTE(QueueSkinningJob)
{
  auto [info, cell] = GFX_ITEMS(QueueSkinningJob);
  SkinMeshInfo job = info;
  r.Commit();   // the info is copied; its ring space may go
  // Acquire pairs with the release store in CreateVBO, so a non-null pointer refers to a fully
  // built object.
  VBO* target = cell != nullptr ? cell->vbo.load(std::memory_order_acquire) : nullptr;
  VertexUploadData mapped;
  // A lost device maps nothing: the job is dropped like one whose map failed.
  if (target == nullptr || !m_Device->IsValidState() || !target->MapVertexStream(mapped))
  {
    // The job holds resources of its own, so each way out has to release it, either here or later
    // in EndSkinning.
    job.Release();
    return;
  }
  job.outVertices = mapped.channelData[kShaderChannelVertex];
  JobScheduler* scheduler = GetJobSchedulerInstance();
  // Growing the array would move records that running jobs point to, so it is never filled past
  // its capacity. With room for 3 records, a fourth job is skinned, unmapped and released before
  // the handler returns.
  if (m_PendingSkins.size() >= m_PendingSkins.capacity() || scheduler == nullptr || m_SkinningGroup < 0)
  {
    // More jobs than announced (or no group): run this one now.
    SkinMeshJob(&job);
    target->UnmapVertexStream();
    job.Release();
    return;
  }
  SkinMeshInfo* queued = m_PendingSkins.emplace_back();
  *queued = job;
  // The target stays mapped while its job writes into it; EndSkinning unmaps it.
  m_PendingSkinTargets.push_back(target);
  // A job the scheduler refuses is run right here. Its record stays in the arrays, so EndSkinning
  // cleans it up like the others.
  if (!scheduler->EnqueueJob(m_SkinningGroup, SkinMeshJob, queued, nullptr, 1))
    SkinMeshJob(queued);
}
GFX_EXECUTE(EndSkinning)
{
  JobScheduler* scheduler = GetJobSchedulerInstance();
  // The wait has to come before the cleanup below: running jobs still read their SkinMeshInfo and
  // write into the mapped vertex memory.
  if (scheduler != nullptr && m_SkinningGroup >= 0)
    scheduler->CompleteJobGroup(m_SkinningGroup);
  m_SkinningGroup = -1;
  for (SkinMeshInfo& info : m_PendingSkins)
    info.Release();
  m_PendingSkins.clear();
  for (VBO* target : m_PendingSkinTargets)
    target->UnmapVertexStream();
  m_PendingSkinTargets.clear();
}

GFX_EXECUTE(BeginStaticBatching) { auto [b] = GFX_ITEMS(BeginStaticBatching); m_Device->BeginStaticBatching(b.channels, (b.strips & 0xFF) != 0); }
GFX_EXECUTE(StaticBatchMesh)
{
  auto [b] = GFX_ITEMS(StaticBatchMesh);
  m_Device->StaticBatchMesh(b.firstVertex, b.vertexCount, b.indices, b.firstIndexByte, b.indexCount);
}
GFX_EXECUTE(EndStaticBatching)
{
  auto [b] = GFX_ITEMS(EndStaticBatching);
  VBOCell* cell = FromAddress<VBOCell>(b.cell);
  VBO* vbo = cell != nullptr ? cell->vbo.load(std::memory_order_acquire) : nullptr;
  Matrix4x4f world;
  // The block holds the matrix as raw numbers, so they are copied into a real Matrix4x4f before
  // the call.
  std::memcpy(world.m_Data, b.world, sizeof(b.world));
  if (vbo != nullptr)
    m_Device->EndStaticBatching(*vbo, world, b.transformType, uint32_t(b.extra0), b.extra1, b.extra2);
}
GFX_EXECUTE(BeginBatch)
{
  auto [b] = GFX_ITEMS(BeginBatch);
  m_Device->BeginBatch(b.channels, b.channelMask, b.maxVertices, b.maxIndices, b.strips != 0);
}
GFX_EXECUTE(AppendMeshToBatch)
{
  auto [b] = GFX_ITEMS(AppendMeshToBatch);
  Matrix4x4f world;
  std::memcpy(world.m_Data, b.world, sizeof(b.world));
  m_Device->AppendMeshToBatch(world, b.mesh, b.firstVertex, b.vertexCount, b.indices, b.firstIndexByte, b.indexCount);
}
GFX_EXECUTE(EndBatch) { auto [b] = GFX_ITEMS(EndBatch); m_Device->EndBatch(b.transformType, uint32_t(b.drawArgument)); }

GFX_EXECUTE(CreateRenderColorSurface)
{
  auto [record, b] = GFX_ITEMS(CreateRenderColorSurface);
  record->device = m_Device->CreateRenderColorSurface(b.texture, b.width, b.height, b.format, b.flags);
}
GFX_EXECUTE(CreateRenderDepthSurface)
{
  auto [record, b] = GFX_ITEMS(CreateRenderDepthSurface);
  record->device = m_Device->CreateRenderDepthSurface(b.texture, b.width, b.height, b.format, b.flags);
}
GFX_EXECUTE(DestroyRenderSurface)
{
  auto [record] = GFX_ITEMS(DestroyRenderSurface);
  // As with texture combiners, the record dies with the command that destroys it, so this has to
  // be the last command that names the surface.
  if (record->device != nullptr)
    m_Device->DestroyRenderSurface(record->device);
  delete record;
}
GFX_EXECUTE(DiscardContents) { auto [record] = GFX_ITEMS(DiscardContents); m_Device->DiscardContents(record->device); }
namespace
{
// Turns the client's surface records into device handles. This has to happen during replay,
// because a record gets its handle only when its create command runs. All four color slots are
// converted whatever the target count is; the count goes to the device separately.
void ResolveTargets(const GfxRenderTargetsBlock& b, RenderSurfaceHandle colors[4], RenderSurfaceHandle& depth)
{
  for (int i = 0; i < 4; ++i)
    colors[i] = DeviceSurfaceOf(FromAddress<ClientRenderSurface>(b.colors[i]));
  depth = DeviceSurfaceOf(FromAddress<ClientRenderSurface>(b.depth));
}
}
GFX_EXECUTE(SetRenderTargets)
{
  auto [b] = GFX_ITEMS(SetRenderTargets);
  RenderSurfaceHandle colors[4], depth;
  ResolveTargets(b, colors, depth);
  m_Device->SetRenderTargets(b.count, colors, depth, b.faceAndMip);
}
GFX_EXECUTE(SetRenderTargetsWithFlags)
{
  auto [b, flags] = GFX_ITEMS(SetRenderTargetsWithFlags);
  RenderSurfaceHandle colors[4], depth;
  ResolveTargets(b, colors, depth);
  m_Device->SetRenderTargetsWithFlags(b.count, colors, depth, b.faceAndMip, flags);
}
GFX_EXECUTE(ResolveDepthIntoTexture) { auto [texture] = GFX_ITEMS(ResolveDepthIntoTexture); m_Device->ResolveDepthIntoTexture(texture); }
GFX_EXECUTE(SetRenderSurfaceFlags)
{
  auto [b] = GFX_ITEMS(SetRenderSurfaceFlags);
  m_Device->SetRenderSurfaceFlags(DeviceSurfaceOf(FromAddress<ClientRenderSurface>(b.surface)), b.flags, b.keepMask);
}
GFX_EXECUTE(UploadTexture2D)
{
  auto [b, pixels] = GFX_ITEMS(UploadTexture2D);
  const uint32_t size = b.dataSize > 0 ? uint32_t(b.dataSize) : 0;
  // The pixels are gathered in the scratch buffer so that the device gets one contiguous block. A
  // dataSize of -1 becomes size 0, for which Scratch returns null, and the device is called with
  // null and 0. A buffer that cannot grow ends the same way, so pointer and size always agree.
  uint8_t* data = Scratch(size);
  pixels.Read(data, data != nullptr ? size : 0);
  m_Device->UploadTexture2D(b.texture, b.dimension, data, data != nullptr ? int(size) : 0, b.width, b.height, b.format, b.mipCount,
                            uint8_t(b.uploadFlags), b.skipMipLevels, b.usageMode, b.colorSpace);
}
GFX_EXECUTE(UploadTextureSubData2D)
{
  auto [b, pixels] = GFX_ITEMS(UploadTextureSubData2D);
  const uint32_t size = b.dataSize > 0 ? uint32_t(b.dataSize) : 0;
  uint8_t* data = Scratch(size);
  pixels.Read(data, data != nullptr ? size : 0);
  m_Device->UploadTextureSubData2D(b.texture, data, data != nullptr ? int(size) : 0, b.mipLevel, b.x, b.y, b.width, b.height, b.format,
                                   b.colorSpace);
}
GFX_EXECUTE(UploadTextureCube)
{
  auto [b, pixels] = GFX_ITEMS(UploadTextureCube);
  const uint32_t size = b.dataSize > 0 ? uint32_t(b.dataSize) : 0;
  uint8_t* data = Scratch(size);
  pixels.Read(data, data != nullptr ? size : 0);
  // The data of all faces arrives as one block; faceDataSize is passed along so that the device
  // can find each face in it.
  m_Device->UploadTextureCube(b.texture, data, data != nullptr ? int(size) : 0, b.faceDataSize, b.size, b.format, b.mipCount,
                              uint8_t(b.uploadFlags), b.colorSpace);
}
GFX_EXECUTE(UploadTexture3D)
{
  auto [b, pixels] = GFX_ITEMS(UploadTexture3D);
  const uint32_t size = b.dataSize > 0 ? uint32_t(b.dataSize) : 0;
  uint8_t* data = Scratch(size);
  pixels.Read(data, data != nullptr ? size : 0);
  m_Device->UploadTexture3D(b.texture, data, data != nullptr ? int(size) : 0, b.width, b.height, b.depth, b.format, b.mipCount,
                            uint8_t(b.uploadFlags));
}
GFX_EXECUTE(DeleteTexture) { auto [texture] = GFX_ITEMS(DeleteTexture); m_Device->DeleteTexture(texture); }

GFX_EXECUTE(BeginFrame)
{
  // If the device is not ready, m_FrameOpened stays false and the matching EndFrame skips the
  // device call. Commands between the two are still replayed.
  if (!m_Device->IsReadyToBeginFrame())
    return;
  m_FrameOpened = true;
  m_Device->BeginFrame();
}
GFX_EXECUTE(EndFrame)
{
  auto [releaseSlot] = GFX_ITEMS(EndFrame);
  if (m_FrameOpened)
  {
    m_FrameOpened = false;
    m_Device->EndFrame();
  }
  // Whenever the client waited for the slot it gets it back, whether or not this
  // thread opened the frame on the device: else its next frame would wait forever.
  if (releaseSlot != 0)
    m_FrameSemaphore.Signal();
}
GFX_EXECUTE(PresentFrame) { m_Device->PresentFrame(); }
// The answer is written straight into the client's variable, which must stay alive until then; the
// client may read it only once this command is known to have run.
GFX_EXECUTE(HandleInvalidState) { auto [result] = GFX_ITEMS(HandleInvalidState); *result = m_Device->HandleInvalidState(); }
GFX_EXECUTE(FinishRendering) { m_Device->FinishRendering(); }
GFX_EXECUTE(InsertCPUFence)
{
  // The ring space is given back before the counter moves, so a client that sees the fence passed
  // also finds that space free. Each fence adds exactly 1: starting from 0, the third one makes
  // the counter 3, which ends a wait for fence 3.
  r.Commit();
  m_CPUFence.fetch_add(1, std::memory_order_release);
}
GFX_EXECUTE(ImmediateVertex) { auto [v] = GFX_ITEMS(ImmediateVertex); m_Device->ImmediateVertex(v.x, v.y, v.z); }
GFX_EXECUTE(ImmediateNormal) { auto [v] = GFX_ITEMS(ImmediateNormal); m_Device->ImmediateNormal(v.x, v.y, v.z); }
GFX_EXECUTE(ImmediateColor) { auto [c] = GFX_ITEMS(ImmediateColor); m_Device->ImmediateColor(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]); }
GFX_EXECUTE(ImmediateTexCoordAll) { auto [v] = GFX_ITEMS(ImmediateTexCoordAll); m_Device->ImmediateTexCoordAll(v.x, v.y, v.z); }
GFX_EXECUTE(ImmediateTexCoord) { auto [v] = GFX_ITEMS(ImmediateTexCoord); m_Device->ImmediateTexCoord(v.unit, v.x, v.y, v.z); }
GFX_EXECUTE(ImmediateBegin) { auto [type] = GFX_ITEMS(ImmediateBegin); m_Device->ImmediateBegin(type); }
GFX_EXECUTE(ImmediateEnd) { m_Device->ImmediateEnd(); }
GFX_EXECUTE(CaptureScreenshot)
{
  auto [b] = GFX_ITEMS(CaptureScreenshot);
  *FromAddress<bool>(b.result) = m_Device->CaptureScreenshot(b.left, b.bottom, b.width, b.height, FromAddress<uint8_t>(b.destination));
}
GFX_EXECUTE(ReadbackImage)
{
  auto [b] = GFX_ITEMS(ReadbackImage);
  *FromAddress<bool>(b.result) =
    m_Device->ReadbackImage(*FromAddress<ImageView>(b.image), b.left, b.bottom, b.width, b.height, b.destX, b.destY);
}
GFX_EXECUTE(GrabIntoRenderTexture)
{
  auto [b] = GFX_ITEMS(GrabIntoRenderTexture);
  m_Device->GrabIntoRenderTexture(DeviceSurfaceOf(FromAddress<ClientRenderSurface>(b.color)), DeviceSurfaceOf(FromAddress<ClientRenderSurface>(b.depth)),
                                  b.x, b.y, b.width, b.height);
}
GFX_EXECUTE(ActivateGraphicsContext) { auto [context] = GFX_ITEMS(ActivateGraphicsContext); m_Device->ActivateGraphicsContext(context); }
GFX_EXECUTE(ResetFrameStats) { m_Device->ResetFrameStats(); }
// The qualified call runs the GfxDevice base version and bypasses any override in the backend.
GFX_EXECUTE(BeginFrameStats)
{
  // The device's own statistics clock, and the waits for commands from now on.
  m_Device->GfxDevice::BeginFrameStats();
  r.GetStream().ResetReadStallTime();
}
GFX_EXECUTE(EndFrameStats)
{
  GfxFrameStats& stats = m_Device->GetFrameStats();
  // Read before the call below, so the test reflects the state in which the frame was measured.
  const bool collecting = stats.collecting;
  m_Device->GfxDevice::EndFrameStats();
  // Time spent waiting for the client to write commands is not rendering work. A renderTime of 10
  // with a stall of 4 becomes 6. Without collection there is no new figure to correct.
  if (collecting)
    stats.renderTime -= r.GetStream().GetReadStallTime();
}
GFX_EXECUTE(SaveStats) { m_Device->SaveStats(); }
GFX_EXECUTE(RestoreStats) { m_Device->RestoreStats(); }
GFX_EXECUTE(CopyStatsFromRenderThread)
{
  // Guards against CopyFrameStats, which the client may call at the same moment.
  Mutex::AutoLock lock(m_StatsLock);
  m_StatsSnapshot = m_Device->GetFrameStats();
}
// Only sets the flag. RunCommand still carries out any commit or reply this command is flagged
// for, and the loop ends after that.
GFX_EXECUTE(Quit) { m_Quit = true; }

GFX_EXECUTE(VBOUpdateVertexData)
{
  auto [cell, upload] = GFX_ITEMS(VBOUpdateVertexData);
  VertexUploadData data;
  // Decoded before the buffer is looked up, so the stream is consumed even when the cell holds no
  // buffer. The decoder works in m_Scratch, so data must be used before the next command.
  GfxVertexUploadCodec::Read(*upload.reader, m_Scratch, data);
  // Relaxed order is enough here, since the pointer was stored by a CreateVBO command replayed
  // earlier in the same sequence.
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->UpdateVertexData(data);
}
GFX_EXECUTE(VBOUpdateIndexData)
{
  auto [cell, count, bytesPerIndex, indices] = GFX_ITEMS(VBOUpdateIndexData);
  // A count or index size that is not positive gives 0 bytes. Three indices of 2 bytes give 6.
  const uint32_t size = count > 0 && bytesPerIndex > 0 ? uint32_t(count) * uint32_t(bytesPerIndex) : 0;
  uint8_t* data = Scratch(size);
  const uint32_t stored = indices.Read(data, data != nullptr ? size : 0);
  IndexUploadData upload;
  // When nothing was stored, the pointer is null although indexCount keeps its value, so a null
  // pointer has to be read as no index data.
  upload.indices = stored != 0 && data != nullptr ? data : nullptr;
  upload.indexCount = count;
  upload.bytesPerIndex = bytesPerIndex;
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->UpdateIndexData(upload);
}
GFX_EXECUTE(VBODrawVBO)
{
  auto [b] = GFX_ITEMS(VBODrawVBO);
  VBOCell* cell = FromAddress<VBOCell>(b.cell);
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->DrawVBO(b.channels, b.firstIndexByte, b.indexCount, GfxPrimitiveType(b.topology), b.firstVertex, b.vertexCount, b.extra0, b.extra1,
                 b.extra2);
}
GFX_EXECUTE(VBODrawCustomIndexed)
{
  auto [b, indices] = GFX_ITEMS(VBODrawCustomIndexed);
  const GfxDrawCustomBlock block = b;   // the ring bytes may be reused during the chunks
  // Indices are 16 bit here, so 6 indices take 12 bytes.
  const uint32_t size = block.indexCount * 2u;
  uint8_t* data = Scratch(size);
  indices.Read(data, data != nullptr ? size : 0);
  VBOCell* cell = FromAddress<VBOCell>(block.cell);
  VBO* vbo = cell->vbo.load(std::memory_order_relaxed);
  // If the scratch buffer could not grow, the draw is dropped instead of passing null indices with
  // a count above zero. An indexCount of 0 still goes through.
  if (vbo != nullptr && (data != nullptr || size == 0))
    vbo->DrawCustomIndexed(block.channels, reinterpret_cast<const uint16_t*>(data), block.indexCount, GfxPrimitiveType(block.topology),
                           block.rangeBegin, block.rangeEnd, block.vertexCount, block.extra0, block.extra1, block.extra2);
}
GFX_EXECUTE(VBORecreateAfterContextChange)
{
  auto [cell] = GFX_ITEMS(VBORecreateAfterContextChange);
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->RecreateAfterContextChange();
}
GFX_EXECUTE(VBOUnmapVertexStream)
{
  auto [b, bytes] = GFX_ITEMS(VBOUnmapVertexStream);
  // The block is copied because the Commit that follows lets the client overwrite its ring bytes.
  // From here on only the copy may be used.
  const GfxUnmapBlock block = b;
  r.Commit();
  VBO* vbo = FromAddress<VBOCell>(block.cell)->vbo.load(std::memory_order_relaxed);
  const uint32_t size = block.byteCount > 0 ? uint32_t(block.byteCount) : 0;
  // A lost device or a failed map gives no destination; the bytes are consumed anyway.
  void* destination = nullptr;
  bool mapped = false;
  VertexUploadData mapping;
  if (vbo != nullptr && m_Device->IsValidState())
  {
    mapped = vbo->MapVertexStream(mapping);
    if (mapped)
      destination = mapping.channelData[kShaderChannelVertex];
    else
      ErrorString("Failed to map vertex buffer!");
  }
  bytes.Read(destination, destination != nullptr ? size : 0);
  // Only a mapping that succeeded is undone, and only after the bytes have been copied into it.
  if (mapped)
    vbo->UnmapVertexStream();
}
GFX_EXECUTE(VBOSetVertexStreamMode)
{
  auto [cell, mode] = GFX_ITEMS(VBOSetVertexStreamMode);
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->SetVertexStreamMode(mode);
}
GFX_EXECUTE(VBOMarkForMappedUpdates)
{
  auto [cell] = GFX_ITEMS(VBOMarkForMappedUpdates);
  if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
    vbo->MarkForMappedUpdates();
}
// The client holds the cell from the start, while the buffer appears in it only now. The release
// store lets a thread that loads the pointer with acquire see a finished object.
GFX_EXECUTE(CreateVBO) { auto [cell] = GFX_ITEMS(CreateVBO); cell->vbo.store(m_Device->CreateVBO(), std::memory_order_release); }
GFX_EXECUTE(DeleteVBO)
{
  // The cell is freed along with its buffer, so no later command may name it.
  auto [cell] = GFX_ITEMS(DeleteVBO);
  m_Device->DeleteVBO(cell->vbo.load(std::memory_order_relaxed));
  delete cell;
}
GFX_EXECUTE(DynamicVBOReleaseChunk)
{
  auto [b, vertices, indices] = GFX_ITEMS(DynamicVBOReleaseChunk);
  const GfxDynamicChunkBlock chunk = b;
  const uint32_t vertexCount = chunk.vertexCount > 0 ? uint32_t(chunk.vertexCount) : 0;
  const uint32_t indexCount = chunk.indexCount > 0 ? uint32_t(chunk.indexCount) : 0;
  const uint32_t stride = chunk.stride > 0 ? uint32_t(chunk.stride) : 0;
  DynamicVBO& vbo = m_Device->GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  // Index memory is requested only when there are indices, so a chunk without them leaves
  // indexMemory null.
  const bool granted = vbo.GetChunk(chunk.channelMask, vertexCount, indexCount, DynamicVBORenderMode(chunk.primitiveType), &vertexMemory,
                                    indexCount != 0 ? &indexMemory : nullptr);
  if (!granted)
    vertexMemory = indexMemory = nullptr;
  // Vertices come before indices in the stream. 4 vertices with a stride of 24 take 96 bytes, and
  // 6 indices take 12. If the chunk was refused, both pointers are null and both reads get size 0,
  // yet the reads are still made to move past the data. ReleaseChunk is called only for a granted
  // chunk.
  vertices.Read(vertexMemory, vertexMemory != nullptr ? vertexCount * stride : 0);
  indices.Read(indexMemory, indexMemory != nullptr ? indexCount * 2u : 0, indexCount != 0);
  if (granted)
    vbo.ReleaseChunk(vertexCount, indexCount);
}
GFX_EXECUTE(DynamicVBODrawChunk)
{
  auto [channels, argument] = GFX_ITEMS(DynamicVBODrawChunk);
  m_Device->GetDynamicVBO().DrawChunk(channels, argument);
}
GFX_EXECUTE(PlayCommandList)
{
  auto [list, values] = GFX_ITEMS(PlayCommandList);
  // The patch values lie in the current stream, so they have to be read before OpenList points the
  // reader at the list. OpenList then takes over the reference that came with the command.
  list->ReadPatchValues(*values.reader);
  OpenList(list);
}
// Ends the innermost list. The next command is read from the stream that played it.
GFX_EXECUTE(EndCommandList) { CloseList(); }
GFX_EXECUTE(ReleaseThreadOwnership)
{
  // The client gives the device back: this thread renders again.
  m_Device->AcquireThreadOwnership();
  // Done after the device is taken back, so this thread counts as the render thread only once it
  // owns the device again.
  RecordRenderThreadId();
}
GFX_EXECUTE(AcquireThreadOwnership)
{
  // The client takes the device: this thread lets go of the context and waits.
  m_Device->ReleaseThreadOwnership();
}
GFX_EXECUTE(IssuePluginEvent) { auto [event] = GFX_ITEMS(IssuePluginEvent); m_Device->IssuePluginEvent(event); }

// ---------------------------------------------------------------- dispatch

void GfxDeviceWorker::RunCommand()
{
  // A reference, not a copy: a handler that opens or closes a list changes the stream that the
  // next ReadCommand uses.
  GfxCommandReader& r = m_Reader;
  const unsigned id = r.ReadCommand();
  switch (id)
  {
// Commit follows the handler because handlers may use stream memory in place, and that memory can
// be overwritten once committed. The reply comes last, so a client it wakes finds both the work
// and the commit done. The flags are constants tested at compile time. The Execute specializations
// stand above this switch because a specialization has to be declared before its first use.
#define GFX_WORKER_CASE(cmd, name, flags, items)              \
  case cmd:                                                   \
    Execute<cmd>(r);                                          \
    if constexpr ((kGfxCmd_##flags & kGfxCmd_C) != 0)         \
      r.Commit();                                             \
    if constexpr ((kGfxCmd_##flags & kGfxCmd_R) != 0)         \
      Reply();                                                \
    break;
    GFX_COMMANDS(GFX_WORKER_CASE)
#undef GFX_WORKER_CASE
  default:
    StopOnUnknownCommand(id);
    break;
  }
}

void GfxDeviceWorker::RunCommandListNow(GfxCommandList& list)
{
  // Balances the release in CloseList, or the one in OpenList when the list is refused, so the
  // caller's own reference is unchanged.
  list.AddRef();
  const int outer = m_ListDepth;
  OpenList(&list);
  // Runs until the list and everything nested in it has closed. Called at depth 1, the list raises
  // it to 2 and an inner list to 3; the loop ends when it is back at 1. A refused list leaves the
  // depth alone, so nothing runs. The m_Quit test stops the loop if replay ends inside the list.
  while (m_ListDepth > outer && !m_Quit)
    RunCommand();
}

