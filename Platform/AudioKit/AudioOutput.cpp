/*
 * Drives the mixer without a sound device and feeds a recorder without a microphone. The offline
 * output calls the mixer's pull function on its owner's thread, while the no-sound output calls it
 * from a thread of its own, timed by the steady clock. The capture device queues what is pushed
 * until it is read. Mutexes guard the offline output and the queue.
 */
#include "Platform/AudioKit/AudioOutput.h"
#include <algorithm>
#include <chrono>

namespace AudioKit
{
namespace
{
  // Only the pointer is kept, so the back end has to outlive its use by others.
  std::atomic<AudioBackend*> g_DefaultBackend{nullptr};
}

void SetDefaultAudioBackend(AudioBackend* backend) { g_DefaultBackend.store(backend); }
AudioBackend* GetDefaultAudioBackend() { return g_DefaultBackend.load(); }

bool OfflineOutput::Open(int rate, int channels, std::uint32_t, OutputPullFunction pull, void* owner, std::string&)
{
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Pull = pull;
  m_Owner = owner;
  m_Channels = channels;
  m_Rate = rate;
  return true;
}

void OfflineOutput::Close()
{
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Pull = nullptr;
  m_Owner = nullptr;
}

bool OfflineOutput::Pull(float* out, std::uint32_t frames)
{
  // Held through the callback, so Close cannot return during a mix. The mutex is not recursive:
  // the callback must not call back into this output.
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_Pull == nullptr)
    return false;
  m_Pull(m_Owner, out, frames);
  return true;
}

bool NoSoundOutput::Open(int rate, int channels, std::uint32_t blockFrames, OutputPullFunction pull, void* owner, std::string&)
{
  // Joins the thread of an earlier Open; assigning over a running std::thread would end the
  // program.
  Close();
  // Reset only after Close, which leaves the flag set.
  m_Stop = false;
  m_Thread = std::thread([this, rate, channels, blockFrames, pull, owner] {
    std::vector<float> block(std::size_t(blockFrames) * channels);
    auto start = std::chrono::steady_clock::now();
    std::uint64_t mixed = 0;
    while (!m_Stop.load())
    {
      pull(owner, block.data(), blockFrames);
      mixed += blockFrames;
      // Counted from the start, not added block by block, so rounding does not pile up: three
      // blocks of 1024 at 48000 are due at 64000 microseconds.
      auto due = start + std::chrono::microseconds(mixed * 1000000 / std::uint64_t(rate));
      std::this_thread::sleep_until(due);
    }
  });
  return true;
}

void NoSoundOutput::Close()
{
  m_Stop = true;
  // Waits for the current block to finish, so this must not run on the mixing thread itself.
  if (m_Thread.joinable())
    m_Thread.join();
}

bool FedCaptureDevice::Open(int, int channels, std::uint32_t, std::string&)
{
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Channels = channels;
  m_Open = true;
  return true;
}

std::uint32_t FedCaptureDevice::Read(float* out, std::uint32_t maxFrames)
{
  std::lock_guard<std::mutex> hold(m_Lock);
  // Whole frames only: 7 pending stereo samples give 3 frames and leave one sample queued.
  std::size_t frames = std::min<std::size_t>(maxFrames, m_Pending.size() / m_Channels);
  std::copy(m_Pending.begin(), m_Pending.begin() + frames * m_Channels, out);
  m_Pending.erase(m_Pending.begin(), m_Pending.begin() + frames * m_Channels);
  return std::uint32_t(frames);
}

void FedCaptureDevice::Close()
{
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Open = false;
}

void FedCaptureDevice::Push(const float* frames, std::size_t count)
{
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Pending.insert(m_Pending.end(), frames, frames + count * m_Channels);
}
}
