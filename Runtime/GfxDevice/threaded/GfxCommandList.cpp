/*
 * Holds a recorded command stream and replays it with the property values of the moment. Play
 * either queues a command with fresh values, which ReadPatchValues later stores into the recorded
 * bytes, or patches those bytes in place and runs them at once. Both ways end by bringing the
 * client's fog and shader-activity state to what the list leaves behind, using a small separate
 * copy of the end state. Lists are reference counted, and a queued play holds a reference of its
 * own.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include <cstring>
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"

namespace
{
template<class T>
void CopyTable(dynamic_array<T>& to, const dynamic_array<T>& from)
{
  to.clear();
  for (const T& p : from)
    to.push_back(p);
}

// The value an entry has now: its own storage, else the global properties (a name
// found nowhere gives the sheet's default).
float CurrentFloat(const PropertyPatch& p)
{
  // The source pointer is followed at play time, so the storage behind it must still exist
  // whenever the list is played.
  return p.source != nullptr ? *static_cast<const float*>(p.source) : GetGlobalProperties().GetFloat(p.nameID);
}
Vector4f CurrentVector(const PropertyPatch& p)
{
  return p.source != nullptr ? *static_cast<const Vector4f*>(p.source) : GetGlobalProperties().GetVector(p.nameID);
}
Matrix4x4f CurrentMatrix(const PropertyPatch& p)
{
  if (p.source != nullptr)
    return *static_cast<const Matrix4x4f*>(p.source);
  int source = kPropertyFromSheet;
  Matrix4x4f m = GetGlobalProperties().GetMatrix(p.nameID, &source);
  // A matrix found nowhere becomes identity here, whatever the sheet returned for it.
  if (source == kPropertyNotFound || source == kPropertyNone)
    m.ResetToIdentity();
  return m;
}

// A texture binding as its environment gives it now; the matrix is looked up in the
// global properties.
TexEnvDeviceData CurrentTexture(const TexturePatch& p)
{
  TexEnvDeviceData data;
  if (p.env == nullptr)
  {
    std::memset(&data, 0, sizeof(data));
    // The low four bits carry the dimension and 0x100 marks an identity matrix, so dimension 2
    // gives 0x102.
    data.flags = uint32_t(p.dimension & 0xF) | 0x100u;
    data.matrix.ResetToIdentity();
    return data;
  }
  // This changes the environment object itself, not a copy, and must precede PrepareDeviceData,
  // which fills in the matrix.
  if (p.flags & TexturePatch::kHasMatrixName)
    p.env->SetMatrixPropertyID(p.matrixName);
  p.env->PrepareDeviceData(0, nullptr, data);
  return data;
}

// Texture data starts with a 16 byte head, which includes nameID and flags, followed by the 64
// byte matrix. The two parts can be refreshed separately.
constexpr size_t kTextureHeadSize = 16;
constexpr size_t kTextureMatrixOffset = 16;

// The head stored over a recorded one: the recorded unit stays, and the identity bit
// too when keepIdentity is set.
void StoreTextureHead(uint8_t* at, const TexEnvDeviceData& head, bool keepIdentity)
{
  // Only the head is filled from the recorded bytes, so no field beyond it may be read from this
  // variable.
  TexEnvDeviceData recorded;
  std::memcpy(&recorded, at, kTextureHeadSize);
  TexEnvDeviceData stored = head;
  stored.nameID = recorded.nameID;
  // For example, new flags 0x102 over recorded flags 0x002 are stored as 0x002: the dimension is
  // new, the identity bit is the recorded one.
  if (keepIdentity)
    stored.flags = (head.flags & ~0x100u) | (recorded.flags & 0x100u);
  std::memcpy(at, &stored, kTextureHeadSize);
}

// In place, at each entry's offset of bytes (size bytes long).
void ApplyTables(const PropertyPatchLists& patches, uint8_t* bytes, size_t size)
{
  // A value that would not fit entirely is dropped: 16 bytes at offset 60 of a 64 byte buffer are
  // not written.
  auto store = [&](int32_t offset, const void* value, size_t n) {
    if (offset >= 0 && size_t(offset) + n <= size)
      std::memcpy(bytes + offset, value, n);
  };
  for (const PropertyPatch& p : patches.floats)
  {
    const float v = CurrentFloat(p);
    store(p.offset, &v, 4);
  }
  for (const PropertyPatch& p : patches.vectors)
  {
    const Vector4f v = CurrentVector(p);
    store(p.offset, &v, 16);
  }
  for (const PropertyPatch& p : patches.matrices)
  {
    const Matrix4x4f m = CurrentMatrix(p);
    store(p.offset, m.m_Data, 64);
  }
  for (const TexturePatch& p : patches.textures)
  {
    // The whole texture block must lie inside, even if only its head is refreshed.
    if (p.offset < 0 || size_t(p.offset) + sizeof(TexEnvDeviceData) > size)
      continue;
    const TexEnvDeviceData data = CurrentTexture(p);
    // As a play through the worker does: the recorded identity bit stays.
    if (p.flags & TexturePatch::kRefreshHead)
      StoreTextureHead(bytes + p.offset, data, true);
    if (p.flags & TexturePatch::kRefreshMatrix)
      std::memcpy(bytes + p.offset + kTextureMatrixOffset, data.matrix.m_Data, 64);
  }
}
}

// The count starts at 1 for the creator, who gives that reference up through Release.
GfxCommandList::GfxCommandList(const void* bytes, uint32_t size, const RecordingCommandStream& recording)
  : m_RefCount(1),
    m_Bytes(kMemRenderer),
    m_EndState(kMemRenderer),
    m_ShadersSet(recording.shadersSet),
    m_FogEndState(recording.fogEndState)
{
  if (m_Bytes.resize_uninitialized(size) && size != 0)
    std::memcpy(m_Bytes.data(), bytes, size);
  // The tables must be filled before CopyEndState runs, since it picks its entries from them.
  CopyTable(m_Patches.floats, recording.patches.floats);
  CopyTable(m_Patches.vectors, recording.patches.vectors);
  CopyTable(m_Patches.matrices, recording.patches.matrices);
  CopyTable(m_Patches.textures, recording.patches.textures);
  std::memcpy(m_ShaderActivity, recording.shaderActivity, 3);
  // A value of 0 or more is the offset of the fog parameters in the recorded bytes. It is
  // exchanged for their offset in m_EndState; negative values are kept as they are.
  if (m_FogEndState >= 0)
    m_FogEndState = int32_t(CopyEndState(uint32_t(m_FogEndState), sizeof(GfxFogParams)));
}

// Copies a range of the stream together with the patches that fall into it, so the client can
// refresh its end state without touching m_Bytes, which a queued play patches as well. Returns the
// offset of the copy, or kFogEndStateNone if the range is outside the stream or memory runs out.
uint32_t GfxCommandList::CopyEndState(uint32_t start, uint32_t length)
{
  const uint32_t offset = uint32_t(m_EndState.size());
  if (size_t(start) + length > m_Bytes.size() || !m_EndState.resize_uninitialized(offset + length))
    return uint32_t(kFogEndStateNone);
  std::memcpy(m_EndState.data() + offset, m_Bytes.data() + start, length);
  auto copyRange = [&](dynamic_array<PropertyPatch>& to, const dynamic_array<PropertyPatch>& from) {
    // Offsets are rebased to the copy: with start 100 and an empty m_EndState, a patch at 108
    // moves to 8.
    for (const PropertyPatch& p : from)
      if (p.offset >= int32_t(start) && p.offset < int32_t(start + length))
        to.push_back(PropertyPatch{p.nameID, p.source, p.offset - int32_t(start) + int32_t(offset)});
  };
  copyRange(m_EndStatePatches.floats, m_Patches.floats);
  copyRange(m_EndStatePatches.vectors, m_Patches.vectors);
  copyRange(m_EndStatePatches.matrices, m_Patches.matrices);
  return offset;
}

void GfxCommandList::Release()
{
  // Acquire-release order makes the writes of threads that released earlier visible to the one
  // that deletes.
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

// Writes bare values without counts or offsets, as ReadPatchValues walks the same tables. The
// order of the tables, the block sizes and the flag tests must stay the same in both.
void GfxCommandList::WritePatchValues(GfxCommandWriter& w) const
{
  for (const PropertyPatch& p : m_Patches.floats)
    w.WriteFloat(CurrentFloat(p));
  for (const PropertyPatch& p : m_Patches.vectors)
  {
    const Vector4f v = CurrentVector(p);
    w.WriteBlock(&v, 16, 4);
  }
  for (const PropertyPatch& p : m_Patches.matrices)
  {
    const Matrix4x4f m = CurrentMatrix(p);
    w.WriteBlock(m.m_Data, 64, 4);
  }
  for (const TexturePatch& p : m_Patches.textures)
  {
    if ((p.flags & (TexturePatch::kRefreshHead | TexturePatch::kRefreshMatrix)) == 0)
      continue;
    const TexEnvDeviceData data = CurrentTexture(p);
    if (p.flags & TexturePatch::kRefreshHead)
      w.WriteBlock(&data, uint32_t(kTextureHeadSize), 4);
    if (p.flags & TexturePatch::kRefreshMatrix)
      w.WriteBlock(data.matrix.m_Data, 64, 4);
  }
}

void GfxPatchValuesCodec::Write(GfxCommandWriter& w, const GfxCommandList* list)
{
  list->WritePatchValues(w);
}

// Each block is read even when its offset is out of range; skipping one would shift all values
// after it.
void GfxCommandList::ReadPatchValues(GfxCommandReader& r)
{
  // Same order as written; each value lands at its entry's offset.
  auto store = [&](int32_t offset, const void* value, size_t n) {
    if (offset >= 0 && size_t(offset) + n <= m_Bytes.size())
      std::memcpy(m_Bytes.data() + offset, value, n);
  };
  for (const PropertyPatch& p : m_Patches.floats)
    store(p.offset, r.ReadBlock(4, 4), 4);
  for (const PropertyPatch& p : m_Patches.vectors)
    store(p.offset, r.ReadBlock(16, 4), 16);
  for (const PropertyPatch& p : m_Patches.matrices)
    store(p.offset, r.ReadBlock(64, 4), 64);
  for (const TexturePatch& p : m_Patches.textures)
  {
    const bool inside = p.offset >= 0 && size_t(p.offset) + sizeof(TexEnvDeviceData) <= m_Bytes.size();
    if (p.flags & TexturePatch::kRefreshHead)
    {
      TexEnvDeviceData head;
      std::memcpy(&head, r.ReadBlock(uint32_t(kTextureHeadSize), 4), kTextureHeadSize);
      if (inside)
        StoreTextureHead(m_Bytes.data() + p.offset, head, true);
    }
    // Offset -1 makes store drop the matrix while its 64 bytes are still taken from the stream.
    if (p.flags & TexturePatch::kRefreshMatrix)
      store(inside ? p.offset + int32_t(kTextureMatrixOffset) : -1, r.ReadBlock(64, 4), 64);
  }
}

void GfxCommandList::ApplyInPlace()
{
  ApplyTables(m_Patches, m_Bytes.data(), m_Bytes.size());
}

void GfxCommandList::Play(GfxDeviceClient& client)
{
  if (client.WritesCommands())
  {
    // The worker drops this reference at the list's end command.
    AddRef();
    // The reference has to be taken before this command is written, or the worker could finish and
    // release the list too early. The values are those of the time of writing, so later property
    // changes do not affect this play.
    GfxWriteCommand<kGfxCmd_PlayCommandList>(client.GetWriter(), this, static_cast<const GfxCommandList*>(this));
  }
  else
  {
    // Patching comes first, because the run that follows reads the same bytes.
    ApplyInPlace();
    client.GetWorker().RunCommandListNow(*this);
  }
  RestoreClientState(client);
}

void GfxCommandList::RestoreClientState(GfxDeviceClient& client)
{
  // The fog values are refreshed from the current properties before they are handed to the client,
  // as a recorded value may be out of date.
  if (!m_EndState.empty())
    ApplyTables(m_EndStatePatches, m_EndState.data(), m_EndState.size());
  if (m_FogEndState == kFogEndStateDisabled)
    client.SetFogModeOff();
  else if (m_FogEndState >= 0 && size_t(m_FogEndState) + sizeof(GfxFogParams) <= m_EndState.size())
  {
    GfxFogParams fog;
    std::memcpy(&fog, m_EndState.data() + m_FogEndState, sizeof(fog));
    client.SetFogParamsMirror(fog);
  }
  // A list that set no shaders leaves the client's summary as it was before the play.
  if (m_ShadersSet)
    client.SetShaderActivitySummary(m_ShaderActivity);
}
