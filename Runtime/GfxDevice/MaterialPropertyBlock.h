#pragma once
// Per-draw property overrides: entries naming a property and where its floats sit
// in one value buffer. The device applies a block to the next draw only.

#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class MaterialPropertyBlock
{
public:
  struct Property
  {
    int32_t nameID;
    uint8_t rows;      // 1 float or vector, 4 matrix
    uint8_t cols;      // 1 float, 4 vector or matrix
    uint16_t padding;
    uint64_t count;    // values of that shape
    uint64_t offset;   // index of the first float in the value buffer
  };
  static_assert(sizeof(Property) == 24);

  MaterialPropertyBlock() : m_Properties(kMemDynamicArray), m_Buffer(kMemDynamicArray) {}
  // Over memory the block does not own (a block read straight out of a command
  // stream); the first growth copies out of it.
  MaterialPropertyBlock(const Property* properties, size_t propertyCount, const float* values, size_t valueCount);

  void AddProperty(int nameID, const float* data, int rows, int cols, size_t count);
  void AddPropertyFloat(int nameID, float value) { AddProperty(nameID, &value, 1, 1, 1); }
  void AddPropertyVector(int nameID, const float value[4]) { AddProperty(nameID, value, 1, 4, 1); }
  void AddPropertyVector(int nameID, const Vector4f& value) { AddProperty(nameID, &value.x, 1, 4, 1); }
  // Column-major, as the matrix keeps it.
  void AddPropertyMatrix(int nameID, const float value[16]) { AddProperty(nameID, value, 4, 4, 1); }
  void AddPropertyMatrix(int nameID, const Matrix4x4f& value) { AddProperty(nameID, value.m_Data, 4, 4, 1); }

  // Older spellings kept for the callers that use them.
  void AddFloat(int nameID, float value) { AddPropertyFloat(nameID, value); }
  void AddVector(int nameID, const Vector4f& value) { AddPropertyVector(nameID, value); }
  void AddMatrix(int nameID, const Matrix4x4f& value) { AddPropertyMatrix(nameID, value); }

  // Keeps the storage.
  void Clear() { m_Properties.clear(); m_Buffer.clear(); }
  void CopyFrom(const MaterialPropertyBlock& source);
  // Replaces the contents with copies of the given entries and values.
  void Assign(const Property* properties, size_t propertyCount, const float* values, size_t valueCount);

  bool IsEmpty() const { return m_Properties.empty(); }
  const dynamic_array<Property>& GetProperties() const { return m_Properties; }
  const float* GetBuffer() const { return m_Buffer.data(); }
  size_t GetBufferSize() const { return m_Buffer.size(); }
  size_t GetBufferCapacity() const { return m_Buffer.capacity(); }
  // The floats of an entry, or null when the entry's values lie outside the buffer.
  const float* GetValues(const Property& property) const;

private:
  dynamic_array<Property> m_Properties;
  dynamic_array<float> m_Buffer;
};
