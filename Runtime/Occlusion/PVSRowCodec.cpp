/*
 * Decodes and writes visibility rows stored as differences in a byte code. RowStream::Parse checks
 * the header and the block offset table and fills the fields that DecodeRow relies on, so it must
 * have returned true first. DecodeRow starts at a block's first word and feeds a RowCodeReader,
 * whose 512-bit ring turns code bytes into 32-bit reads, then folds row after row together until
 * it reaches the one asked for. EncodeRowStream produces the same layout: header, data length,
 * packed offsets, optional mask, blocks and seven grid words.
 */
#include "Runtime/Occlusion/PVSRowCodec.h"
#include <cstring>
#include "Runtime/Occlusion/PVSData.h"

namespace Occlusion
{
uint32_t BitLength(uint32_t value)
{
  uint32_t bits = 0;
  for (; value != 0; value >>= 1)
    ++bits;
  return bits;
}

// Entries run from the low bit up and may straddle two words: width 12 at index 2 starts at bit 24
// and takes 8 bits from word 0 and 4 from word 1. Words past wordCount read as zero, and width 0
// gives 0 for every index.
uint32_t ReadPackedEntry(const uint8_t* words, size_t wordCount, uint64_t index, uint32_t width)
{
  if (width == 0)
    return 0;
  const uint64_t bit = index * width;
  const size_t word = size_t(bit / 32);
  const uint32_t shift = uint32_t(bit % 32);
  uint64_t value = word < wordCount ? ReadWord(words + word * 4) : 0;
  if (shift + width > 32 && word + 1 < wordCount)
    value |= uint64_t(ReadWord(words + (word + 1) * 4)) << 32;
  const uint64_t mask = width >= 32 ? 0xFFFFFFFFull : ((1ull << width) - 1);
  return uint32_t((value >> shift) & mask);
}

// Only one bits are written; zeros rely on the window ahead of m_Write being clear already, which
// Read32 ensures by erasing what it hands out.
void RowCodeReader::DecodeByte(uint32_t code)
{
  if (code < 0x80)
  {
    for (int b = 0; b < 7; ++b)
    {
      if ((code >> b) & 1u)
        m_Window[m_Write / 32] |= 1u << (m_Write % 32);
      m_Write = (m_Write + 1) % 512;
    }
    m_Pending += 7;
    return;
  }
  // The low six bits are the run length in units: 0xC9 with unit 1 is nine ones, 0x80 is an empty
  // run.
  const uint32_t count = (code & 0x3Fu) * m_RunUnit;
  if (code & 0x40u)
  {
    // A run of ones past the free part of the window would overwrite pending bits.
    if (m_Pending + count > 512)
    {
      m_Error = true;
      return;
    }
    for (uint32_t b = 0; b < count; ++b)
    {
      m_Window[m_Write / 32] |= 1u << (m_Write % 32);
      m_Write = (m_Write + 1) % 512;
    }
  }
  else
    m_Write = uint32_t((m_Write + uint64_t(count)) % 512);
  // A zero run may be longer than the ring, since its bits are clear wherever the reader goes
  // round; hence the 64-bit count.
  m_Pending += count;
}

uint32_t RowCodeReader::Read32()
{
  while (m_Pending < 32 && !m_Error)
  {
    if (m_BytesLeft == 0)
    {
      if (m_WordsLeft == 0)
      {
        m_Error = true;
        return 0;
      }
      m_Word = ReadWord(m_Data);
      m_Data += 4;
      --m_WordsLeft;
      m_BytesLeft = 4;
    }
    const uint32_t code = m_Word & 0xFFu;
    m_Word >>= 8;
    --m_BytesLeft;
    DecodeByte(code);
  }
  if (m_Error)
    return 0;
  uint32_t value = 0;
  for (int b = 0; b < 32; ++b)
  {
    const uint32_t at = (m_Read + uint32_t(b)) % 512;
    if ((m_Window[at / 32] >> (at % 32)) & 1u)
    {
      value |= 1u << b;
      m_Window[at / 32] &= ~(1u << (at % 32));
    }
  }
  m_Read = (m_Read + 32) % 512;
  m_Pending -= 32;
  return value;
}

// Needed after each row, because the last literal can run past the row's end: 32 bits in five
// literals leave 3 over. m_Word and m_BytesLeft stay, so the next row starts at the next code
// byte.
void RowCodeReader::ResetWindow()
{
  std::memset(m_Window, 0, sizeof(m_Window));
  m_Read = m_Write = 0;
  m_Pending = 0;
}

bool RowStream::Parse(const uint8_t* stream, uint64_t available, uint32_t viewCells)
{
  if (available < 8)
    return false;
  base = stream;
  header = ReadWord(stream);
  dataWords = ReadWord(stream + 4);
  const uint32_t shift = (header >> 24) & 0x1Fu;
  const uint32_t unit = (header >> 16) & 0xFFu;
  if (shift > kMaxBlockShift || unit < 1 || dataWords > available / 4)
    return false;
  // Rounds up: 100 rows in blocks of 16 give (100 + 15) >> 4 = 7 blocks.
  blocks = uint32_t((uint64_t(viewCells) + (1u << shift) - 1) >> shift);
  // Wide enough for dataWords itself, because an empty last block may start at the end.
  offsetWidth = BitLength(dataWords);
  tableWords = uint32_t((uint64_t(blocks) * offsetWidth + 31) / 32);
  if ((uint64_t(2) + tableWords + dataWords + 7) * 4 > available)
    return false;
  // Block offsets never decrease and stay within the data.
  uint32_t previous = 0;
  for (uint32_t j = 0; j < blocks; ++j)
  {
    const uint32_t offset = ReadPackedEntry(stream + 8, tableWords, j, offsetWidth);
    if (offset < previous || offset > dataWords)
      return false;
    previous = offset;
  }
  return true;
}

// Rows before the wanted one in its block have to be decoded too, since each is a difference: with
// shift 3, row 13 lies in block 1 and takes 6 decodes. When this returns false, out may hold a
// partial result.
bool RowStream::DecodeRow(uint32_t row, uint32_t rowWords, uint32_t* out, uint32_t grid[7], uint32_t* mask) const
{
  if (HasMask() && mask == nullptr)
    return false;
  const uint32_t shift = (header >> 24) & 0x1Fu;
  const uint32_t unit = (header >> 16) & 0xFFu;
  const uint32_t j = row >> shift;
  if (j >= blocks)
    return false;
  const uint32_t begin = ReadPackedEntry(base + 8, tableWords, j, offsetWidth);
  const uint32_t end = j + 1 < blocks ? ReadPackedEntry(base + 8, tableWords, j + 1, offsetWidth) : dataWords;
  const uint8_t* data = base + 8 + size_t(tableWords) * 4;
  for (int k = 0; k < 7 && grid != nullptr; ++k)
    grid[k] = ReadWord(data + (size_t(dataWords) + size_t(k)) * 4);
  if (HasMask())
  {
    // The mask is the data before the first block.
    const uint32_t maskWords = blocks > 0 ? ReadPackedEntry(base + 8, tableWords, 0, offsetWidth) : 0;
    RowCodeReader maskReader(data, maskWords, unit);
    for (uint32_t w = 0; w < rowWords; ++w)
      mask[w] = maskReader.Read32();
    if (maskReader.Failed())
      return false;
  }
  RowCodeReader reader(data + size_t(begin) * 4, end - begin, unit);
  std::memset(out, 0, size_t(rowWords) * 4);
  const uint32_t rowsToDecode = (row & ((1u << shift) - 1)) + 1;
  for (uint32_t i = 0; i < rowsToDecode; ++i)
  {
    if (!HasMask())
      for (uint32_t w = 0; w < rowWords; ++w)
        out[w] ^= reader.Read32();
    else
    {
      // Decoded bits go one by one onto the mask's set positions, in ascending order.
      uint32_t bits = 0;
      // Both variables start afresh for each row, so bits left over in the last 32 are dropped;
      // the encoder pads each packed row to match.
      int available = 0;
      for (uint32_t w = 0; w < rowWords && !reader.Failed(); ++w)
        for (uint32_t m = mask[w]; m != 0; m &= m - 1)
        {
          if (available == 0)
          {
            bits = reader.Read32();
            available = 32;
          }
          if (bits & 1u)
            out[w] ^= m & (~m + 1);
          bits >>= 1;
          --available;
        }
    }
    if (reader.Failed())
      return false;
    reader.ResetWindow();
  }
  return true;
}

namespace
{
class ByteSink
{
public:
  void Put(uint8_t byte) { m_Bytes.push_back(byte); }
  void PadToWord()
  {
    while (m_Bytes.size() % 4 != 0)
      m_Bytes.push_back(0x80);  // a run of no bits
  }
  size_t Words() const { return m_Bytes.size() / 4; }
  // Takes whole words only, so PadToWord has to come first or the last bytes are lost.
  void AppendWords(std::vector<uint32_t>& out) const
  {
    for (size_t i = 0; i + 4 <= m_Bytes.size(); i += 4)
      out.push_back(uint32_t(m_Bytes[i]) | uint32_t(m_Bytes[i + 1]) << 8 | uint32_t(m_Bytes[i + 2]) << 16 | uint32_t(m_Bytes[i + 3]) << 24);
  }

private:
  std::vector<uint8_t> m_Bytes;
};

// Runs of 8 to 63 equal bits become one byte, since the length has six bits and a literal already
// carries seven. Shorter ones go into literals, whose bits past count are zero. Forty zeros become
// the single byte 0xA8.
void EncodeBits(const std::vector<uint32_t>& bits, uint32_t count, ByteSink& sink)
{
  auto bit = [&](uint32_t i) { return i < count && ((bits[i / 32] >> (i % 32)) & 1u) != 0; };
  uint32_t i = 0;
  while (i < count)
  {
    uint32_t run = 1;
    while (i + run < count && run < 63 && bit(i + run) == bit(i))
      ++run;
    if (run >= 8)
    {
      sink.Put(uint8_t(0x80 | (bit(i) ? 0x40 : 0) | run));
      i += run;
      continue;
    }
    uint8_t literal = 0;
    for (uint32_t b = 0; b < 7; ++b)
      literal |= uint8_t(bit(i + b) ? 1u << b : 0u);
    sink.Put(literal);
    i += 7;
  }
}
}

std::vector<uint32_t> EncodeRowStream(const std::vector<std::vector<uint32_t>>& rows, uint32_t rowWords, uint32_t blockShift, const uint32_t grid[7],
                                      bool useMask)
{
  const uint32_t perBlock = 1u << blockShift;
  const uint32_t blocks = uint32_t((rows.size() + perBlock - 1) / perBlock);
  std::vector<uint32_t> offsets;
  ByteSink sink;
  std::vector<uint32_t> mask(rowWords, 0u);
  for (const std::vector<uint32_t>& row : rows)
    for (uint32_t w = 0; w < rowWords && w < row.size(); ++w)
      mask[w] |= row[w];
  if (useMask)
    EncodeBits(mask, rowWords * 32, sink);
  // A row's difference on the mask's set positions, padded to whole 32-bit reads.
  auto compact = [&](const std::vector<uint32_t>& difference) {
    std::vector<uint32_t> packed(rowWords + 1, 0u);
    uint32_t at = 0;
    for (uint32_t i = 0; i < rowWords * 32; ++i)
      if ((mask[i / 32] >> (i % 32)) & 1u)
      {
        if ((difference[i / 32] >> (i % 32)) & 1u)
          packed[at / 32] |= 1u << (at % 32);
        ++at;
      }
    return std::make_pair(packed, (at + 31) / 32 * 32);
  };
  for (uint32_t j = 0; j < blocks; ++j)
  {
    sink.PadToWord();
    // Counted from the start of the data, so with a mask the first offset equals the mask's
    // length, which is how DecodeRow finds it.
    offsets.push_back(uint32_t(sink.Words()));
    // Restarts at zero with each block, which lets a decoder begin at any block without the ones
    // before.
    std::vector<uint32_t> previous(rowWords, 0u);
    for (uint32_t r = j * perBlock; r < rows.size() && r < (j + 1) * perBlock; ++r)
    {
      std::vector<uint32_t> difference(rowWords, 0u);
      for (uint32_t w = 0; w < rowWords; ++w)
      {
        const uint32_t value = w < rows[r].size() ? rows[r][w] : 0u;
        difference[w] = value ^ previous[w];
        previous[w] = value;
      }
      if (useMask)
      {
        const auto packed = compact(difference);
        EncodeBits(packed.first, packed.second, sink);
      }
      else
        EncodeBits(difference, rowWords * 32, sink);
    }
  }
  sink.PadToWord();
  const uint32_t dataWords = uint32_t(sink.Words());
  const uint32_t width = BitLength(dataWords);
  std::vector<uint32_t> out = {(blockShift << 24) | (1u << 16) | (useMask ? kRowStreamMaskBit : 0u), dataWords};
  std::vector<uint32_t> table((uint64_t(blocks) * width + 31) / 32, 0u);
  for (uint32_t j = 0; j < blocks; ++j)
    for (uint32_t b = 0; b < width; ++b)
      if ((offsets[j] >> b) & 1u)
      {
        const uint64_t at = uint64_t(j) * width + b;
        table[size_t(at / 32)] |= 1u << (at % 32);
      }
  out.insert(out.end(), table.begin(), table.end());
  sink.AppendWords(out);
  out.insert(out.end(), grid, grid + 7);
  return out;
}
}
