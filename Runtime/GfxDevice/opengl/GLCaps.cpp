/*
 * Works out what the current OpenGL context can do and writes it into GraphicsCaps. InitGLCaps
 * reads the driver's strings, turns extensions, version and limits into capabilities, and tests a
 * few render texture formats on a real framebuffer. ApplyGLDriverWorkarounds then withdraws what
 * particular cards and drivers handle badly, and the shader level is derived from what remains.
 * The extension lists are kept in file-level state, so the queries on them depend on InitGLCaps or
 * SetGLExtensionList having run first. Facts from outside OpenGL, such as driver version and video
 * memory, come through an installable table of functions.
 */
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Platform/GLContext/GLContextSystem.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constinit ServiceSlot<const GLCapsSources> s_SourcesSlot;
// Stands in when no table is installed, so callers test only the function pointer they need and
// never the table itself.
const GLCapsSources kNoSources = {};

const GLCapsSources& Sources()
{
  const GLCapsSources* sources = s_SourcesSlot.Get();
  return sources != nullptr ? *sources : kNoSources;
}
// Borrowed and not copied: whoever supplies the string must keep it alive while extensions are
// being queried.
const char* s_Extensions = nullptr;
bool s_WglRead = false;
std::string s_WglExtensions;

// Matches whole space-separated words only. Looking for GL_EXT_texture in "GL_EXT_texture3D
// GL_EXT_texture" rejects the first hit because '3' follows it, then accepts the second. A null
// list or an empty name gives false.
bool HasWord(const char* list, const char* name)
{
  if (list == nullptr || name == nullptr || *name == '\0')
    return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
      return true;
  return false;
}

bool Contains(const EngineString& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }
bool BeginsWith(const EngineString& text, const char* part) { return std::strncmp(text.c_str(), part, std::strlen(part)) == 0; }

int GetInt(GLenum name)
{
  // Starts at 0 because a query the driver rejects writes nothing, so callers see 0 for an unknown
  // limit.
  GLint value = 0;
  gGL.glGetIntegerv(name, &value);
  return value;
}

