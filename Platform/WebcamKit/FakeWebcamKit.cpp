/*
 * Plays the part of a camera kit with cameras that exist only in memory. The caller adds cameras
 * and delivers single-colour frames, then reads them back through the same calls as for a real
 * kit. A delivered frame waits as pending until IsFrameNew makes it the last frame, which is what
 * GetPixels copies.
 */
#include "Platform/WebcamKit/FakeWebcamKit.h"

#include <algorithm>
#include <cstring>

namespace WebcamKit
{
  int FakeWebcamKit::AddCamera(const std::string& name, int width, int height)
  {
    Camera camera;
    camera.name = name;
    camera.width = width;
    camera.height = height;
    m_Cameras.push_back(camera);
    return int(m_Cameras.size()) - 1;
  }

  // Fills a whole frame with one colour at the camera's current size. A second delivery before the
  // next poll replaces the first. The index is not checked here, so it must come from AddCamera.
  void FakeWebcamKit::DeliverFrame(int index, uint32_t argb)
  {
    Camera& camera = m_Cameras[size_t(index)];
    camera.pendingFrame.assign(size_t(camera.width) * size_t(camera.height), argb);
  }

  // Frames already delivered keep their old size; GetPixels compares sizes for that reason.
  void FakeWebcamKit::Resize(int index, int width, int height)
  {
    m_Cameras[size_t(index)].width = width;
    m_Cameras[size_t(index)].height = height;
  }

  int FakeWebcamKit::ListDevices()
  {
    ++m_ListCalls;
    return int(m_Cameras.size());
  }

  std::string FakeWebcamKit::GetDeviceName(int index) { return Valid(index) ? m_Cameras[size_t(index)].name : std::string(); }

  void FakeWebcamKit::SetIdealFrameRate(int index, float framesPerSecond)
  {
    if (Valid(index))
      m_Cameras[size_t(index)].idealFrameRate = framesPerSecond;
  }

  // The requested size is only recorded. GetWidth and GetHeight go on reporting the camera's own
  // size, as a device that ignores the request would.
  bool FakeWebcamKit::SetupDevice(int index, int width, int height)
  {
    if (!Valid(index) || index >= kMaxDevices || m_Cameras[size_t(index)].disconnected)
      return false;
    Camera& camera = m_Cameras[size_t(index)];
    camera.started = true;
    camera.requestedWidth = width;
    camera.requestedHeight = height;
    return true;
  }

  int FakeWebcamKit::GetWidth(int index) { return Valid(index) ? m_Cameras[size_t(index)].width : 0; }
  int FakeWebcamKit::GetHeight(int index) { return Valid(index) ? m_Cameras[size_t(index)].height : 0; }

  FrameState FakeWebcamKit::IsFrameNew(int index)
  {
    if (!Valid(index) || !m_Cameras[size_t(index)].started)
      return kNoNewFrame;
    Camera& camera = m_Cameras[size_t(index)];
    // Tested before the pending frame, so a frame delivered earlier is not handed out once the
    // camera is gone.
    if (camera.disconnected)
      return kDeviceFailed;
    if (camera.pendingFrame.empty())
      return kNoNewFrame;
    // Swapping and then clearing makes each delivery count as new once, while its pixels stay
    // readable until the next one.
    camera.lastFrame.swap(camera.pendingFrame);
    camera.pendingFrame.clear();
    return kNewFrame;
  }

  void FakeWebcamKit::GetPixels(int index, uint8_t* destination, int rowPitch, int width, int height)
  {
    if (!Valid(index))
      return;
    const Camera& camera = m_Cameras[size_t(index)];
    const int frameWidth = camera.width, frameHeight = camera.height;
    // Skips the copy when no frame was taken yet or the size has changed since: after going from
    // 4x2 to 8x2, the 8 stored pixels do not match the 16 expected.
    if (camera.lastFrame.size() != size_t(frameWidth) * size_t(frameHeight))
      return;
    const int rows = std::min(height, frameHeight), columns = std::min(width, frameWidth);
    for (int row = 0; row < rows; ++row)
    {
      // Bottom row first.
      const uint32_t* source = camera.lastFrame.data() + size_t(frameHeight - 1 - row) * size_t(frameWidth);
      for (int x = 0; x < columns; ++x)
      {
        const uint32_t argb = source[x];
        // Shifts fix the byte order as alpha, red, green, blue on any machine: 0xFF102030 is
        // written as FF 10 20 30.
        const uint8_t bytes[4] = {uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)};
        std::memcpy(destination + size_t(row) * size_t(rowPitch) + size_t(x) * 4, bytes, 4);
      }
    }
  }

  // Frames are kept; only polling stops reporting them until the camera is set up again.
  void FakeWebcamKit::StopDevice(int index)
  {
    if (Valid(index))
      m_Cameras[size_t(index)].started = false;
  }
}
