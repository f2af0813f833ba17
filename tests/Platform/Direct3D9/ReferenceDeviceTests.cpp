/*
 * Checks the rules that the reference Direct3D 9 library enforces: resets, locks, draws, register
 * ranges, threads, clears and device loss. The fixture makes a fresh device for each test, and
 * BindPositions and ReleaseBound set up and undo the vertex input that draws need. A typical check
 * makes one call that breaks a single rule, expects D3DERR_INVALIDCALL, looks for the reason in
 * the last message, and then makes the nearest valid call to show where the limit lies.
 */
#include <cstring>
#include <thread>
#include <gtest/gtest.h>
#include "Platform/Direct3D9/D3D9ShaderTokens.h"
#include "Support/D3D9ReferenceLibrary.h"

namespace
{
class ReferenceDevice : public D3D9ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D9ReferenceTest::SetUp();
    // The assertions of the base class end only its own SetUp, so its failure is tested before
    // create is used.
    if (HasFatalFailure())
      return;
    d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    device = MakeDevice(d3d);
    ASSERT_NE(device, nullptr);
  }
  // The device goes before the object that made it. A test that releases either one early must set
  // the pointer to null or store a new object in it.
  void TearDown() override
  {
    if (device != nullptr)
      device->Release();
    if (d3d != nullptr)
      d3d->Release();
    D3D9ReferenceTest::TearDown();
  }

  // A stream of `vertices` float3 positions bound with its declaration.
  void BindPositions(uint32_t vertices)
  {
    // Fills the vb and declaration fields, which hold one pair at a time. Call ReleaseBound before
    // binding again and at the end of the test.
    ASSERT_EQ(device->CreateVertexBuffer(vertices * 12, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    // One float3 at offset 0 of stream 0, followed by the end marker that closes the list. The
    // marker is needed because the array is passed without a length.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}, {kD3DDeclEndStream, 0, 0, 0, 0, 0}};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 0, 12), D3D_OK);
  }
  void ReleaseBound()
  {
    // Unbinds before releasing, so the device is left using none of these objects. The index
    // buffer is only unbound, as it belongs to the test that made it.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    device->SetIndices(nullptr);
    if (vb != nullptr)
      vb->Release();
    if (declaration != nullptr)
      declaration->Release();
    vb = nullptr;
    declaration = nullptr;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
};

TEST_F(ReferenceDevice, ResetIsRefusedWhileADefaultPoolResourceLives)
{
  IDirect3DVertexBuffer9* dynamic = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* managed = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  // The same parameters serve all four resets below, so the differing results come from what is
  // alive, not from the request.
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = 32;
  params.BackBufferHeight = 16;
  params.BackBufferFormat = D3DFMT_A8R8G8B8;
  params.Windowed = 1;
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("default-pool resources are still alive"));
  dynamic->Release();
  // Managed resources survive a reset.
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  // Hands out a reference to the back buffer, which both shows the new 32x16 size and sets up the
  // refusal below.
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  // A back buffer still held by the caller also blocks the reset.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  backBuffer->Release();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  managed->Release();
}

TEST_F(ReferenceDevice, BufferLockRules)
{
  IDirect3DVertexBuffer9* staticBuffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &staticBuffer, nullptr), D3D_OK);
  IDirect3DIndexBuffer9* dynamicIndices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(64, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &dynamicIndices, nullptr), D3D_OK);
  void* data = nullptr;
  struct Case { uint32_t flags; const char* message; };
  // Both flags are promises that only make sense for a dynamic buffer. The refused call must also
  // leave the data pointer null.
  for (Case c : {Case{D3DLOCK_DISCARD, "static buffer"}, Case{D3DLOCK_NOOVERWRITE, "static buffer"}})
  {
    EXPECT_EQ(staticBuffer->Lock(0, 0, &data, c.flags), D3DERR_INVALIDCALL);
    EXPECT_TRUE(LastMessageContains(c.message));
    EXPECT_EQ(data, nullptr);
  }
  // Bytes 60 to 68 run past the 64-byte buffer.
  EXPECT_EQ(staticBuffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
  // A size of 0 locks the whole buffer, so all 64 bytes may be written.
  ASSERT_EQ(staticBuffer->Lock(0, 0, &data, 0), D3D_OK);
  memset(data, 0xAB, 64);
  EXPECT_EQ(staticBuffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("locked already"));
  EXPECT_EQ(staticBuffer->Unlock(), D3D_OK);
  // Each Unlock must answer one Lock; the first one has already closed it.
  EXPECT_EQ(staticBuffer->Unlock(), D3DERR_INVALIDCALL);
  // The bytes are kept.
  ASSERT_EQ(staticBuffer->Lock(16, 4, &data, D3DLOCK_READONLY), D3D_OK);
  // Byte 3 of this lock is byte 19 of the buffer, written through the earlier lock.
  EXPECT_EQ(static_cast<uint8_t*>(data)[3], 0xAB);
  staticBuffer->Unlock();
  EXPECT_EQ(dynamicIndices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  dynamicIndices->Unlock();
  // Offset 32 plus 32 bytes ends exactly at 64, the largest range allowed from there.
  EXPECT_EQ(dynamicIndices->Lock(32, 32, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  dynamicIndices->Unlock();
  staticBuffer->Release();
  dynamicIndices->Release();
}

// Meets the requirements one at a time: scene, declaration, stream, vertex range. Each message
// names the next thing missing, so the order in which the library checks them is part of the test.
TEST_F(ReferenceDevice, DrawsNeedASceneADeclarationAndItsStreams)
{
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("outside BeginScene"));
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("no vertex declaration"));
  BindPositions(6);
  // Takes the stream away but keeps the declaration, which still reads from stream 0. The vb field
  // keeps the buffer alive for binding it again.
  device->SetStreamSource(0, nullptr, 0, 0);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("reads stream 0"));
  device->SetStreamSource(0, vb, 0, 12);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  // Two triangles from vertex 1 need vertices 1 to 6, and the last one is 5.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("run past stream 0"));
  // A strip of two triangles needs only four vertices, so 2 to 5 fit exactly.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  ReleaseBound();
}

