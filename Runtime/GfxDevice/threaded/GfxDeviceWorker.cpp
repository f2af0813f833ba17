#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

GfxDeviceWorker::GfxDeviceWorker(GfxDevice& realDevice, StreamRingBuffer& ring)
  : m_Device(realDevice), m_Reader(ring), m_ReplySemaphore(0, 255), m_ExecutedFence(0), m_Failed(false)
{
  m_Thread.SetName("ZentuGfxDeviceWorker");
}

GfxDeviceWorker::~GfxDeviceWorker()
{
  Join();
}

bool GfxDeviceWorker::Start()
{
  return m_Thread.Start(&GfxDeviceWorker::ThreadEntry, this);
}

void GfxDeviceWorker::Join()
{
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose();
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
  static_cast<GfxDeviceWorker*>(self)->Run();
  return nullptr;
}

void GfxDeviceWorker::Run()
{
  // Space is handed back after every command, so the writer never waits on room that
  // this thread has already read.
  while (RunCommand(m_Reader.ReadCommand()))
    m_Reader.Commit();
}

bool GfxDeviceWorker::RunCommand(uint32_t id)
{
  GfxCommandReader& r = m_Reader;
  switch (id)
  {
  case kGfxCmd_InvalidateState: m_Device.InvalidateState(); break;
  case kGfxCmd_Clear:
  {
    struct Block { uint32_t flags; float color[4]; float depth; int32_t stencil; };
    const Block& b = r.ReadBlockOf<Block>();
    m_Device.Clear(b.flags, b.color, b.depth, b.stencil);
    r.Commit();
    break;
  }
  case kGfxCmd_SetWorldMatrix: m_Device.SetWorldMatrix(r.ReadBlockOf<Matrix4x4f>()); break;
  case kGfxCmd_SetViewMatrix: m_Device.SetViewMatrix(r.ReadBlockOf<Matrix4x4f>()); break;
  case kGfxCmd_SetProjectionMatrix:
  {
    const Matrix4x4f matrix = r.ReadBlockOf<Matrix4x4f>();
    m_Device.SetProjectionMatrix(matrix, r.ReadBool());
    break;
  }
  case kGfxCmd_SetInverseScale: m_Device.SetInverseScale(r.ReadFloat()); break;
  case kGfxCmd_SetNormalizationMode:
  {
    struct Block { int32_t mode; uint32_t odd; };
    const Block& b = r.ReadBlockOf<Block>();
    m_Device.SetNormalizationMode(b.mode, (b.odd & 0xFF) != 0);
    break;
  }
  case kGfxCmd_SetColor: m_Device.SetColor(static_cast<const float*>(r.ReadBlock(16, 4))); break;
  case kGfxCmd_SetViewport:
  {
    const int* v = static_cast<const int*>(r.ReadBlock(16, 4));
    m_Device.SetViewport(v[0], v[1], v[2], v[3]);
    break;
  }
  case kGfxCmd_EnableFog: m_Device.EnableFog(r.ReadBlockOf<GfxFogParams>()); break;
  case kGfxCmd_DisableFog: m_Device.DisableFog(); break;
  case kGfxCmd_BeginFrame: m_Device.BeginFrame(); break;
  case kGfxCmd_EndFrame:
    r.ReadWord();
    m_Device.EndFrame();
    r.Commit();
    break;
  case kGfxCmd_PresentFrame: m_Device.PresentFrame(); r.Commit(); break;
  case kGfxCmd_InsertCPUFence:
    r.Commit();
    m_ExecutedFence.fetch_add(1, std::memory_order_release);
    break;
  case kGfxCmd_ImmediateVertex: { const float* v = static_cast<const float*>(r.ReadBlock(12, 4)); m_Device.ImmediateVertex(v[0], v[1], v[2]); break; }
  case kGfxCmd_ImmediateNormal: { const float* v = static_cast<const float*>(r.ReadBlock(12, 4)); m_Device.ImmediateNormal(v[0], v[1], v[2]); break; }
  case kGfxCmd_ImmediateColor: { const float* v = static_cast<const float*>(r.ReadBlock(16, 4)); m_Device.ImmediateColor(v[0], v[1], v[2], v[3]); break; }
  case kGfxCmd_ImmediateTexCoordAll: { const float* v = static_cast<const float*>(r.ReadBlock(12, 4)); m_Device.ImmediateTexCoordAll(v[0], v[1], v[2]); break; }
  case kGfxCmd_ImmediateTexCoord:
  {
    struct Block { int32_t unit; float v[3]; };
    const Block& b = r.ReadBlockOf<Block>();
    m_Device.ImmediateTexCoord(b.unit, b.v[0], b.v[1], b.v[2]);
    break;
  }
  case kGfxCmd_ImmediateBegin: m_Device.ImmediateBegin(r.ReadInt()); break;
  case kGfxCmd_ImmediateEnd: m_Device.ImmediateEnd(); r.Commit(); break;
  case kGfxCmd_ResetFrameStats: m_Device.ResetFrameStats(); break;
  case kGfxCmd_BeginFrameStats: m_Device.BeginFrameStats(); break;
  case kGfxCmd_EndFrameStats: m_Device.EndFrameStats(); break;
  case kGfxCmd_IssuePluginEvent: m_Device.IssuePluginEvent(r.ReadInt()); break;
  case kGfxCmd_CallOnWorker:
  {
    void (*function)(void*) = reinterpret_cast<void (*)(void*)>(r.ReadPointer());
    void* context = r.ReadPointer();
    r.Commit();
    function(context);
    Reply();
    break;
  }
  case kGfxCmd_AcquireThreadOwnership:
    // The calling thread takes the device; this thread waits for the hand-back.
    r.Commit();
    Reply();
    break;
  case kGfxCmd_ReleaseThreadOwnership:
    r.Commit();
    RecordRenderThreadId();
    Reply();
    break;
  case kGfxCmd_Quit:
    r.Commit();
    Reply();
    return false;
  default:
    // Nothing in the stream allows finding the next command again: stop cleanly rather
    // than replay garbage. The client sees it and from then on calls the device itself;
    // a client already waiting for a reply gets this one.
    ErrorString(FormatToString("Gfx command not handled:%d", int(id)));
    m_Failed.store(true, std::memory_order_release);
    r.Commit();
    Reply();
    return false;
  }
  return true;
}
