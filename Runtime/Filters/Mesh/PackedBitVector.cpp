/*
 * Packs floats, integers and quaternions into bit fields laid end to end, lowest bits first, and
 * unpacks them again. Packing finds the value range or maximum, derives a bit width from it,
 * zero-fills the byte array and ORs each item in through WriteBits. Unpacking needs the same item
 * count, width and, for floats, start and range, and reads through ReadItems or ReadBits, which do
 * not check that the data is long enough. The public unpack methods therefore test IsReadable
 * first. Quaternions use a fixed 32 bits each instead of a derived width.
 */
#include "Runtime/Filters/Mesh/PackedBitVector.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>

namespace
{
  // Writes the low bits of value at bit position bit; the data is zero-filled.
  void WriteBits(PackedBytes& data, uint64_t bit, uint32_t value, int bits)
  {
    // Each round fills the rest of one byte. Writing 22 in 5 bits at bit 6 puts its low two bits
    // (2) into the top of byte 0 and the remaining 5 into byte 1. Bits are ORed in, so a position
    // can be written only once.
    for (int i = 0; i < bits;)
    {
      const uint64_t byte = (bit + uint64_t(i)) / 8;
      const int shift = int((bit + uint64_t(i)) % 8);
      const int take = std::min(8 - shift, bits - i);
      const uint32_t part = (value >> i) & ((1u << take) - 1u);
      data[size_t(byte)] |= UInt8(part << shift);
      i += take;
    }
  }

  uint64_t ReadBits(const PackedBytes& data, uint64_t bit, int bits)
  {
    // Items of up to 32 bits lie within the 8 bytes from their first one (at most 7 + 32 bits).
    const uint64_t first = bit / 8;
    // Loading a word at once relies on little-endian order, which puts the lowest stored bit at
    // the bottom of the word as WriteBits does.
    if (first + 8 <= data.size())
    {
      uint64_t word;
      std::memcpy(&word, data.data() + first, 8);
      return (word >> (bit % 8)) & ((uint64_t(1) << bits) - 1);
    }
    // Near the end of the data an 8-byte load would run past it, so the item is put together from
    // single bytes.
    uint64_t value = 0;
    for (int i = 0; i < bits;)
    {
      const uint64_t byte = (bit + uint64_t(i)) / 8;
      const int shift = int((bit + uint64_t(i)) % 8);
      const int take = std::min(8 - shift, bits - i);
      const uint64_t part = (uint64_t(data[size_t(byte)]) >> shift) & ((1u << take) - 1u);
      value |= part << i;
      i += take;
    }
    return value;
  }

  template<size_t kItems>
  void CopyChunks(UInt8* to, size_t stride, const float* values, size_t chunks)
  {
    for (size_t k = 0; k < chunks; ++k, to += stride, values += kItems)
      std::memcpy(to, values, kItems * sizeof(float));
  }

  // Rounds up to whole bytes: 10 items of 3 bits are 30 bits and take 4 bytes. The product is
  // formed in 64 bits so that large counts do not wrap.
  size_t BytesFor(uint64_t items, int bits) { return size_t((items * uint64_t(bits) + 7) / 8); }

  // count items of b bits (1 to 32) from bit on, masked. The data's length is checked once:
  // every item whose first byte has 8 bytes behind it is one unchecked load, and only the
  // last few go through ReadBits.
  template<class T>
  void ReadItems(const PackedBytes& data, uint64_t bit, int b, T* out, size_t count)
  {
    const uint64_t mask = (uint64_t(1) << b) - 1;
    size_t fast = 0;
    if (data.size() >= 8)
    {
      // The last bit position whose byte still has 8 bytes to load. For 10 bytes it is 23, so from
      // bit 0 with 5-bit items, 5 are loaded fast; the sixth starts at bit 25, in byte 3, with
      // only 7 bytes left.
      const uint64_t lastFastBit = (uint64_t(data.size()) - 8) * 8 + 7;
      if (bit <= lastFastBit)
        fast = size_t(std::min<uint64_t>(count, (lastFastBit - bit) / uint64_t(b) + 1));
    }
    const uint8_t* bytes = data.data();
    for (size_t i = 0; i < fast; ++i, bit += uint64_t(b))
    {
      uint64_t word;
      std::memcpy(&word, bytes + bit / 8, 8);
      out[i] = T((word >> (bit % 8)) & mask);
    }
    for (size_t i = fast; i < count; ++i, bit += uint64_t(b))
      out[i] = T(ReadBits(data, bit, b));
  }