// A host sees why nothing was drawn: each refusal reaches stderr, once however often it repeats.
TEST_F(ReferenceDevice, RefusalsReachStderrOnce)
{
  control->Restore();
  testing::internal::CaptureStderr();
  // Two identical refusals: stderr shows the text once, while the message count below still
  // records both.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  const std::string written = testing::internal::GetCapturedStderr();
  const size_t first = written.find("outside BeginScene");
  ASSERT_NE(first, std::string::npos) << written;
  EXPECT_EQ(written.find("outside BeginScene", first + 1), std::string::npos) << written;
  EXPECT_EQ(control->GetMessageCount(), 2u);
}

TEST_F(ReferenceDevice, IndexedDrawsCheckIndexAndVertexRanges)
{
  // Vertices 0 to 3 exist, and the quad uses all of them.
  BindPositions(4);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  uint16_t* indices = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0), D3D_OK);
  const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
  memcpy(indices, quad, sizeof(quad));
  ib->Unlock();
  device->BeginScene();
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_TRUE(LastMessageContains("no index buffer"));
  device->SetIndices(ib);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  // The fields follow the argument order of DrawIndexedPrimitive. The range from minIndex,
  // vertices long, is what the caller claims the indices stay within.
  struct Case { int32_t base; uint32_t minIndex, vertices, start, primitives; const char* message; };
  // Every row alters the valid draw above. Start 3 with two triangles ends at index 9 of 6; a
  // range of 0 to 2 misses index 3; a range of 1 to 3 misses index 0; base 1 moves vertex 3 to 4,
  // past the buffer; base -1 moves vertex 0 below zero.
  const Case cases[] = {
    {0, 0, 4, 3, 2, "run past the index buffer"},
    {0, 0, 3, 0, 2, "index 3 outside"},
    {0, 1, 3, 0, 1, "index 0 outside"},
    {1, 0, 4, 0, 2, "run past stream 0"},
    {-1, 0, 4, 0, 2, "below 0"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, c.minIndex, c.vertices, c.start, c.primitives), D3DERR_INVALIDCALL) << c.message;
    EXPECT_TRUE(LastMessageContains(c.message)) << control->GetMessage(control->GetMessageCount() - 1);
  }
  device->EndScene();
  ReleaseBound();
  // The last use of the index buffer is over, since ReleaseBound has already unbound it.
  ib->Release();
}

