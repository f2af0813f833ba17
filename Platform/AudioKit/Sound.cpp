/*
 * Answers questions about one sound and lets the caller change its defaults, its loop bits and,
 * for a sample, its bytes. Playing and mixing happen in Channel and System, which read these
 * members directly as friends. A lock and its unlock belong together: between them the system's
 * DSP lock is held and no mixing goes on.
 */
#include "Platform/AudioKit/Sound.h"
#include <algorithm>
#include <cstring>
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
Result Sound::release()
{
  // Channels and recordings still point at this sound, so they are cut loose before the memory
  // goes.
  m_System->DetachSound(this);
  delete this;
  return kOK;
}

Result Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
  if (type) *type = m_Info.type;
  if (format) *format = m_Info.format;
  if (channels) *channels = m_Info.channels;
  if (bits) *bits = m_Info.bits;
  return kOK;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
  if (frequency) *frequency = m_DefaultFrequency;
  if (volume) *volume = m_DefaultVolume;
  if (pan) *pan = m_DefaultPan;
  if (priority) *priority = m_DefaultPriority;
  return kOK;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
  m_DefaultFrequency = frequency;
  m_DefaultVolume = volume;
  m_DefaultPan = pan;
  m_DefaultPriority = std::clamp(priority, 0, 256);
  return kOK;
}

Result Sound::getMode(Mode* mode)
{
  *mode = m_Mode;
  return kOK;
}

Result Sound::setMode(Mode mode)
{
  const Mode loopBits = kModeLoopOff | kModeLoopNormal | kModeLoopBidi;
  // A mode without a loop bit changes nothing and still succeeds, so the current looping stays.
  if ((mode & loopBits) == 0)
    return kOK;
  m_Mode = (m_Mode & ~loopBits) | (mode & loopBits);
  return kOK;
}

Result Sound::getLength(unsigned int* length, int timeUnit)
{
  std::uint64_t frames = m_Info.lengthFrames;
  std::uint64_t value = 0;
  switch (timeUnit)
  {
    // For example, 66150 frames at 44100 Hz are 1500 ms. A sound whose length is stored as 0
    // frames gives 0.
    case kTimeUnitMS: value = m_Info.frequency > 0 ? frames * 1000 / std::uint64_t(m_Info.frequency) : 0; break;
    case kTimeUnitPCM: value = frames; break;
    case kTimeUnitPCMBytes: value = frames * GetFrameBytes(); break;
    case kTimeUnitRawBytes: value = m_Kind == kSample ? m_Data.size() : m_Kind == kCompressed ? m_Data.size() : frames * GetFrameBytes(); break;
    default: return kErrInvalidParam;
  }
  *length = unsigned(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
  return kOK;
}

Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
  *ptr1 = *ptr2 = nullptr;
  *len1 = *len2 = 0;
  if (m_Kind != kSample)
    return kErrBadCommand;
  if (offset >= m_Data.size() || length == 0)
    return kErrInvalidParam;
  // The mixer must not read a half-written block: the lock is held until unlock.
  m_System->DSPLock().lock();
  m_Locked = true;
  // With 1000 bytes of data, offset 800 and length 500 give 200 bytes at the end and 300 from the
  // start. A length of 1500 gives 200 and then 800, because the second region stops at the offset
  // and so never overlaps the first.
  std::size_t first = std::min<std::size_t>(length, m_Data.size() - offset);
  *ptr1 = m_Data.data() + offset;
  *len1 = unsigned(first);
  std::size_t rest = std::min<std::size_t>(length - first, offset);
  if (rest != 0)
  {
    *ptr2 = m_Data.data();
    *len2 = unsigned(rest);
  }
  return kOK;
}

Result Sound::unlock(void*, void*, unsigned int, unsigned int)
{
  // Unlocking a mutex that is not held is undefined, so a call without a matching lock is turned
  // away. The unlock must come from the thread that locked, as std::recursive_mutex demands.
  if (!m_Locked)
    return kErrInvalidParam;
  m_Locked = false;
  m_System->DSPLock().unlock();
  return kOK;
}

Result Sound::getMemoryInfo(unsigned int* bytes)
{
  // Counts the memory reserved for the data, not only the part in use. What a stream's decoder
  // holds is not included.
  std::size_t total = sizeof(Sound) + m_Data.capacity();
  *bytes = unsigned(std::min<std::size_t>(total, 0xFFFFFFFFu));
  return kOK;
}

Result Sound::getName(char* name, int length)
{
  if (name == nullptr || length <= 0)
    return kErrInvalidParam;
  // One byte is kept for the terminator: with a length of 5, "engine" comes back as "engi".
  std::size_t n = std::min<std::size_t>(m_Name.size(), std::size_t(length - 1));
  std::memcpy(name, m_Name.data(), n);
  name[n] = 0;
  return kOK;
}
}
