/*
 * Runs the Direct3D 11 back end against a reference d3d11 library that the tests steer and inspect
 * through `control`: they choose its feature level, adapter and failures, then read back draws,
 * live objects and messages. The fixture makes one device at a time, installs it as both global
 * devices and puts the globals back afterwards. A typical test makes the back end, drives it
 * through the public device and VBO calls, then checks what reached the library. Pixels and
 * buffers are checked through staging copies, and printed errors through a console capture that
 * must start before the call that prints.
 */
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D11.h"
#include "Runtime/GfxDevice/d3d/VBOD3D11.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Support/D3D11ReferenceLibrary.h"
#include "Support/D3D9ReferenceLibrary.h"

namespace
{
// The console lines printed while it lives (the back end's messages go there).
class D3D11ConsoleCapture
{
public:
  D3D11ConsoleCapture() { testing::internal::CaptureStdout(); }
  // Ends the capture when a test returns without reading the text. Googletest allows one stdout
  // capture at a time, so one left open would break the next test that starts its own.
  ~D3D11ConsoleCapture()
  {
    if (!m_Done)
      testing::internal::GetCapturedStdout();
  }
  // The first call ends the capture and keeps the text, so later calls return the same string and
  // anything printed after the first call is not in it.
  const std::string& Text()
  {
    if (!m_Done)
    {
      m_Text = testing::internal::GetCapturedStdout();
      m_Done = true;
    }
    return m_Text;
  }

private:
  std::string m_Text;
  bool m_Done = false;
};

// An arbitrary non-null window handle. The tests hand it over and compare it with the swap chain's
// OutputWindow; they never dereference it.
void* const kWindow = reinterpret_cast<void*>(0x51);

// Keeps the process-wide state of the back end (capabilities, both global device pointers, library
// folder) from leaking between tests. It owns the device it makes, and a test that wants a second
// one calls DestroyDevice first.
class D3D11BackEnd : public D3D11ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D11ReferenceTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for here before going on.
    if (HasFatalFailure())
      return;
    m_SavedCaps = gGraphicsCaps;
    m_SavedDevice = GetGfxDevicePointer();
    m_SavedReal = GetRealGfxDevicePointer();
    // The loader is given the folder and not the file: "/a/b/libd3d11.so" becomes "/a/b".
    std::string path = GetD3D11ReferenceLibraryPath();
    SetD3D11LibraryFolder(path.substr(0, path.rfind('/')).c_str());
  }
  void TearDown() override
  {
    // The device goes first, while the library folder and the capabilities are still the ones it
    // was made with; the base class is torn down last.
    DestroyDevice();
    SetD3D11LibraryFolder(nullptr);
    gGraphicsCaps = m_SavedCaps;
    D3D11ReferenceTest::TearDown();
  }
  // Made as the selection makes it; with a size, the screen manager's first mode
  // switch has made the swap chain.
  GfxDeviceD3D11* MakeBackEnd(int width = 0, int height = 0)
  {
    // On failure this returns before the globals or `device` change, so a failed creation leaves
    // nothing to undo.
    GfxDevice* made = CreateGfxDeviceD3D11(false);
    if (made == nullptr)
      return nullptr;
    device = static_cast<GfxDeviceD3D11*>(made);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    // Without a size no swap chain exists, which is enough for tests that look at creation and
    // capabilities but not for those that clear or draw.
    if (width > 0)
    {
      int colorBytes, desktopBytes, depthBytes, samples;
      EXPECT_TRUE(CreateD3D11SwapChain(kWindow, width, height, 60, false, 0, 0, colorBytes, desktopBytes, depthBytes, samples));
    }
    return device;
  }
  void DestroyDevice()
  {
    // Makes a second call harmless: tests may destroy the device themselves and TearDown calls
    // this again.
    if (device == nullptr)
      return;
    // The saved pointers go back before the delete, so the globals never point at a destroyed
    // device.
    SetGfxDevice(m_SavedDevice);
    SetRealGfxDevice(m_SavedReal);
    delete device;
    device = nullptr;
  }
  // The bytes of the back buffer or the depth texture, through a staging copy.
  std::vector<uint8_t> ReadBack(ID3D11View* view)
  {
    ID3D11Resource* resource = nullptr;
    // GetResource adds a reference, which is given back at the end of the function.
    view->GetResource(&resource);
    auto* texture = static_cast<ID3D11Texture2D*>(resource);
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // The CPU cannot map a default-usage texture, so the description is reused for a staging one.
    // Staging resources may not have bind flags, hence the 0; size and format stay equal because
    // CopyResource requires it.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    EXPECT_EQ(GetD3D11Device()->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    std::vector<uint8_t> bytes;
    if (staging != nullptr)
    {
      GetD3D11Context()->CopyResource(staging, texture);
      D3D11_MAPPED_SUBRESOURCE mapped;
      EXPECT_EQ(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
      // Counts four bytes a texel, which suits both the colour and the depth format used here: a 4
      // by 2 target gives 32 bytes.
      bytes.assign(static_cast<uint8_t*>(mapped.pData), static_cast<uint8_t*>(mapped.pData) + size_t(desc.Width) * desc.Height * 4);
      GetD3D11Context()->Unmap(staging, 0);
      staging->Release();
    }
    resource->Release();
    return bytes;
  }
  // Counts texels row by row, so index 7 of a 4 by 2 target is its last one. An index past the
  // end, or a failed read-back, gives 0.
  uint32_t Texel(ID3D11View* view, size_t index)
  {
    std::vector<uint8_t> bytes = ReadBack(view);
    uint32_t texel = 0;
    if (bytes.size() >= (index + 1) * 4)
      memcpy(&texel, bytes.data() + index * 4, 4);
    return texel;
  }

  GfxDeviceD3D11* device = nullptr;

private:
  GraphicsCaps m_SavedCaps;
  GfxDevice* m_SavedDevice = nullptr;
  GfxDevice* m_SavedReal = nullptr;
};