TEST_F(ReferenceDevice, ConstantAndSamplerRanges)
{
  // Room for eight registers of four floats, more than the four that the longest call reads.
  float values[4 * 8] = {};
  // Registers 252 to 255 are the last four of 256. Starting at 253 would need register 256.
  EXPECT_EQ(device->SetVertexShaderConstantF(252, values, 4), D3D_OK);
  EXPECT_EQ(device->SetVertexShaderConstantF(253, values, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShaderConstantF(220, values, 4), D3D_OK);
  EXPECT_EQ(device->SetPixelShaderConstantF(224, values, 1), D3DERR_INVALIDCALL);
  // The second number is the end of the range and not part of it: one register from 224 reads as
  // 224-225.
  EXPECT_TRUE(LastMessageContains("registers 224-225 of 224"));
  EXPECT_EQ(device->SetSamplerState(15, D3DSAMP_MINFILTER, 2), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, 2), D3D_OK);
  // The values next to the valid ranges: 16 follows the last pixel sampler, 256 lies just below
  // the first vertex sampler at 257, and 261 follows the fourth and last of those.
  for (uint32_t sampler : {16u, 256u, 261u})
  {
    EXPECT_EQ(device->SetSamplerState(sampler, D3DSAMP_MINFILTER, 2), D3DERR_INVALIDCALL) << sampler;
    EXPECT_EQ(device->SetTexture(sampler, nullptr), D3DERR_INVALIDCALL) << sampler;
  }
  // The count is the first value past the valid sampler states.
  EXPECT_EQ(device->SetSamplerState(0, kD3DSamplerStateCount, 0), D3DERR_INVALIDCALL);
}

TEST_F(ReferenceDevice, ShaderModel2LimitsPixelConstantsAndShaderVersions)
{
  // Device and parent object from SetUp were made under the earlier profile, so both are replaced
  // after the new one is chosen. TearDown releases the replacements.
  device->Release();
  d3d->Release();
  ASSERT_TRUE(control->SelectProfile("sm2"));
  d3d = create(D3D_SDK_VERSION);
  device = MakeDevice(d3d);
  float values[4] = {};
  // This profile has 32 pixel constant registers, so 31 is the last one.
  EXPECT_EQ(device->SetPixelShaderConstantF(31, values, 1), D3D_OK);
  EXPECT_EQ(device->SetPixelShaderConstantF(32, values, 1), D3DERR_INVALIDCALL);
  // The smallest shader these tests use: a version word and the total length of two words, with no
  // instructions.
  const uint32_t ps30[] = {D3DShaderVersionWord(true, 3, 0), 2};
  const uint32_t ps20[] = {D3DShaderVersionWord(true, 2, 0), 2};
  IDirect3DPixelShader9* shader = nullptr;
  EXPECT_EQ(device->CreatePixelShader(ps30, &shader), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreatePixelShader(ps20, &shader), D3D_OK);
  IDirect3DVertexShader9* wrongKind = nullptr;
  // The version word marks the code as a pixel shader, so it is refused as a vertex shader
  // although the model itself is supported.
  EXPECT_EQ(device->CreateVertexShader(ps20, &wrongKind), D3DERR_INVALIDCALL);
  shader->Release();
}

