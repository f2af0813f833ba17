#pragma once
// The camera capture interface the webcam texture drives: cameras by index, started
// at a requested size, polled for new frames, their pixels copied out. Two kits: the
// V4L2 one over libv4l2 (Platform/V4L2) and a fake one the tests script. The
// installed kit is reached through SetWebcamKit/GetWebcamKit; none means no cameras.
#include <cstdint>
#include <string>

namespace WebcamKit
{
  // Cameras at this index and above are refused by SetupDevice.
  constexpr int kMaxDevices = 20;

  enum FrameState { kNoNewFrame = 0, kNewFrame = 1, kDeviceFailed = -1 };

  class Kit
  {
  public:
    virtual ~Kit() = default;
    // Scans again; the number of cameras.
    virtual int ListDevices() = 0;
    virtual std::string GetDeviceName(int index) = 0;
    virtual void SetIdealFrameRate(int index, float framesPerSecond) = 0;
    // Starts the camera at the size closest to the one asked (0 = its own choice).
    virtual bool SetupDevice(int index, int width, int height) = 0;
    virtual int GetWidth(int index) = 0;
    virtual int GetHeight(int index) = 0;
    virtual FrameState IsFrameNew(int index) = 0;
    // The latest frame as ARGB32 (bytes A, R, G, B), bottom row first, into
    // destination rows of rowPitch bytes; at most width x height pixels are written.
    virtual void GetPixels(int index, uint8_t* destination, int rowPitch, int width, int height) = 0;
    virtual void StopDevice(int index) = 0;
  };

  // Returns the kit installed before. The kit must outlive its installation.
  Kit* SetWebcamKit(Kit* kit);
  Kit* GetWebcamKit();
}
