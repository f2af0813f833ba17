/*
 * Holds the table of simulated cards and the one process-wide State object of the reference
 * library. A caller picks a row by name, CurrentProfile finds it again, and FillCaps and
 * FormatSupported turn a row into capability answers. Log and Refuse append to two lists that the
 * getters read back by index; the members that touch those lists or the loss schedule take the
 * state's mutex. The size functions are plain arithmetic on a format and use no state. Restore
 * puts the settings and lists back to their defaults but leaves the count of live objects alone.
 */
#include "Platform/Direct3D9/Reference/ReferenceState.h"
#include "Platform/Direct3D9/Reference/ReferenceDevice.h"
#include <cstdio>
#include <cstring>

namespace d3d9ref
{
namespace
{
// Driver versions as product.version / subversion.build.
constexpr uint32_t kDriver6_14 = 0x6000E;
// Subversion goes in the high 16 bits and build in the low 16, so Build(10, 9147) is 0x000A23BB
// and a higher build compares greater within one subversion.
constexpr uint32_t Build(uint32_t subversion, uint32_t build) { return subversion << 16 | build; }

// Rows are filled by position, so their columns must keep the order of Profile's fields. The first
// row is the default while nothing is selected. The last column may be left out, as its field
// defaults to false; "ref-missing" is the row that sets it.
const Profile kProfiles[] = {
  // name, vendor, device, description, driver, vs, ps, textures, TnL, refOnly, noModes, noCreate, RESZ, max size
  {"sm3", 0x0000, 0x0001, "Reference Direct3D 9 device", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, false, false, false, true, 4096},
  {"sm2", 0x0000, 0x0002, "Reference Direct3D 9 device (shader model 2)", kDriver6_14, Build(10, 9999), 0xFFFE0200, 0xFFFF0200, 8, true, false, false, false, false, 2048},
  {"ref", 0x0000, 0x0003, "Reference rasterizer", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, true, false, false, false, 4096},
  {"ps2-nv-9147", 0x10DE, 0x0322, "NVIDIA pixel shader 2.0 card", kDriver6_14, Build(10, 9147), 0xFFFE0200, 0xFFFF0200, 8, true, false, false, false, false, 4096},
  {"ps2-nv-9148", 0x10DE, 0x0322, "NVIDIA pixel shader 2.0 card", kDriver6_14, Build(10, 9148), 0xFFFE0200, 0xFFFF0200, 8, true, false, false, false, false, 4096},
  {"nv-ps1", 0x10DE, 0x0110, "NVIDIA card without pixel shaders", kDriver6_14, Build(10, 9999), 0xFFFE0200, 0xFFFF0000, 2, true, false, false, false, false, 2048},
  {"ati-3tex", 0x1002, 0x5159, "ATI three-texture card", kDriver6_14, Build(10, 9999), 0xFFFE0200, 0xFFFF0200, 3, true, false, false, false, true, 2048},
  {"sis-ps2", 0x1039, 0x0330, "SiS pixel shader 2.0 card", kDriver6_14, Build(10, 9999), 0xFFFE0200, 0xFFFF0200, 8, true, false, false, false, false, 2048},
  {"intel-ps1-3750", 0x8086, 0x2572, "Intel card without pixel shader 2.0", kDriver6_14, Build(10, 3750), 0xFFFE0000, 0xFFFF0104, 4, false, false, false, false, false, 2048},
  {"intel-ps1-3751", 0x8086, 0x2572, "Intel card without pixel shader 2.0", kDriver6_14, Build(10, 3751), 0xFFFE0000, 0xFFFF0104, 4, false, false, false, false, false, 2048},
  {"s3-2tex", 0x5333, 0x8D04, "S3 two-texture card", kDriver6_14, Build(10, 9999), 0xFFFE0000, 0xFFFF0000, 2, false, false, false, false, false, 1024},
  {"unknown-vendor", 0x1234, 0x0001, "Card of an unlisted vendor", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, false, false, false, false, 4096},
  {"no-modes", 0x0000, 0x0001, "Reference Direct3D 9 device", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, false, true, false, false, 4096},
  {"no-9.0c", 0x0000, 0x0001, "Reference Direct3D 9 device", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, false, false, true, false, 4096},
  {"ref-missing", 0x0000, 0x0001, "Reference Direct3D 9 device", kDriver6_14, Build(10, 9999), 0xFFFE0300, 0xFFFF0300, 16, true, false, false, false, true, 4096, true},
};

// Text longer than 511 characters is cut: vsnprintf stops at the buffer's size and still writes
// the terminator.
std::string FormatText(const char* format, va_list args)
{
  char buffer[512];
  vsnprintf(buffer, sizeof(buffer), format, args);
  return buffer;
}
}

State& GetState()
{
  static State state;
  return state;
}

// A null selection means the first row, so callers get a usable profile before any SelectProfile
// and after Restore.
const Profile& CurrentProfile()
{
  State& state = GetState();
  return state.profile != nullptr ? *state.profile : kProfiles[0];
}

// A null or unknown name returns false and leaves the earlier selection in place. The stored
// pointer refers to the static table, so it stays valid for the life of the process.
bool State::SelectProfile(const char* name)
{
  for (const Profile& candidate : kProfiles)
  {
    if (name != nullptr && strcmp(candidate.name, name) == 0)
    {
      profile = &candidate;
      return true;
    }
  }
  return false;
}

const char* State::GetProfile() const { return CurrentProfile().name; }

// Both values are set under one lock so that a reader holding the mutex sees a matching pair. This
// records the schedule and counts nothing itself; 0 presents means that no loss is scheduled.
void State::LoseDeviceAtPresent(int presentsFromNow, int checks)
{
  std::lock_guard<std::mutex> lock(mutex);
  losePresent = presentsFromNow;
  lostChecks = checks;
}

size_t State::GetCallLogSize() const
{
  std::lock_guard<std::mutex> lock(mutex);
  return calls.size();
}
// An index past the end gives null. The pointer leads into the stored string and the lock ends on
// return, so use it before the log is next appended to or cleared.
const char* State::GetCallLogLine(size_t index) const
{
  std::lock_guard<std::mutex> lock(mutex);
  return index < calls.size() ? calls[index].c_str() : nullptr;
}
void State::ClearCallLog()
{
  std::lock_guard<std::mutex> lock(mutex);
  calls.clear();
}
size_t State::GetMessageCount() const
{
  std::lock_guard<std::mutex> lock(mutex);
  return messages.size();
}
const char* State::GetMessage(size_t index) const
{
  std::lock_guard<std::mutex> lock(mutex);
  return index < messages.size() ? messages[index].c_str() : nullptr;
}
void State::ClearMessages()
{
  std::lock_guard<std::mutex> lock(mutex);
  messages.clear();
}

// The live count is left out on purpose of being true: objects that still exist will subtract
// themselves later. Clearing the shown set lets a refusal reach stderr again after a restore.
void State::Restore()
{
  std::lock_guard<std::mutex> lock(mutex);
  profile = nullptr;
  losePresent = 0;
  lostChecks = 0;
  logging = false;
  executor = false;
  executorSystem = nullptr;
  presentOnWindows = false;
  calls.clear();
  messages.clear();
  shown.clear();
}

// The flag is tested before any formatting, so a disabled log costs one atomic read. The text is
// built before the lock is taken, which keeps the locked part down to the append.
void State::Log(const char* format, ...)
{
  if (!logging)
    return;
  va_list args;
  va_start(args, format);
  std::string line = FormatText(format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(mutex);
  calls.push_back(std::move(line));
}

// Returns D3DERR_INVALIDCALL so that a caller can report and fail in one return statement. The
// message list keeps repeats, while stderr gets a given text once until Restore. The line is moved
// into the list last because the set and the print still read it.
HRESULT State::Refuse(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string line = "d3d9ref: " + FormatText(format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(mutex);
  // The host's log gets each refusal once: a frame drawing nothing says why, without
  // repeating the line every frame.
  if (shown.insert(line).second)
    fprintf(stderr, "%s\n", line.c_str());
  messages.push_back(std::move(line));
  return D3DERR_INVALIDCALL;
}

// The structure is zeroed first, so a capability that is not set below reads as absent. The
// profile decides transform and lighting, texture size, texture count, shader versions and render
// targets; the rest is the same for every row.
void FillCaps(const Profile& profile, uint32_t deviceType, D3DCAPS9& caps)
{
  caps = D3DCAPS9();
  caps.DeviceType = deviceType;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps.DevCaps = profile.hardwareTnL ? uint32_t(D3DDEVCAPS_HWTRANSFORMANDLIGHT) : 0u;
  caps.Caps2 = 0x40000000;   // automatic mipmaps
  caps.PrimitiveMiscCaps = 0x800 | 0x20000 | 0x80000;
  caps.RasterCaps = 0x20000 | 0x2000 | 0x1000000 | 0x2000000 | 0x4000000;   // anisotropy, LOD bias, scissor, depth biases
  caps.SrcBlendCaps = 0x4;
  caps.DestBlendCaps = 0x100;
  caps.TextureCaps = 0x800 | 0x2000 | 0x400 | 0x4000 | 0x10000;   // cube, volume, projected, mipmaps, mipmapped cubes; no power-of-two limit
  caps.TextureAddressCaps = 0x4;
  caps.MaxTextureWidth = caps.MaxTextureHeight = profile.maxTextureSize;
  caps.MaxAnisotropy = 16;
  caps.StencilCaps = 0x100;
  caps.TextureOpCaps = 0x3FFFFFF;   // every stage operation
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = profile.maxSimultaneousTextures;
  caps.VertexProcessingCaps = 0x100;
  caps.MaxActiveLights = profile.hardwareTnL ? 8 : 0;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = 16;
  caps.VertexShaderVersion = profile.vertexShaderVersion;
  caps.MaxVertexShaderConst = 256;
  caps.PixelShaderVersion = profile.pixelShaderVersion;
  // The low 16 bits of a version token hold major and minor: 0xFFFF0300 gives 0x300 and four
  // targets, 0xFFFF0200 gives 0x200 and one.
  caps.NumSimultaneousRTs = (profile.pixelShaderVersion & 0xFFFF) >= 0x300 ? 4 : 1;
}

// The usages are tested in a fixed order and the first match decides: depth-stencil, then vertex
// texture, then render target, then plain texture. A query with both the vertex texture and render
// target bits is therefore answered by the vertex texture rule.
bool FormatSupported(const Profile& profile, uint32_t usage, uint32_t resourceType, D3DFORMAT format)
{
  // Masking off the high half leaves a comparable number: 0xFFFF0104 gives 0x104, which fails both
  // tests, and 0xFFFF0200 passes the first.
  bool ps2 = (profile.pixelShaderVersion & 0xFFFF) >= 0x200;
  bool sm3 = (profile.pixelShaderVersion & 0xFFFF) >= 0x300;
  if (usage & D3DUSAGE_DEPTHSTENCIL)
  {
    switch (format)
    {
    case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D16:
      return true;
    case D3DFMT_DF16: case D3DFMT_DF24:
      return resourceType == D3DRTYPE_TEXTURE && profile.vendorId == 0x1002;
    case D3DFMT_INTZ:
      return resourceType == D3DRTYPE_TEXTURE && sm3;
    case D3DFMT_RAWZ:
      return false;   // the GL executor has no raw depth-bits view
    default:
      return false;
    }
  }
  if (usage & D3DUSAGE_QUERY_VERTEXTEXTURE)
    return sm3 && (format == D3DFMT_R16F || format == D3DFMT_R32F || format == D3DFMT_A16B16G16R16F);
  if (usage & D3DUSAGE_RENDERTARGET)
  {
    // NULL and RESZ are offered as surfaces and refused as textures. They are tested before the
    // switch because each has its own condition on the profile.
    if (format == D3DFMT_NULL)
      return resourceType == D3DRTYPE_SURFACE && ps2;
    if (format == D3DFMT_RESZ)
      return resourceType == D3DRTYPE_SURFACE && profile.hasRESZ;
    switch (format)
    {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
      return true;
    case D3DFMT_R32F: case D3DFMT_A16B16G16R16F: case D3DFMT_R16F:
      return ps2;
    default:
      return false;
    }
  }
  switch (format)
  {
  case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
  case D3DFMT_X1R5G5B5: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_L16:
  case D3DFMT_DXT1: case D3DFMT_DXT3: case D3DFMT_DXT5:
    return true;
  case D3DFMT_R8G8B8:
    return false;
  case D3DFMT_R16F: case D3DFMT_R32F: case D3DFMT_A16B16G16R16F: case D3DFMT_A32B32G32R32F:
    return ps2;
  default:
    return false;
  }
}

bool IsBlockFormat(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5; }

// For block formats this is the average per pixel: a 4x4 DXT1 block of 8 bytes is 64 bits over 16
// pixels, hence 4. A format without a case counts as 32 bits.
uint32_t FormatBits(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_DXT1: return 4;
  case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_DXT3: case D3DFMT_DXT5: case D3DFMT_R3G3B2: return 8;
  case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
  case D3DFMT_A8L8: case D3DFMT_L16: case D3DFMT_R16F: case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1:
  case D3DFMT_INDEX16: case D3DFMT_DF16:
    return 16;
  case D3DFMT_R8G8B8: return 24;
  case D3DFMT_A16B16G16R16F: return 64;
  case D3DFMT_A32B32G32R32F: return 128;
  default: return 32;
  }
}

// Block formats round each side up to whole 4x4 blocks: a 10x10 DXT1 surface has 3 blocks a row, a
// pitch of 24 bytes and 72 bytes in total. Other rows are tight, so 5 pixels of R5G6B5 take 10
// bytes with no padding. The pitch may be null when it is not wanted.
uint32_t SurfaceBytes(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t* pitch)
{
  if (IsBlockFormat(format))
  {
    uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    uint32_t rowBytes = ((width + 3) / 4) * blockBytes;
    if (pitch != nullptr)
      *pitch = rowBytes;
    return rowBytes * ((height + 3) / 4);
  }
  uint32_t rowBytes = width * FormatBits(format) / 8;
  if (pitch != nullptr)
    *pitch = rowBytes;
  return rowBytes * height;
}
}

namespace d3d9ref
{
// The system pointer is borrowed: it is stored here and set to null by Restore, and neither
// deletes it.
void State::UseGLExecutor(bool on, GLContextSystem* system)
{
  std::lock_guard<std::mutex> lock(mutex);
  executor = on;
  executorSystem = system;
}

void State::PresentOnWindows(bool on)
{
  std::lock_guard<std::mutex> lock(mutex);
  presentOnWindows = on;
}

size_t State::GetGLProgramCount(IDirect3DDevice9* device) const { return device != nullptr ? ReferenceDeviceProgramCount(device) : 0; }
}
