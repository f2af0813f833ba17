#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

GfxDeviceClient::GfxDeviceClient(GfxDevice* realDevice)
  : m_Real(realDevice), m_Writer(m_Ring), m_Worker(nullptr), m_OwnershipDepth(0), m_InsertedFences(0)
{
  m_Renderer = m_Real->GetRenderer();
  m_UsesOpenGLConventions = m_Real->UsesOpenGLConventions();
  m_UsesHalfTexelOffset = m_Real->UsesHalfTexelOffset();
  m_MaxBufferedFrames = m_Real->GetMaxBufferedFrames();
  m_World = m_Real->GetWorldMatrix();
  m_View = m_Real->GetViewMatrix();
  m_Projection = m_Real->GetProjectionMatrix();
  m_Real->GetViewport(m_Viewport);
  if (!m_Ring.Create(StreamRingBuffer::kModeThreaded, kGfxCommandRingSize))
    return;
  GfxDeviceWorker* worker = new GfxDeviceWorker(*m_Real, m_Ring);
  if (!worker->Start())
  {
    delete worker;
    return;
  }
  m_Worker = worker;
}

GfxDeviceClient::~GfxDeviceClient()
{
  while (m_OwnershipDepth > 0)
    ReleaseThreadOwnership();
  if (m_Worker != nullptr)
  {
    if (m_Worker->IsHealthy())
    {
      m_Writer.WriteCommand(kGfxCmd_Quit);
      m_Writer.Publish();
      WaitForReply();
    }
    m_Worker->Join();
    delete m_Worker;
    m_Worker = nullptr;
  }
  m_Ring.Destroy();
  delete m_Real;
}

