#include <gtest/gtest.h>
#include <random>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
// One scripted frame, as the player loop and a camera would drive the device.
void ScriptedFrame(GfxDevice& device, int frame)
{
  device.ResetFrameStats();
  device.BeginFrameStats();
  device.EnsureFrameBegun(false);
  const float clear[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  device.Clear(kGfxClearAll, clear, 1.0f, 0);
  device.SetViewport(0, 0, 640 + frame, 480);
  Matrix4x4f view, projection, world;
  view.MakeTranslation(Vector3f(0, 0, -5.0f - frame));
  projection.MakePerspective(60, 4.0f / 3.0f, 0.3f, 1000);
  device.SetViewMatrix(view);
  device.SetProjectionMatrix(projection, false);
  GfxFogParams fog = {kFogLinear, Vector4f(0.5f, 0.5f, 0.5f, 1), 10, 100, 0.01f};
  device.EnableFog(fog);
  for (int i = 0; i < 3; ++i)
  {
    world.MakeTranslation(Vector3f(float(i), float(frame), 0));
    device.SetWorldMatrixAndType(world, 0);
    GfxBlendState blend;
    device.SetBlendState(device.CreateBlendState(blend), 0.5f);
    device.ImmediateShape(0, 0, 0, 1.0f + i, i % 2);
  }
  device.DisableFog();
  device.SetInverseScale(2.0f);
  EXPECT_TRUE(device.IsValidState());
  device.EndFrame();
  device.EndFrameStats();
  device.PresentFrame();
}
}

TEST(GfxDeviceClient, ScriptedFramesGiveTheSameTraceDirectlyAndThroughTheWorker)
{
  TraceGfxDevice direct;
  for (int frame = 0; frame < 3; ++frame)
    ScriptedFrame(direct, frame);

  auto* real = new TraceGfxDevice();
  {
    GfxDeviceClient client(real);
    ASSERT_TRUE(client.IsValid());
    real->Clear();   // the client read the device's first state before its worker started
    EXPECT_EQ(client.GetRenderer(), kGfxRendererNull);
    for (int frame = 0; frame < 3; ++frame)
      ScriptedFrame(client, frame);
    int viewport[4];
    client.GetViewport(viewport);
    EXPECT_EQ(viewport[2], 642) << "the client answers from its mirror";
    Matrix4x4f worldView;
    client.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(1, 3), 2.0f) << "world y 2 under a view that only moves z";
    client.WaitOnCPUFence(client.InsertCPUFence());
    EXPECT_EQ(real->Names(), direct.Names());
    EXPECT_EQ(real->hash, direct.hash);
    const ThreadID mainThread = Thread::GetCurrentThreadID();
    for (const TraceGfxDevice::Entry& e : real->entries)
      ASSERT_NE(e.thread, mainThread) << e.name << " ran on the main thread";
  }
}

TEST(GfxDeviceClient, RandomCallsGiveEqualTraces)
{
  // The same random sequence of calls on a direct device and through the client.
  auto run = [](GfxDevice& device) {
    std::mt19937 random(26);
    for (int i = 0; i < 100000; ++i)
    {
      const float f = float(random() % 1000) * 0.01f;
      switch (random() % 9)
      {
      case 0: { Matrix4x4f m; m.MakeTranslation(Vector3f(f, -f, 1)); device.SetWorldMatrix(m); break; }
      case 1: { Matrix4x4f m; m.MakeScale(Vector3f(f + 1, 1, 1)); device.SetViewMatrix(m); break; }
      case 2: device.SetViewport(int(random() % 100), 0, int(random() % 2000), 10); break;
      case 3: device.ImmediateBegin(int(random() % 5)); break;
      case 4: device.ImmediateVertex(f, f * 2, f * 3); break;
      case 5: device.ImmediateEnd(); break;
      case 6: { const float c[4] = {f, f, f, 1}; device.SetColor(c); break; }
      case 7: device.SetNormalizationMode(int(random() % 3) * 2, (random() & 1) != 0); break;
      case 8: device.SetInverseScale(f); break;
      }
    }
  };
  TraceGfxDevice direct;
  run(direct);
  auto* real = new TraceGfxDevice();
  GfxDeviceClient client(real);
  real->Clear();
  run(client);
  client.WaitOnCPUFence(client.InsertCPUFence());
  EXPECT_EQ(real->entries.size(), direct.entries.size());
  EXPECT_EQ(real->hash, direct.hash);
}

