/*
 * Captures camera frames by streaming through memory-mapped buffers and hands them out as 32-bit
 * pixels. ListDevices builds the device list that every index refers to; SetupDevice then opens a
 * camera, agrees on a format, maps and queues the buffers and starts the stream. IsFrameNew has to
 * be polled: it takes a filled buffer, copies it into the device's own frame and returns the
 * buffer to the driver. GetPixels reads that copy, never the mapped memory. An fd of 0 or more
 * marks a started device.
 */
#include "Platform/V4L2/V4L2WebcamKit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <unistd.h>

namespace WebcamKit
{
  struct V4L2WebcamKit::Device
  {
    std::string path, name;
    int fd = -1;
    float frameRate = 0.0f;
    int width = 0, height = 0, bytesPerLine = 0;
    struct Buffer { void* start = MAP_FAILED; size_t length = 0; };
    std::vector<Buffer> buffers;
    // The latest frame, RGB24 top row first.
    std::vector<uint8_t> frame;
  };

  namespace
  {
    // Repeats a call that a signal interrupted. Other errors go back to the caller with errno
    // intact, which IsFrameNew relies on.
    int Ioctl(int fd, unsigned long request, void* arg)
    {
      int r;
      do
        r = v4l2_ioctl(fd, request, arg);
      while (r == -1 && errno == EINTR);
      return r;
    }

    // Also undoes a half-finished setup, so SetupDevice calls it on its failure paths: buffers
    // that failed to map are skipped, and a device without a descriptor is left alone. Mappings
    // are released before the descriptor is closed.
    void Close(auto& device)
    {
      if (device.fd < 0)
        return;
      v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      Ioctl(device.fd, VIDIOC_STREAMOFF, &type);
      for (auto& b : device.buffers)
        if (b.start != MAP_FAILED)
          v4l2_munmap(b.start, b.length);
      device.buffers.clear();
      v4l2_close(device.fd);
      device.fd = -1;
    }
  }

  V4L2WebcamKit::V4L2WebcamKit() = default;

  // Device has no destructor of its own that would release the descriptor and mappings, so the kit
  // does it here.
  V4L2WebcamKit::~V4L2WebcamKit()
  {
    for (auto& d : m_Devices)
      Close(*d);
  }

  V4L2WebcamKit::Device* V4L2WebcamKit::Find(int index)
  {
    return index >= 0 && index < int(m_Devices.size()) ? m_Devices[size_t(index)].get() : nullptr;
  }

  int V4L2WebcamKit::ListDevices()
  {
    // Started cameras keep their place; the rest are scanned again.
    std::vector<std::unique_ptr<Device>> found;
    for (auto& d : m_Devices)
      if (d->fd >= 0)
        found.push_back(std::move(d));
    // Tries /dev/video0 to /dev/video63 and stops early once kMaxDevices entries are held.
    for (int n = 0; n < 64 && int(found.size()) < kMaxDevices; ++n)
    {
      const std::string path = "/dev/video" + std::to_string(n);
      // A started camera is already in the list; opening its node again would add it twice.
      if (std::any_of(found.begin(), found.end(), [&](const auto& d) { return d->path == path; }))
        continue;
      const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
      if (fd < 0)
        continue;
      v4l2_capability caps{};
      // device_caps describes this node, while capabilities covers the whole physical device;
      // drivers that do not fill the former leave it 0. One camera may have several nodes, and
      // only those that both capture and stream are kept.
      const bool capture = Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 &&
                           ((caps.device_caps != 0 ? caps.device_caps : caps.capabilities) & V4L2_CAP_VIDEO_CAPTURE) != 0 &&
                           ((caps.device_caps != 0 ? caps.device_caps : caps.capabilities) & V4L2_CAP_STREAMING) != 0;
      // Opened just for the query; SetupDevice opens the node again by its path.
      v4l2_close(fd);
      if (!capture)
        continue;
      auto device = std::make_unique<Device>();
      device->path = path;
      // The length is bounded by the array, in case the name fills it without a terminator.
      device->name.assign(reinterpret_cast<const char*>(caps.card), strnlen(reinterpret_cast<const char*>(caps.card), sizeof(caps.card)));
      found.push_back(std::move(device));
    }
    m_Devices = std::move(found);
    return int(m_Devices.size());
  }

  std::string V4L2WebcamKit::GetDeviceName(int index)
  {
    Device* d = Find(index);
    return d != nullptr ? d->name : std::string();
  }

  // Takes effect at the next SetupDevice; a running stream keeps its rate.
  void V4L2WebcamKit::SetIdealFrameRate(int index, float framesPerSecond)
  {
    if (Device* d = Find(index))
      d->frameRate = framesPerSecond;
  }

