#pragma once
// Bit-packed arrays, least significant bit first: floats quantised over their
// range, unsigned integers, and unit quaternions in 32 bits each.

#include <cstdint>
#include <vector>
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

typedef std::vector<UInt8> PackedBytes;

// Whether a stored vector of numItems items of bitSize bits can be read from its data.
bool PackedDataHolds(const PackedBytes& data, uint32_t numItems, uint32_t bitSize);

class PackedBitVector
{
public:
  void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool addRangeBits);
  // chunkCount -1: every item from startItem on. Reads nothing beyond the data.
  void UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem = 0, int chunkCount = -1) const;
  uint32_t Count() const { return m_NumItems; }
  int BitSize() const { return m_BitSize; }
  float Range() const { return m_Range; }
  float Start() const { return m_Start; }
  const PackedBytes& Data() const { return m_Data; }
  // Items the data can hold (bit sizes above 32 hold none).
  bool IsReadable() const { return m_BitSize <= 32 && PackedDataHolds(m_Data, m_NumItems, m_BitSize); }
  void Clear() { *this = PackedBitVector(); }

  static const char* GetTypeString() { return "PackedBitVector"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.AlignTo4();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.AlignTo4();
  }

  uint32_t m_NumItems = 0;
  float m_Range = 0.0f;
  float m_Start = 0.0f;
  PackedBytes m_Data;
  UInt8 m_BitSize = 0;
};

class PackedIntVector
{
public:
  void PackInts(const uint32_t* values, uint32_t count);
  void PackInts(const uint16_t* values, uint32_t count);
  // All items; out holds Count() values. Reads nothing beyond the data.
  void UnpackInts(uint32_t* out) const;
  void UnpackInts(uint16_t* out) const;
  // The first min(count, Count()) items.
  void UnpackFirstInts(uint32_t* out, uint32_t count) const;
  uint32_t Count() const { return m_NumItems; }
  int BitSize() const { return m_BitSize; }
  const PackedBytes& Data() const { return m_Data; }
  bool IsReadable() const { return m_BitSize <= 32 && PackedDataHolds(m_Data, m_NumItems, m_BitSize); }
  void Clear() { *this = PackedIntVector(); }

  static const char* GetTypeString() { return "PackedBitVector"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Data, "m_Data");
    transfer.AlignTo4();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.AlignTo4();
  }

  uint32_t m_NumItems = 0;
  PackedBytes m_Data;
  UInt8 m_BitSize = 0;
};

class PackedQuatVector
{
public:
  // Quaternions as (x, y, z, w).
  void PackQuats(const float* quaternions, uint32_t count);
  void UnpackQuats(float* out) const;
  uint32_t Count() const { return m_NumItems; }
  const PackedBytes& Data() const { return m_Data; }
  bool IsReadable() const { return PackedDataHolds(m_Data, m_NumItems, 32); }

  static const char* GetTypeString() { return "PackedBitVector"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Data, "m_Data");
    transfer.AlignTo4();
  }

  uint32_t m_NumItems = 0;
  PackedBytes m_Data;
};
