#pragma once
// Compressed visibility rows: rows grouped in blocks of 2^k, each row coded as its
// exclusive-or with the previous row of the block, in a byte code of 7-bit literals
// and runs of u zero or one bits. The stream sits at a compressed tile's row offset.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Occlusion
{
constexpr uint32_t kRowStreamMaskBit = 0x1;
constexpr uint32_t kMaxBlockShift = 16;

// Bits packed back to back from bit 0 of word 0; fetching never reads past the words.
uint32_t ReadPackedEntry(const uint8_t* words, size_t wordCount, uint64_t index, uint32_t width);
uint32_t BitLength(uint32_t value);

class RowCodeReader
{
public:
  RowCodeReader(const uint8_t* data, uint32_t words, uint32_t runUnit) : m_Data(data), m_WordsLeft(words), m_RunUnit(runUnit) {}
  uint32_t Read32();
  void DecodeByte(uint32_t code);
  // Drops decoded bits not yet read; the source goes on at its next byte.
  void ResetWindow();
  bool Failed() const { return m_Error; }

private:
  uint32_t m_Window[16] = {};
  uint32_t m_Read = 0;
  uint32_t m_Write = 0;
  uint64_t m_Pending = 0;
  uint32_t m_Word = 0;
  int m_BytesLeft = 0;
  const uint8_t* m_Data;
  uint32_t m_WordsLeft;
  uint32_t m_RunUnit;
  bool m_Error = false;
};

// Offsets of a tile's compressed stream, checked against the bytes that hold it.
struct RowStream
{
  // False when the stream does not fit in available bytes or its fields are out of range.
  bool Parse(const uint8_t* stream, uint64_t available, uint32_t viewCells);
  // With a mask section the caller gives a buffer of rowWords words for the mask.
  bool DecodeRow(uint32_t row, uint32_t rowWords, uint32_t* out, uint32_t grid[7], uint32_t* mask = nullptr) const;
  bool HasMask() const { return (header & kRowStreamMaskBit) != 0; }

  const uint8_t* base = nullptr;
  uint32_t header = 0;
  uint32_t dataWords = 0;
  uint32_t offsetWidth = 0;
  uint32_t tableWords = 0;
  uint32_t blocks = 0;
};

// Writes the stream for rows of rowWords words each, with blocks of 2^blockShift rows
// and run unit 1, then the grid header words. With useMask the stream carries a mask
// section (the bits any row sets) and codes only those positions.
std::vector<uint32_t> EncodeRowStream(const std::vector<std::vector<uint32_t>>& rows, uint32_t rowWords, uint32_t blockShift, const uint32_t grid[7],
                                      bool useMask = false);
}
