/*
 * Sets up the OpenGL test environment, records GL calls and compares rendered pixels with stored
 * PNG images. The fixture installs a context system and a device as globals and undoes that in
 * reverse order. The recorder replaces the function pointers in gGL with wrappers that log to one
 * shared list and then call the saved originals. Reference images are looked up by a key built
 * from the renderer and Mesa version. Rendered pixels arrive bottom row first while the files are
 * top row first, so each comparison flips the rows.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <type_traits>

namespace
{
// Shared by all recorders, because the wrappers are plain functions with no object to write to.
std::vector<GLCall> s_Calls;
GLProc s_Real[kGLEntryPointCount];
int s_RecorderDepth = 0;

// Appends numbers and enums as doubles, a const void pointer as its address, and four values from
// a non-null const GLfloat pointer. Other pointer types add nothing, so an index into args need
// not match the parameter position: glGenTextures(1, &texture) records just {1}.
template<typename T>
void RecordArgument(GLCall& call, T value)
{
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    call.args.push_back(double(value));
  else if constexpr (std::is_same_v<T, const void*>)
    call.args.push_back(double(reinterpret_cast<uintptr_t>(value)));
  else if constexpr (std::is_same_v<T, const GLfloat*>)
  {
    if (value != nullptr)
      for (int i = 0; i < 4; ++i)
        call.args.push_back(value[i]);
  }
}

template<int Index, typename F>
struct Wrapper;

// The index is a template argument so that each entry point gets its own function; entries with
// the same signature would otherwise share one wrapper and could not tell which name to log or
// which original to call.
template<int Index, typename R, typename... A>
struct Wrapper<Index, R (*)(A...)>
{
  static R Call(A... args)
  {
    GLCall call;
    call.name = kGLEntryPointNames[Index];
    (RecordArgument(call, args), ...);
    s_Calls.push_back(std::move(call));
    // The stored pointer is cast back to its exact signature before the call. Returning the call
    // expression also works when R is void.
    return reinterpret_cast<R (*)(A...)>(s_Real[Index])(args...);
  }
};
}

GLCallRecorder::GLCallRecorder()
{
  // Just the outermost recorder installs the wrappers. A nested install would save the wrappers as
  // the originals, and each would then call itself without end.
  if (s_RecorderDepth++ != 0)
    return;
  s_Calls.clear();
// Null entries are saved but stay null, so code that tests whether an entry point exists gets the
// same answer while recording.
#define GL_RECORDER_INSTALL(name)                                              \
  s_Real[kGLEntry_##name] = reinterpret_cast<GLProc>(gGL.name);                \
  if (gGL.name != nullptr)                                                     \
    gGL.name = &Wrapper<kGLEntry_##name, decltype(gGL.name)>::Call;
  GL_ALL_ENTRY_POINTS(GL_RECORDER_INSTALL)
#undef GL_RECORDER_INSTALL
}

GLCallRecorder::~GLCallRecorder()
{
  // The table is restored when the last live recorder goes; until then inner and outer recorders
  // keep adding to the same list.
  if (--s_RecorderDepth != 0)
    return;
#define GL_RECORDER_RESTORE(name) gGL.name = reinterpret_cast<decltype(gGL.name)>(s_Real[kGLEntry_##name]);
  GL_ALL_ENTRY_POINTS(GL_RECORDER_RESTORE)
#undef GL_RECORDER_RESTORE
  s_Calls.clear();
}

// Refers to the live list: it grows with each recorded GL call and is emptied by Clear or when the
// outermost recorder ends. Names returns a copy that outlasts both.
const std::vector<GLCall>& GLCallRecorder::Calls() const { return s_Calls; }

std::vector<std::string> GLCallRecorder::Names() const
{
  std::vector<std::string> names;
  for (const GLCall& call : s_Calls)
    names.push_back(call.name);
  return names;
}

size_t GLCallRecorder::Count(const std::string& name) const
{
  size_t count = 0;
  for (const GLCall& call : s_Calls)
    count += call.name == name ? 1 : 0;
  return count;
}

void GLCallRecorder::Clear() { s_Calls.clear(); }

std::unique_ptr<GLContextSystem> MakeTestGLContextSystem(std::string& reason)
{
  return CreateEGLContextSystem(reason);
}

void GLDeviceTest::SetUp()
{
  std::string reason;
  m_System = MakeTestGLContextSystem(reason);
  // The skip returns from SetUp, but gtest still runs TearDown, which is why that checks m_System
  // and m_Device for null.
  if (m_System == nullptr)
    GTEST_SKIP() << "no OpenGL over EGL: " << reason;
  m_PreviousSystem = SetGLContextSystem(m_System.get());
  // Saved before the device is created, so that TearDown can undo whatever creation changes in the
  // global caps.
  m_SavedCaps = gGraphicsCaps;
  // Keeps anything device creation prints out of the test output; the captured text is discarded.
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGL();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(device, nullptr);
  m_Device = static_cast<GfxDeviceGL*>(device);
  SetGfxDevice(m_Device);
}

void GLDeviceTest::TearDown()
{
  if (m_System == nullptr)
    return;
  if (m_Device != nullptr)
  {
    // Main goes back to the master while the device, the window and the context system all still
    // exist.
    ResetMainGraphicsContextToMaster();
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
  }
  m_Window.reset();
  gGraphicsCaps = m_SavedCaps;
  // The previous system is put back before this one is destroyed, so the global pointer never
  // refers to a dead object.
  SetGLContextSystem(m_PreviousSystem);
  m_System.reset();
}

// Returns null if either the window or its context cannot be made. The fixture owns the window,
// and a second call replaces it.
GraphicsContextGL* GLDeviceTest::MakeWindowContext(int width, int height)
{
  WindowCreateParams params;
  params.width = width;
  params.height = height;
  params.openGL = true;
  m_Window = m_Windows.CreateWindow(params);
  if (m_Window == nullptr)
    return nullptr;
  int samples = -1;
  m_WindowContext = CreateGraphicsContextForWindow(m_Window.get(), width, height, 0, samples);
  if (m_WindowContext != nullptr)
    m_Device->SetViewport(0, 0, width, height);
  return m_WindowContext;
}

std::vector<uint8_t> GLDeviceTest::ReadPixels(int width, int height)
{
  // Filled with 0xCD so that bytes the capture does not write stand out instead of passing for
  // black.
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xCD);
  m_Device->CaptureScreenshot(0, 0, width, height, rgba.data());
  return rgba;
}

std::string GLReferenceKey()
{
  return GLReferenceKeyOf(reinterpret_cast<const char*>(gGL.glGetString(GL_RENDERER)), reinterpret_cast<const char*>(gGL.glGetString(GL_VERSION)));
}

// Reduces the driver strings to a key. A version containing "Mesa 22.3.6-1" yields 22.3.6: the
// scan starts five characters after the match and stops at a space, a hyphen or the end. A null or
// unrecognised string gives "unknown" for its part.
std::string GLReferenceKeyOf(const char* renderer, const char* version)
{
  std::string name = "unknown";
  if (renderer != nullptr)
  {
    if (std::strstr(renderer, "llvmpipe") != nullptr)
      name = "llvmpipe";
    else if (std::strstr(renderer, "softpipe") != nullptr)
      name = "softpipe";
  }
  std::string mesa = "unknown";
  if (version != nullptr)
    if (const char* at = std::strstr(version, "Mesa "))
    {
      mesa.clear();
      for (at += 5; *at != '\0' && *at != ' ' && *at != '-'; ++at)
        mesa += *at;
    }
  return name + "-" + mesa;
}

void ExpectMatchesReference(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height, int tolerance)
{
  ExpectMatchesReferenceIn("GfxDevice/opengl/references", GLReferenceKey(), name, rgba, width, height, tolerance);
}

void ExpectMatchesReferenceIn(const std::string& references, const std::string& key, const std::string& name, const std::vector<uint8_t>& rgba,
                              int width, int height, int tolerance)
{
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(ENGINE_TEST_SOURCE_DIR) / references / key;
  const fs::path file = folder / (name + ".png");
  // PNG rows run top down; the read-back runs bottom up.
  std::vector<uint8_t> topDown(rgba.size());
  const size_t rowBytes = size_t(width) * 4;
  // With height 64, source row 0 lands in row 63.
  for (int y = 0; y < height; ++y)
    std::memcpy(&topDown[size_t(height - 1 - y) * rowBytes], &rgba[size_t(y) * rowBytes], rowBytes);

  const char* write = std::getenv("ZENTU_WRITE_GL_REFERENCES");
  // Any value other than exactly "1" leaves the comparison on. In write mode nothing is compared.
  if (write != nullptr && std::strcmp(write, "1") == 0)
  {
    fs::create_directories(folder);
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, topDown.data(), png_int_32(rowBytes), nullptr)) << file;
    return;
  }
  // GTEST_SKIP returns from this helper only; the calling test body runs on.
  if (!fs::exists(file))
    GTEST_SKIP() << "no reference image for " << key << ": " << file;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
  // Set after the header is read, because libpng stores the file's own format there. The buffer
  // size below and the decoded layout both depend on it.
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(int(image.width), width);
  ASSERT_EQ(int(image.height), height);
  std::vector<uint8_t> expected(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr)) << file;
  // worstIndex counts bytes, so with width 64 index 262 is channel 2 of pixel 65, reported as (1,
  // 1). Alpha is compared too.
  int worst = 0, worstIndex = -1;
  for (size_t i = 0; i < expected.size(); ++i)
  {
    const int difference = std::abs(int(expected[i]) - int(topDown[i]));
    if (difference > worst)
    {
      worst = difference;
      worstIndex = int(i);
    }
  }
  EXPECT_LE(worst, tolerance) << name << ": channel " << worstIndex % 4 << " of pixel (" << (worstIndex / 4) % width << ", "
                              << (worstIndex / 4) / width << " from the top) differs by " << worst;
}

void PrepareFlatFrame(GfxDevice& device, int size)
{
  device.SetViewport(0, 0, size, size);
  const float black[4] = {0, 0, 0, 1};
  device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  device.SetViewMatrix(Matrix4x4f::Identity());
  // With both matrices identity, vertex coordinates are clip coordinates: -1 to 1 spans the whole
  // viewport.
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  GfxDepthState noDepth;
  noDepth.depthFunc = kFuncDisabled;
  noDepth.depthWrite = false;
  device.SetDepthState(device.CreateDepthState(noDepth));
  GfxRasterState noCull;
  noCull.cullMode = kCullOff;
  device.SetRasterState(device.CreateRasterState(noCull));
  device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
  device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
  device.DisableFog();
}

// Works with a context system of its own that is not installed globally. If any step fails, the
// key stays empty.
std::string GLReferenceKeyOfEGLDriver()
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    return std::string();
  GLDrawable* drawable = system->CreateHiddenDrawable(16, 16);
  GLNativeContext context = drawable != nullptr ? system->CreateContext(*drawable, nullptr) : nullptr;
  std::string key;
  if (context != nullptr && system->MakeCurrent(drawable, context))
  {
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through this system, so the function does not depend on gGL having been filled.
    auto getString = reinterpret_cast<GetString>(system->GetProcAddress("glGetString"));
    if (getString != nullptr)
      key = GLReferenceKeyOf(reinterpret_cast<const char*>(getString(0x1F01)), reinterpret_cast<const char*>(getString(0x1F02)));
    // The context is released before it is deleted; the drawable follows, and the system goes last
    // when the function returns.
    system->MakeCurrent(nullptr, nullptr);
  }
  if (context != nullptr)
    system->DeleteContext(context);
  if (drawable != nullptr)
    system->ReleaseDrawable(drawable);
  return key;
}

// A missing file returns false quietly so that the caller can skip. An unreadable file or one of
// the wrong size also records a test failure, using ADD_FAILURE because the fatal assertions
// cannot be used in a function that returns a value.
bool LoadGLReference(const std::string& key, const std::string& name, int width, int height, std::vector<uint8_t>& topDown)
{
  namespace fs = std::filesystem;
  const fs::path file = fs::path(ENGINE_TEST_SOURCE_DIR) / "GfxDevice/opengl/references" / key / (name + ".png");
  if (!fs::exists(file))
    return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.format = PNG_FORMAT_RGBA;
  const bool read = png_image_begin_read_from_file(&image, file.c_str()) != 0;
  if (read)
    image.format = PNG_FORMAT_RGBA;
  if (!read || int(image.width) != width || int(image.height) != height)
  {
    ADD_FAILURE() << "unreadable or of another size: " << file;
    // Frees the read state that is still open, since png_image_finish_read will not run on this
    // path.
    png_image_free(&image);
    return false;
  }
  topDown.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr))
  {
    ADD_FAILURE() << "unreadable: " << file;
    return false;
  }
  return true;
}

void ExpectNearGLReference(const std::string& key, const std::string& name, const std::vector<uint8_t>& rgba, int width, int height, int tolerance,
                           double share)
{
  std::vector<uint8_t> expected;
  // If loading already recorded a failure, gtest reports the test as failed despite the skip.
  if (!LoadGLReference(key, name, width, height, expected))
    GTEST_SKIP() << "no reference image " << name << " for " << key;
  ASSERT_EQ(rgba.size(), expected.size());
  int near = 0, worst = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const uint8_t* got = &rgba[(size_t(y) * width + x) * 4];
      // The row is mirrored in the index, so no flipped copy is needed.
      const uint8_t* want = &expected[(size_t(height - 1 - y) * width + x) * 4];
      int difference = 0;
      for (int c = 0; c < 3; ++c)
        difference = std::max(difference, std::abs(int(got[c]) - int(want[c])));
      worst = std::max(worst, difference);
      near += difference <= tolerance ? 1 : 0;
    }
  // At 64x64 with share 0.99 the bound is 4055.04, so 4056 pixels must be near and at most 40 may
  // be off by any amount.
  EXPECT_GE(double(near), share * width * height) << name << ": " << near << " of " << width * height << " pixels within " << tolerance
                                                  << ", the worst differs by " << worst;
}

// Directional light 0 shining along -z with diffuse (0, 1, 0): a quad facing it and
// one turned 45 degrees away.
void DrawLitFrame(GfxDevice& device, int size)
{
  device.SetViewport(0, 0, size, size);
  const float black[4] = {0, 0, 0, 1};
  device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  GfxDepthState noDepth;
  noDepth.depthFunc = kFuncDisabled;
  device.SetDepthState(device.CreateDepthState(noDepth));
  GfxRasterState noCull;
  noCull.cullMode = kCullOff;
  device.SetRasterState(device.CreateRasterState(noCull));
  const float none[4] = {0, 0, 0, 0};
  const float white[4] = {1, 1, 1, 1};
  device.SetAmbient(none);
  device.SetFixedFunctionLighting(true, false, kColorMatDisabled);
  device.SetFixedFunctionMaterial(none, white, none, none, 0.0f);
  GfxVertexLight light = {};
  light.position = Vector4f(0, 0, -1, 0);
  light.color = Vector4f(0, 1, 0, 1);
  light.spotAngle = -1.0f;
  light.type = 1;
  device.SetLight(0, light);
  device.DisableLights(1);
  device.ImmediateBegin(kPrimitiveQuads);
  // This normal points straight back at the light, so the left half gets the full diffuse term and
  // green reaches 255.
  device.ImmediateNormal(0, 0, 1);
  device.ImmediateVertex(-1, -1, 0);
  device.ImmediateVertex(0, -1, 0);
  device.ImmediateVertex(0, 1, 0);
  device.ImmediateVertex(-1, 1, 0);
  // The normal is tilted by 45 degrees while the quad stays flat. The diffuse term is the cosine,
  // 0.7071, so green is about 180 on the right half.
  device.ImmediateNormal(0, 0.70710678f, 0.70710678f);
  device.ImmediateVertex(0, -1, 0);
  device.ImmediateVertex(1, -1, 0);
  device.ImmediateVertex(1, 1, 0);
  device.ImmediateVertex(0, 1, 0);
  device.ImmediateEnd();
  // Lighting is switched off again so that later draws on the device start unlit.
  device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
}

