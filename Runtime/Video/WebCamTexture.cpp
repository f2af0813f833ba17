/*
 * Shows a camera's picture by polling the webcam kit. Play starts the capture if none is running:
 * it checks the user's permission, turns the device name into an index, sets the device up and
 * makes video memory. UpdateFrame then copies each new frame into the buffer and uploads it, and
 * Stop undoes the capture. The device count is shared by all instances, while the index and
 * capture flag belong to each texture.
 */
#include "Runtime/Video/WebCamTexture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <atomic>
#include "Platform/WebcamKit/WebcamKit.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(WebCamTexture, nullptr, nullptr)

namespace
{
  // Asked of the kit when 0 or on a refresh. Main thread.
  constinit std::atomic<int> g_DeviceCount{0};
}

WebCamTexture::WebCamTexture(MemoryLabel label, CreationKind kind) : BaseVideoTexture(label, kind) {}

WebCamTexture::~WebCamTexture()
{
  if (m_DeviceIndex && *m_DeviceIndex >= 0 && m_Capturing)
    if (WebcamKit::Kit* kit = WebcamKit::GetWebcamKit())
      kit->StopDevice(*m_DeviceIndex);
}

template<class TransferFunction>
void WebCamTexture::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)

void WebCamTexture::ResetDeviceCount() { g_DeviceCount = 0; }

// Appends a number until no listed name matches. The suffixes pile up: three cameras called "Cam"
// become "Cam", "Cam 1" and "Cam 1 2", since the third finds "Cam 1" taken and extends it.
std::string WebCamTexture::MakeUniqueDeviceName(const std::string& name, const std::vector<WebCamDeviceName>& listed)
{
  std::string candidate = name;
  for (int attempt = 1;; ++attempt)
  {
    bool taken = false;
    for (const WebCamDeviceName& entry : listed)
      taken = taken || entry.name == candidate;
    if (!taken)
      return candidate;
    candidate += " " + std::to_string(attempt);
  }
}

void WebCamTexture::GetDeviceNames(std::vector<WebCamDeviceName>& out, bool refresh)
{
  WebcamKit::Kit* kit = WebcamKit::GetWebcamKit();
  out.clear();
  if (kit == nullptr)
    return;
  // A count of 0 is not kept as an answer, so while no camera is found each call asks the kit
  // again.
  if (g_DeviceCount == 0 || refresh)
    g_DeviceCount = kit->ListDevices();
  // No device is skipped, so a position in the list is also the kit's device index; FindDevice
  // relies on this. Each name is compared with those already in the list.
  for (int i = 0; i < g_DeviceCount; ++i)
    out.push_back({MakeUniqueDeviceName(kit->GetDeviceName(i), out), true});
}

int WebCamTexture::FindDevice(const std::string& name)
{
  std::vector<WebCamDeviceName> names;
  GetDeviceNames(names, false);
  // The match is against the unique names, so "Cam 1" can select the second of two equal cameras.
  // An empty name takes device 0.
  if (!name.empty())
  {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].name == name)
        return int(i);
    ErrorString(("Cannot find webcam device " + name + ".").c_str());
    return -1;
  }
  if (!names.empty())
    return 0;
  ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).");
  return -1;
}

void WebCamTexture::StartCapture()
{
  if (!GetUserAuthorizationManager().HasUserAuthorization(kUserAuthorizationWebCam))
  {
    ErrorString("Cannot use web cam, since the user has not authorized this!");
    return;
  }
  // The index stays allocated after a failure and holds -1, which the other methods read as no
  // device.
  if (!m_DeviceIndex)
    m_DeviceIndex = std::make_unique<int>(-1);
  *m_DeviceIndex = FindDevice(m_DeviceName);
  if (*m_DeviceIndex < 0)
    return;
  WebcamKit::Kit* kit = WebcamKit::GetWebcamKit();
  m_Capturing = false;
  if (kit == nullptr)
  {
    *m_DeviceIndex = -1;
    return;
  }
  // The rate is passed on before SetupDevice; 0 or less leaves the choice to the kit.
  if (m_RequestedFPS > 0.0f)
    kit->SetIdealFrameRate(*m_DeviceIndex, m_RequestedFPS);
  if (kit->SetupDevice(*m_DeviceIndex, m_RequestedWidth, m_RequestedHeight))
  {
    m_Capturing = true;
    // Sized from what the kit reports after set-up, which may differ from the requested width and
    // height.
    InitVideoMemory(kit->GetWidth(*m_DeviceIndex), kit->GetHeight(*m_DeviceIndex));
  }
  else
    *m_DeviceIndex = -1;
}

void WebCamTexture::Play()
{
  if (!m_Capturing)
    StartCapture();
  if (m_Capturing)
    SetPlayingFlag(true);
}

void WebCamTexture::UpdateFrame()
{
  WebcamKit::Kit* kit = WebcamKit::GetWebcamKit();
  if (!m_Capturing || kit == nullptr || !m_DeviceIndex)
    return;
  const WebcamKit::FrameState state = kit->IsFrameNew(*m_DeviceIndex);
  if (state == WebcamKit::kNoNewFrame)
    return;
  if (state == WebcamKit::kDeviceFailed)
  {
    // A failed device is stopped, which also clears the capture flag, so a later Play looks the
    // device up afresh.
    ErrorString("Error capturing camera feed. Maybe the camera has been disconnected?");
    Stop();
    return;
  }
  if (GetFrameBuffer() == nullptr)
    return;
  // The copy is bounded by the frame the buffer was made for, whatever size the
  // camera delivers now.
  kit->GetPixels(*m_DeviceIndex, reinterpret_cast<uint8_t*>(GetFrameBuffer()), GetBufferWidth() * 4, GetDataWidth(), GetDataHeight());
  UploadFrameBuffer();
}

void WebCamTexture::Stop()
{
  if (m_DeviceIndex)
  {
    // The index is -1 after a failed start, and then there is no device to stop.
    if (WebcamKit::Kit* kit = WebcamKit::GetWebcamKit(); kit != nullptr && *m_DeviceIndex >= 0)
      kit->StopDevice(*m_DeviceIndex);
    // With the flag cleared, the next Play goes through StartCapture and makes the released video
    // memory again.
    m_Capturing = false;
    ReleaseVideoMemory();
  }
  SetPlayingFlag(false);
}
