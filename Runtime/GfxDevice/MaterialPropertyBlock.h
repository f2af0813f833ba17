#pragma once
// Per-draw property overrides: entries naming a property and where its floats sit
// in one value buffer.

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
    uint8_t rows;      // 1 vector, 4 matrix
    uint8_t cols;
    uint16_t padding;
    int32_t count;
    int32_t offset;    // in floats
    int32_t reserved[2];
  };
  static_assert(sizeof(Property) == 24);

  MaterialPropertyBlock() : m_Properties(kMemRenderer), m_Buffer(kMemRenderer) {}

  void AddFloat(int nameID, float value);
  void AddVector(int nameID, const Vector4f& value);
  void AddMatrix(int nameID, const Matrix4x4f& value);
  void Clear() { m_Properties.clear(); m_Buffer.clear(); }
  void CopyFrom(const MaterialPropertyBlock& source);
  // The entries and values as they lie in memory (a block carried through a stream).
  void Assign(const Property* properties, size_t propertyCount, const float* values, size_t valueCount);

  const dynamic_array<Property>& GetProperties() const { return m_Properties; }
  const float* GetBuffer() const { return m_Buffer.data(); }
  size_t GetBufferSize() const { return m_Buffer.size(); }

private:
  void Add(int nameID, int rows, int cols, const float* values, int count);
  dynamic_array<Property> m_Properties;
  dynamic_array<float> m_Buffer;
};