  // The smallest width that holds maximum: 0 needs 0 bits, 5 needs 3, 255 needs 8 and 256 needs 9.
  // The value is widened so that the shift stays defined.
  int BitsOf(uint32_t maximum)
  {
    int b = 0;
    while (b < 32 && (uint64_t(maximum) >> b) != 0)
      ++b;
    return b;
  }
}

// Checks a stored count and width against the real data length. Widths above 32 are refused
// because the readers' masks and shifts are built for at most 32 bits.
bool PackedDataHolds(const PackedBytes& data, uint32_t numItems, uint32_t bitSize)
{
  if (bitSize > 32)
    return false;
  return uint64_t(data.size()) * 8 >= uint64_t(numItems) * bitSize;
}

// Maps the values linearly from their own minimum and maximum onto whole numbers. Each chunk is
// itemsPerChunk floats in a row, and chunkStride is the distance in bytes between chunk starts, so
// one channel of an interleaved vertex block can be packed directly.
void PackedBitVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool addRangeBits)
{
  float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
  for (int c = 0; c < chunkCount; ++c)
  {
    const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const UInt8*>(data) + size_t(c) * chunkStride);
    for (int i = 0; i < itemsPerChunk; ++i)
    {
      lo = std::min(lo, chunk[i]);
      hi = std::max(hi, chunk[i]);
    }
  }
  m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
  // With no items, lo and hi are still infinite and their difference would be stored as the range.
  if (m_NumItems == 0)
  {
    lo = 0.0f;
    hi = 0.0f;
  }
  m_Range = hi - lo;
  m_Start = lo;
  // With addRangeBits the width follows the size of the range, to keep the step between values
  // similar. From 12 bits, a range of 10 adds 4 and gives 16, while a range of 0.3 takes 1 away
  // and gives 11.
  int b = bitSize;
  // A range of 0 (or none) has no logarithm and adds no bits.
  if (addRangeBits && m_Range > 0.0f && std::isfinite(m_Range))
    b += int(std::ceil(float(double(std::log(m_Range)) / 0.6931471805599453)));
  b = std::clamp(b, 0, 32);
  m_BitSize = UInt8(b);
  m_Data.assign(BytesFor(m_NumItems, b), 0);
  const float scale = float(1.0 / m_Range);
  const float top = float(b >= 32 ? 4294967295.0 : double((uint64_t(1) << b) - 1));
  uint64_t bit = 0;
  for (int c = 0; c < chunkCount; ++c)
  {
    const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const UInt8*>(data) + size_t(c) * chunkStride);
    for (int i = 0; i < itemsPerChunk; ++i, bit += uint64_t(b))
    {
      float u = (chunk[i] - m_Start) * scale;
      if (!(u >= 0.0f))
        u = 0.0f;   // also a NaN from a range of 0
      if (u > 1.0f)
        u = 1.0f;
      // The fraction is cut off, not rounded. With values from 2 to 6 in 8 bits, 3 becomes 0.25 *
      // 255 = 63.75 and is stored as 63, which unpacks to about 2.988.
      const uint32_t q = uint32_t(int64_t(top * u));
      if (b > 0)
        WriteBits(m_Data, bit, q, b);
    }
  }
}