TEST_F(ReferenceDevice, TwoThreadsAtOnceAreRefused)
{
  // Hold the device inside a call: a texture level's lock needs no device call, so
  // park a thread inside Clear's guard by racing many calls and count refusals.
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  // Both threads make the same valid call, so a refusal can only come from the other thread being
  // inside the device. The counter is atomic because both threads raise it.
  auto hammer = [&] {
    while (!stop)
      if (device->SetRenderState(D3DRS_ZENABLE, 1) == D3DERR_INVALIDCALL)
        ++refused;
  };
  std::thread first(hammer), second(hammer);
  // Ends at the first refusal. If none comes, it gives up after 2000 waits of at least 200
  // microseconds, roughly 0.4 seconds or more.
  for (int i = 0; i < 2000 && refused == 0; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  stop = true;
  // Both threads must have ended before the messages are read and before the single-threaded call
  // below is made.
  first.join();
  second.join();
  EXPECT_GT(refused.load(), 0);
  EXPECT_TRUE(LastMessageContains("second thread"));
  // One thread alone is always let in.
  EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
}

TEST_F(ReferenceDevice, ClearReadBackByGetRenderTargetData)
{
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, 0, 0, 0, &target, nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  // The colour is packed as alpha, red, green, blue from the top byte down, and every byte differs
  // so that a swapped channel shows.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0), D3D_OK);
  // This test has set no depth surface, so there is nothing for a depth clear to write.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9* copy = nullptr;
  // A render target cannot be locked here, so its pixels are read through a system memory surface
  // of the same size and format.
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* bytes = static_cast<const uint8_t*>(locked.pBits);
  // Eight texels of four bytes make a 32-byte row. The offset used below, 3 * 32 + 7 * 4 = 124, is
  // the last texel, so the clear must have reached the far corner.
  EXPECT_EQ(locked.Pitch, 32);
  // Blue, green, red, alpha in memory.
  EXPECT_EQ(bytes[3 * 32 + 7 * 4 + 0], 0x10);
  EXPECT_EQ(bytes[3 * 32 + 7 * 4 + 1], 0x20);
  EXPECT_EQ(bytes[3 * 32 + 7 * 4 + 2], 0x40);
  EXPECT_EQ(bytes[3 * 32 + 7 * 4 + 3], 0x80);
  copy->UnlockRect();
  // A render target is not lockable, and the copy needs matching sizes.
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9* small = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(target, small), D3DERR_INVALIDCALL);
  // StretchRect halves the target into a second one.
  IDirect3DSurface9* half = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(4, 2, D3DFMT_A8R8G8B8, 0, 0, 0, &half, nullptr), D3D_OK);
  EXPECT_EQ(device->StretchRect(target, nullptr, half, nullptr, 0), D3D_OK);
  IDirect3DSurface9* halfCopy = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &halfCopy, nullptr), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(half, halfCopy), D3D_OK);
  halfCopy->LockRect(&locked, nullptr, 0);
  uint32_t pixel;
  // The source has one flat colour, so the halved image must hold exactly that colour whatever
  // filter is used.
  memcpy(&pixel, locked.pBits, 4);
  EXPECT_EQ(pixel, 0x80402010u);
  halfCopy->UnlockRect();
  IDirect3DSurface9* backBuffer = nullptr;
  device->GetRenderTarget(0, &backBuffer);
  // GetRenderTarget added a reference to the current target, and this gives it back.
  backBuffer->Release();
  device->SetRenderTarget(0, nullptr);   // refused: target 0 stays
  for (IDirect3DSurface9* surface : {copy, small, half, halfCopy})
    surface->Release();
  target->Release();
}

