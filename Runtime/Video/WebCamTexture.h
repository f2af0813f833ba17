/*
 * Declares the camera texture and the entry type of its device list. The requested size, rate and
 * device name are merely stored by their setters and read when a capture starts, so changing them
 * during a capture takes effect after Stop and Play. Requests left at 0 are passed on for the size
 * and skipped for the rate.
 */
#pragma once
// A texture showing a camera's live image, through the installed camera kit
// (Platform/WebcamKit). Capturing needs the user's webcam permission.
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Graphics/BaseVideoTexture.h"

struct WebCamDeviceName
{
  // Unique within one list, so it may carry an added number.
  std::string name;
  bool isFrontFacing = true;
};

class WebCamTexture : public BaseVideoTexture
{
  DECLARE_ENGINE_CLASS(WebCamTexture, BaseVideoTexture, 158)
  DECLARE_OBJECT_SERIALIZE()
public:
  WebCamTexture(MemoryLabel label, CreationKind kind);
  ~WebCamTexture() override;

  void UpdateFrame() override;
  void Play() override;
  void Stop() override;

  void SetRequestedWidth(int width) { m_RequestedWidth = width; }
  void SetRequestedHeight(int height) { m_RequestedHeight = height; }
  void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
  void SetDevice(const std::string& name) { m_DeviceName = name; }
  int GetRequestedWidth() const { return m_RequestedWidth; }
  int GetRequestedHeight() const { return m_RequestedHeight; }
  float GetRequestedFPS() const { return m_RequestedFPS; }
  const std::string& GetDevice() const { return m_DeviceName; }
  bool IsCapturing() const { return m_Capturing; }
  int GetDeviceIndex() const { return m_DeviceIndex ? *m_DeviceIndex : -1; }

  static void GetDeviceNames(std::vector<WebCamDeviceName>& out, bool refresh);
  // Forgets the kept camera count (the tests install another kit).
  static void ResetDeviceCount();

private:
  static std::string MakeUniqueDeviceName(const std::string& name, const std::vector<WebCamDeviceName>& listed);
  static int FindDevice(const std::string& name);
  void StartCapture();

  int m_RequestedWidth = 0, m_RequestedHeight = 0;
  float m_RequestedFPS = 0.0f;
  std::string m_DeviceName;
  // Null until the first capture attempt that has permission; -1 when that attempt found or opened
  // no device.
  std::unique_ptr<int> m_DeviceIndex;
  // True from a successful device set-up until Stop.
  bool m_Capturing = false;
};