TEST_F(D3D11BackEnd, CreatorGivesNoDeviceWhenDirect3D11CannotStart)
{
  // A library of that name without the entry point: the Direct3D 9 one, copied.
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const fs::path wrongFolder = fs::temp_directory_path() / ("d3d11-wrong-" + std::to_string(getpid()));
  fs::create_directories(wrongFolder);
  // The copy takes the file name the loader looks for, so loading succeeds and the lookup of
  // D3D11CreateDevice is what fails. Overwriting copes with a folder left by an earlier run.
  fs::copy_file(GetD3D9ReferenceLibraryPath(), wrongFolder / "libd3d11.so", fs::copy_options::overwrite_existing);
  const std::string path = GetD3D11ReferenceLibraryPath();
  const std::string rightFolder = path.substr(0, path.rfind('/'));
  struct Case
  {
    const char* name;
    std::string folder;
    bool creationFails;
    const char* message;
  };
  // Each case gets one step further than the one before: the library is not found, then its entry
  // point is missing, then the entry point is there but refuses to make a device. Each step has
  // its own message.
  const Case cases[] = {
    {"no library", "/nonexistent", false, "d3d: no D3D11 installed\n"},
    {"no entry point", wrongFolder.string(), false, "d3d: D3D11CreateDevice not found\n"},
    {"no device", rightFolder, true, "d3d: no d3d11 available\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SetD3D11LibraryFolder(c.folder.c_str());
    control->SetDeviceCreationFails(c.creationFails);
    D3D11ConsoleCapture console;
    EXPECT_EQ(MakeBackEnd(), nullptr);
    EXPECT_EQ(console.Text(), c.message);
    EXPECT_EQ(GetD3D11Device(), nullptr);
    // Whatever a half-finished creation made must have been released again by the time it reports
    // failure.
    EXPECT_EQ(control->GetLiveObjectCount(), liveAtStart);
    control->Restore();
  }
  SetD3D11LibraryFolder(rightFolder.c_str());
  fs::remove_all(wrongFolder);
}

TEST_F(D3D11BackEnd, CapabilitiesFollowTheFeatureLevelAndTheAdapter)
{
  struct Case
  {
    uint32_t level;
    const char* version;
    int maxTextureSize, maxAniso, shaderLevel;
  };
  // Texture size doubles from row to row, while anisotropy and shader level differ only at 9.1: 2
  // instead of 16, and 20 instead of 30.
  const Case cases[] = {
    {D3D_FEATURE_LEVEL_9_1, "Direct3D 11.0 [level 9.1 TODO.dll]", 2048, 2, 20},
    {D3D_FEATURE_LEVEL_9_3, "Direct3D 11.0 [level 9.3 TODO.dll]", 4096, 16, 30},
    {D3D_FEATURE_LEVEL_10_1, "Direct3D 11.0 [level 10.1 TODO.dll]", 8192, 16, 30},
    {D3D_FEATURE_LEVEL_11_0, "Direct3D 11.0 [level 11.0 TODO.dll]", 16384, 16, 30},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.version);
    control->SetFeatureLevel(c.level);
    // The adapter name holds a letter that takes two bytes in UTF-8, so a conversion that only
    // handled ASCII would show up in rendererString. 512 << 20 is 536870912 bytes, printed below
    // as 512 MB.
    control->SetAdapter("Radeon \xc3\xbc", 0x1002, 512ull << 20);
    D3D11ConsoleCapture console;
    ASSERT_NE(MakeBackEnd(), nullptr);
    EXPECT_EQ(gGraphicsCaps.apiVersionString, c.version);
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, c.maxTextureSize);
    EXPECT_EQ(gGraphicsCaps.maxRenderTextureSize, c.maxTextureSize);
    // The cube map limit does not follow the table: it is 2048 at all four levels, even where 2D
    // textures reach 16384.
    EXPECT_EQ(gGraphicsCaps.maxCubeMapSize, 2048);
    EXPECT_EQ(gGraphicsCaps.maxAnisoLevel, c.maxAniso);
    EXPECT_EQ(gGraphicsCaps.shaderLevel, c.shaderLevel);
    EXPECT_EQ(gGraphicsCaps.rendererString, "Radeon \xc3\xbc");
    EXPECT_EQ(console.Text(), std::string("Direct3D:\n    Version:  ") + c.version +
                                "\n    Renderer: Radeon \xc3\xbc\n    Vendor:   ATI\n    VRAM:     512 MB\n");
    EXPECT_EQ(device->GetRenderer(), kGfxRendererD3D11);
    EXPECT_EQ(device->GetMaxBufferedFrames(), -1);
    // Needed inside the loop, because the next MakeBackEnd overwrites `device` without deleting
    // the old one.
    DestroyDevice();
  }
  control->SetFeatureLevel(0);
  control->SetAdapter("X", 0x1234, 0);
  D3D11ConsoleCapture console;
  ASSERT_NE(MakeBackEnd(), nullptr);
  // A vendor id with no known name is printed in hexadecimal: 0x1234 gives "1234", not 4660.
  EXPECT_EQ(gGraphicsCaps.vendorString, "Unknown (ID=1234)");
}

