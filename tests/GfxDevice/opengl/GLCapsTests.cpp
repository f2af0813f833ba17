/*
 * Checks how the GL version text is parsed, how driver workarounds change the capabilities, and
 * what device creation reports. The workaround table feeds made-up driver strings through
 * replaceable sources, then compares both the printed lines and the changed capabilities. Later
 * tests create a device on a real context system, or on a wrapper that reports a broken driver.
 * Capabilities, extension list, sources and context system are process-wide, so tests that replace
 * them save the old value and put it back.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"

#include <sstream>
#include <cstdlib>

namespace
{
TEST(GLCaps, VersionTextGivesMajorTimesTenPlusMinor)
{
  // The result is major * 10 + minor, with only the first digit of the minor number used: 4.10
  // gives 41, not 50. A missing minor counts as 0, and an empty text gives 0 for all three.
  const struct { const char* text; int version, major, minor; } cases[] = {
    {"1.5.0", 15, 1, 5}, {"2.1 ", 21, 2, 1}, {"3 NVIDIA", 30, 3, 0}, {"2.1.2", 21, 2, 1}, {"4.10", 41, 4, 1}, {"", 0, 0, 0},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 45, 4, 5}};
  for (const auto& c : cases)
  {
    // Starting at -1 shows that both outputs are written even when the text is empty.
    int major = -1, minor = -1;
    EXPECT_EQ(ParseGLVersion(c.text, major, minor), c.version) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

// The driver as the workaround table sees it.
struct DriverInfo
{
  const char* label;
  const char* vendor;
  const char* renderer;
  const char* version;
  const char* extensions;
  bool fragmentPrograms;
  bool vertexPrograms;
  const char* driverName;    // null: not found
  // Two packed words with 16 bits per number. In the old nvidia driver row 0xA0C0A holds 10 and
  // 3082, so one less is 3081, just below the 30.82 named in the expected line.
  uint32_t driverVersion[2];
  int windowsVersion;
  // Compared with the complete output, so the order of the rules and the final line break matter.
  // Two Intel rows expect a last line without a break.
  const char* expectedLines;
  // Lambdas without captures convert to this plain function pointer, so a row can check just the
  // capabilities its rule touches.
  void (*expect)(const GraphicsCaps& caps);
};

// The sources are plain functions with no context argument, so the current row reaches them
// through these variables.
const char* s_DriverName = nullptr;
uint32_t s_DriverVersion[2];
int s_WindowsVersion = 0;

bool FakeDriverVersion(std::string& name, uint32_t version[2])
{
  // A null name plays a system where no driver can be found, which is a case of its own and not a
  // version of zero.
  if (s_DriverName == nullptr)
    return false;
  name = s_DriverName;
  version[0] = s_DriverVersion[0];
  version[1] = s_DriverVersion[1];
  return true;
}
int FakeWindowsVersion() { return s_WindowsVersion; }

// Starts with the features switched on, because a rule that turns one off would otherwise leave no
// trace. The 256 MB keep the low-memory rule quiet in the driver table.
GraphicsCaps CapsWithEverything()
{
  GraphicsCaps caps;
  caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
  for (bool& format : caps.supportsRenderTextureFormat)
    format = true;
  caps.maxMRTs = 4;
  caps.hasVolumeTextures = true;
  caps.hasAutoMipMapGeneration = true;
  caps.npotSupport = 2;
  caps.gl.hasVBO = true;
  caps.videoMemoryMB = 256.0f;
  return caps;
}

const uint32_t kNoVersion[2] = {0, 0};

TEST(GLCaps, EachDriverRuleChangesItsCapsAndPrintsItsLines)
{
  // Several rows differ in one input to show what a rule depends on. The savage and mirage rows
  // list GL_EXT_texture3D so that the missing 3D texture line stays out of their output, and the
  // Chrome row leaves it out to get that line. A Radeon renderer triggers nothing when the vendor
  // is NVIDIA or exactly ATI. Some changes print nothing: the GeForce2 row loses volume textures
  // without a line about it.
  const DriverInfo rows[] = {
    {"plain", "Mesa", "llvmpipe", "4.5 Mesa", "", true, true, nullptr, {0, 0}, 0, "",
     [](const GraphicsCaps& c) { EXPECT_TRUE(c.usesDriverWorkarounds); EXPECT_TRUE(c.gl.forceColorBufferWithDepthFBO); EXPECT_TRUE(c.hasVolumeTextures); }},
    {"radeon 7000", "ATI Technologies Inc.", "ATI Radeon 7000 OpenGL Engine", "1.3", "", true, true, nullptr, {0, 0}, 0,
     "GL: disabling 3D textures due to Radeon7x00 quirkiness\nGL: disabling render-to-cubemap due to Radeon driver bugs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasVolumeTextures); EXPECT_FALSE(c.hasRenderToCubemap); }},
    {"old nvidia", "NVIDIA Corporation", "GeForce2", "1.5.0", "", false, true, nullptr, {0, 0}, 0,
     "GL: Disabling software vertex programs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasVolumeTextures); EXPECT_FALSE(c.hasVertexPrograms); }},
    {"intel 8xx", "Intel", "830M", "1.3", "", false, true, nullptr, {0, 0}, 0,
     "GL: disabling 3D textures on Intel 8xx or earlier\nGL: Disabling software vertex programs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasVolumeTextures); EXPECT_FALSE(c.hasVertexPrograms); }},
    {"old nvidia driver", "NVIDIA Corporation", "GeForce 6800", "2.0", "GL_NV_texture_shader", true, true, "nv4_disp",
     {0x6000D, 0xA0C0A - 1}, 0, "GL: Disabling render textures (nvidia driver older than 30.82)\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasRenderToTexture); EXPECT_EQ(c.maxMRTs, 1); EXPECT_FALSE(c.supportsRenderTextureFormat[0]); }},
    {"nvidia vga driver", "NVIDIA Corporation", "GeForce 6800", "2.0", "GL_NV_texture_shader", true, true, "vga",
     {0x10000, 0}, 0, "", [](const GraphicsCaps& c) { EXPECT_TRUE(c.hasRenderToTexture); }},
    {"savage", "S3 Graphics", "Savage4", "1.1", "GL_EXT_texture3D", true, true, nullptr, {0, 0}, 0,
     "GL: Disabling fullscreen toggle due to S3 Savage crashes\n",
     [](const GraphicsCaps& c) { EXPECT_TRUE(c.gl.noFullscreenToggle); EXPECT_FALSE(c.hasRenderToTexture); }},
    {"old intel build", "Intel", "GMA 950", "1.4.0 - Build 4.14.10.3690", "", true, true, nullptr, {0, 0}, 0,
     "GL: Disabling fullscreen and render textures due to old Intel driver\nGL: disabling shadows on Intel 9xx (buggy)",
     [](const GraphicsCaps& c) { EXPECT_TRUE(c.noFullscreen); EXPECT_FALSE(c.hasRenderToTexture); EXPECT_FALSE(c.hasAutoMipMapGeneration); }},
    {"intel 965", "Intel", "965/963 Graphics", "1.4.0 - Build 4.14.10.4000", "", true, true, nullptr, {0, 0}, 0,
     "GL: Disabling render to texture on Intel card (buggy)\nGL: disabling shadows on Intel 9xx (buggy)",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.noFullscreen); EXPECT_FALSE(c.hasRenderToTexture); EXPECT_FALSE(c.hasAutoMipMapGeneration); }},
    {"s3 without 3d", "S3 Graphics", "Chrome", "1.5", "", true, true, nullptr, {0, 0}, 0,
     "GL: Disabling 3D textures because the card does not actually have them\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasVolumeTextures); }},
    {"sis mirage", "SiS", "Mirage Graphics", "1.4", "GL_EXT_texture3D", true, true, nullptr, {0, 0}, 0,
     "GL: SiS Mirage, broken OpenGL\n", [](const GraphicsCaps& c) { EXPECT_TRUE(c.brokenOpenGL); }},
    {"firegl", "ATI Technologies Inc. ", "FireGL V3100", "2.0.5284 WinXP", "", true, true, nullptr, {0, 0}, 0,
     "GL: disabling render textures due to FireGL driver bugs\nGL: disabling render-to-cubemap due to Radeon driver bugs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasRenderToTexture); }},
    {"radeon without vertex programs", "ATI Technologies Inc.", "RADEON 9000", "1.3", "", true, false, nullptr, {0, 0}, 0,
     "GL: disabling VBOs due to Radeon driver bugs\nGL: disabling render-to-cubemap due to Radeon driver bugs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.gl.hasVBO); }},
    {"radeon old driver", "ATI Technologies Inc.", "RADEON 9600", "1.5.4955 WinXP", "", true, true, "ati2dvag",
     {0x6000E, 0xA0000 | 6517}, 0,
     "GL: disabling vertex programs due to Radeon driver bugs\nGL: disabling NPOT render textures due to Radeon driver bugs\n"
     "GL: disabling render-to-cubemap due to Radeon driver bugs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasVertexPrograms); EXPECT_EQ(c.npotSupport, 0); }},
    {"radeon on vista", "ATI Technologies Inc.", "Radeon X1600", "2.0.6000", "", true, true, nullptr, {0, 0}, 60,
     "GL: disabling render-to-cubemap due to Radeon driver bugs\nGL: disabling mipmapped render textures due to Radeon driver bugs\n",
     [](const GraphicsCaps& c) { EXPECT_FALSE(c.hasAutoMipMapGeneration); EXPECT_FALSE(c.hasRenderToCubemap); }},
    {"radeon with nvidia vendor", "NVIDIA", "Radeon", "2.0", "GL_NV_texture_shader", true, true, nullptr, {0, 0}, 60, "",
     [](const GraphicsCaps& c) { EXPECT_TRUE(c.hasRenderToCubemap); }},
    {"vendor exactly ATI", "ATI", "Radeon", "2.0", "", true, true, nullptr, {0, 0}, 60, "",
     [](const GraphicsCaps& c) { EXPECT_TRUE(c.hasRenderToCubemap); }},
  };
  // Handed over by address, so it is static and stays alive for as long as it is installed.
  static const GLCapsSources sources = {nullptr, FakeDriverVersion, FakeWindowsVersion, nullptr};
  const GLCapsSources* previous = SetGLCapsSources(&sources);
  const char* previousList = GetGLExtensionList();
  // Only EXPECT checks belong in this loop: a failing ASSERT would return before the globals are
  // restored below.
  for (const DriverInfo& row : rows)
  {
    // Fresh capabilities for every row, so that what one rule switched off can't carry over to the
    // next.
    GraphicsCaps caps = CapsWithEverything();
    caps.vendorString = row.vendor;
    caps.rendererString = row.renderer;
    caps.driverVersionString = row.version;
    caps.hasFragmentPrograms = row.fragmentPrograms;
    caps.hasVertexPrograms = row.vertexPrograms;
    // The rules look at the extension list and the fake driver as well as the capabilities, so all
    // of these must be set before the workarounds run.
    SetGLExtensionList(row.extensions);
    s_DriverName = row.driverName;
    s_DriverVersion[0] = row.driverVersion[0];
    s_DriverVersion[1] = row.driverVersion[1];
    s_WindowsVersion = row.windowsVersion;
    int major, minor;
    const int version = ParseGLVersion(row.version, major, minor);
    testing::internal::CaptureStdout();
    ApplyGLDriverWorkarounds(caps, version);
    // The capture has to end before the next row starts one, since googletest allows a single
    // stdout capture at a time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expectedLines) << row.label;
    SCOPED_TRACE(row.label);
    row.expect(caps);
  }
  s_DriverName = nullptr;
  SetGLExtensionList(previousList);
  SetGLCapsSources(previous);
}

TEST(GLCaps, LowVideoMemoryIsRaised)
{
  GraphicsCaps caps = CapsWithEverything();
  // For a card with fragment programs 16 MB is below the 32 MB floor, so the value is raised to 32
  // and a line is printed. The D3D prefix is part of the expected text.
  caps.videoMemoryMB = 16.0f;
  caps.hasFragmentPrograms = true;
  testing::internal::CaptureStdout();
  ApplyGLDriverWorkarounds(caps, 20);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "D3D: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
  EXPECT_EQ(caps.videoMemoryMB, 32.0f);
}

TEST(GLCaps, WorkaroundsCanBeSwitchedOffByEnvironment)
{
  const char* previous = std::getenv("ZENTU_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string kept = previous != nullptr ? previous : "";
  // The mixed case shows that the value is matched without regard to case.
  setenv("ZENTU_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YeS", 1);
  GraphicsCaps caps = CapsWithEverything();
  // The same renderer loses its 3D textures in the driver table, so keeping them here shows that
  // the rules were skipped.
  caps.rendererString = "ATI Radeon 7000 OpenGL Engine";
  testing::internal::CaptureStdout();
  ApplyGLDriverWorkarounds(caps, 13);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GL: disabling graphics workarounds\n");
  EXPECT_TRUE(caps.hasVolumeTextures);
  EXPECT_FALSE(caps.usesDriverWorkarounds);
  if (previous != nullptr)
    setenv("ZENTU_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", kept.c_str(), 1);
  else
    unsetenv("ZENTU_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
}

// What Debian's Mesa reports through the whole sequence.
class GLCapsOnDriver : public GLDeviceTest
{
};

TEST_F(GLCapsOnDriver, MesaSummaryAndRecord)
{
  const GraphicsCaps& caps = gGraphicsCaps;
  // Holds for any Mesa version with a compatibility profile, so it is checked before the skip; the
  // exact figures below belong to a single renderer and version.
  EXPECT_NE(caps.fixedVersionString.find(" (Compatibility Profile) Mesa "), std::string::npos) << caps.fixedVersionString;
  if (GLReferenceKey() != "llvmpipe-22.3.6")
    GTEST_SKIP() << "the figures below are those of llvmpipe 22.3.6, not " << GLReferenceKey();
  // The short version number comes first, with the driver's own text unchanged in brackets.
  EXPECT_EQ(caps.fixedVersionString, "OpenGL 4.5 [4.5 (Compatibility Profile) Mesa 22.3.6]");
  EXPECT_EQ(caps.shaderLevel, 30);
  EXPECT_EQ(caps.maxTexUnits, 8);
  EXPECT_EQ(caps.maxTexImageUnits, 16);
  EXPECT_EQ(caps.maxMRTs, 4);
  EXPECT_EQ(caps.maxLights, 8);
  EXPECT_TRUE(caps.usesDriverWorkarounds);
  EXPECT_TRUE(caps.gl.forceColorBufferWithDepthFBO);
  EXPECT_FALSE(caps.gl.noFullscreenToggle);
  EXPECT_FALSE(caps.noFullscreen);
  EXPECT_FALSE(caps.brokenOpenGL);
  EXPECT_TRUE(caps.hasRenderToTexture);
  EXPECT_TRUE(caps.gl.hasWglPixelFormat);
  EXPECT_TRUE(caps.hasMultiSample);
  EXPECT_EQ(caps.driverLibraryString, "n/a");
}

TEST(GLCapsOnDriverLog, SummaryLinesInOrder)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << reason;
  GLContextSystem* previous = SetGLContextSystem(system.get());
  // Creating a device fills the global capabilities, so they are kept here and put back for the
  // tests that follow.
  GraphicsCaps saved = gGraphicsCaps;
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGL();
  std::string text = testing::internal::GetCapturedStdout();
  ASSERT_NE(device, nullptr);
  // The device goes while the context system it was created on is still installed and alive.
  delete device;
  gGraphicsCaps = saved;
  SetGLContextSystem(previous);
  // Each search starts where the previous piece was found, so a line that is present but too early
  // counts as missing.
  size_t at = 0;
  for (const char* line : {"OpenGL:\n", "    Version:  OpenGL ", "    Renderer: ", "    Vendor:   ", "    VRAM:     ",
                           "    Extensions: ", " context extensions: "})
  {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << text;
    at = found;
  }
  EXPECT_EQ(text.find("    WGL extensions: "), std::string::npos) << "the context system is named as it is";
  // The long lists are wrapped: no line of the summary runs past about a hundred columns.
  std::istringstream lines(text);
  // The limit of 120 leaves room for the last entry that crosses the wrapping width.
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 120u) << line;
}

// A driver that names itself as a known broken one gives no device.
const GLubyte* BrokenGetString(GLenum name)
{
  // Names other than these three get an empty string and not null, so a caller can build a string
  // from the result.
  switch (name)
  {
  case GL_VENDOR: return reinterpret_cast<const GLubyte*>("SiS");
  case GL_RENDERER: return reinterpret_cast<const GLubyte*>("Mirage 3");
  case GL_VERSION: return reinterpret_cast<const GLubyte*>("1.4");
  default: return reinterpret_cast<const GLubyte*>("");
  }
}

// Wraps a working context system and forwards to it, so that surfaces and contexts are real and
// only the driver's description is false. It also counts the hidden surfaces requested and the
// drawables released, which lets a test see whether a failed creation cleans up.
class BrokenDriverSystem : public GLContextSystem
{
public:
  explicit BrokenDriverSystem(GLContextSystem& inner) : m_Inner(inner) {}
  const char* GetName() const override { return "broken"; }
  std::string GetExtensionsString() override { return m_Inner.GetExtensionsString(); }
  // Counts the request before forwarding it, so a call that fails inside still shows up.
  GLDrawable* CreateHiddenDrawable(int w, int h) override { ++hiddenMade; return m_Inner.CreateHiddenDrawable(w, h); }
  GLDrawable* CreateWindowDrawable(PlatformWindow& window) override { return m_Inner.CreateWindowDrawable(window); }
  void ReleaseDrawable(GLDrawable* drawable) override { ++released; m_Inner.ReleaseDrawable(drawable); }
  std::vector<GLPixelFormat> ChoosePixelFormats(GLDrawable& d, bool b) override { return m_Inner.ChoosePixelFormats(d, b); }
  GLPixelFormat ChooseDefaultPixelFormat(GLDrawable& d, bool b) override { return m_Inner.ChooseDefaultPixelFormat(d, b); }
  bool SetPixelFormat(GLDrawable& d, const GLPixelFormat& f) override { return m_Inner.SetPixelFormat(d, f); }
  GLNativeContext CreateContext(GLDrawable& d, GLNativeContext s) override { return m_Inner.CreateContext(d, s); }
  void DeleteContext(GLNativeContext c) override { m_Inner.DeleteContext(c); }
  bool MakeCurrent(GLDrawable* d, GLNativeContext c) override { return m_Inner.MakeCurrent(d, c); }
  GLDrawable* GetCurrentDrawable() override { return m_Inner.GetCurrentDrawable(); }
  GLNativeContext GetCurrentContext() override { return m_Inner.GetCurrentContext(); }
  int GetCurrentSamples() override { return m_Inner.GetCurrentSamples(); }
  bool SwapBuffers(GLDrawable& d) override { return m_Inner.SwapBuffers(d); }
  bool SetSwapInterval(int i) override { return m_Inner.SetSwapInterval(i); }
  GLProc GetProcAddress(const char* name) override
  {
    // GL functions are looked up by name here, so swapping this one pointer changes what the
    // driver says about itself while all other calls reach the real one.
    if (std::string(name) == "glGetString")
      return reinterpret_cast<GLProc>(&BrokenGetString);
    return m_Inner.GetProcAddress(name);
  }
  std::string GetLastError() const override { return m_Inner.GetLastError(); }

  int hiddenMade = 0, released = 0;

private:
  // Not owned: the wrapped system must outlive this object.
  GLContextSystem& m_Inner;
};

TEST(GLCapsOnDriverLog, BrokenDriverGivesNoDeviceAndReleasesTheHiddenSurface)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << reason;
  BrokenDriverSystem broken(*system);
  GLContextSystem* previous = SetGLContextSystem(&broken);
  GraphicsCaps saved = gGraphicsCaps;
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGL();
  std::string text = testing::internal::GetCapturedStdout();
  // Globals are put back before the checks, so a failing check leaves nothing of the broken system
  // behind for later tests.
  gGraphicsCaps = saved;
  SetGLContextSystem(previous);
  EXPECT_EQ(device, nullptr);
  // The two lines must be adjacent: the workaround rule marks the driver as broken, and device
  // creation then gives up with the second line.
  EXPECT_NE(text.find("GL: SiS Mirage, broken OpenGL\nGL: OpenGL implementation totally broken, disable\n"), std::string::npos)
    << text;
  // One surface made and one released means that the hidden surface needed to query the driver is
  // not leaked when creation stops.
  EXPECT_EQ(broken.hiddenMade, 1);
  EXPECT_EQ(broken.released, 1);
  // A failed creation must not leave a master context that later code would take for a live one.
  EXPECT_EQ(GetMasterGraphicsContext(), nullptr);
  // Does nothing in the expected case, as deleting null has no effect.
  delete device;
}
}