const char* GetText(GLenum name)
{
  // glGetString can return null, for instance without a current context; an empty string lets the
  // callers copy and parse the result without a check.
  const GLubyte* text = gGL.glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

bool WorkaroundsDisabled()
{
  const char* value = std::getenv("ZENTU_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
  // Only the three letters "yes", in any case, count: "YES" works, while "1" or "yes " does not.
  // The length test also guarantees that the three characters read below exist.
  if (value == nullptr || std::strlen(value) != 3)
    return false;
  return std::tolower(static_cast<unsigned char>(value[0])) == 'y' && std::tolower(static_cast<unsigned char>(value[1])) == 'e' &&
         std::tolower(static_cast<unsigned char>(value[2])) == 's';
}

// Clears the whole format table, so it has to run after the table has been filled or the later
// assignments would turn formats back on.
void DisableRenderTextures(GraphicsCaps& caps)
{
  caps.hasRenderToTexture = false;
  caps.hasRenderToCubemap = false;
  for (bool& format : caps.supportsRenderTextureFormat)
    format = false;
  caps.maxMRTs = 1;
}

uint64_t DriverVersion64(const uint32_t version[2]) { return (uint64_t(version[0]) << 32) | version[1]; }
constexpr uint64_t MakeDriverVersion(int a, int b, int c, int d)
{
  return (uint64_t(uint32_t(a) << 16 | uint32_t(b)) << 32) | (uint32_t(c) << 16 | uint32_t(d));
}

// Shared by the probe and its per-format test; both names are 0 outside a probe.
GLuint s_ProbeTexture = 0, s_ProbeDepth = 0;

// Expects the probe's framebuffer to be bound and both probe objects to exist. Each call redefines
// the same texture in the new format and attaches it again, so the formats are judged
// independently.
bool TestFramebufferColorFormat(GLenum internalFormat, GLenum format, GLenum type)
{
  gGL.glBindTexture(GL_TEXTURE_2D, s_ProbeTexture);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 is ever defined, so the mipmap chain is declared to end there.
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Null data allocates the 8x8 image without uploading any texels.
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
  gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, s_ProbeTexture, 0);
  gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, s_ProbeDepth);
  // The answer covers the colour format together with the depth attachment, not the colour format
  // alone.
  GLenum status = gGL.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  gGL.glBindTexture(GL_TEXTURE_2D, 0);
  return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void ProbeRenderTextureFormats(GraphicsCaps& caps)
{
  GLuint framebuffer = 0;
  gGL.glGenFramebuffersEXT(1, &framebuffer);
  gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  gGL.glGenRenderbuffersEXT(1, &s_ProbeDepth);
  gGL.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_ProbeDepth);
  // The size matches the 8x8 colour texture, since EXT_framebuffer_object demands equal dimensions
  // for all attachments.
  gGL.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
  gGL.glGenTextures(1, &s_ProbeTexture);
  // These three slots hold measured results; the other slots are filled by InitGLCaps from
  // extensions or constants.
  caps.supportsRenderTextureFormat[4] = TestFramebufferColorFormat(GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  caps.supportsRenderTextureFormat[5] = TestFramebufferColorFormat(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4);
  caps.supportsRenderTextureFormat[6] = TestFramebufferColorFormat(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1);
  // The attachments are removed and the bindings returned to 0 before the objects are deleted, so
  // the context is left with no reference to them.
  gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
  gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
  gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  gGL.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  gGL.glDeleteFramebuffersEXT(1, &framebuffer);
  gGL.glDeleteRenderbuffersEXT(1, &s_ProbeDepth);
  gGL.glDeleteTextures(1, &s_ProbeTexture);
  s_ProbeDepth = s_ProbeTexture = 0;
}

// Each test presumes the ones before it passed, so the first missing feature decides the level. A
// card with four units, cube maps, dot3, volume textures and vertex programs but no fragment
// programs gets 10.
int ShaderLevel(const GraphicsCaps& caps)
{
  if (!caps.hasMultiTexture || caps.maxTexUnits <= 1)
    return 5;
  if (!caps.hasCubeMaps || !caps.gl.hasTextureEnvDot3)
    return 6;
  if (!caps.hasVertexPrograms || caps.maxTexUnits < 4 || !caps.hasVolumeTextures || !caps.hasProjectedTextures)
    return 7;
  const GraphicsCaps::GLCaps& gl = caps.gl;
  if (!caps.hasFragmentPrograms || gl.fragmentProgramMaxNativeInstructions < 96 || gl.fragmentProgramMaxNativeTexInstructions < 32 ||
      gl.fragmentProgramMaxNativeAluInstructions < 64 || gl.fragmentProgramMaxNativeTemporaries < 16)
    return 10;
  // All four limits must be reached for 30. With 1024 instructions, 512 texture and 512 arithmetic
  // ones but only 24 temporaries the result is 20.
  if (gl.fragmentProgramMaxNativeInstructions >= 1024 && gl.fragmentProgramMaxNativeTexInstructions >= 512 &&
      gl.fragmentProgramMaxNativeAluInstructions >= 512 && gl.fragmentProgramMaxNativeTemporaries >= 32)
    return 30;
  return 20;
}
}

const GLCapsSources* SetGLCapsSources(const GLCapsSources* sources)
{
  return s_SourcesSlot.Install(sources);
}

// Returns major * 10 + minor, the form in which versions are compared throughout. Only one minor
// digit is read: "2.1.2" gives 21 and "4.60" gives 46. Null, or text that does not start with a
// digit, gives 0.
int ParseGLVersion(const char* version, int& major, int& minor)
{
  major = 0;
  minor = 0;
  const char* at = version != nullptr ? version : "";
  while (std::isdigit(static_cast<unsigned char>(*at)))
    major = major * 10 + (*at++ - '0');
  if (*at == '.' && std::isdigit(static_cast<unsigned char>(at[1])))
    minor = at[1] - '0';
  return major * 10 + minor;
}