// The start is counted in items, not chunks, and a negative chunkCount means all whole chunks from
// there on. Unreadable data or bad arguments leave out untouched.
void PackedBitVector::UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const
{
  if (!IsReadable() || itemsPerChunk <= 0 || startItem < 0)
    return;
  if (chunkCount < 0)
    chunkCount = int((m_NumItems - std::min<uint32_t>(m_NumItems, uint32_t(startItem))) / uint32_t(itemsPerChunk));
  // Never past the stored items.
  const uint64_t last = uint64_t(startItem) + uint64_t(chunkCount) * uint64_t(itemsPerChunk);
  // A trailing part of a chunk is dropped: with 12 items, a start of 4 and chunks of 3, the 8 left
  // give 2 chunks.
  if (last > m_NumItems)
    chunkCount = int((m_NumItems - std::min<uint32_t>(m_NumItems, uint32_t(startItem))) / uint32_t(itemsPerChunk));
  const int b = m_BitSize;
  const uint32_t mask = b >= 32 ? 0xFFFFFFFFu : uint32_t((uint64_t(1) << b) - 1);
  const float scale = float(1.0 / m_Range);
  // Packing multiplied by mask / range, so dividing by the same quantity and adding the start
  // reverses it.
  const float divisor = float(mask) * scale;
  // A range of 0 (all values equal) or no bits give the start value itself.
  const bool constant = m_Range == 0.0f || mask == 0 || !std::isfinite(divisor) || divisor == 0.0f;
  if (constant)
  {
    for (int c = 0; c < chunkCount; ++c)
    {
      float* chunk = reinterpret_cast<float*>(reinterpret_cast<UInt8*>(out) + size_t(c) * chunkStride);
      for (int i = 0; i < itemsPerChunk; ++i)
        chunk[i] = m_Start;
    }
    return;
  }
  // Blocks of whole chunks: the raw items first, then value = item / divisor + start four at
  // a time (the same correctly rounded steps as one at a time), then the chunks' copies.
  constexpr size_t kBlockItems = 384;
  uint32_t raw[kBlockItems];
  float values[kBlockItems];
  const size_t perChunk = size_t(itemsPerChunk);
  // Chunks of 3 give 128 per block, and chunks of 5 give 76, filling 380 of the 384 items. A chunk
  // larger than the block still counts as one.
  const size_t chunksPerBlock = std::max<size_t>(1, kBlockItems / perChunk);
  const __m128 divisors = _mm_set1_ps(divisor), starts = _mm_set1_ps(m_Start);
  uint64_t bit = uint64_t(startItem) * uint64_t(b);
  for (size_t c = 0; c < size_t(chunkCount);)
  {
    const size_t chunks = std::min(chunksPerBlock, size_t(chunkCount) - c);
    // A chunk larger than a block goes item by item through its own pieces.
    const size_t items = std::min(chunks * perChunk, kBlockItems);
    // Runs once for ordinary chunks. A chunk of 1000 items takes three rounds, of 384, 384 and
    // 232.
    for (size_t done = 0; done < chunks * perChunk; done += items)
    {
      const size_t piece = std::min(items, chunks * perChunk - done);
      ReadItems(m_Data, bit, b, raw, piece);
      bit += uint64_t(piece) * uint64_t(b);
      size_t i = 0;
      // At 32 bits an item may have its top bit set, which the signed conversion would turn
      // negative, so that width is left to the scalar loop.
      if (b < 32)
        for (; i + 4 <= piece; i += 4)
        {
          // Items below 2^31 convert the same as signed integers.
          const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
          _mm_storeu_ps(values + i, _mm_add_ps(_mm_div_ps(_mm_cvtepi32_ps(q), divisors), starts));
        }
      for (; i < piece; ++i)
        values[i] = float(raw[i]) / divisor + m_Start;
      if (perChunk * chunks <= kBlockItems)
      {
        UInt8* to = reinterpret_cast<UInt8*>(out) + c * size_t(chunkStride);
        // The common vector sizes as fixed copies, not a library call per chunk.
        switch (perChunk)
        {
        case 2: CopyChunks<2>(to, size_t(chunkStride), values, chunks); break;
        case 3: CopyChunks<3>(to, size_t(chunkStride), values, chunks); break;
        case 4: CopyChunks<4>(to, size_t(chunkStride), values, chunks); break;
        default:
          for (size_t k = 0; k < chunks; ++k)
            std::memcpy(to + k * size_t(chunkStride), values + k * perChunk, perChunk * sizeof(float));
        }
      }
      else
        std::memcpy(reinterpret_cast<UInt8*>(out) + c * size_t(chunkStride) + done * sizeof(float), values, piece * sizeof(float));
    }
    c += chunks;
  }
}

namespace
{
  // Both index widths pack and unpack in place: a widened copy of a large index
  // buffer costs more than the packing itself.
  template<class T>
  void PackIntValues(const T* values, uint32_t count, uint32_t& numItems, UInt8& bitSize, PackedBytes& data)
  {
    // The width comes from the largest value, so one large index widens all of them: with a
    // maximum of 300 each takes 9 bits, and 4 values fill 5 bytes.
    uint32_t maximum = 0;
    for (uint32_t i = 0; i < count; ++i)
      maximum = std::max<uint32_t>(maximum, values[i]);
    const int b = BitsOf(maximum);
    numItems = count;
    bitSize = UInt8(b);
    data.assign(BytesFor(count, b), 0);
    // When all the values are 0 there is nothing to write; the count alone is enough to restore
    // them.
    if (b == 0)
      return;
    for (uint32_t i = 0; i < count; ++i)
      WriteBits(data, uint64_t(i) * uint64_t(b), values[i], b);
  }

