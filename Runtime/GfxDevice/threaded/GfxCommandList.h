#pragma once
// A recorded run of device commands that can be played any number of times, with
// the values that may change between plays (material and global properties) listed
// by their offset in the recorded bytes and refreshed before each play.

#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/RecordingCommandStream.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxCommandReader;
class GfxCommandWriter;
class GfxDeviceClient;

class GfxCommandList
{
public:
  // Copies the recorded bytes (ending with the list's end command) and the tables.
  GfxCommandList(const void* bytes, uint32_t size, const RecordingCommandStream& recording);
  GfxCommandList(const GfxCommandList&) = delete;
  GfxCommandList& operator=(const GfxCommandList&) = delete;

  void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the list when the last reference goes.
  void Release();
  int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

  // Plays the list on the client: through its stream when it writes commands, else at
  // once on this thread; then the client's fog and shader mirrors take the list's.
  void Play(GfxDeviceClient& client);

  const uint8_t* GetBytes() const { return m_Bytes.data(); }
  uint32_t GetSize() const { return uint32_t(m_Bytes.size()); }
  const PropertyPatchLists& GetPatches() const { return m_Patches; }

  // Client side: the current values, in table order, into the stream.
  void WritePatchValues(GfxCommandWriter& w) const;
  // Worker side: the values from the stream into the recorded bytes.
  void ReadPatchValues(GfxCommandReader& r);
  // Without a worker thread: the current values straight into the recorded bytes.
  void ApplyInPlace();
  void RestoreClientState(GfxDeviceClient& client);

private:
  ~GfxCommandList() = default;
  uint32_t CopyEndState(uint32_t start, uint32_t length);

  std::atomic<int> m_RefCount;
  dynamic_array<uint8_t> m_Bytes;
  PropertyPatchLists m_Patches;
  dynamic_array<uint8_t> m_EndState;
  PropertyPatchLists m_EndStatePatches;
  bool m_ShadersSet;
  uint8_t m_ShaderActivity[3];
  int32_t m_FogEndState;
};