static void PrintWrappedList(const char* label, const char* list)
{
  // A driver names hundreds of extensions: lines of about a hundred columns, the later
  // ones indented under the first, instead of one line of thousands.
  const size_t kWidth = 100;
  std::string line = label;
  // Continuation lines are padded by the label's length, which lines them up under the first name.
  const size_t indent = line.size();
  const char* at = list != nullptr ? list : "";
  bool first = true;
  while (*at != 0)
  {
    while (*at == ' ')
      ++at;
    const char* end = at;
    while (*end != 0 && *end != ' ')
      ++end;
    // Reached when only trailing spaces were left.
    if (end == at)
      break;
    // The 1 counts the separating space. The first name on a line is never wrapped, so one that is
    // too long by itself overruns the width instead of looping forever.
    if (!first && line.size() + 1 + size_t(end - at) > kWidth)
    {
      ConsolePrintf("%s\n", line.c_str());
      line.assign(indent, ' ');
      first = true;
    }
    if (!first)
      line += ' ';
    line.append(at, end);
    first = false;
    at = end;
  }
  // Prints the last, partly filled line; for an empty list that is the label alone.
  ConsolePrintf("%s\n", line.c_str());
}

const char* GetGLExtensionList() { return s_Extensions; }
void SetGLExtensionList(const char* list) { s_Extensions = list; }
bool GLExtensionSupported(const char* name) { return HasWord(s_Extensions, name); }

// The list is fetched and printed on the first query and cached from then on.
bool WglExtensionSupported(const char* name)
{
  if (!s_WglRead)
  {
    // Set before the fetch, so an absent context system is remembered as well: every query answers
    // false until ResetWglExtensionList is called.
    s_WglRead = true;
    GLContextSystem* system = GetGLContextSystem();
    s_WglExtensions = system != nullptr ? system->GetExtensionsString() : std::string();
    if (system != nullptr)
      PrintWrappedList((std::string("    ") + system->GetName() + " context extensions: ").c_str(), s_WglExtensions.c_str());
    else
      ConsolePrintf("    Context extensions: none!\n");
  }
  return HasWord(s_WglExtensions.c_str(), name);
}

void ResetWglExtensionList()
{
  // Makes the next query read and print the list again, as is needed once the context system has
  // changed.
  s_WglRead = false;
  s_WglExtensions.clear();
}

bool IsOldNVIDIAWithoutTextureShader(const char* vendor, int version)
{
  // The version is in the combined form, so 15 means OpenGL 1.5.
  return std::strstr(vendor, "NVIDIA") != nullptr && version <= 15 && !GLExtensionSupported("GL_NV_texture_shader");
}

// The list ends with -1. The extension alone is not enough: every format must also be among those
// the driver enumerates, and a single missing one gives false.
bool HasCompressedFormats(const int* formats)
{
  if (!GLExtensionSupported("GL_EXT_texture_compression_s3tc"))
    return false;
  int count = GetInt(GL_NUM_COMPRESSED_TEXTURE_FORMATS);
  // Also catches a rejected query, which reads as 0, before the count is used as a size.
  if (count <= 0)
    return false;
  std::vector<GLint> supported(size_t(count), 0);
  gGL.glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, supported.data());
  for (const int* format = formats; *format != -1; ++format)
    if (std::find(supported.begin(), supported.end(), *format) == supported.end())
      return false;
  return true;
}