void GfxDeviceClient::WaitForReply()
{
  m_Worker->WaitForReply();
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

void GfxDeviceClient::RunSync(void (*function)(void*), void* context)
{
  m_Writer.WriteCommand(kGfxCmd_CallOnWorker);
  m_Writer.WritePointer(reinterpret_cast<void*>(function));
  m_Writer.WritePointer(context);
  m_Writer.Publish();
  WaitForReply();
}

void GfxDeviceClient::WriteMatrixCommand(uint32_t id, const Matrix4x4f& matrix)
{
  m_Writer.WriteCommand(id);
  m_Writer.WriteBlock(matrix.m_Data, 64, 4);
}

// ---------------------------------------------------------------- state and transforms

void GfxDeviceClient::InvalidateState()
{
  if (!WritesCommands())
    return m_Real->InvalidateState();
  m_Writer.WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  if (!WritesCommands())
    return m_Real->Clear(clearFlags, color, depth, stencil);
  struct { uint32_t flags; float color[4]; float depth; int32_t stencil; } block;
  static_assert(sizeof(block) == 28);
  block.flags = clearFlags;
  std::memcpy(block.color, color, sizeof(block.color));
  block.depth = depth;
  block.stencil = stencil;
  m_Writer.WriteCommand(kGfxCmd_Clear);
  m_Writer.WriteBlockOf(block);
  m_Writer.Publish();
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_World = matrix;
  if (!WritesCommands())
    return m_Real->SetWorldMatrix(matrix);
  WriteMatrixCommand(kGfxCmd_SetWorldMatrix, matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_View = matrix;
  m_World.ResetToIdentity();
  if (!WritesCommands())
    return m_Real->SetViewMatrix(matrix);
  WriteMatrixCommand(kGfxCmd_SetViewMatrix, matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix, bool flag)
{
  m_Projection = matrix;
  if (!WritesCommands())
    return m_Real->SetProjectionMatrix(matrix, flag);
  WriteMatrixCommand(kGfxCmd_SetProjectionMatrix, matrix);
  m_Writer.WriteBool(flag);
}

void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out) { Matrix4x4fProduct(m_View, m_World, out); }
const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() { return m_World; }
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() { return m_View; }
const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() { return m_Projection; }

void GfxDeviceClient::SetInverseScale(float scale)
{
  GfxDevice::SetInverseScale(scale);
  if (!WritesCommands())
    return m_Real->SetInverseScale(scale);
  m_Writer.WriteCommand(kGfxCmd_SetInverseScale);
  m_Writer.WriteFloat(scale);
}

void GfxDeviceClient::SetNormalizationMode(int normalization, bool oddNegativeScale)
{
  if (!WritesCommands())
    return m_Real->SetNormalizationMode(normalization, oddNegativeScale);
  m_Writer.WriteCommand(kGfxCmd_SetNormalizationMode);
  const struct { int32_t mode; uint32_t odd; } block = {normalization, oddNegativeScale ? 1u : 0u};
  m_Writer.WriteBlockOf(block);
}

void GfxDeviceClient::SetColor(const float color[4])
{
  if (!WritesCommands())
    return m_Real->SetColor(color);
  m_Writer.WriteCommand(kGfxCmd_SetColor);
  m_Writer.WriteBlock(color, 16, 4);
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
  m_Viewport[0] = x;
  m_Viewport[1] = y;
  m_Viewport[2] = width;
  m_Viewport[3] = height;
  if (!WritesCommands())
    return m_Real->SetViewport(x, y, width, height);
  m_Writer.WriteCommand(kGfxCmd_SetViewport);
  m_Writer.WriteBlock(m_Viewport, 16, 4);
}

void GfxDeviceClient::GetViewport(int out[4])
{
  std::memcpy(out, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
  m_FogParams = fog;
  if (!WritesCommands())
    return m_Real->EnableFog(fog);
  m_Writer.WriteCommand(kGfxCmd_EnableFog);
  m_Writer.WriteBlockOf(fog);
}

void GfxDeviceClient::DisableFog()
{
  m_FogParams.mode = kFogDisabled;
  m_FogParams.density = 0.0f;
  if (!WritesCommands())
    return m_Real->DisableFog();
  m_Writer.WriteCommand(kGfxCmd_DisableFog);
}

void GfxDeviceClient::BeforeDrawCall(bool)
{
  ErrorString("BeforeDrawCall should be called on real device");
}

// ---------------------------------------------------------------- frames, fences, ownership

void GfxDeviceClient::BeginFrame()
{
  if (!WritesCommands())
    return m_Real->BeginFrame();
  m_Writer.WriteCommand(kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
  if (!WritesCommands())
    return m_Real->EndFrame();
  m_Writer.WriteCommand(kGfxCmd_EndFrame);
  m_Writer.WriteWord(0);
  m_Writer.Publish();
}

void GfxDeviceClient::PresentFrame()
{
  if (!WritesCommands())
    return m_Real->PresentFrame();
  m_Writer.WriteCommand(kGfxCmd_PresentFrame);
  m_Writer.Publish();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
  if (m_Worker == nullptr)
    return 0;
  // While this thread owns the device nothing is queued: the last fence stands for now.
  if (!WritesCommands())
    return m_InsertedFences;
  ++m_InsertedFences;
  m_Writer.WriteCommand(kGfxCmd_InsertCPUFence);
  m_Writer.Publish();
  return m_InsertedFences;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
  return m_Worker != nullptr ? m_InsertedFences + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
  if (m_Worker == nullptr)
    return;
  // A fence never inserted (or from before the counter wrapped) would never be passed.
  if (fence == 0 || int32_t(m_InsertedFences - fence) < 0)
  {
    ErrorString("CPU fence is invalid or very old!");
    return;
  }
  if (!WritesCommands())
    return;
  while (int32_t(m_Worker->GetExecutedFence() - fence) < 0 && m_Worker->IsHealthy())
    Thread::SleepSeconds(0.001);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
  if (m_Worker == nullptr || m_OwnershipDepth++ > 0)
    return;
  m_Writer.WriteCommand(kGfxCmd_AcquireThreadOwnership);
  m_Writer.Publish();
  WaitForReply();
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
  if (m_Worker == nullptr || m_OwnershipDepth == 0 || --m_OwnershipDepth > 0)
    return;
  m_Writer.WriteCommand(kGfxCmd_ReleaseThreadOwnership);
  m_Writer.Publish();
  WaitForReply();
}

// ---------------------------------------------------------------- immediate mode

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateVertex(x, y, z);
  const float v[3] = {x, y, z};
  m_Writer.WriteCommand(kGfxCmd_ImmediateVertex);
  m_Writer.WriteBlock(v, 12, 4);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateNormal(x, y, z);
  const float v[3] = {x, y, z};
  m_Writer.WriteCommand(kGfxCmd_ImmediateNormal);
  m_Writer.WriteBlock(v, 12, 4);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
  if (!WritesCommands())
    return m_Real->ImmediateColor(r, g, b, a);
  const float v[4] = {r, g, b, a};
  m_Writer.WriteCommand(kGfxCmd_ImmediateColor);
  m_Writer.WriteBlock(v, 16, 4);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateTexCoordAll(x, y, z);
  const float v[3] = {x, y, z};
  m_Writer.WriteCommand(kGfxCmd_ImmediateTexCoordAll);
  m_Writer.WriteBlock(v, 12, 4);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (!WritesCommands())
    return m_Real->ImmediateTexCoord(unit, x, y, z);
  struct { int32_t unit; float v[3]; } block = {unit, {x, y, z}};
  m_Writer.WriteCommand(kGfxCmd_ImmediateTexCoord);
  m_Writer.WriteBlockOf(block);
}

void GfxDeviceClient::ImmediateBegin(int primitiveType)
{
  if (!WritesCommands())
    return m_Real->ImmediateBegin(primitiveType);
  m_Writer.WriteCommand(kGfxCmd_ImmediateBegin);
  m_Writer.WriteInt(primitiveType);
  m_Writer.Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
  if (!WritesCommands())
    return m_Real->ImmediateEnd();
  m_Writer.WriteCommand(kGfxCmd_ImmediateEnd);
  m_Writer.Publish();
}

// ---------------------------------------------------------------- statistics and plug-ins

void GfxDeviceClient::ResetFrameStats()
{
  GfxDevice::ResetFrameStats();
  if (!WritesCommands())
    return m_Real->ResetFrameStats();
  m_Writer.WriteCommand(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
  GfxDevice::BeginFrameStats();
  if (!WritesCommands())
    return m_Real->BeginFrameStats();
  m_Writer.WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
  GfxDevice::EndFrameStats();
  if (!WritesCommands())
    return m_Real->EndFrameStats();
  m_Writer.WriteCommand(kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::CopyStatsFromRenderThread()
{
  // The counters are the worker's; the client keeps its own clock.
  const GfxFrameStats real = CallOnWorker([this]() { return m_Real->GetFrameStats(); });
  const double timerStart = m_Stats.timerStart, renderTime = m_Stats.renderTime;
  const bool collecting = m_Stats.collecting;
  m_Stats = real;
  m_Stats.timerStart = timerStart;
  m_Stats.renderTime = renderTime;
  m_Stats.collecting = collecting;
}

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
  if (!WritesCommands())
    return m_Real->IssuePluginEvent(eventID);
  m_Writer.WriteCommand(kGfxCmd_IssuePluginEvent);
  m_Writer.WriteInt(eventID);
}

// ---------------------------------------------------------------- creation

GfxDevice* CreateGfxDeviceClient(int kind, uint32_t flags)
{
  ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", (flags & kGfxCreateThreaded) ? 1 : 0);
  GfxDevice* real = CreateGfxBackend(kind, (flags & kGfxCreateReferenceRasterizer) != 0);
  if (real == nullptr)
    return nullptr;
  GfxDeviceClient* client = new GfxDeviceClient(real);
  if (!client->IsValid())
  {
    delete client;
    return nullptr;
  }
  client->AcquireThreadOwnership();
  real->AfterCreateOnOwnerThread();
  client->ReleaseThreadOwnership();
  return client;
}
