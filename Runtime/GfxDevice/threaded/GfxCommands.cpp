/*
 * Answers lookups by command id from the command table and carries vertex uploads through the
 * stream. Write and Read must keep the same order of items, because nothing in the stream marks
 * where one ends.
 */
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

const char* GetGfxCommandName(unsigned id)
{
  switch (id)
  {
// The ids become case labels, so a duplicate id in the table fails to compile.
#define GFX_COMMAND_NAME(id, name, flags, items) case id: return #name;
    GFX_COMMANDS(GFX_COMMAND_NAME)
#undef GFX_COMMAND_NAME
  default: return nullptr;
  }
}

unsigned GetGfxCommandFlags(unsigned id)
{
  switch (id)
  {
// An empty flags column becomes kGfxCmd_, which is 0, so a row without flags looks the same as an
// unknown id.
#define GFX_COMMAND_FLAGS(id, name, flags, items) case id: return kGfxCmd_##flags;
    GFX_COMMANDS(GFX_COMMAND_FLAGS)
#undef GFX_COMMAND_FLAGS
  default: return 0;
  }
}

void GfxVertexUploadCodec::Write(GfxCommandWriter& w, const VertexUploadData& data)
{
  const int32_t stride = data.commonStride;
  const int32_t count = data.vertexCount > 0 ? data.vertexCount : 0;
  w.WriteInt(stride);
  w.WriteInt(count);
  for (const VertexUploadStream& stream : data.streams)
  {
    // Zeroed first so that the padding bytes sent are not leftover stack contents.
    GfxStreamInfoBlock block = {};
    block.stream = stream.info;
    w.WriteBlockOf(block);
  }
  for (const VertexChannelFormat& format : data.channelFormats)
    w.WriteWord(format.format);
  if (stride != 0)
  {
    // Offsets from channel 0, which starts the interleaved block.
    const uint8_t* base = static_cast<const uint8_t*>(data.channelData[0]);
    // With channel 0 at the base and another channel 12 bytes on, the words are 0 and 12. Read
    // takes any negative word as a missing channel.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
      const uint8_t* p = static_cast<const uint8_t*>(data.channelData[c]);
      w.WriteInt(p != nullptr && base != nullptr ? int32_t(p - base) : -1);
    }
    // Without channel 0 an empty chunked block is still written, because Read consumes one
    // whenever the stride is not 0.
    w.WriteChunked(base, base != nullptr ? uint32_t(stride) * uint32_t(count) : 0);
    return;
  }
  // These flags take the place of the offsets, so Read can fetch the same number of words before
  // it looks at the stride.
  for (int c = 0; c < kShaderChannelCount; ++c)
    w.WriteInt(data.channelData[c] != nullptr ? 1 : 0);
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (data.channelData[c] != nullptr)
      w.WriteChunked(data.channelData[c], uint32_t(GetVertexChannelSize(c)) * uint32_t(count));
}

void GfxVertexUploadCodec::Read(GfxCommandReader& r, dynamic_array<uint8_t>& scratch, VertexUploadData& out)
{
  out = VertexUploadData();
  const int32_t stride = r.ReadInt();
  const int32_t count = r.ReadInt();
  for (VertexUploadStream& stream : out.streams)
    stream.info = r.ReadBlockOf<GfxStreamInfoBlock>().stream;
  for (VertexChannelFormat& format : out.channelFormats)
    format.format = uint8_t(r.ReadWord());
  int32_t words[kShaderChannelCount];
  for (int32_t& word : words)
    word = r.ReadInt();
  out.commonStride = stride;
  out.vertexCount = count;
  if (stride != 0)
  {
    // A block without channel 0 was written empty.
    const uint32_t size = words[0] >= 0 ? uint32_t(stride) * uint32_t(count) : 0;
    // If scratch cannot grow, the bytes are still consumed so that the next command is read from
    // the right place, and the channels come out null.
    uint8_t* destination = scratch.resize_uninitialized(size) ? scratch.data() : nullptr;
    r.ReadChunked(destination, size);
    for (int c = 0; c < kShaderChannelCount; ++c)
      out.channelData[c] = words[c] >= 0 && destination != nullptr ? destination + words[c] : nullptr;
    return;
  }
  // The sum comes first so that scratch is sized once; growing it between channels could move
  // bytes that out already points to. For 100 vertices with channels of 12 and 8 bytes, total is
  // 2000 and the second channel starts at 1200.
  uint32_t total = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (words[c] != 0)
      total += uint32_t(GetVertexChannelSize(c)) * uint32_t(count);
  uint8_t* destination = scratch.resize_uninitialized(total) ? scratch.data() : nullptr;
  uint32_t offset = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    if (words[c] == 0)
      continue;
    const uint32_t size = uint32_t(GetVertexChannelSize(c)) * uint32_t(count);
    r.ReadChunked(destination != nullptr ? destination + offset : nullptr, size);
    out.channelData[c] = destination != nullptr ? destination + offset : nullptr;
    offset += size;
  }
}