// Needs a current context and loaded entry points. The steps are ordered: the strings come first
// because the extension tests read s_Extensions, the workarounds follow the detection they
// override, and the shader level comes last.
void InitGLCaps(GraphicsCaps& caps)
{
  const char* versionText = GetText(GL_VERSION);
  // Keeps the driver's own text even when the version is overridden below, because the workarounds
  // parse build numbers out of it.
  caps.driverVersionString = versionText;
  int major = 0, minor = 0;
  int version = ParseGLVersion(versionText, major, minor);
  caps.rendererString = GetText(GL_RENDERER);
  caps.vendorString = GetText(GL_VENDOR);
  s_Extensions = GetText(GL_EXTENSIONS);

  if (WorkaroundsDisabled())
    ConsolePrintf("GL: disabling graphics workarounds\n");
  else if (BeginsWith(caps.vendorString, "SiS") &&
           (Contains(caps.rendererString, "Compatible VGA") || Contains(caps.rendererString, "630/730")) && version > 19)
  {
    ConsolePrintf("GL: Wrong GL version reported, treating as GL 1.1\n");
    major = 1;
    minor = 1;
    version = 11;
  }

  char fixed[200];
  // The result is cut to 199 characters if the driver's text is long.
  std::snprintf(fixed, sizeof(fixed), "OpenGL %d.%d [%s]", major, minor, versionText);
  caps.fixedVersionString = fixed;
  caps.apiVersionString = fixed;
  caps.vendorID = caps.rendererID = 0;
  if (Sources().getPrimaryDisplayIDs != nullptr)
    Sources().getPrimaryDisplayIDs(caps.vendorID, caps.rendererID);
  caps.driverLibraryString = "n/a";

  ConsolePrintf("OpenGL:\n");
  ConsolePrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
  ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());

  std::string driverName;
  uint32_t driverVersion[2] = {0, 0};
  if (Sources().getDisplayDriverVersion != nullptr && Sources().getDisplayDriverVersion(driverName, driverVersion))
  {
    char library[256];
    // Each 32-bit word carries two fields, high half first: 0x0006000E and 0x000A1955 print as
    // 6.14.10.6485.
    std::snprintf(library, sizeof(library), "%s %i.%i.%i.%i", driverName.c_str(), int(driverVersion[0] >> 16),
                  int(driverVersion[0] & 0xFFFF), int(driverVersion[1] >> 16), int(driverVersion[1] & 0xFFFF));
    caps.driverLibraryString = library;
    ConsolePrintf("    Driver:   %s\n", library);
  }

  const char* method = "fallback";
  // Without a detector the card is taken to have 64 MB; a detector gets the chance to replace the
  // method name shown in the log.
  int videoMemory = Sources().detectVideoMemoryMB != nullptr ? Sources().detectVideoMemoryMB(&method) : 64;
  caps.videoMemoryMB = float(videoMemory);
  ConsolePrintf("    VRAM:     %i MB (via %s)\n", videoMemory, method);
  PrintWrappedList("    Extensions: ", s_Extensions);

  caps.usesBGRAVertexColors = false;
  caps.maxLights = std::clamp(GetInt(GL_MAX_LIGHTS), 0, 8);
  caps.maxTextureSize = GetInt(GL_MAX_TEXTURE_SIZE);
  caps.maxCubeMapSize = GetInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
  caps.maxRenderTextureSize = caps.maxTextureSize;

  GraphicsCaps::GLCaps& gl = caps.gl;
  caps.hasColorBlendFactors = GLExtensionSupported("GL_NV_blend_square");
  caps.hasSeparateAlphaBlend = GLExtensionSupported("GL_EXT_blend_func_separate");
  caps.hasBlendOps = GLExtensionSupported("GL_EXT_blend_minmax") && GLExtensionSupported("GL_EXT_blend_subtract");
  // Where alpha can blend with its own factors, blend operations count only if alpha can have its
  // own equation too.
  if (caps.hasSeparateAlphaBlend)
    caps.hasBlendOps = caps.hasBlendOps && GLExtensionSupported("GL_EXT_blend_equation_separate");
  caps.hasVertexPrograms = GLExtensionSupported("GL_ARB_vertex_program");
  caps.hasFragmentPrograms = GLExtensionSupported("GL_ARB_fragment_program");
  gl.hasGLSL = GLExtensionSupported("GL_ARB_shader_objects") && GLExtensionSupported("GL_ARB_vertex_shader") &&
               GLExtensionSupported("GL_ARB_fragment_shader");
  // Zeroed first because the queries are made only when the extension exists; without it the
  // limits must read as none.
  gl.vertexProgramMaxNativeInstructions = gl.vertexProgramMaxAttribs = 0;
  if (caps.hasVertexPrograms)
  {
    gGL.glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &gl.vertexProgramMaxNativeInstructions);
    gGL.glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB, &gl.vertexProgramMaxAttribs);
    // Capped at 16, the number of generic attribute targets the client arrays have.
    gl.vertexProgramMaxAttribs = std::min(gl.vertexProgramMaxAttribs, 16);
  }
  gl.fragmentProgramMaxNativeInstructions = gl.fragmentProgramMaxNativeTemporaries = 0;
  gl.fragmentProgramMaxNativeAluInstructions = gl.fragmentProgramMaxNativeTexInstructions = 0;
  if (caps.hasFragmentPrograms)
  {
    gGL.glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &gl.fragmentProgramMaxNativeInstructions);
    gGL.glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, &gl.fragmentProgramMaxNativeTemporaries);
    gGL.glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB, &gl.fragmentProgramMaxNativeAluInstructions);
    gGL.glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB, &gl.fragmentProgramMaxNativeTexInstructions);
  }
  caps.hasCubeMaps = GLExtensionSupported("GL_ARB_texture_cube_map");
  gl.hasTextureEnvCombine3ATI = GLExtensionSupported("GL_ATI_texture_env_combine3");
  gl.hasTextureEnvCombine4NV = GLExtensionSupported("GL_NV_texture_env_combine4");
  gl.hasTextureEnvDot3 = GLExtensionSupported("GL_ARB_texture_env_dot3");
  caps.hasProjectedTextures = true;

  caps.hasMultiTexture = GLExtensionSupported("GL_ARB_multitexture");
  if (caps.hasMultiTexture)
  {
    caps.maxTexUnits = GetInt(GL_MAX_TEXTURE_UNITS);
    caps.maxTexImageUnits = GetInt(GL_MAX_TEXTURE_IMAGE_UNITS);
    // The image unit limit arrived with fragment programs, so a driver without them leaves it at 0
    // and the fixed-function unit count is used.
    if (caps.maxTexImageUnits == 0)
      caps.maxTexImageUnits = caps.maxTexUnits;
    // The coordinate limit is also a fragment program query, hence the same fallback. The caps of
    // 8 and 16 apply after it: a driver reporting 32 image units ends up with 16.
    caps.maxTexCoords = caps.hasFragmentPrograms ? GetInt(GL_MAX_TEXTURE_COORDS) : caps.maxTexUnits;
    caps.maxTexCoords = std::min(caps.maxTexCoords, 8);
    caps.maxTexImageUnits = std::min(caps.maxTexImageUnits, 16);
  }
  else
    caps.maxTexUnits = caps.maxTexImageUnits = caps.maxTexCoords = 1;
  // The lower bound turns a failed query into one usable unit.
  caps.maxTexUnits = std::clamp(caps.maxTexUnits, 1, 16);
  // The upload leaves lightmap texels as stored when three units can decode them.
  caps.supportsRGBMLightmaps = caps.maxTexUnits >= 3;

  caps.hasAnisoFilter = GLExtensionSupported("GL_EXT_texture_filter_anisotropic");
  caps.maxAnisoLevel = caps.hasAnisoFilter ? GetInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
  // The test passes from 1.4 on, where the bias became part of core OpenGL; older versions need
  // the extension. The automatic mipmap test below follows the same pattern.
  caps.hasMipLevelBias = version > 13 || GLExtensionSupported("GL_EXT_texture_lod_bias");
  const int dxtFormats[] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1};
  caps.hasS3TCCompression = HasCompressedFormats(dxtFormats);
  gl.hasVBO = GLExtensionSupported("GL_ARB_vertex_buffer_object");
  // 3D textures and edge clamping are core from 1.2, so either the extension or the version is
  // enough.
  caps.hasVolumeTextures = GLExtensionSupported("GL_EXT_texture3D") || version >= 12;
  caps.npotSupport = GLExtensionSupported("GL_ARB_texture_non_power_of_two") ? 2 : 0;
  caps.hasClampAddressing = GLExtensionSupported("GL_SGIS_texture_edge_clamp") || version >= 12;
  gl.hasRescaleNormal = GLExtensionSupported("GL_EXT_rescale_normal") || version >= 12;
  gl.hasSeparateSpecular = version >= 12;
  gl.hasPackedPixels = version >= 12;
  caps.hasTimerQuery = GLExtensionSupported("GL_EXT_timer_query");

  // Needs support on both sides: the GL extension to render with samples and the context extension
  // to choose a multisampled pixel format.
  caps.hasMultiSample = GLExtensionSupported("GL_ARB_multisample") && WglExtensionSupported("WGL_ARB_multisample");
  // The context system's format choice stands in for the ARB pixel-format functions.
  gl.hasWglPixelFormat = WglExtensionSupported("WGL_ARB_pixel_format") && GetGLContextSystem() != nullptr;
  // Without pixel format selection no multisampled format can be chosen, so the result above is
  // withdrawn.
  if (!gl.hasWglPixelFormat)
  {
    caps.hasMultiSample = false;
    ConsolePrintf("GL: disabling multisample because WGL_ARB_pixel_format not fully supported\n");
  }
  gl.hasWglSwapControl = WglExtensionSupported("WGL_EXT_swap_control");

  caps.hasSRGBReadWrite = GLExtensionSupported("GL_EXT_texture_sRGB") && GLExtensionSupported("GL_EXT_framebuffer_sRGB");
  caps.hasRenderToTexture = GLExtensionSupported("GL_EXT_framebuffer_object");
  caps.hasRenderToCubemap = caps.hasRenderToTexture && caps.hasCubeMaps;
  caps.hasRenderTargetStencil = GLExtensionSupported("GL_EXT_packed_depth_stencil");
  // Without the extension, or if the query fails and reads 0, there is a single render target;
  // larger limits are cut to 4.
  caps.maxMRTs = GLExtensionSupported("GL_ARB_draw_buffers") ? std::clamp(GetInt(GL_MAX_DRAW_BUFFERS_ARB), 1, 4) : 1;
  caps.hasNativeDepthTexture = true;
  caps.hasStencilInDepthTexture = true;
  caps.hasTwoSidedStencil = version > 19;
  for (bool& format : caps.supportsTextureFormat)
    format = true;

  caps.supportsRenderTextureFormat[0] = caps.hasRenderToTexture;
  caps.supportsRenderTextureFormat[2] =
    caps.hasRenderToTexture && GLExtensionSupported("GL_ARB_texture_float") && GLExtensionSupported("GL_ARB_half_float_pixel");
  // Depends on depth textures alone and not on framebuffer objects, so this slot can be true while
  // the colour formats are false.
  caps.supportsRenderTextureFormat[1] = GLExtensionSupported("GL_ARB_depth_texture");
  caps.supportsRenderTextureFormat[8] = false;
  caps.supportsRenderTextureFormat[10] = false;
  // The probe calls the framebuffer entry points, so it runs only when their extension is present.
  if (caps.hasRenderToTexture)
    ProbeRenderTextureFormats(caps);
  caps.hasNativeShadowMaps = false;
  caps.supportsRenderTextureFormat[3] = false;
  caps.supportsRenderTextureFormat[7] = caps.hasRenderToTexture;

  gl.hasFramebufferBlit = GLExtensionSupported("GL_EXT_framebuffer_blit");
  caps.hasAutoMipMapGeneration = version > 13 || GLExtensionSupported("GL_SGIS_generate_mipmap");

  // Placed before the shader level because it can withdraw features the level depends on. Losing
  // vertex programs here, for example, holds the level to 7 at most.
  ApplyGLDriverWorkarounds(caps, version);
  if (gl.noFullscreenToggle)
    DisableRenderTextures(caps);
  // The limit was read before the workarounds, which may since have withdrawn vertex programs.
  if (!caps.hasVertexPrograms)
    gl.vertexProgramMaxAttribs = 0;
  caps.shaderLevel = ShaderLevel(caps);
}

