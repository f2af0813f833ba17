// The Direct3D object of the reference library: one adapter whose modes, formats
// and caps come from the selected profile.
#include <cstring>
#include "Platform/Direct3D9/Reference/ReferenceDevice.h"

namespace d3d9ref
{
namespace
{
struct ModeSize { uint32_t width, height; };
const ModeSize kModes[] = {{640, 480}, {800, 600}, {1024, 768}};
const ModeSize kSmallModes[] = {{320, 240}};

bool IsDisplayFormat(D3DFORMAT format)
{
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_R5G6B5 || format == D3DFMT_A2R10G10B10;
}

class ReferenceDirect3D final : public Counted<IDirect3D9>
{
public:
  explicit ReferenceDirect3D(const Profile& profile) : m_Profile(profile) {}

  uint32_t GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) override
  {
    if (adapter != 0 || identifier == nullptr)
      return GetState().Refuse("GetAdapterIdentifier: adapter %u or no output", adapter);
    *identifier = D3DADAPTER_IDENTIFIER9();
    strncpy(identifier->Driver, "d3d9ref.so", sizeof(identifier->Driver) - 1);
    strncpy(identifier->Description, m_Profile.description, sizeof(identifier->Description) - 1);
    strncpy(identifier->DeviceName, "\\\\.\\DISPLAY1", sizeof(identifier->DeviceName) - 1);
    identifier->DriverVersion = uint64_t(m_Profile.driverHigh) << 32 | m_Profile.driverLow;
    identifier->VendorId = m_Profile.vendorId;
    identifier->DeviceId = m_Profile.deviceId;
    return D3D_OK;
  }

  uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override
  {
    if (adapter != 0 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5))
      return 0;
    return m_Profile.noModes ? 1 : 3;
  }

  HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) override
  {
    if (out == nullptr || mode >= GetAdapterModeCount(adapter, format))
      return GetState().Refuse("EnumAdapterModes: mode %u of format %u does not exist", mode, format);
    const ModeSize& size = m_Profile.noModes ? kSmallModes[mode] : kModes[mode];
    out->Width = size.width;
    out->Height = size.height;
    out->RefreshRate = 60;
    out->Format = format;
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) override
  {
    if (adapter != 0 || out == nullptr)
      return GetState().Refuse("GetAdapterDisplayMode: adapter %u or no output", adapter);
    out->Width = m_Profile.noModes ? 320 : 1024;
    out->Height = m_Profile.noModes ? 240 : 768;
    out->RefreshRate = 60;
    out->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
  }

  bool DeviceTypeAvailable(uint32_t deviceType) const
  {
    if (deviceType == D3DDEVTYPE_REF)
      return true;
    return deviceType == D3DDEVTYPE_HAL && !m_Profile.refOnly;
  }

  HRESULT CheckDeviceType(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, int32_t windowed) override
  {
    if (adapter != 0 || !DeviceTypeAvailable(deviceType))
      return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(adapterFormat))
      return D3DERR_NOTAVAILABLE;
    bool backBuffer = backBufferFormat == D3DFMT_A8R8G8B8 || IsDisplayFormat(backBufferFormat) || backBufferFormat == D3DFMT_A1R5G5B5;
    if (!backBuffer)
      return D3DERR_NOTAVAILABLE;
    // Fullscreen swaps need the display's depth.
    if (!windowed && FormatBits(adapterFormat) != FormatBits(backBufferFormat))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, uint32_t usage, uint32_t resourceType, D3DFORMAT format) override
  {
    if (adapter != 0 || !DeviceTypeAvailable(deviceType))
      return D3DERR_NOTAVAILABLE;
    return FormatSupported(m_Profile, usage, resourceType, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, D3DFORMAT, int32_t, uint32_t type, uint32_t* qualityLevels) override
  {
    if (adapter != 0 || !DeviceTypeAvailable(deviceType))
      return D3DERR_NOTAVAILABLE;
    if (type != 0 && type != 2 && type != 4)
      return D3DERR_NOTAVAILABLE;
    if (qualityLevels != nullptr)
      *qualityLevels = 1;
    return D3D_OK;
  }

  HRESULT CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat) override
  {
    if (adapter != 0 || !DeviceTypeAvailable(deviceType))
      return D3DERR_NOTAVAILABLE;
    return FormatSupported(m_Profile, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* caps) override
  {
    if (caps == nullptr)
      return GetState().Refuse("GetDeviceCaps: no output");
    if (adapter != 0 || !DeviceTypeAvailable(deviceType))
      return D3DERR_NOTAVAILABLE;
    FillCaps(m_Profile, deviceType, *caps);
    return D3D_OK;
  }

  HRESULT CreateDevice(uint32_t adapter, uint32_t deviceType, void*, uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override
  {
    if (device == nullptr || params == nullptr)
      return GetState().Refuse("CreateDevice: no parameters or output");
    *device = nullptr;
    if (adapter != 0 || !DeviceTypeAvailable(deviceType) || (deviceType == D3DDEVTYPE_REF && m_Profile.refDeviceFails))
      return D3DERR_NOTAVAILABLE;
    uint32_t processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING)
      return GetState().Refuse("CreateDevice: behaviour flags %x name no one vertex processing", behaviorFlags);
    if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)
      return GetState().Refuse("CreateDevice: back buffer %ux%u", params->BackBufferWidth, params->BackBufferHeight);
    D3DCAPS9 caps;
    FillCaps(m_Profile, deviceType, caps);
    *device = CreateReferenceDevice(m_Profile, caps, behaviorFlags, *params);
    return D3D_OK;
  }

private:
  const Profile& m_Profile;
};
}

IDirect3D9* CreateDirect3D()
{
  const Profile& profile = CurrentProfile();
  if (profile.noCreate)
    return nullptr;
  return new ReferenceDirect3D(profile);
}
}

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
  if (sdkVersion != D3D_SDK_VERSION)
    return nullptr;
  return d3d9ref::CreateDirect3D();
}

extern "C" __attribute__((visibility("default"))) D3D9ReferenceControl* D3D9ReferenceGetControl()
{
  return &d3d9ref::GetState();
}