// A clear naming a stencil the depth surface lacks is refused whole, as Direct3D 9
// refuses it: neither the colour nor the depth is cleared.
TEST_F(ReferenceDevice, AStencilClearOfADepthOnlySurfaceIsRefusedWhole)
{
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, 0, 0, 0, &target, nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  // Of the three formats only D24S8 has stencil bits. The other two must refuse the stencil flag.
  for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8})
  {
    SCOPED_TRACE(format);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 4, format, 0, 0, 1, &depth, nullptr), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    const bool stencil = format == D3DFMT_D24S8;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    // Asks for colour, depth and stencil in one call, so a surface without stencil makes the whole
    // request invalid.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF00FF00u, 1.0f, 0),
              stencil ? D3D_OK : D3DERR_INVALIDCALL);
    if (!stencil)
    {
      EXPECT_TRUE(LastMessageContains("stencil"));
    }
    // The same clear without the stencil flag works for every format, which ties the refusal to
    // that flag alone.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    // Unbinds before the release so that the next format starts with no depth surface set.
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
  }
  target->Release();
}

TEST_F(ReferenceDevice, LossAtAPresentThenResetBringsItBack)
{
  // With 2 and 1, the first Present succeeds and the second reports the loss. One
  // TestCooperativeLevel then still says lost, and the next says the device may be reset.
  control->LoseDeviceAtPresent(2, 1);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = 64;
  params.BackBufferHeight = 32;
  params.Windowed = 1;
  // A reset is accepted only once the device reports D3DERR_DEVICENOTRESET. Until then it fails
  // like the other calls.
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(ReferenceDevice, CallLogAndCensus)
{
  // Logging starts after the device exists, so the log holds just the two calls below.
  control->SetCallLogging(true);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  device->SetTextureStageState(0, D3DTSS_COLOROP, 1);
  ASSERT_EQ(control->GetCallLogSize(), 2u);
  // The log prints raw numbers rather than names: D3DRS_ZENABLE is 7.
  EXPECT_STREQ(control->GetCallLogLine(0), "SetRenderState(7, 1)");
  EXPECT_STREQ(control->GetCallLogLine(1), "SetTextureStageState(0, 1, 1)");
  // The baseline that the count must return to once the texture is gone.
  int live = control->GetLiveObjectCount();
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain: 16x8, 8x4, 4x2, 2x1 and 1x1, which makes five
  // levels. A side that has reached 1 stays at 1.
  ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(4, &level), D3D_OK);
  D3DSURFACE_DESC desc;
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  device->SetTexture(0, texture);
  // Gives up the caller's references to texture and level, so only the binding on stage 0 keeps
  // the texture alive.
  texture->Release();
  level->Release();
  // Bound, so still alive; unbinding frees it.
  EXPECT_GT(control->GetLiveObjectCount(), live);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(control->GetLiveObjectCount(), live);
  // A resource the caller keeps past its device is orphaned, not broken.
  IDirect3DVertexBuffer9* kept = nullptr;
  device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &kept, nullptr);
  // Ends the device while kept is still held. Setting the pointer to null stops TearDown from
  // releasing it twice.
  device->Release();
  device = nullptr;
  IDirect3DDevice9* owner = reinterpret_cast<IDirect3DDevice9*>(1);
  EXPECT_EQ(kept->GetDevice(&owner), D3DERR_INVALIDCALL);
  // The orphaned buffer must still accept its final release.
  kept->Release();
}

// Uses no fixture, since a device is not wanted here, and so fetches the control object and create
// function itself.
TEST(ReferenceLibrary, RefusesAnotherSdkVersionAndTheNo90cProfile)
{
  D3D9ReferenceControl* control = GetD3D9ReferenceControl();
  PFN_Direct3DCreate9 create = GetD3D9ReferenceCreate();
  ASSERT_NE(control, nullptr);
  // Any version other than D3D_SDK_VERSION yields no object.
  EXPECT_EQ(create(31), nullptr);
  EXPECT_FALSE(control->SelectProfile("no-such-profile"));
  ASSERT_TRUE(control->SelectProfile("no-9.0c"));
  // The version is right this time, so the null comes from the selected profile.
  EXPECT_EQ(create(D3D_SDK_VERSION), nullptr);
  // The chosen profile is state of the library, not of this test, so it is put back to sm3 before
  // leaving.
  control->Restore();
  EXPECT_STREQ(control->GetProfile(), "sm3");
}
}