  template<class T>
  void UnpackIntValues(T* out, uint32_t numItems, int b, bool readable, const PackedBytes& data)
  {
    // Zero width is the packed form of all zeros. Unreadable data gives zeros too, so the caller's
    // buffer is filled in either case.
    if (!readable || b == 0)
    {
      std::fill(out, out + numItems, T(0));
      return;
    }
    ReadItems(data, 0, b, out, numItems);
  }
}

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count)
{
  PackIntValues(values, count, m_NumItems, m_BitSize, m_Data);
}

void PackedIntVector::PackInts(const uint16_t* values, uint32_t count)
{
  PackIntValues(values, count, m_NumItems, m_BitSize, m_Data);
}

void PackedIntVector::UnpackInts(uint32_t* out) const
{
  UnpackIntValues(out, m_NumItems, m_BitSize, IsReadable(), m_Data);
}

void PackedIntVector::UnpackInts(uint16_t* out) const
{
  UnpackIntValues(out, m_NumItems, m_BitSize, IsReadable(), m_Data);
}

// Asking for more than is stored fills only the stored items, and the rest of out keeps its old
// contents.
void PackedIntVector::UnpackFirstInts(uint32_t* out, uint32_t count) const
{
  UnpackIntValues(out, count < m_NumItems ? count : m_NumItems, m_BitSize, IsReadable(), m_Data);
}

// Expects unit quaternions, because the component of largest magnitude is left out and later
// recovered from the length of 1. The other three take 9, 10 and 10 bits, which with a 3-bit
// header make 32.
void PackedQuatVector::PackQuats(const float* q, uint32_t count)
{
  m_NumItems = count;
  m_Data.assign(size_t(count) * 4, 0);
  for (uint32_t n = 0; n < count; ++n)
  {
    const float* c = q + size_t(n) * 4;
    int largest = 0;
    for (int k = 1; k < 4; ++k)
      if (std::fabs(c[k]) > std::fabs(c[largest]))
        largest = k;
    uint64_t bit = uint64_t(n) * 32;
    // The low two bits name the dropped component and the third holds its sign, which the square
    // root cannot give back: a negative component 3 gives 7.
    const uint32_t header = uint32_t(largest) | (c[largest] < 0.0f ? 4u : 0u);
    WriteBits(m_Data, bit, header, 3);
    bit += 3;
    for (int k = 0; k < 4; ++k)
    {
      if (k == largest)
        continue;
      float m = (c[k] + 1.0f) * 0.5f;
      m = std::clamp(m, 0.0f, 1.0f);
      // The component after the largest one, wrapping round, gets the 9 bits; with 3 as the
      // largest that is component 0. UnpackQuats must choose the same one, or the fields after it
      // would be misread.
      const int bits = k == (largest + 1) % 4 ? 9 : 10;
      WriteBits(m_Data, bit, uint32_t(int(float((1u << bits) - 1) * m)), bits);
      bit += uint64_t(bits);
    }
  }
}

void PackedQuatVector::UnpackQuats(float* out) const
{
  if (!IsReadable())
    return;
  for (uint32_t n = 0; n < m_NumItems; ++n)
  {
    float* c = out + size_t(n) * 4;
    uint64_t bit = uint64_t(n) * 32;
    const uint32_t header = uint32_t(ReadBits(m_Data, bit, 3));
    bit += 3;
    const int largest = int(header & 3);
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
      if (k == largest)
        continue;
      const int bits = k == (largest + 1) % 4 ? 9 : 10;
      const uint32_t v = uint32_t(ReadBits(m_Data, bit, bits));
      bit += uint64_t(bits);
      // Brings the field back to the range -1 to 1. A 0 is stored in 10 bits as 511 and returns as
      // about -0.001, because packing cuts off the fraction.
      c[k] = float(v) / (float((1u << bits) - 1) * 0.5f) - 1.0f;
      sum += c[k] * c[k];
    }
    // Rounding can push the sum of squares slightly above 1, and the square root of a negative
    // number would be NaN.
    c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    if (header & 4)
      c[largest] = -c[largest];
  }
}
