#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include <cstring>

void MaterialPropertyBlock::Add(int nameID, int rows, int cols, const float* values, int count)
{
  Property p = {};
  p.nameID = nameID;
  p.rows = uint8_t(rows);
  p.cols = uint8_t(cols);
  p.count = 1;
  p.offset = int32_t(m_Buffer.size());
  m_Properties.push_back(p);
  for (int i = 0; i < count; ++i)
    m_Buffer.push_back(values[i]);
}

void MaterialPropertyBlock::AddFloat(int nameID, float value) { Add(nameID, 1, 1, &value, 1); }
void MaterialPropertyBlock::AddVector(int nameID, const Vector4f& value) { Add(nameID, 1, 4, &value.x, 4); }
void MaterialPropertyBlock::AddMatrix(int nameID, const Matrix4x4f& value) { Add(nameID, 4, 4, value.m_Data, 16); }

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& source)
{
  m_Properties.assign(source.m_Properties.begin(), source.m_Properties.end());
  m_Buffer.assign(source.m_Buffer.begin(), source.m_Buffer.end());
}

void MaterialPropertyBlock::Assign(const Property* properties, size_t propertyCount, const float* values, size_t valueCount)
{
  Clear();
  if (properties != nullptr && m_Properties.resize_uninitialized(propertyCount) && propertyCount != 0)
    std::memcpy(m_Properties.data(), properties, propertyCount * sizeof(Property));
  if (values != nullptr && m_Buffer.resize_uninitialized(valueCount) && valueCount != 0)
    std::memcpy(m_Buffer.data(), values, valueCount * sizeof(float));
}
