/*
 * Checks the client device, which turns device calls into commands that a worker thread runs on a
 * real device. The usual path is to wrap a test device with MakeClient, call the client, wait with
 * Drain and then look at what the test device kept. Answers that the client gives from its own
 * mirrored state are checked without a Drain. Other tests cover the handover of the device between
 * threads, frame pacing, device loss, buffers, recorded command lists, texture stages and fog
 * variants. The test devices' plain fields are written on the worker, so they have to be read
 * after a Drain, a replying call or while the caller owns the device.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <random>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"

namespace
{
struct ClientDeleter
{
  void operator()(GfxDeviceClient* client) const { delete client; }
};
using ClientPtr = std::unique_ptr<GfxDeviceClient, ClientDeleter>;

ClientPtr MakeClient(GfxDevice* real, bool threaded = true)
{
  // The tests keep their raw pointer to the real device and never delete it, so it is used only
  // while the client lives. With threaded false there is no worker and calls reach the device on
  // the caller's thread.
  return ClientPtr(CreateGfxDeviceClientWith(real, threaded));
}

// Waits until the worker has run everything written so far.
void Drain(GfxDeviceClient& client)
{
  // The fence goes in behind all earlier commands, so passing it means those have run. Without a
  // worker the fence is 0 and the wait returns at once, which lets tests that run in both modes
  // call this freely.
  client.WaitOnCPUFence(client.InsertCPUFence());
}

// One scripted frame, as the player loop and a camera would drive the device.
void ScriptedFrame(GfxDevice& device, int frame)
{
  device.ResetFrameStats();
  device.BeginFrameStats();
  device.EnsureFrameBegun(false);
  const float clear[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  device.Clear(kGfxClearAll, clear, 1.0f, 0);
  // The frame number goes into the viewport, the view, the world matrix and the scissor, so a
  // value left over from another frame shows up as a difference between the traces.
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
    // The source factor alternates between two values, so the three passes use two blend
    // descriptions and the third asks again for the first.
    blend.srcBlend = kBlendSrcAlpha + i % 2;
    device.SetBlendState(device.CreateBlendState(blend), 0.5f);
    device.ImmediateShape(0, 0, 0, 1.0f + i, i % 2);
  }
  GfxVertexLight light = {};
  light.type = 1;
  device.SetLight(0, light);
  device.DisableLights(1);
  device.SetScissorRect(1, 2, 3, 4 + frame);
  device.DisableScissor();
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
  // This run without a client is the reference for the trace that must come out at the worker's
  // end.
  TraceGfxDevice direct;
  for (int frame = 0; frame < 3; ++frame)
    ScriptedFrame(direct, frame);

  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  ASSERT_NE(client, nullptr);
  // The commands from creation must have run before the trace is cleared; otherwise they could
  // land in it afterwards, or be added while Clear empties it.
  Drain(*client);
  real->Clear();   // creation's own calls
  EXPECT_EQ(client->GetRenderer(), kGfxRendererNull);
  for (int frame = 0; frame < 3; ++frame)
    ScriptedFrame(*client, frame);
  int viewport[4];
  // No Drain comes before this, so the worker may still be busy with earlier frames. The last
  // frame has index 2, which gives 640 + 2 = 642.
  client->GetViewport(viewport);
  EXPECT_EQ(viewport[2], 642) << "the client answers from its mirror";
  Matrix4x4f worldView;
  client->GetWorldViewMatrix(worldView);
  // The last world matrix is the one for i = 2 in frame 2, a move by (2, 2, 0). The view moves z
  // by -7 only, so row 1 of the last column stays 2.
  EXPECT_EQ(worldView.Get(1, 3), 2.0f) << "world y 2 under a view that only moves z";
  Drain(*client);
  EXPECT_EQ(real->Names(), direct.Names());
  EXPECT_EQ(real->Hash(), direct.Hash());
  const ThreadID mainThread = Thread::GetCurrentThreadID();
  // Equal traces alone would not show where the calls ran. IsValidState is left out of this check,
  // so it may be answered on either thread.
  for (const TraceGfxDevice::Entry& e : real->entries)
    if (e.name != "IsValidState")
    {
      ASSERT_NE(e.thread, mainThread) << e.name << " ran on the main thread";
    }
}

TEST(GfxDeviceClient, MirrorsAnswerWithoutTheWorker)
{
  ClientPtr client = MakeClient(new NullGfxDevice());
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -3));
  Matrix4x4f world;
  world.MakeTranslation(Vector3f(1, 0, 0));
  client->SetWorldMatrix(world);
  client->SetViewMatrix(view);
  // Setting the view drops the world matrix, so a caller has to set the view first and the world
  // after it, as the next line does.
  EXPECT_TRUE(client->GetWorldMatrix().IsIdentity()) << "a new view resets the world";
  client->SetWorldMatrix(world);
  Matrix4x4f worldView;
  // The world moves by (1, 0, 0) and the view by (0, 0, -3), so the combined matrix has 1 in the x
  // row and -3 in the z row of its last column.
  client->GetWorldViewMatrix(worldView);
  EXPECT_EQ(worldView.Get(0, 3), 1.0f);
  EXPECT_EQ(worldView.Get(2, 3), -3.0f);

  GfxBlendState blend;
  // The returned pointers are compared, not the contents: equal descriptions must share one
  // record, and changing the one field dstBlend must lead to another.
  DeviceBlendState* first = client->CreateBlendState(blend);
  EXPECT_EQ(client->CreateBlendState(blend), first) << "one record per description";
  blend.dstBlend = kBlendOne;
  EXPECT_NE(client->CreateBlendState(blend), first);

  EXPECT_FALSE(client->IsScissorEnabled());
  client->SetScissorRect(1, 2, 3, 4);
  EXPECT_TRUE(client->IsScissorEnabled());
  client->DisableScissor();
  EXPECT_FALSE(client->IsScissorEnabled());

  client->SetBackBufferHeight(480);
  // The surface is 256 wide and 128 high. While it is bound the target height is 128, and with no
  // colour surface it falls back to the 480 set on the line above.
  RenderSurfaceHandle color = client->CreateRenderColorSurface(1, 256, 128, 0, 0);
  client->SetRenderTargets(1, &color, nullptr, 0);
  EXPECT_EQ(client->GetCurrentTargetHeight(), 128);
  EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
  // The half-texel offset asks it whether a render texture is bound.
  EXPECT_EQ(client->GetActiveRenderSurface(), color);
  // The surface is unbound before it is destroyed, so the mirror holds no handle to it. Destroying
  // it also sets the caller's handle to null.
  client->SetRenderTargets(0, nullptr, nullptr, 0);
  EXPECT_EQ(client->GetCurrentTargetHeight(), 480) << "no colour surface: the back buffer";
  EXPECT_EQ(client->GetActiveRenderSurface(), nullptr);
  client->DestroyRenderSurface(color);
  EXPECT_EQ(color, nullptr);
  Drain(*client);
}

TEST(GfxDeviceClient, RandomCallsGiveEqualTraces)
{
  // The same random sequence of calls on a direct device and through the client.
  auto run = [](GfxDevice& device) {
    // The generator is made inside the lambda, so each run starts from the same seed. Both runs
    // must also share this one piece of code: where a call draws several numbers for its
    // arguments, the language leaves the order of the draws open, and a second copy could draw
    // differently.
    std::mt19937 random(26);
    for (int i = 0; i < 100000; ++i)
    {
      const float f = float(random() % 1000) * 0.01f;
      switch (random() % 12)
      {
      case 0: { Matrix4x4f m; m.MakeTranslation(Vector3f(f, -f, 1)); device.SetWorldMatrix(m); break; }
      case 1: { Matrix4x4f m; m.MakeScale(Vector3f(f + 1, 1, 1)); device.SetViewMatrix(m); break; }
      case 2: device.SetViewport(int(random() % 100), 0, int(random() % 2000), 10); break;
      // Begin, vertex and end come in any order, even a vertex without a begin. The client must
      // pass such sequences on as they are and not tidy them up.
      case 3: device.ImmediateBegin(int(random() % 5)); break;
      case 4: device.ImmediateVertex(f, f * 2, f * 3); break;
      case 5: device.ImmediateEnd(); break;
      case 6: { const float c[4] = {f, f, f, 1}; device.SetColor(c); break; }
      case 7: device.SetNormalizationMode(int(random() % 3) * 2, (random() & 1) != 0); break;
      case 8: device.SetInverseScale(f); break;
      case 9: device.SetTexture(int(random() % 4), random() % 50, kTexDim2D); break;
      case 10: device.SetTextureBias(int(random() % 4), f); break;
      case 11: { uint8_t pixels[64]; device.UploadTexture2D(random() % 9, kTexDim2D, pixels, 1 + int(random() % 63), 4, 4, 0, 1, 0, 0, 0, 0); break; }
      }
    }
  };
  TraceGfxDevice direct;
  run(direct);
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  Drain(*client);
  real->Clear();
  run(*client);
  Drain(*client);
  // The count is compared apart from the hash, so a lost or doubled call can be told from one with
  // a changed argument.
  EXPECT_EQ(real->entries.size(), direct.entries.size());
  EXPECT_EQ(real->Hash(), direct.Hash());
}

TEST(GfxDeviceClient, FencesPassInOrderAndOneNotInsertedIsRefused)
{
  ClientPtr client = MakeClient(new NullGfxDevice());
  // This only tells the number the next insert will return; it does not use it up, as the first
  // insert still gives 1.
  EXPECT_EQ(client->GetNextCPUFence(), 1u);
  EXPECT_EQ(client->InsertCPUFence(), 1u);
  EXPECT_EQ(client->InsertCPUFence(), 2u);
  EXPECT_EQ(client->InsertCPUFence(), 3u);
  // Commands run in order, so waiting for the last fence covers the two before it.
  client->WaitOnCPUFence(3);
  EXPECT_EQ(client->GetWorker().GetCPUFence(), 3u);
  GfxLogCapture log;
  // Fence 4 was never inserted, so a real wait would have no end. The client logs the message and
  // returns, and the refused wait takes no number.
  client->WaitOnCPUFence(4);
  EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1u);
  EXPECT_EQ(client->GetNextCPUFence(), 4u);

  ClientPtr unthreaded = MakeClient(new NullGfxDevice(), false);
  EXPECT_EQ(unthreaded->InsertCPUFence(), 0u) << "without a thread every fence is 0";
  EXPECT_EQ(unthreaded->GetNextCPUFence(), 0u);
  // The capture from above is still active, so an unchanged count of 1 proves that this wait
  // logged nothing.
  unthreaded->WaitOnCPUFence(7);
  EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1u) << "and waits return at once";
}

TEST(GfxDeviceClient, OwnershipIsHandedOverOnceEachWay)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  Drain(*client);
  real->Clear();
  const ThreadID mainThread = Thread::GetCurrentThreadID();
  // Acquires nest. Only the first one takes the device from the worker and only the matching last
  // release gives it back, so the two pairs here leave one handover each way in the trace.
  client->AcquireThreadOwnership();
  client->AcquireThreadOwnership();
  client->SetViewport(1, 1, 1, 1);
  client->ReleaseThreadOwnership();
  client->SetViewport(2, 2, 2, 2);   // still owned: the outer acquire holds it
  client->ReleaseThreadOwnership();
  client->SetViewport(3, 3, 3, 3);
  // The third viewport goes through the worker again, so the trace is complete only after this.
  Drain(*client);
  std::vector<std::string> names;
  for (const TraceGfxDevice::Entry& e : real->entries)
    names.push_back(e.name);
  // The first two names are the handover to the caller, then come its two direct calls, then the
  // handover back and the call the worker runs.
  const std::vector<std::string> expected = {"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetViewport", "SetViewport",
                                             "ReleaseThreadOwnership", "AcquireThreadOwnership", "SetViewport"};
  ASSERT_EQ(names, expected);
  EXPECT_NE(real->entries[0].thread, mainThread) << "the worker lets go";
  EXPECT_EQ(real->entries[1].thread, mainThread) << "the caller takes it";
  EXPECT_EQ(real->entries[2].thread, mainThread);
  EXPECT_EQ(real->entries[3].thread, mainThread);
  EXPECT_EQ(real->entries[4].thread, mainThread) << "the caller gives it back";
  EXPECT_NE(real->entries[5].thread, mainThread) << "the worker takes it again";
  EXPECT_NE(real->entries[6].thread, mainThread);
  // The surplus release must not upset the nesting count or hand over anything: the next call
  // still runs on the worker.
  client->ReleaseThreadOwnership();   // one release too many changes nothing
  client->SetViewport(4, 4, 4, 4);
  Drain(*client);
  EXPECT_NE(real->entries.back().thread, mainThread);
}

namespace
{
// Skinning and batching commands while the caller owns the device stay on the
// caller: the worker must not use the device in that window.
class ThreadCheckingDevice : public NullGfxDevice
{
public:
  // Atomic because a call that goes wrong would count from the worker's thread while the test's
  // thread reads it.
  std::atomic<int> callsOffOwner{0};
  ThreadID owner = 0;
  bool checking = false;
  bool BeginBatch(const ChannelAssignments& channels, uint32_t mask, int maxVertices, int maxIndices, bool strips) override
  {
    // Calls are counted only between setting and clearing the flag, so the device's use by the
    // worker before the handover does not matter.
    if (checking && Thread::GetCurrentThreadID() != owner)
      ++callsOffOwner;
    return NullGfxDevice::BeginBatch(channels, mask, maxVertices, maxIndices, strips);
  }
};
}

TEST(GfxDeviceClient, BatchingWhileOwnedStaysOnTheOwner)
{
  auto* real = new ThreadCheckingDevice();
  ClientPtr client = MakeClient(real);
  // Ownership comes first: from here the worker must leave the device alone, so the test can write
  // the owner and the flag. The owner is stored before the flag that makes it count.
  client->AcquireThreadOwnership();
  real->owner = Thread::GetCurrentThreadID();
  real->checking = true;
  ChannelAssignments channels;
  client->BeginBatch(channels, 1, 4, 6, false);
  client->EndBatch(0, 0);
  client->ReleaseThreadOwnership();
  real->checking = false;
  Drain(*client);
  EXPECT_EQ(real->callsOffOwner.load(), 0);
}

namespace
{
// A device whose frame end waits for the test's go, to see the client held back.
class GatedFrameDevice : public NullGfxDevice
{
public:
  // The semaphore starts at 0, so each EndFrame holds up the thread that runs it until the test
  // signals once.
  Semaphore go{0, 255};
  std::atomic<int> ends{0};
  bool frameOpen = false;
  // A device that reports ready lets the worker open a frame on it. Tying the answer to frameOpen
  // means one frame must end before the next can open.
  bool IsReadyToBeginFrame() override { return !frameOpen; }
  void BeginFrame() override { frameOpen = true; }
  void EndFrame() override
  {
    go.WaitForSignal();
    frameOpen = false;
    ++ends;
  }
};
}

TEST(GfxDeviceClient, NextFrameWaitsForTheWorkerToEndThePreviousOne)
{
  auto* real = new GatedFrameDevice();
  ClientPtr client = MakeClient(real);
  client->BeginFrame();
  // The call returns here although the worker is about to stop in the device's EndFrame. The first
  // frame's slot stays taken until the signal below.
  client->EndFrame();
  std::atomic<bool> begun{false};
  std::thread main([&] {
    // The client is used by one thread at a time: this one, until joined.
    client->BeginFrame();
    begun = true;
  });
  // The pause gives the other thread time to run past BeginFrame if it did not wait. On a slow
  // machine the check can pass too easily but cannot fail wrongly.
  Thread::SleepSeconds(0.05);
  EXPECT_FALSE(begun.load()) << "frame 2 waits for the end of frame 1";
  real->go.Signal();
  main.join();
  EXPECT_TRUE(begun.load());
  EXPECT_EQ(real->ends.load(), 1);
  client->EndFrame();
  // Each client EndFrame in this test is paired with one signal, four in all. A missing one would
  // leave the worker stuck and the final Drain would never return.
  real->go.Signal();

  // A frame begun without waiting gives nothing back at its end, so the next waiting
  // begin still finds the slot of the frame before.
  client->EnsureFrameBegun(true);
  client->EndFrame();
  real->go.Signal();
  client->BeginFrame();
  client->EndFrame();
  real->go.Signal();
  Drain(*client);
  EXPECT_EQ(real->ends.load(), 4);
}

TEST(GfxDeviceClient, FrameSlotComesBackWhenTheWorkerOpensNoFrame)
{
  // The null device never reports itself ready, so the worker opens no frame on it;
  // the slot must still come back, or the second frame would wait forever.
  ClientPtr client = MakeClient(new NullGfxDevice());
  // There is nothing to compare here: passing means that the loop ends, as a lost slot would show
  // up as a hang in a later BeginFrame.
  for (int frame = 0; frame < 3; ++frame)
  {
    client->BeginFrame();
    client->EndFrame();
  }
  Drain(*client);
}

namespace
{
// Lost until it is asked to recover; records the threads of the recovery.
class LosingDevice : public TraceGfxDevice
{
public:
  // Atomic because the state can be asked for and changed on different threads.
  std::atomic<bool> valid{false};
  // This does not call the traced base method, so questions about the state leave no entry in the
  // trace.
  bool IsValidState() override { return valid.load(); }
  bool HandleInvalidState() override
  {
    // The base call is made for its trace entry only; its result is dropped and the recovery is
    // reported as done.
    TraceGfxDevice::HandleInvalidState();
    valid = true;
    return true;
  }
};
}

TEST(GfxDeviceClient, DeviceLossIsHandledOnTheCallerInsideTheOpenFrame)
{
  auto* real = new LosingDevice();
  ClientPtr client = MakeClient(real);
  VBO* dynamic = client->CreateVBO();
  // The two buffers differ only in this mode, which is what decides whether the loss is reported
  // for them below.
  dynamic->SetVertexStreamMode(1);
  VBO* fixed = client->CreateVBO();
  // The frame is opened before the loss is handled, so the recovery has to close it on the device
  // and open it again around the actual reset.
  client->BeginFrame();
  Drain(*client);
  // Removes the entries of creation and of the first BeginFrame, so what remains starts with the
  // recovery.
  real->Clear();

  EXPECT_TRUE(client->HandleInvalidState());
  EXPECT_TRUE(dynamic->IsVertexBufferLost()) << "a dynamic VBO's buffers went with the device";
  EXPECT_FALSE(fixed->IsVertexBufferLost());
  client->EndFrame();
  client->BeginFrame();   // the slot came back with the frame's end: no wait forever
  client->EndFrame();
  Drain(*client);
  const ThreadID mainThread = Thread::GetCurrentThreadID();
  std::vector<std::string> onMain;
  // The worker's own entries, such as its side of the handover, are mixed in between, so only
  // those from this thread are kept and compared in order.
  for (const TraceGfxDevice::Entry& e : real->entries)
    if (e.thread == mainThread)
      onMain.push_back(e.name);
  const std::vector<std::string> expected = {"AcquireThreadOwnership", "EndFrame", "HandleInvalidState", "BeginFrame", "ReleaseThreadOwnership"};
  EXPECT_EQ(onMain, expected);
  // The device became valid in the first call, so this returns true without another recovery. The
  // list of names was copied before it, so it cannot affect that comparison.
  EXPECT_TRUE(client->HandleInvalidState()) << "a valid device needs nothing";
  client->DeleteVBO(dynamic);
  client->DeleteVBO(fixed);
}

TEST(GfxDeviceClient, UnthreadedClientCallsTheDeviceOnTheCaller)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real, false);
  real->Clear();
  client->SetViewport(1, 2, 3, 4);
  // No Drain is needed: without a worker the call has reached the device before it returns.
  ASSERT_EQ(real->entries.size(), 1u);
  EXPECT_EQ(real->entries[0].name, "SetViewport");
  EXPECT_EQ(real->entries[0].thread, Thread::GetCurrentThreadID());
  uint8_t pixels[4] = {7, 7, 7, 7};
  EXPECT_TRUE(client->CaptureScreenshot(0, 0, 1, 1, pixels));
}

TEST(GfxDeviceClient, ReplyingOperationsGiveTheWorkersAnswer)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  uint8_t pixels[4] = {7, 7, 7, 7};
  // The result comes from the worker, so the call cannot return before the command has run. That
  // is why the trace may be read directly after it, with no Drain.
  EXPECT_TRUE(client->CaptureScreenshot(0, 0, 1, 1, pixels));
  EXPECT_NE(real->entries.back().thread, Thread::GetCurrentThreadID());
  EXPECT_EQ(real->entries.back().name, "CaptureScreenshot");
  client->FinishRendering();
  EXPECT_EQ(real->entries.back().name, "FinishRendering");
  GfxLogCapture log;
  // This operation belongs to the real device. The client logs an error when it is called on it.
  client->BeforeDrawCall(false);
  EXPECT_EQ(log.Count("BeforeDrawCall should be called on real device"), 1u);
}

TEST(GfxDeviceClient, StatisticsSnapshotIsThePreviousCopy)
{
  auto* real = new RecordingGfxDevice();
  ClientPtr client = MakeClient(real);
  client->ResetFrameStats();
  client->BeginFrameStats();
  client->ImmediateBegin(kPrimitiveTriangles);
  client->ImmediateVertex(0, 0, 0);
  client->ImmediateVertex(1, 0, 0);
  client->ImmediateVertex(0, 1, 0);
  client->ImmediateEnd();
  client->EndFrameStats();
  // The first copy only asks the worker for the figures and returns at once, so the client still
  // shows the empty snapshot. After the Drain the second copy picks up the one draw call made by
  // the single triangle.
  client->CopyStatsFromRenderThread();
  EXPECT_EQ(client->GetFrameStats().drawCalls, 0) << "the snapshot of the previous call";
  Drain(*client);
  client->CopyStatsFromRenderThread();
  EXPECT_EQ(client->GetFrameStats().drawCalls, 1);
  EXPECT_GE(client->GetFrameStats().renderTime, 0.0);
}

// ---------------------------------------------------------------- buffers

TEST(ClientVBO, CreatedAndDeletedInOrderOnTheWorker)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  VBO* vbo = client->CreateVBO();
  ASSERT_NE(vbo, nullptr);
  // The client's count changes in the call itself, before the worker has made or deleted anything.
  EXPECT_EQ(client->GetRegisteredVBOCount(), 1);
  client->DeleteVBO(vbo);
  EXPECT_EQ(client->GetRegisteredVBOCount(), 0);
  Drain(*client);
  EXPECT_EQ(real->GetRegisteredVBOCount(), 0) << "the real one was made and deleted";
  std::vector<std::string> names = real->Names();
  ASSERT_GE(names.size(), 2u);
  // Other entries from creating the client may stand before these, so only the last two are
  // compared.
  EXPECT_EQ(names[names.size() - 2], "CreateVBO");
  EXPECT_EQ(names.back(), "DeleteVBO");
}

namespace
{
// A VBO that keeps what reaches it, to compare with what the client sent.
class KeepingVBO : public NullVBO
{
public:
  std::vector<uint8_t> vertices, mappedWrites;
  std::vector<uint8_t> indices;
  // Separate from vertices, so a write that comes in through a mapping can be told from an upload.
  std::vector<uint8_t> mapping = std::vector<uint8_t>(4096, 0);
  int draws = 0;
  void UpdateVertexData(const VertexUploadData& data) override
  {
    // Whatever layout the data came in, the copy is stored as one interleaved array, so both kinds
    // of upload can be checked by byte offset.
    vertices.resize(size_t(data.GetDataSize()));
    data.CopyInterleaved(vertices.data());
  }
  void UpdateIndexData(const IndexUploadData& data) override
  {
    const uint8_t* p = static_cast<const uint8_t*>(data.indices);
    indices.assign(p, p + data.GetDataSize());
  }
  void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { ++draws; }
  bool MapVertexStream(VertexUploadData& out) override
  {
    // Only the address of the first channel is given, with no stride and no count. The client
    // therefore has to know from its own record how much to write back.
    out = VertexUploadData();
    out.channelData[0] = mapping.data();
    return true;
  }
};
class KeepingDevice : public NullGfxDevice
{
public:
  // Points at the newest VBO and is left dangling once that one is deleted, so a test must finish
  // looking at it before DeleteVBO.
  KeepingVBO* last = nullptr;
  VBO* CreateVBO() override
  {
    last = new KeepingVBO();
    // This replaces the base class's creation, so the VBO has to be registered here for the device
    // to know it.
    RegisterVBO(*last);
    return last;
  }
};
}

TEST(ClientVBO, UploadsArriveWholeWithAndWithoutACommonStride)
{
  auto* real = new KeepingDevice();
  ClientPtr client = MakeClient(real);
  VBO* vbo = client->CreateVBO();
  vbo->MarkForMappedUpdates();

  // Eight floats make 32 bytes without padding, so whole arrays of V can be compared byte for
  // byte. 700 vertices give 22400 bytes.
  struct V { float p[3]; float n[3]; float uv[2]; };
  std::vector<V> interleaved(700);
  for (size_t i = 0; i < interleaved.size(); ++i)
    interleaved[i] = V{{float(i), 1, 2}, {0, 1, 0}, {0.5f, float(i) * 0.25f}};
  VertexUploadData data;
  data.commonStride = sizeof(V);
  // Each channel points into the first vertex, at offsets 0, 12 and 24; the common stride of 32
  // leads from one vertex to the next.
  data.channelData[kShaderChannelVertex] = interleaved[0].p;
  data.channelData[kShaderChannelNormal] = interleaved[0].n;
  data.channelData[kShaderChannelTexCoord0] = interleaved[0].uv;
  data.vertexCount = int(interleaved.size());
  vbo->UpdateVertexData(data);

  std::vector<uint16_t> indices(3000);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = uint16_t(i * 7);
  IndexUploadData indexData;
  indexData.indices = indices.data();
  indexData.indexCount = int(indices.size());
  vbo->UpdateIndexData(indexData);
  // The size is 22400 + 3000 * 2 = 28400 bytes. It is asked for before the Drain, so it has to
  // come from what the client noted at the upload.
  EXPECT_EQ(vbo->GetRuntimeMemorySize(), int(interleaved.size() * sizeof(V) + indices.size() * 2)) << "mirrored, no wait";
  ChannelAssignments channels;
  vbo->DrawVBO(channels, 0, 3000, kPrimitiveTriangles, 0, 700, 0, 0, 0);
  Drain(*client);
  ASSERT_NE(real->last, nullptr);
  std::vector<uint8_t> expected(interleaved.size() * sizeof(V));
  std::memcpy(expected.data(), interleaved.data(), expected.size());
  EXPECT_TRUE(real->last->vertices == expected);
  EXPECT_EQ(std::memcmp(real->last->indices.data(), indices.data(), indices.size() * 2), 0);
  EXPECT_EQ(real->last->draws, 1);

  // Channel by channel (no common stride), and the mapped copy goes back whole.
  std::vector<float> positions(30), colors(10);
  for (size_t i = 0; i < positions.size(); ++i)
    positions[i] = float(i);
  // The stride is left unset, so each channel is an array of its own. Packing puts 12 bytes of
  // position and 4 of colour together, 16 per vertex and 160 for the ten.
  VertexUploadData packed;
  packed.channelData[kShaderChannelVertex] = positions.data();
  packed.channelData[kShaderChannelColor] = colors.data();
  packed.vertexCount = 10;
  vbo->UpdateVertexData(packed);
  VertexUploadData mapped;
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  EXPECT_EQ(mapped.commonStride, 16);
  EXPECT_EQ(mapped.vertexCount, 10);
  // Writes the first vertex's x in the memory the client handed out. It is sent on after the
  // unmap, so the pointer must not be used beyond that.
  static_cast<float*>(mapped.channelData[kShaderChannelVertex])[0] = 42.0f;
  vbo->UnmapVertexStream();
  Drain(*client);
  ASSERT_EQ(real->last->vertices.size(), 160u);
  float first;
  // Byte 16 begins the second vertex, whose x was positions[3], hence 3. The 42 is not looked for
  // here because the test VBO keeps mapped writes in its other array.
  std::memcpy(&first, real->last->vertices.data() + 16, 4);
  EXPECT_EQ(first, 3.0f) << "the second vertex's x after packing";
  std::memcpy(&first, real->last->mapping.data(), 4);
  EXPECT_EQ(first, 42.0f) << "the mapped write reached the real VBO";
  client->DeleteVBO(vbo);
}

TEST(ClientVBO, MappingWithoutChannelsGivesNoVertices)
{
  ClientPtr client = MakeClient(new NullGfxDevice());
  VBO* vbo = client->CreateVBO();
  vbo->MarkForMappedUpdates();
  VertexUploadData mapped;
  // Mapping succeeds even with nothing uploaded, so a caller has to look at the vertex count
  // before it writes.
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  EXPECT_EQ(mapped.vertexCount, 0) << "no upload yet: no stride to divide by";
  vbo->UnmapVertexStream();
  client->DeleteVBO(vbo);
  Drain(*client);
}

namespace
{
class ChunkCountingDevice : public NullGfxDevice
{
public:
  class Dynamic : public DynamicVBO
  {
  public:
    // Fixed memory stands in for any chunk, whatever size is asked for, so a test must stay within
    // 65536 bytes of vertices and 4096 indices. The 96 bytes written below are well inside.
    std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 16);
    std::vector<uint16_t> indexMemory = std::vector<uint16_t>(1 << 12);
    int chunks = 0, draws = 0;
    bool askedForIndices = false;
    uint32_t lastVertices = 0, lastIndices = 0;
    bool GetChunk(uint32_t, uint32_t, uint32_t, DynamicVBORenderMode, void** v, void** i) override
    {
      *v = memory.data();
      // A null index pointer means the caller wants no indices, and then nothing may be written
      // through it.
      askedForIndices = i != nullptr;
      if (i != nullptr)
        *i = indexMemory.data();
      return true;
    }
    void ReleaseChunk(uint32_t v, uint32_t i) override { ++chunks; lastVertices = v; lastIndices = i; }
    void DrawChunk(const ChannelAssignments&, uint32_t) override { ++draws; }
  } dynamic;
  DynamicVBO& GetDynamicVBO() override { return dynamic; }
};
}

TEST(ClientDynamicVBO, OnlyDrawableChunksAreSent)
{
  auto* real = new ChunkCountingDevice();
  ClientPtr client = MakeClient(real);
  DynamicVBO& vbo = client->GetDynamicVBO();
  ChannelAssignments channels;
  void* vertices = nullptr;
  void* indices = nullptr;
  // The first number is what is asked for at GetChunk, the next two are what was really used at
  // ReleaseChunk. The expected total goes 0, 0, 1, 2 over the four cases.
  const struct { uint32_t maxIndices, vertices, indices; bool sent; } cases[] = {
    {6, 0, 0, false},    // nothing in it
    {6, 4, 0, false},    // indexed but without indices
    {0, 4, 0, true},     // vertices only
    {6, 4, 6, true},
  };
  int expectedChunks = 0;
  for (const auto& c : cases)
  {
    ASSERT_TRUE(vbo.GetChunk(1, 8, c.maxIndices, c.maxIndices ? kDrawIndexedTriangles : kDrawQuads, &vertices, c.maxIndices ? &indices : nullptr));
    std::memset(vertices, 0x11, 8 * 12);
    // Only now does the client learn how much was used, so this is where it decides whether the
    // chunk goes to the worker at all.
    vbo.ReleaseChunk(c.vertices, c.indices);
    // Drawing is called in every case, also after a chunk that was dropped. The client must then
    // drop the draw as well, or the device would draw an older chunk again.
    vbo.DrawChunk(channels, 0);
    Drain(*client);
    expectedChunks += c.sent ? 1 : 0;
    EXPECT_EQ(real->dynamic.chunks, expectedChunks) << c.vertices << "/" << c.indices;
    EXPECT_EQ(real->dynamic.draws, expectedChunks) << "a chunk not sent draws nothing";
    if (c.sent)
    {
      // The worker's request follows the indices used, not those first asked for: the third case
      // passes a null pointer, the fourth a real one.
      EXPECT_EQ(real->dynamic.askedForIndices, c.indices != 0);
      EXPECT_EQ(real->dynamic.lastVertices, c.vertices);
      EXPECT_EQ(real->dynamic.memory[0], 0x11);
    }
  }
}

// ---------------------------------------------------------------- command lists

namespace
{
class ColorKeepingDevice : public TraceGfxDevice
{
public:
  std::vector<Vector4f> colors;
  void SetColor(const float color[4]) override
  {
    // The four floats are copied during the call and the call is then traced as usual, so both the
    // values and the order can be compared.
    colors.push_back(Vector4f(color[0], color[1], color[2], color[3]));
    TraceGfxDevice::SetColor(color);
  }
};
}

TEST(GfxCommandList, TwoPlaysCarryTheValuesOfTheirMoment)
{
  auto* real = new ColorKeepingDevice();
  ClientPtr client = MakeClient(real);
  PropertySheet material;
  const int colorID = 900001;
  material.SetVector(colorID, Vector4f(1, 0, 0, 1));
  ShaderVectorValue color;
  color.propertyID = colorID;

  // Calls between begin and end go into the list. The reference count starts with the caller, who
  // has to release the list in the end.
  ASSERT_TRUE(client->BeginRecording(0));
  client->SetColorFromProperty(color, &material);
  client->DisableFog();
  GfxCommandList* list = nullptr;
  ASSERT_TRUE(client->EndRecording(&list));
  ASSERT_NE(list, nullptr);
  Drain(*client);
  real->Clear();
  real->colors.clear();

  // The value from the material's own sheet is fixed; one from the global sheet is
  // refreshed at each play.
  GetGlobalProperties().SetVector(colorID + 1, Vector4f(0, 1, 0, 1));
  ShaderVectorValue global;
  global.propertyID = colorID + 1;
  ASSERT_TRUE(client->BeginRecording(0));
  client->SetColorFromProperty(global, nullptr);
  GfxCommandList* globalList = nullptr;
  ASSERT_TRUE(client->EndRecording(&globalList));
  // One patch is noted because the value was not found in a sheet of the material's own. It marks
  // the place in the recorded bytes that each play fills in afresh.
  EXPECT_EQ(globalList->GetPatches().vectors.size(), 1u);

  GfxFogParams fog = {kFogExp, Vector4f(1, 1, 1, 1), 0, 1, 0.5f};
  client->EnableFog(fog);
  list->Play(*client);
  // The list's commands do not go through the client's setters, so playing it must also bring the
  // client's mirror to the state the list leaves behind.
  EXPECT_EQ(client->GetFogParams().mode, kFogDisabled) << "the list ended with fog off";
  globalList->Play(*client);
  // The global value changes while the play before may still be waiting for the worker. Each play
  // needs its own copy of the patched values, or both could show blue.
  GetGlobalProperties().SetVector(colorID + 1, Vector4f(0, 0, 1, 1));
  globalList->Play(*client);
  globalList->Release();   // a play still pending keeps it alive
  list->Release();
  Drain(*client);
  std::vector<std::string> names;
  for (const TraceGfxDevice::Entry& e : real->entries)
    names.push_back(e.name);
  const std::vector<std::string> expected = {"EnableFog", "SetColor", "DisableFog", "SetColor", "SetColor"};
  EXPECT_EQ(names, expected);
  ASSERT_EQ(real->colors.size(), 3u);
  EXPECT_EQ(real->colors[0], Vector4f(1, 0, 0, 1)) << "the material's own value, fixed";
  EXPECT_EQ(real->colors[1], Vector4f(0, 1, 0, 1));
  EXPECT_EQ(real->colors[2], Vector4f(0, 0, 1, 1)) << "the second play carried the value of its moment";
  // The global sheet is shared by the tests in this process, so values left in it could change the
  // result of a later one.
  GetGlobalProperties().Clear();
}

TEST(GfxCommandList, ARecordingThatUploadedGivesNoListButPlaysOnceWhenAsked)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real);
  Drain(*client);
  real->Clear();
  // With 1 the recorded calls are also carried out once when the recording ends. The upload is
  // what makes a reusable list impossible, yet neither call may be lost.
  ASSERT_TRUE(client->BeginRecording(1));
  uint8_t pixels[16] = {};
  client->UploadTexture2D(5, kTexDim2D, pixels, 16, 2, 2, 0, 1, 0, 0, 0, 0);
  client->SetViewport(0, 0, 8, 8);
  // A value that is not null goes in, so the check below proves that EndRecording writes null when
  // it gives no list.
  GfxCommandList* list = reinterpret_cast<GfxCommandList*>(1);
  EXPECT_FALSE(client->EndRecording(&list));
  EXPECT_EQ(list, nullptr);
  Drain(*client);
  const std::vector<std::string> expected = {"UploadTexture2D", "SetViewport"};
  EXPECT_EQ(real->Names(), expected);
}

TEST(GfxCommandList, PlaysWithoutAWorkerThread)
{
  auto* real = new TraceGfxDevice();
  ClientPtr client = MakeClient(real, false);
  ASSERT_TRUE(client->BeginRecording(0));
  client->SetViewport(1, 2, 3, 4);
  client->ImmediateBegin(kPrimitiveLines);
  GfxCommandList* list = nullptr;
  ASSERT_TRUE(client->EndRecording(&list));
  real->Clear();
  // Both plays run on this thread before they return, so the trace can be read without a Drain.
  // The same pair of calls twice shows that a play does not use up the list.
  list->Play(*client);
  list->Play(*client);
  list->Release();
  const std::vector<std::string> expected = {"SetViewport", "ImmediateBegin", "SetViewport", "ImmediateBegin"};
  EXPECT_EQ(real->Names(), expected);
  for (const TraceGfxDevice::Entry& e : real->entries)
    EXPECT_EQ(e.thread, Thread::GetCurrentThreadID());
}

// ---------------------------------------------------------------- texture stages

namespace
{
const uint32_t kRefusedWord = 0xDEAD;

// Keeps what the worker hands the device for combiners.
class CombinerKeepingDevice : public TraceGfxDevice
{
public:
  std::vector<uint32_t> createdWords;
  std::vector<TexEnvDeviceData> records;
  std::vector<Vector4f> colors;
  // Goes up with each creation and down with each deletion, so 0 at the end means no handle was
  // leaked.
  int live = 0;

  bool IsCombineModeSupported(uint32_t word) override { return word != kRefusedWord; }
  TextureCombinersHandle CreateTextureCombiners(int count, const TexEnvBinding* stages, const PropertySheet* props, bool a, bool b) override
  {
    TraceGfxDevice::CreateTextureCombiners(count, stages, props, a, b);
    createdWords.clear();
    for (int i = 0; i < count; ++i)
      createdWords.push_back(stages[i].colorCombiner);
    ++live;
    // The handle is a small allocation holding the stage count. The setter below gets no count of
    // its own and reads it from here.
    return reinterpret_cast<TextureCombinersHandle>(new int(count));
  }
  void DeleteTextureCombiners(TextureCombinersHandle& combiners) override
  {
    delete reinterpret_cast<int*>(combiners);
    TraceGfxDevice::DeleteTextureCombiners(combiners);
    combiners = nullptr;
    --live;
  }
  void SetTextureCombinersOnRenderThread(TextureCombinersHandle combiners, const TexEnvDeviceData* stages, const Vector4f* stageColors) override
  {
    const int count = *reinterpret_cast<int*>(combiners);
    // Both arrays hold one element per stage. They are copied, and each call replaces what the
    // last one left.
    records.assign(stages, stages + count);
    colors.assign(stageColors, stageColors + count);
  }
  // The direct route, as a back end without a worker takes it.
  void SetTextureCombiners(TextureCombinersHandle combiners, const PropertySheet* props) override
  {
    (void)props;
    TraceGfxDevice::SetTextureCombiners(combiners, props);
  }
};

struct CapsGuard
{
  // Holds a copy of the global capabilities for the length of a test. The destructor puts them
  // back even if an ASSERT leaves the test early.
  GraphicsCaps saved = gGraphicsCaps;
  ~CapsGuard() { gGraphicsCaps = saved; }
};

size_t CountNamed(const TraceGfxDevice& device, const std::string& name)
{
  size_t n = 0;
  for (const TraceGfxDevice::Entry& e : device.entries)
    n += e.name == name;
  return n;
}
}

TEST(GfxDeviceClient, TextureCombinersTheDeviceCannotTakeAreRefusedBeforeAnyCommand)
{
  // Declared before the client and so destroyed after it: the changed limits hold until the client
  // is gone.
  CapsGuard caps;
  gGraphicsCaps.maxTexUnits = 2;
  gGraphicsCaps.hasVolumeTextures = false;
  auto* real = new CombinerKeepingDevice();
  ClientPtr client = MakeClient(real);
  PropertySheet sheet;
  const int volumeName = 900101;
  TexEnvTextureInfo volume;
  volume.textureID = 41;
  volume.dimension = kTexDim3D;
  sheet.SetTexture(volumeName, &volume);

  const struct
  {
    const char* what;
    int count;
    uint32_t word;
    int textureName;
  } cases[] = {
    {"more stages than units", 3, 0x01010000, -1},
    {"a combine mode the device cannot do", 1, kRefusedWord, -1},
    {"a 3D texture without volume textures", 1, 0x01010000, volumeName},
  };
  for (const auto& c : cases)
  {
    TexEnvBinding stages[3];
    for (TexEnvBinding& stage : stages)
    {
      stage.colorCombiner = c.word;
      stage.textureName = c.textureName;
    }
    // Each case breaks one limit only: 3 stages against 2 units, the word the device refuses, or a
    // sheet entry for a 3D texture while volume textures are off. The client refuses them on the
    // spot with null.
    EXPECT_EQ(client->CreateTextureCombiners(c.count, stages, &sheet, false, false), nullptr) << c.what;
  }
  Drain(*client);
  EXPECT_EQ(CountNamed(*real, "CreateTextureCombiners"), 0u);
}

TEST(GfxDeviceClient, TextureStagesTravelAsRecordsMadeFromTheSheet)
{
  CapsGuard caps;
  gGraphicsCaps.maxTexUnits = 2;
  for (bool threaded : {true, false})
  {
    SCOPED_TRACE(threaded ? "threaded" : "direct");
    auto* real = new CombinerKeepingDevice();
    ClientPtr client = MakeClient(real, threaded);
    PropertySheet sheet;
    const int textureName = 900111;
    sheet.SetTextureID(textureName, 77, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    std::vector<TexEnvBinding> stages(2);
    stages[0].textureName = textureName;
    stages[0].colorCombiner = 0x01010301;
    stages[1].colorCombiner = 0x01020000;
    stages[1].constantColor.components[0].SetLiteral(0.25f);
    stages[1].constantColor.components[2].SetLiteral(0.75f);
    TextureCombinersHandle combiners = client->CreateTextureCombiners(2, stages.data(), &sheet, false, false);
    ASSERT_NE(combiners, nullptr);
    // The pass's stages may change or go before the worker gets to them.
    stages.assign(2, TexEnvBinding());
    Drain(*client);
    EXPECT_EQ(real->createdWords, (std::vector<uint32_t>{0x01010301, 0x01020000}));
    // Without a worker the client takes the direct route, and this test device keeps no records
    // there, so there would be nothing to compare.
    if (threaded)
    {
      client->SetTextureCombiners(combiners, &sheet);
      Drain(*client);
      ASSERT_EQ(real->records.size(), 2u);
      EXPECT_EQ(real->records[0].textureID, 77u);
      EXPECT_EQ(real->records[0].GetDimension(), int(kTexDim2D));
      EXPECT_TRUE(real->records[0].IsIdentityMatrix());
      EXPECT_EQ(real->records[1].nameID, 1) << "each record names its unit";
      // Only components 0 and 2 were given values; the untouched ones arrive as 0.
      EXPECT_EQ(real->colors[1], Vector4f(0.25f, 0.0f, 0.75f, 0.0f));
    }
    client->DeleteTextureCombiners(combiners);
    // The caller's handle is null at once, while the device's own object goes when the worker
    // reaches the command.
    EXPECT_EQ(combiners, nullptr);
    Drain(*client);
    EXPECT_EQ(real->live, 0) << "the device's combiners went with the record";
  }
}

TEST(GfxCommandList, RecordedTextureStagesFollowTheGlobalTexture)
{
  CapsGuard caps;
  gGraphicsCaps.maxTexUnits = 1;
  for (bool threaded : {true, false})
  {
    SCOPED_TRACE(threaded ? "through the worker" : "in place");
    auto* real = new CombinerKeepingDevice();
    ClientPtr client = MakeClient(real, threaded);
    const int globalName = 900121;
    GetGlobalProperties().SetTextureID(globalName, 5, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    PropertySheet material;   // without the texture: it comes from the global sheet
    TexEnvBinding stage;
    stage.textureName = globalName;
    TextureCombinersHandle combiners = client->CreateTextureCombiners(1, &stage, &material, false, false);
    ASSERT_NE(combiners, nullptr);

    ASSERT_TRUE(client->BeginRecording(0));
    client->SetTextureCombiners(combiners, &material);
    GfxCommandList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list));
    // The texture came from the global sheet, so its place in the list is noted for refreshing,
    // just as for a global vector.
    ASSERT_EQ(list->GetPatches().textures.size(), 1u);

    std::vector<TextureID> seen;
    // Neither play may show texture 5, which was set while recording; the two plays must show 6
    // and then 7.
    for (TextureID texture : {TextureID(6), TextureID(7)})
    {
      GetGlobalProperties().SetTextureID(globalName, texture, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
      // A transform set after the recording: the recorded identity bit stays.
      GetGlobalProperties().FindTexEnv(globalName)->SetScale(2.0f, 2.0f);
      list->Play(*client);
      // Each play replaces the records of the one before, so they have to be looked at after every
      // single play. They are filled in the unthreaded run as well, so a played list takes the
      // render-thread setter in both modes.
      Drain(*client);
      ASSERT_EQ(real->records.size(), 1u);
      seen.push_back(real->records[0].textureID);
      EXPECT_TRUE(real->records[0].IsIdentityMatrix());
      EXPECT_EQ(real->records[0].nameID, 0);
    }
    EXPECT_EQ(seen, (std::vector<TextureID>{6, 7}));
    list->Release();

    // A texture found nowhere cannot be recorded.
    TexEnvBinding missing;
    missing.textureName = 900122;
    TextureCombinersHandle other = client->CreateTextureCombiners(1, &missing, &material, false, false);
    ASSERT_TRUE(client->BeginRecording(0));
    client->SetTextureCombiners(other, &material);
    GfxCommandList* failed = reinterpret_cast<GfxCommandList*>(1);
    // One stage that cannot be resolved spoils the whole recording. The handle itself is still
    // deleted below like any other.
    EXPECT_FALSE(client->EndRecording(&failed));
    EXPECT_EQ(failed, nullptr);
    client->DeleteTextureCombiners(other);
    client->DeleteTextureCombiners(combiners);
    Drain(*client);
    // Inside the loop, so the second mode does not start with the texture and scale left by the
    // first.
    GetGlobalProperties().Clear();
  }
}

namespace
{
// A program whose fogged variants have their own parameter list, made by the device.
class VariantProgram : public GpuProgram
{
public:
  GpuProgramParamList variant;
  bool made = false;
  void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
  // Asks for a variant only while fog is on and none has been made, so a second use of the program
  // must not make it again.
  bool NeedsFogVariant(int fogMode) const override { return fogMode > 0 && !made; }
  GpuProgramParamList* GetFogVariantParams(int fogMode) override { return fogMode > 0 && made ? &variant : nullptr; }
};

class VariantMakingDevice : public TraceGfxDevice
{
public:
  std::vector<float> firstValues;
  std::vector<std::string> calls;   // the back-end extension is not traced
  void MakeFogProgramVariant(SubProgram& program, int fogMode) override
  {
    calls.push_back("MakeFogProgramVariant");
    VariantProgram* gpu = static_cast<VariantProgram*>(program.GetGpuProgram());
    // The variant has a parameter the base list lacks, so values laid out by the base list would
    // be too short for it.
    gpu->variant.AddVectorParam(0, 4, "_VariantOnly");
    gpu->variant.AddVectorParam(1, 4, "_Shared");
    gpu->made = true;
  }
  void SetShadersOnRenderThread(const SubProgram* vertex, const SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues) override
  {
    calls.push_back("SetShadersOnRenderThread");
    // Unsetting the shaders comes through here with null programs, and then there are no values to
    // read.
    if (vertex == nullptr)
      return;
    // The buffer comes without a length, so the length is taken from the list for the fog mode in
    // bytes and divided by 4. Two vectors of four floats give 8.
    const size_t floats = size_t(const_cast<SubProgram*>(vertex)->GetParamsForFog(kFogExp).GetValueBufferSize()) / 4;
    firstValues.assign(reinterpret_cast<const float*>(vertexValues), reinterpret_cast<const float*>(vertexValues) + floats);
  }
};
}

TEST(GfxDeviceClient, FogVariantIsMadeBeforeItsValuesAreWritten)
{
  auto* real = new VariantMakingDevice();
  ClientPtr client = MakeClient(real);
  SubProgram program(new VariantProgram());
  program.GetParams().AddVectorParam(0, 4, "_Shared");
  PropertySheet sheet;
  sheet.SetVector(FastPropertyName("_Shared").index, Vector4f(1, 2, 3, 4));
  sheet.SetVector(FastPropertyName("_VariantOnly").index, Vector4f(5, 6, 7, 8));
  GfxFogParams fog = {kFogExp, Vector4f(1, 1, 1, 1), 0, 1, 0.5f};
  // Fog has to be on before the shaders are set, because its mode decides which parameter list is
  // used.
  client->EnableFog(fog);
  // The client cannot lay out the values until the variant's list exists, so the device must make
  // the variant first. The second call finds it ready, which is why the making appears only once.
  client->SetShaders(&program, nullptr, &sheet);
  client->SetShaders(&program, nullptr, &sheet);
  Drain(*client);
  const std::vector<std::string> expected = {"MakeFogProgramVariant", "SetShadersOnRenderThread", "SetShadersOnRenderThread"};
  EXPECT_EQ(real->calls, expected);
  // The variant's list, in its order (sorted by name id), with both values.
  ASSERT_EQ(real->firstValues.size(), 8u);
  // The order of the two vectors depends on their name ids, so the sum is compared: 1 to 8 add up
  // to 36, while _Shared alone would give 10.
  float sum = 0.0f;
  for (float v : real->firstValues)
    sum += v;
  EXPECT_EQ(sum, 36.0f);
  // The program is declared after the client and is therefore destroyed before it. Unsetting it
  // and draining makes sure the worker is done with it by then.
  client->SetShaders(nullptr, nullptr, nullptr);
  Drain(*client);
}

// ---------------------------------------------------------------- worker

TEST(GfxDeviceWorker, UnknownCommandStopsTheWorker)
{
  auto run = [] {
    // Declared before the worker, so the ring is still there while the worker is being destroyed.
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 4096);
    GfxDeviceWorker worker(4, &ring);
    GfxCommandWriter writer(ring);
    if (worker.StartWithDevice(new NullGfxDevice(), true) == nullptr)
      return false;
    writer.WriteCommand(kGfxCmd_InvalidateState);
    // 10003 is one of the gaps in the id range, so the worker has no way to run it or to know how
    // many bytes follow. The valid command before it shows that the worker was running normally.
    writer.WriteCommand(10003);
    writer.Publish();
    worker.WaitForReply();
    // Returning true therefore means that the worker has stopped; one that skipped the command and
    // went on would keep this loop going forever.
    while (worker.IsRunning())
      Thread::SleepSeconds(0.001);
    return true;
  };
#if defined(NDEBUG)
  // Release builds stop the worker cleanly; the client then writes nothing more.
  GfxLogCapture log;
  EXPECT_TRUE(run());
  EXPECT_EQ(log.Count("Gfx command not handled:10003"), 1u);
#else
  // Debug builds end the process at the fault (the message goes to the log).
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
#endif
}
