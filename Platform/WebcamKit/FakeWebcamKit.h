#pragma once
// A kit whose cameras a test scripts: names, the sizes they offer, the frames they
// deliver, a disconnect. Frames are ARGB32 pixels, top row first, as a camera sees them.
#include <vector>
#include "Platform/WebcamKit/WebcamKit.h"

namespace WebcamKit
{
  class FakeWebcamKit : public Kit
  {
  public:
    struct Camera
    {
      std::string name;
      // The size a started camera reports, whatever was asked.
      int width = 64, height = 48;
      bool started = false;
      bool disconnected = false;
      float idealFrameRate = 0.0f;
      int requestedWidth = 0, requestedHeight = 0;
      // Pixels of the pending frame, width x height, top row first; empty: none.
      std::vector<uint32_t> pendingFrame;
      std::vector<uint32_t> lastFrame;
    };

    int AddCamera(const std::string& name, int width, int height);
    Camera& GetCamera(int index) { return m_Cameras[size_t(index)]; }
    int GetCameraCount() const { return int(m_Cameras.size()); }
    // The next poll of the camera answers a new frame of one colour.
    void DeliverFrame(int index, uint32_t argb);
    // Changes the size the camera delivers from the next frame on.
    void Resize(int index, int width, int height);
    void Disconnect(int index) { m_Cameras[size_t(index)].disconnected = true; }
    int GetListCalls() const { return m_ListCalls; }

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
    bool Valid(int index) const { return index >= 0 && index < int(m_Cameras.size()); }
    std::vector<Camera> m_Cameras;
    int m_ListCalls = 0;
  };
}
