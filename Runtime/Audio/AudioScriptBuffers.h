#pragma once
// The managed float arrays script audio callbacks see: one pinned array per
// requested length, made the first time that length is asked for and kept, so
// steady blocks get the same object every time and no array's length field is
// ever rewritten behind the runtime's back. Null while no scripting runtime
// runs. Shared by the kit's threads without a lock, as the callbacks are; the
// first request of a length is made on whichever thread asks.

#include <cstdint>
#include <map>
#include <mutex>

struct MonoArray;

class AudioScriptBuffers
{
public:
  AudioScriptBuffers(int readerLength, int filterLength);
  ~AudioScriptBuffers();
  AudioScriptBuffers(const AudioScriptBuffers&) = delete;
  AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;

  MonoArray* GetReaderArray(int count) { return Get(count); }
  MonoArray* GetFilterArray(int count) { return Get(count); }
  int GetReaderLength() const { return m_ReaderLength; }
  int GetFilterLength() const { return m_FilterLength; }

private:
  MonoArray* Get(int count);

  int m_ReaderLength;
  int m_FilterLength;
  std::mutex m_Lock;
  std::map<int, std::uint32_t> m_Handles;   // length -> pinned handle
};
