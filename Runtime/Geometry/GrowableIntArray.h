#pragma once
// Append-only array of 32-bit values in chained blocks: nothing already written moves
// while it grows. Flatten copies everything into one buffer at the end.

#include <cstddef>
#include <cstdint>

class GrowableIntArray
{
public:
  GrowableIntArray();
  ~GrowableIntArray();
  GrowableIntArray(const GrowableIntArray&) = delete;
  GrowableIntArray& operator=(const GrowableIntArray&) = delete;

  // False when memory ran out (the value is not stored).
  bool Append(uint32_t value);
  bool Append(const uint32_t* values, size_t count);
  size_t GetCount() const { return m_Count; }
  // One buffer of GetCount() values, replacing an earlier flattened copy; null when
  // memory ran out. Owned by the array.
  const uint32_t* Flatten();
  void Release();

private:
  struct Block
  {
    size_t capacity;  // bytes
    size_t used;      // bytes
    uint32_t* data;
    Block* next;
  };
  bool AddBlock();

  Block* m_First;
  Block* m_Current;
  uint32_t* m_Flattened;
  size_t m_Count;
};