TEST(D3D11ProgramText, LettersDecodeToBytecode)
{
  struct Case
  {
    const char* text;
    bool decoded;
    std::vector<uint8_t> bytes;
  };
  // After the seven-character prefix, two letters make a byte, high half first, with a = 0 up to p
  // = 15. So "ab" is 0x01, "cd" is 0x23 and "pp" is 0xFF. Spaces and line ends are skipped, and a
  // bare prefix is a valid program of no bytes.
  const Case cases[] = {
    {"vs_dx11\nab", true, {0x01}},
    {"ps_dx11 ab cd\r\nppaa\n", true, {0x01, 0x23, 0xFF, 0x00}},
    {"vs_dx11", true, {}},
    {"vs_dx1", false, {}},
    {"vs_dx11abc", false, {}},     // half a byte left over
    {"vs_dx11abq", false, {}},     // past "p"
    {"vs_dx11ab\xff", false, {}},  // not a letter at all
  };
  for (const Case& c : cases)
  {
    // Starts with a stray byte to show that decoding replaces the old contents, and that a refused
    // text leaves the vector empty rather than half filled.
    std::vector<uint8_t> bytes = {0x99};
    EXPECT_EQ(DecodeD3D11ProgramText(c.text, strlen(c.text), bytes), c.decoded) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST_F(D3D11BackEnd, ClearsReachTheBackBufferAndDepthViews)
{
  ASSERT_NE(MakeBackEnd(4, 2), nullptr);
  struct Case
  {
    uint32_t flags;
    uint32_t color, depth;   // texels after the clear, from white and depth 1 / stencil 0x11
  };
  // Colour texels read as 0xAABBGGRR: red 1.0 is FF in the low byte, green 0.5 rounds up to 80,
  // blue is 00. Depth texels hold stencil in the top byte and 24 bits of depth below, so clearing
  // only stencil to 5 turns 0x11FFFFFF into 0x05FFFFFF.
  const Case cases[] = {
    {kGfxClearColor, 0xFF0080FFu, 0x11FFFFFFu},
    {kGfxClearStencil, 0xFFFFFFFFu, 0x05FFFFFFu},
    {kGfxClearDepth, 0xFFFFFFFFu, 0x11000000u},
    {kGfxClearAll, 0xFF0080FFu, 0x05000000u},
  };
  const float white[4] = {1, 1, 1, 1};
  const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  for (const Case& c : cases)
  {
    // Both targets are reset before each case, so a part that the flags leave out must still show
    // the white or the 1.0 / 0x11 set here. The depth side goes straight to the context and does
    // not depend on the Clear under test.
    device->Clear(kGfxClearColor, white, 0.0f, 0);
    GetD3D11Context()->ClearDepthStencilView(GetD3D11DepthView(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x11);
    device->Clear(c.flags, color, 0.0f, 5);
    EXPECT_EQ(Texel(GetD3D11BackBufferView(), 7), c.color) << "flags " << c.flags;
    EXPECT_EQ(Texel(GetD3D11DepthView(), 7), c.depth) << "flags " << c.flags;
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
}

TEST_F(D3D11BackEnd, ModeSwitchReleasesThePreviousSwapChain)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  // Taken with one swap chain alive. Every later switch must come back to this number; an old
  // chain, view or depth texture still held would raise it.
  const int liveAfterFirst = control->GetLiveObjectCount();
  int colorBytes = 0, desktopBytes = 0, depthBytes = 0, samples = -1;
  // Grows, grows again and then shrinks to the first width; the 32 case alone is full screen, so
  // the loop also goes into full screen and back to a window.
  for (int size : {16, 32, 8})
  {
    const bool fullscreen = size == 32;
    ASSERT_TRUE(CreateD3D11SwapChain(kWindow, size, size / 2, 75, fullscreen, 0, 0, colorBytes, desktopBytes, depthBytes, samples)) << LastMessage();
    EXPECT_EQ(control->GetLiveObjectCount(), liveAfterFirst) << "size " << size;
    DXGI_SWAP_CHAIN_DESC desc;
    ASSERT_EQ(GetD3D11SwapChain()->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferDesc.Width, uint32_t(size));
    EXPECT_EQ(desc.BufferDesc.Height, uint32_t(size / 2));
    EXPECT_EQ(desc.BufferDesc.RefreshRate.Numerator, 75u);
    EXPECT_EQ(desc.BufferDesc.RefreshRate.Denominator, 1u);
    EXPECT_EQ(desc.Windowed, fullscreen ? 0 : 1);
    EXPECT_EQ(desc.OutputWindow, kWindow);
    EXPECT_EQ(Texel(GetD3D11DepthView(), 0), 0u);
  }
  EXPECT_NE(GetD3D11SwapChain(), nullptr);
  // `samples` started at -1 and the others at 0, so these values show that the switch wrote all
  // four outputs.
  EXPECT_EQ((std::vector<int>{colorBytes, desktopBytes, depthBytes, samples}), (std::vector<int>{4, 4, 4, 0}));
  device->PresentFrame();
  EXPECT_EQ(control->GetPresentCount(), 1);
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
}

// A mesh of four positions and two triangles.
struct QuadMesh
{
  float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  // Two triangles sharing the edge from 1 to 2. The indices stay six whatever the vertex count, so
  // the three-vertex mesh serves for vertex uploads and not for drawing.
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  VertexUploadData vertices;
  IndexUploadData indexData;
  // A smaller count uploads the leading positions: 4 vertices are 48 bytes, 3 are 36.
  explicit QuadMesh(int vertexCount = 4)
  {
    // The upload structures point into this object, so it has to outlive their use, and a copy of
    // it would still point at the original's arrays.
    vertices.channelData[kShaderChannelVertex] = positions;
    vertices.vertexCount = vertexCount;
    indexData.indices = indices;
    indexData.indexCount = 6;
  }
};

TEST_F(D3D11BackEnd, MeshDrawsAreValidatedCountedAndGetTheBuiltinMatrices)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  ShaderErrors errors;
  SubProgram vertex;
  vertex.SetGpuProgram(CreateVertexProgramD3D11(vertex, EngineString("vs_dx11\nabcdef"), errors));
  ASSERT_TRUE(vertex.GetGpuProgram()->IsSupported());
  // The first number is a byte offset into the constant buffer, the same one used to read the
  // matrix back from `draw.constants` below. A 4 by 4 matrix takes 64 bytes.
  ASSERT_TRUE(vertex.GetParams().AddMatrixParam(64, "glstate_matrix_mvp", 4, 4));
  ASSERT_TRUE(vertex.GetParams().AddMatrixParam(192, "glstate_matrix_transpose_modelview0", 4, 4));
  ASSERT_TRUE(vertex.GetParams().AddMatrixParam(1000, "glstate_matrix_projection", 4, 4));   // past the buffer: not written
  device->SetShaders(&vertex, nullptr, nullptr);

  VBO* vbo = device->CreateVBO();
  D3D11ConsoleCapture console;
  ChannelAssignments channels;
  // Nothing has been uploaded yet, so this draw must stop with a message before it reaches the
  // library.
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_EQ(control->GetDrawCount(), 0u);

  QuadMesh mesh;
  vbo->UpdateVertexData(mesh.vertices);
  vbo->UpdateIndexData(mesh.indexData);
  Matrix4x4f world, view, projection;
  world.MakeTranslation(Vector3f(1, 2, 3));
  view.MakeTranslation(Vector3f(0, 0, -5));
  projection.MakePerspective(60.0f, 1.0f, 0.5f, 100.0f);
  device->SetViewMatrix(view);
  device->SetWorldMatrix(world);
  device->SetProjectionMatrix(projection, false);
  device->BeginFrameStats();
  // The 2 is an offset in bytes: with two-byte indices the draw starts at index 1. Three indices
  // of a strip make one triangle, which is what the statistics count.
  vbo->DrawVBO(channels, 2, 3, kPrimitiveTriangleStripDeprecated, 0, 4, 0, 0, 0);
  device->EndFrameStats();
  // One line for two draws: it belongs to the draw without buffers, and the real draw printed
  // nothing.
  EXPECT_EQ(console.Text(), "d3d: VB or IB is null\n");
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
  ASSERT_EQ(control->GetDrawCount(), 1u);
  const D3D11ReferenceDraw& draw = *control->GetLastDraw();
  EXPECT_EQ(draw.topology, uint32_t(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP));
  EXPECT_EQ(draw.indexCount, 3u);
  EXPECT_EQ(draw.startIndex, 1u);
  EXPECT_EQ(draw.stride, 12u);
  EXPECT_EQ(draw.layoutElements, 1u);
  const GfxFrameStats& stats = device->GetFrameStats();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 1);
  EXPECT_EQ(stats.vertices, 4);

  // The object's origin is at (1, 2, -2) in the eye: MVP takes it to the device
  // projection of that point, the transposed model-view (as stored) to the point.
  Matrix4x4f deviceProjection = projection;
  // The device does not get the projection as it was set, so the expected value goes through the
  // same conversion before it is compared.
  MakeGPUProjectionMatrix(deviceProjection, false, false);
  const Vector4f expectedClip = deviceProjection.MultiplyVector4(Vector4f(1, 2, -2, 1));
  Matrix4x4f sentMVP, sentMV;
  memcpy(sentMVP.GetPtr(), draw.constants + 64, 64);
  memcpy(sentMV.GetPtr(), draw.constants + 192, 64);
  // Multiplying by the origin (0, 0, 0, 1) picks out the matrix's last column, where the
  // translation sits; a matrix sent in the wrong layout would give another point.
  const Vector4f clip = sentMVP.MultiplyVector4(Vector4f(0, 0, 0, 1));
  const Vector4f eye = sentMV.MultiplyVector4(Vector4f(0, 0, 0, 1));
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(clip[i], expectedClip[i], 1e-4f) << i;
  EXPECT_EQ((std::vector<float>{eye.x, eye.y, eye.z, eye.w}), (std::vector<float>{1, 2, -2, 1}));
  // The discard pattern stays where the out-of-range register would have gone.
  EXPECT_EQ(draw.constants[1000], 0xCD);
  EXPECT_EQ(draw.constants[1023], 0xCD);

  // The layout cache: another mesh with the same channels and program reuses it.
  VBO* second = device->CreateVBO();
  second->UpdateVertexData(mesh.vertices);
  second->UpdateIndexData(mesh.indexData);
  second->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_EQ(control->GetDrawCount(), 2u);
  // Two draws from two VBOs, one layout: the layout depends on the channels and the program, not
  // on the buffer.
  EXPECT_EQ(device->GetInputLayoutCount(), 1u);
  device->DeleteVBO(second);
  device->DeleteVBO(vbo);
  // `vertex` is a local and dies before TearDown deletes the device, so it is unbound first.
  device->SetShaders(nullptr, nullptr, nullptr);
}

TEST_F(D3D11BackEnd, VertexBufferIsKeptForTheSameSizeAndMadeAgainForAnother)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    auto* vbo = static_cast<D3D11VBO*>(device->CreateVBO());
    // Set before the first upload, because the mode decides the usage of the buffer: 1 gives a
    // dynamic one, 0 a default one.
    vbo->SetVertexStreamMode(mode);
    QuadMesh four, three(3);
    vbo->UpdateVertexData(four.vertices);
    ID3D11Buffer* made = vbo->GetVertexBuffer();
    ASSERT_NE(made, nullptr);
    // The extra reference keeps the first buffer alive after the VBO drops it. Otherwise its
    // replacement could land at the same address and the comparison of pointers would prove
    // nothing.
    made->AddRef();
    vbo->UpdateVertexData(four.vertices);
    EXPECT_EQ(vbo->GetVertexBuffer(), made);
    vbo->UpdateVertexData(three.vertices);
    EXPECT_NE(vbo->GetVertexBuffer(), made);
    // Three positions of 12 bytes each.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 36);
    made->Release();

    // What a mapping writes is what the buffer then holds.
    VertexUploadData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped));
    ASSERT_NE(mapped.channelData[kShaderChannelVertex], nullptr);
    EXPECT_EQ(mapped.vertexCount, 3);
    const float moved[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Position is the only channel, so the nine floats lie one after another from its pointer.
    memcpy(mapped.channelData[kShaderChannelVertex], moved, sizeof(moved));
    vbo->UnmapVertexStream();
    D3D11_BUFFER_DESC desc;
    vbo->GetVertexBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, mode == 1 ? uint32_t(D3D11_USAGE_DYNAMIC) : uint32_t(D3D11_USAGE_DEFAULT));
    // Keeps the byte width of the vertex buffer, as CopyResource needs equal sizes, and changes
    // the rest to what a CPU read requires.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Buffer* staging = nullptr;
    ASSERT_EQ(GetD3D11Device()->CreateBuffer(&desc, nullptr, &staging), S_OK);
    GetD3D11Context()->CopyResource(staging, vbo->GetVertexBuffer());
    D3D11_MAPPED_SUBRESOURCE read;
    ASSERT_EQ(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &read), S_OK);
    EXPECT_EQ(memcmp(read.pData, moved, sizeof(moved)), 0);
    GetD3D11Context()->Unmap(staging, 0);
    staging->Release();
    device->DeleteVBO(vbo);
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
}

