#pragma once
// The camera kit over Video4Linux2 through libv4l2 (which converts every camera
// format to RGB24): /dev/video* capture devices, mmap streaming, non-blocking
// dequeues (EAGAIN: no new frame; ENODEV: the camera is gone).
#include <memory>
#include <vector>
#include "Platform/WebcamKit/WebcamKit.h"

namespace WebcamKit
{
  class V4L2WebcamKit : public Kit
  {
  public:
    V4L2WebcamKit();
    ~V4L2WebcamKit() override;

    int ListDevices() override;
    std::string GetDeviceName(int index) override;
    void SetIdealFrameRate(int index, float framesPerSecond) override;
    bool SetupDevice(int index, int width, int height) override;
    int GetWidth(int index) override;
    int GetHeight(int index) override;
    FrameState IsFrameNew(int index) override;
    void GetPixels(int index, uint8_t* destination, int rowPitch, int width, int height) override;
    void StopDevice(int index) override;

  private:
    struct Device;
    Device* Find(int index);
    std::vector<std::unique_ptr<Device>> m_Devices;
  };
}