// Takes capabilities already detected and adjusts them by card, vendor and driver. The version is
// the one InitGLCaps settled on, after any override. Order matters, since later tests read flags
// that earlier ones may have cleared.
void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int version)
{
  if (WorkaroundsDisabled())
  {
    ConsolePrintf("GL: disabling graphics workarounds\n");
    return;
  }
  caps.usesDriverWorkarounds = true;
  const EngineString& renderer = caps.rendererString;
  const EngineString& vendor = caps.vendorString;
  const char* versionText = caps.driverVersionString.c_str();
  std::string driverName;
  uint32_t driverVersionParts[2] = {0, 0};
  const bool haveDriver =
    Sources().getDisplayDriverVersion != nullptr && Sources().getDisplayDriverVersion(driverName, driverVersionParts);
  // After a failed lookup the name must be empty, so that the tests on driverName further down
  // cannot match.
  if (!haveDriver)
    driverName.clear();
  const uint64_t driverVersion = DriverVersion64(driverVersionParts);

  if (renderer == "ATI Radeon 7000 OpenGL Engine" || renderer == "ATI Radeon 7500 OpenGL Engine")
  {
    ConsolePrintf("GL: disabling 3D textures due to Radeon7x00 quirkiness\n");
    caps.hasVolumeTextures = false;
  }
  if (caps.hasRenderToTexture)
    caps.gl.forceColorBufferWithDepthFBO = true;
  if (IsOldNVIDIAWithoutTextureShader(vendor.c_str(), version))
    caps.hasVolumeTextures = false;
  const bool intel = Contains(vendor, "Intel");
  if (intel && !caps.hasFragmentPrograms)
  {
    ConsolePrintf("GL: disabling 3D textures on Intel 8xx or earlier\n");
    caps.hasVolumeTextures = false;
  }
  // Vertex programs without fragment programs are taken as a sign that the driver runs them on the
  // CPU.
  if (intel && caps.hasVertexPrograms && !caps.hasFragmentPrograms)
  {
    ConsolePrintf("GL: Disabling software vertex programs\n");
    caps.hasVertexPrograms = false;
  }
  if (caps.hasVertexPrograms && IsOldNVIDIAWithoutTextureShader(vendor.c_str(), version))
  {
    ConsolePrintf("GL: Disabling software vertex programs\n");
    caps.hasVertexPrograms = false;
  }
  // The last field carries the familiar driver number, so 3082 is 30.82. The haveDriver test
  // matters because an unknown version of 0 would count as older.
  if (haveDriver && Contains(vendor, "NVIDIA") && driverName != "vga" && driverVersion < MakeDriverVersion(6, 13, 10, 3082))
  {
    ConsolePrintf("GL: Disabling render textures (nvidia driver older than 30.82)\n");
    DisableRenderTextures(caps);
  }
  if (version <= 11 && Contains(renderer, "Savage") && BeginsWith(vendor, "S3 "))
  {
    ConsolePrintf("GL: Disabling fullscreen toggle due to S3 Savage crashes\n");
    caps.gl.noFullscreenToggle = true;
    DisableRenderTextures(caps);
  }
  if (intel)
  {
    int v1, v2, v3, b1, b2, b3, b4;
    // All seven numbers must be read; version text of another shape leaves the driver untouched.
    if (std::sscanf(versionText, "%i.%i.%i - Build %i.%i.%i.%i", &v1, &v2, &v3, &b1, &b2, &b3, &b4) == 7)
    {
      // Joins the fields as decimal digits: 4.14.10.3691 gives 414, then 41410, then 414103691,
      // which is the threshold below. It is computed in 64 bits because a first field of 22 would
      // already exceed the int range.
      const long long build = ((long long)(b1 * 100 + b2) * 100 + b3) * 10000 + b4;
      if (build < 414103691LL)
      {
        ConsolePrintf("GL: Disabling fullscreen and render textures due to old Intel driver\n");
        caps.noFullscreen = true;
        DisableRenderTextures(caps);
      }
    }
    // Skipped if the old-driver test above has already taken render textures away.
    if ((Contains(renderer, "965/963") || Contains(renderer, "Broadwater")) && caps.hasRenderToTexture)
    {
      ConsolePrintf("GL: Disabling render to texture on Intel card (buggy)\n");
      DisableRenderTextures(caps);
      caps.hasAutoMipMapGeneration = false;
    }
    if (caps.hasFragmentPrograms)
    {
      ConsolePrintf("GL: disabling shadows on Intel 9xx (buggy)");
      caps.supportsRenderTextureFormat[1] = false;
      caps.hasRenderToCubemap = false;
      caps.hasAutoMipMapGeneration = false;
    }
  }
  // Detection also accepts version 1.2 as proof of 3D textures; for this vendor the extension
  // itself is required.
  if (BeginsWith(vendor, "S3 ") && !GLExtensionSupported("GL_EXT_texture3D"))
  {
    ConsolePrintf("GL: Disabling 3D textures because the card does not actually have them\n");
    caps.hasVolumeTextures = false;
  }
  if (vendor == "SiS" && Contains(renderer, "Mirage"))
  {
    ConsolePrintf("GL: SiS Mirage, broken OpenGL\n");
    caps.brokenOpenGL = true;
  }
  const bool radeon = Contains(renderer, "Radeon") || Contains(renderer, "RADEON") || Contains(renderer, "FIREGL") ||
                      Contains(renderer, "FireGL");
  if (radeon && Contains(vendor, "ATI "))
  {
    int x = 0, y = 0, z = 0;
    // The third number serves as the driver build: "1.3.4955" gives z = 4955. Each test on z first
    // checks that n is 3, so the initial 0 is never mistaken for an old build.
    const int n = std::sscanf(versionText, "%i.%i.%i", &x, &y, &z);
    if (n == 3 && version <= 20 && z <= 5284 && Contains(renderer, "FireGL"))
    {
      DisableRenderTextures(caps);
      ConsolePrintf("GL: disabling render textures due to FireGL driver bugs\n");
    }
    if (!caps.hasVertexPrograms)
    {
      ConsolePrintf("GL: disabling VBOs due to Radeon driver bugs\n");
      // Depends on vertex programs as they stand now, so a card that lost them earlier in this
      // function loses buffer objects as well.
      caps.gl.hasVBO = false;
    }
    else if (n == 3 && version <= 20 && z <= 4955 && driverName == "ati2dvag" &&
             driverVersion <= MakeDriverVersion(6, 14, 10, 6517))
    {
      ConsolePrintf("GL: disabling vertex programs due to Radeon driver bugs\n");
      caps.hasVertexPrograms = false;
    }
    if (driverName == "ati2dvag" && driverVersion < MakeDriverVersion(6, 14, 10, 6599))
    {
      ConsolePrintf("GL: disabling NPOT render textures due to Radeon driver bugs\n");
      caps.npotSupport = 0;
    }
    ConsolePrintf("GL: disabling render-to-cubemap due to Radeon driver bugs\n");
    caps.hasRenderToCubemap = false;
    // Without a source the version is 0, which leaves the decision to the renderer name.
    const int windowsVersion = Sources().getWindowsVersionNumber != nullptr ? Sources().getWindowsVersionNumber() : 0;
    if (windowsVersion >= 60 || Contains(renderer, "Radeon HD"))
    {
      ConsolePrintf("GL: disabling mipmapped render textures due to Radeon driver bugs\n");
      caps.hasAutoMipMapGeneration = false;
    }
  }
  // Puts a floor under the detected memory according to the class of card. A reading of 16 MB is
  // raised to 32 with fragment programs but kept without them, where the floor is 8.
  if (caps.hasFragmentPrograms)
  {
    if (caps.videoMemoryMB < 32.0f)
    {
      caps.videoMemoryMB = 32.0f;
      ConsolePrintf("D3D: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
    }
  }
  else if (caps.videoMemoryMB < 8.0f)
  {
    caps.videoMemoryMB = 8.0f;
    ConsolePrintf("D3D: VRAM amount suspiciously low (less than 8MB)\n");
  }
}
