#pragma once
// The device engine code calls when a client stands in front of the back end. When
// threaded, every operation becomes a command in an 8 MiB ring that the worker
// replays on the real device on its own thread, with the main thread at most one
// frame ahead; without a thread the client calls the real device directly and still
// offers recorded command lists. The state engine code reads back (matrices,
// viewport, scissor, fog, render targets, statistics) is mirrored here, so getters
// never wait. While the calling thread owns the device (AcquireThreadOwnership) the
// client calls the real device itself and writes nothing.

#include <map>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/RecordingCommandStream.h"

class ClientDynamicVBO;

class GfxDeviceClient : public GfxDevice
{
public:
  explicit GfxDeviceClient(bool threaded);
  ~GfxDeviceClient() override;

  // The back end the worker made: the client copies what it reports of itself.
  void AdoptRealDevice(GfxDevice* device);
  GfxDevice& GetRealDevice() { return *m_Real; }
  GfxDeviceWorker& GetWorker() { return *m_Worker; }
  bool IsThreaded() const { return m_Threaded; }
  // Commands go into the current stream (the ring, or a recording).
  bool WritesCommands() const { return m_WritesCommands && (m_RecordingDepth > 0 || m_Worker->IsRunning()); }
  GfxCommandWriter& GetWriter() { return m_Writer; }
  RecordingCommandStream& GetCurrentLevel() { return *m_CurrentLevel; }
  int GetRecordingDepth() const { return m_RecordingDepth; }

#define CLIENT_OVERRIDE_A(ret, name, params) ret name params override;
#define CLIENT_OVERRIDE_S(ret, name, params) ret name params override;
#define CLIENT_OVERRIDE_N(ret, name, params)
#define CLIENT_OVERRIDE(kind, ret, name, params, args, neutral, null, client) CLIENT_OVERRIDE_##client(ret, name, params)
  GFX_DEVICE_OPERATIONS(CLIENT_OVERRIDE)
#undef CLIENT_OVERRIDE
#undef CLIENT_OVERRIDE_A
#undef CLIENT_OVERRIDE_S
#undef CLIENT_OVERRIDE_N

  // Used by command lists when they restore the client's mirrors.
  void SetFogModeOff() { m_FogParams.mode = kFogDisabled; }
  void SetShaderActivitySummary(const uint8_t summary[3]);
  void SetFogParamsMirror(const GfxFogParams& fog) { m_FogParams = fog; }
  // Always through the ring and waited for (also while recording).
  void RequestFogProgramVariant(SubProgram& program, int fogMode);

private:
  // Replying commands go into the ring even while recording; false means: call the
  // real device directly.
  bool RingWrites() const { return m_Threaded && m_OwnershipCount == 0 && m_Worker->IsRunning(); }
  template<unsigned Id, class... Values> void Write(const Values&... values) { GfxWriteCommand<Id>(m_Writer, values...); }
  template<unsigned Id, class... Values> void WriteAndWait(const Values&... values);
  void SetCurrentLevel(int level);
  void MarkRecordingFailed() { if (m_RecordingDepth > 0) m_CurrentLevel->failed = true; }
  GfxRenderTargetsBlock MirrorRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip);

  GfxDeviceWorker* m_Worker;
  GfxDevice* m_Real;
  bool m_Threaded;
  bool m_WritesCommands;
  int m_RecordingDepth;
  bool m_PlayWhenDone;
  RecordingCommandStream m_Levels[2];
  RecordingCommandStream* m_CurrentLevel;
  GfxCommandWriter m_Writer;
  ClientDynamicVBO* m_DynamicVBO;

  std::map<GfxBlendState, ClientBlendState*> m_BlendStates;
  std::map<GfxDepthState, ClientDepthState*> m_DepthStates;
  std::map<GfxStencilState, ClientStencilState*> m_StencilStates;
  std::map<GfxRasterState, ClientRasterState*> m_RasterStates;

  Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_WorldView;
  int m_MatrixDirty;
  bool m_InvertProjection;
  bool m_SRGBWrite;
  int m_Viewport[4];
  int m_Scissor[4];
  int m_ScissorEnabled;
  ClientRenderSurface* m_ActiveColor[4];
  ClientRenderSurface* m_ActiveDepth;
  int m_CurrentTargetHeight;
  int m_BackBufferHeight;
  int m_OwnershipCount;
  uint32_t m_FenceCount;
  bool m_DeviceFrameFlag;
  bool m_InsideFrame;
  bool m_FrameSlotTaken;
};

// Makes the client and its worker for a back end of the kind (flags of
// GfxCreateDeviceFlags); null when the back end cannot be made.
GfxDevice* CreateGfxDeviceClient(int kind, uint32_t flags);
// The same over a back end already made (tests, benchmarks); the client owns it.
GfxDeviceClient* CreateGfxDeviceClientWith(GfxDevice* device, bool threaded);
