#pragma once
// The engine-shaped interface under the kit: output devices the mixer hands
// float blocks to (pulled from the device's own thread), capture devices the
// recorder takes float blocks from, and the back end that lists both kinds of
// driver. The kit's own outputs are here too: the offline output, pulled
// block by block by its owner (tests), and the no-sound output whose thread
// runs the mixer at real-time pace so the clock goes on without a device.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AudioKit
{
// Fills frames x channels interleaved floats.
typedef void (*OutputPullFunction)(void* owner, float* out, std::uint32_t frames);

struct DriverInfo
{
  std::string name;
  int caps = 0;            // kCaps bits
  int speakerMode = 2;     // what the driver is set up for
  int minFrequency = 8000;
  int maxFrequency = 48000;
};

class OutputDevice
{
public:
  virtual ~OutputDevice() = default;
  virtual bool Open(int rate, int channels, std::uint32_t blockFrames, OutputPullFunction pull, void* owner, std::string& error) = 0;
  virtual void Close() = 0;
};

class CaptureDevice
{
public:
  virtual ~CaptureDevice() = default;
  virtual bool Open(int rate, int channels, std::uint32_t blockFrames, std::string& error) = 0;
  // What has been captured since the last call, at most maxFrames; never waits.
  virtual std::uint32_t Read(float* out, std::uint32_t maxFrames) = 0;
  virtual void Close() = 0;
};

class AudioBackend
{
public:
  virtual ~AudioBackend() = default;
  virtual int GetNumOutputDrivers() = 0;
  virtual bool GetOutputDriverInfo(int index, DriverInfo& info) = 0;
  virtual std::unique_ptr<OutputDevice> CreateOutput(int index) = 0;
  virtual int GetNumRecordDrivers() = 0;
  virtual bool GetRecordDriverInfo(int index, DriverInfo& info) = 0;
  virtual std::unique_ptr<CaptureDevice> CreateCapture(int index) = 0;
};

// The back end new systems use when none is given (the player installs SDL's);
// null: no drivers at all.
void SetDefaultAudioBackend(AudioBackend* backend);
AudioBackend* GetDefaultAudioBackend();

class OfflineOutput : public OutputDevice
{
public:
  bool Open(int rate, int channels, std::uint32_t blockFrames, OutputPullFunction pull, void* owner, std::string& error) override;
  void Close() override;
  // Runs the mixer for frames frames on the calling thread; false when closed.
  bool Pull(float* out, std::uint32_t frames);
  int GetChannels() const { return m_Channels; }
  int GetRate() const { return m_Rate; }

private:
  std::mutex m_Lock;
  OutputPullFunction m_Pull = nullptr;
  void* m_Owner = nullptr;
  int m_Channels = 0;
  int m_Rate = 0;
};

class NoSoundOutput : public OutputDevice
{
public:
  ~NoSoundOutput() override { Close(); }
  bool Open(int rate, int channels, std::uint32_t blockFrames, OutputPullFunction pull, void* owner, std::string& error) override;
  void Close() override;

private:
  std::thread m_Thread;
  std::atomic<bool> m_Stop{false};
};

// A capture device fed by its owner: what is pushed is what the next reads get.
class FedCaptureDevice : public CaptureDevice
{
public:
  bool Open(int rate, int channels, std::uint32_t blockFrames, std::string& error) override;
  std::uint32_t Read(float* out, std::uint32_t maxFrames) override;
  void Close() override;
  void Push(const float* frames, std::size_t count);
  bool IsOpen() const { return m_Open; }

private:
  std::mutex m_Lock;
  std::vector<float> m_Pending;
  int m_Channels = 1;
  bool m_Open = false;
};
}