TEST_F(D3D11BackEnd, FailedBuffersAndShadersAreReportedAndKeptOut)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  VBO* vbo = device->CreateVBO();
  QuadMesh mesh;
  D3D11ConsoleCapture console;
  // Fails one creation: the vertex buffer is lost, while the index buffer right after it is made.
  // The draw below must still refuse, since it needs both.
  control->FailBufferCreations(1);
  vbo->UpdateVertexData(mesh.vertices);
  vbo->UpdateIndexData(mesh.indexData);
  EXPECT_TRUE(vbo->IsVertexBufferLost());
  VertexUploadData mapped;
  EXPECT_FALSE(vbo->MapVertexStream(mapped));
  ChannelAssignments channels;
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  control->FailBufferCreations(1);
  // Five indices of two bytes, the size 10 in the message. The earlier index buffer must not hide
  // this failure.
  vbo->UpdateIndexData(IndexUploadData{mesh.indices, 0, 5, 2});
  ShaderErrors errors;
  SubProgram broken;
  // "z" lies past "p", so the text does not decode. The program object still exists but says it is
  // unsupported, and the whole text is printed.
  broken.SetGpuProgram(CreatePixelProgramD3D11(broken, EngineString("ps_dx11\nabz"), errors));
  EXPECT_FALSE(broken.GetGpuProgram()->IsSupported());
  EXPECT_EQ(console.Text(), "d3d11: failed to create vertex buffer of size 48 [0x8007000E]\n"
                            "d3d: attempt to map null vertex buffer\n"
                            "d3d: VB or IB is null\n"
                            "d3d11: failed to create index buffer of size 10 [0x8007000E]\n"
                            "D3D shader create error for shader ps_dx11\nabz\n");
  EXPECT_EQ(control->GetDrawCount(), 0u);
  device->DeleteVBO(vbo);

  // Dynamic geometry is absent: every chunk request fails.
  void* vertices = &mesh;
  void* indices = &mesh;
  EXPECT_FALSE(device->GetDynamicVBO().GetChunk(1, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
  EXPECT_EQ(vertices, nullptr);
  EXPECT_EQ(indices, nullptr);
}

TEST_F(D3D11BackEnd, StateObjectsAreMadeOncePerDescription)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  const GfxBlendState blends[] = {
    {},
    {kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
    {kBlendDstColor, kBlendSrcColor, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd, kColorWriteR | kColorWriteA},
    {kBlendOneMinusDstColor, kBlendOneMinusSrcColor},
  };
  for (const GfxBlendState& blend : blends)
  {
    auto* made = static_cast<DeviceBlendStateD3D11*>(device->CreateBlendState(blend));
    EXPECT_NE(made->object, nullptr) << LastMessage();
    // Equal descriptions share one object, so the same pointer has to come back.
    EXPECT_EQ(device->CreateBlendState(blend), made);
  }
  for (int func = kFuncDisabled; func <= kFuncAlways; ++func)
  {
    GfxDepthState depth;
    depth.depthFunc = func;
    // Alternates with the comparison function, so the loop makes states with depth writes on and
    // off.
    depth.depthWrite = func % 2 == 0;
    auto* made = static_cast<DeviceDepthStateD3D11*>(device->CreateDepthState(depth));
    EXPECT_NE(made->object, nullptr) << LastMessage();
    device->SetDepthState(made);
  }
  for (int cull = kCullOff; cull < kCullCount; ++cull)
  {
    GfxRasterState raster;
    raster.cullMode = cull;
    raster.depthBias = 2;
    EXPECT_NE(static_cast<DeviceRasterStateD3D11*>(device->CreateRasterState(raster))->object, nullptr) << LastMessage();
  }
  // This back end has no stencil state objects: the caller gets null and no message is raised.
  EXPECT_EQ(device->CreateStencilState(GfxStencilState()), nullptr);
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
}
}