TEST(GfxDeviceClient, FencesPassInOrderAndAnUnknownOneIsRefused)
{
  GfxDeviceClient client(new NullGfxDevice());
  EXPECT_EQ(client.GetNextCPUFence(), 1u);
  EXPECT_EQ(client.InsertCPUFence(), 1u);
  EXPECT_EQ(client.InsertCPUFence(), 2u);
  EXPECT_EQ(client.InsertCPUFence(), 3u);
  client.WaitOnCPUFence(3);
  GfxLogCapture log;
  client.WaitOnCPUFence(4);
  EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1u);
  EXPECT_EQ(client.GetNextCPUFence(), 4u);

  NullGfxDevice direct;
  EXPECT_EQ(direct.InsertCPUFence(), 0u) << "a direct device has no fences";
}

TEST(GfxDeviceClient, OwnershipIsHandedOverOnceEachWay)
{
  auto* real = new TraceGfxDevice();
  GfxDeviceClient client(real);
  real->Clear();
  const ThreadID mainThread = Thread::GetCurrentThreadID();
  client.AcquireThreadOwnership();
  client.AcquireThreadOwnership();
  client.SetViewport(1, 1, 1, 1);
  client.ReleaseThreadOwnership();
  client.SetViewport(2, 2, 2, 2);   // still owned: the outer acquire holds it
  client.ReleaseThreadOwnership();
  client.SetViewport(3, 3, 3, 3);
  EXPECT_TRUE(client.IsValidState());   // waits for the worker, so the last viewport ran
  ASSERT_GE(real->entries.size(), 4u);
  EXPECT_EQ(real->entries[0].thread, mainThread);
  EXPECT_EQ(real->entries[1].thread, mainThread);
  EXPECT_NE(real->entries[2].thread, mainThread);
  EXPECT_EQ(real->entries[2].name, "SetViewport");
  EXPECT_EQ(real->entries[3].name, "IsValidState");
  client.ReleaseThreadOwnership();   // one release too many changes nothing
  client.SetViewport(4, 4, 4, 4);
  client.IsValidState();
  EXPECT_NE(real->entries.back().thread, mainThread);
}

TEST(GfxDeviceClient, OperationsWithoutTheirOwnCommandRunOnTheWorkerAndAnswer)
{
  auto* real = new TraceGfxDevice();
  GfxDeviceClient client(real);
  VBO* vbo = client.CreateVBO();
  ASSERT_NE(vbo, nullptr);
  EXPECT_EQ(real->GetRegisteredVBOCount(), 1);
  client.DeleteVBO(vbo);
  EXPECT_EQ(real->GetRegisteredVBOCount(), 0);
  uint8_t pixels[4] = {7, 7, 7, 7};
  EXPECT_TRUE(client.CaptureScreenshot(0, 0, 1, 1, pixels));
  EXPECT_EQ(pixels[0], 7);
  GfxLogCapture log;
  client.BeforeDrawCall(false);
  EXPECT_EQ(log.Count("BeforeDrawCall should be called on real device"), 1u);
}

TEST(GfxDeviceWorker, UnknownCommandStopsTheWorkerCleanly)
{
  NullGfxDevice device;
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 4096));
  GfxDeviceWorker worker(device, ring);
  GfxLogCapture log;
  ASSERT_TRUE(worker.Start());
  GfxCommandWriter writer(ring);
  writer.WriteCommand(kGfxCmd_InvalidateState);
  writer.WriteCommand(10003);
  writer.Publish();
  worker.WaitForReply();
  worker.Join();
  EXPECT_FALSE(worker.IsHealthy());
  EXPECT_EQ(log.Count("Gfx command not handled:10003"), 1u);
}