  bool V4L2WebcamKit::SetupDevice(int index, int width, int height)
  {
    Device* d = Find(index);
    if (d == nullptr || index >= kMaxDevices)
      return false;
    // Setting up a running camera restarts it with the new size.
    Close(*d);
    d->fd = v4l2_open(d->path.c_str(), O_RDWR | O_NONBLOCK);
    if (d->fd < 0)
      return false;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(width > 0 ? width : 640);
    format.fmt.pix.height = uint32_t(height > 0 ? height : 480);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver writes back what it will really deliver, which may be another size than asked
    // for. The values are therefore checked and then read from format, not from the parameters.
    if (Ioctl(d->fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || format.fmt.pix.width == 0 ||
        format.fmt.pix.height == 0 || format.fmt.pix.width > 16384 || format.fmt.pix.height > 16384)
    {
      Close(*d);
      return false;
    }
    d->width = int(format.fmt.pix.width);
    d->height = int(format.fmt.pix.height);
    // Lines may be padded at the end, so the stride is kept apart from the width. It is never
    // taken as less than the pixels need: 1920 bytes at width 640.
    d->bytesPerLine = std::max(int(format.fmt.pix.bytesperline), d->width * 3);
    if (d->frameRate > 0.0f)
    {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      // The interval is a fraction of a second: 30 frames per second become 1000/30000. The result
      // is not checked, so a camera that refuses the rate still starts.
      parm.parm.capture.timeperframe.numerator = 1000;
      parm.parm.capture.timeperframe.denominator = uint32_t(d->frameRate * 1000.0f);
      Ioctl(d->fd, VIDIOC_S_PARM, &parm);
    }
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another count than 4; the loop below uses the one it wrote back.
    if (Ioctl(d->fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
    {
      Close(*d);
      return false;
    }
    for (uint32_t i = 0; i < request.count; ++i)
    {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (Ioctl(d->fd, VIDIOC_QUERYBUF, &buffer) != 0)
      {
        Close(*d);
        return false;
      }
      Device::Buffer mapped;
      mapped.length = buffer.length;
      mapped.start = v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, d->fd, buffer.m.offset);
      // Stored before the check, so that Close also unmaps a buffer that was mapped but could not
      // be queued.
      d->buffers.push_back(mapped);
      if (mapped.start == MAP_FAILED || Ioctl(d->fd, VIDIOC_QBUF, &buffer) != 0)
      {
        Close(*d);
        return false;
      }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(d->fd, VIDIOC_STREAMON, &type) != 0)
    {
      Close(*d);
      return false;
    }
    // Starts out black, and gives IsFrameNew the room it copies rows into.
    d->frame.assign(size_t(d->width) * size_t(d->height) * 3, 0);
    return true;
  }

  int V4L2WebcamKit::GetWidth(int index)
  {
    Device* d = Find(index);
    return d != nullptr && d->fd >= 0 ? d->width : 0;
  }

  int V4L2WebcamKit::GetHeight(int index)
  {
    Device* d = Find(index);
    return d != nullptr && d->fd >= 0 ? d->height : 0;
  }

  FrameState V4L2WebcamKit::IsFrameNew(int index)
  {
    Device* d = Find(index);
    if (d == nullptr || d->fd < 0)
      return kNoNewFrame;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    // The descriptor is non-blocking, so EAGAIN only means that no buffer is filled yet. Any other
    // error is reported as a failed device.
    if (Ioctl(d->fd, VIDIOC_DQBUF, &buffer) != 0)
      return errno == EAGAIN ? kNoNewFrame : kDeviceFailed;
    if (buffer.index < d->buffers.size())
    {
      const uint8_t* source = static_cast<const uint8_t*>(d->buffers[buffer.index].start);
      // Limits the copy to what was filled and what is mapped. After a short frame, the rows that
      // did not arrive keep the pixels of the frame before.
      const size_t available = std::min<size_t>(buffer.bytesused, d->buffers[buffer.index].length);
      for (int row = 0; row < d->height; ++row)
      {
        const size_t at = size_t(row) * size_t(d->bytesPerLine);
        if (at + size_t(d->width) * 3 > available)
          break;
        std::memcpy(d->frame.data() + size_t(row) * size_t(d->width) * 3, source + at, size_t(d->width) * 3);
      }
    }
    // Each buffer taken must go back, or the driver soon has none left to fill.
    if (Ioctl(d->fd, VIDIOC_QBUF, &buffer) != 0)
      return kDeviceFailed;
    return kNewFrame;
  }

  void V4L2WebcamKit::GetPixels(int index, uint8_t* destination, int rowPitch, int width, int height)
  {
    Device* d = Find(index);
    if (d == nullptr || d->frame.empty())
      return;
    // Copies only the area both sizes share; the rest of the destination is not written. rowPitch
    // is in bytes and must hold at least 4 per copied pixel.
    const int rows = std::min(height, d->height), columns = std::min(width, d->width);
    for (int row = 0; row < rows; ++row)
    {
      // The stored frame starts with the top row and the output with the bottom one: at height
      // 480, output row 0 comes from row 479.
      const uint8_t* source = d->frame.data() + size_t(d->height - 1 - row) * size_t(d->width) * 3;
      uint8_t* out = destination + size_t(row) * size_t(rowPitch);
      for (int x = 0; x < columns; ++x)
      {
        // Byte order is alpha, red, green, blue, with alpha opaque because RGB24 carries none.
        out[x * 4 + 0] = 255;
        out[x * 4 + 1] = source[x * 3 + 0];
        out[x * 4 + 2] = source[x * 3 + 1];
        out[x * 4 + 3] = source[x * 3 + 2];
      }
    }
  }

  // The device stays in the list with its path and frame rate and can be set up again. Its width
  // and height read as 0 until then.
  void V4L2WebcamKit::StopDevice(int index)
  {
    if (Device* d = Find(index))
      Close(*d);
  }
}