namespace
{
TEST_F(D3D11BackEnd, InputLayoutPacksEveryPresentChannelInOrder)
{
  ASSERT_NE(MakeBackEnd(8, 8), nullptr);
  ShaderErrors errors;
  SubProgram vertex;
  vertex.SetGpuProgram(CreateVertexProgramD3D11(vertex, EngineString("vs_dx11\nab"), errors));
  device->SetShaders(&vertex, nullptr, nullptr);
  // Position, normal, colour (4 bytes), uv0, uv1, tangent: 60 bytes a vertex; an
  // element placed past its neighbours would make the layout wider than the stride.
  std::vector<uint8_t> channelBytes[kShaderChannelCount];
  VertexUploadData data;
  data.vertexCount = 4;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    // Each channel is four vertices filled with its own channel number. The sizes add up as 12 +
    // 12 + 4 + 8 + 8 + 16 = 60. The vectors own the bytes and must live until the upload.
    channelBytes[channel].assign(size_t(GetVertexChannelSize(channel)) * 4, uint8_t(channel));
    data.channelData[channel] = channelBytes[channel].data();
  }
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  VBO* vbo = device->CreateVBO();
  vbo->UpdateVertexData(data);
  vbo->UpdateIndexData(IndexUploadData{indices, 0, 6, 2});
  ChannelAssignments channels;
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_EQ(control->GetMessageCount(), 0u) << LastMessage();
  ASSERT_EQ(control->GetDrawCount(), 1u);
  EXPECT_EQ(control->GetLastDraw()->stride, 60u);
  EXPECT_EQ(control->GetLastDraw()->layoutElements, 6u);
  EXPECT_EQ(control->GetLastDraw()->topology, uint32_t(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST));

  // Without a vertex program there is no signature to make a layout for: refused.
  device->SetShaders(nullptr, nullptr, nullptr);
  // The buffers are still there, so the VBO's own check passes; the refusal comes from the library
  // as a message, and the draw count stays at 1.
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_EQ(control->GetDrawCount(), 1u);
  EXPECT_NE(LastMessage().find("without a vertex shader or an input layout"), std::string::npos) << LastMessage();
  device->DeleteVBO(vbo);
}
}
