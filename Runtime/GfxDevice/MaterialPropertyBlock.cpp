/*
 * Stores material property overrides as small descriptors that point by offset into one shared
 * float array. A block can begin as a view of arrays the caller owns; adding a property copies
 * them out first, while assigning drops the view and copies the new contents in. Readers go
 * through GetValues, which checks a descriptor against the float array before giving a pointer.
 */
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include <algorithm>
#include <cstring>

namespace
{
// Borrowed storage is never written: the first change copies it out.
template<class T>
bool OwnStorage(dynamic_array<T>& array)
{
  if (array.owns_data())
    return true;
  dynamic_array<T> copy(array.label());
  // On a failed copy the array is left as it was, still borrowed.
  if (!copy.assign(array.begin(), array.end()))
    return false;
  array.swap(copy);
  return true;
}
}

// Copies nothing, so both arrays must outlive the block or its first change. The const_casts rely
// on OwnStorage or Assign running before a write.
MaterialPropertyBlock::MaterialPropertyBlock(const Property* properties, size_t propertyCount, const float* values, size_t valueCount)
  : m_Properties(const_cast<Property*>(properties), properties != nullptr ? propertyCount : 0, kMemDynamicArray),
    m_Buffer(const_cast<float*>(values), values != nullptr ? valueCount : 0, kMemDynamicArray)
{
}

void MaterialPropertyBlock::AddProperty(int nameID, const float* data, int rows, int cols, size_t count)
{
  if (rows <= 0 || cols <= 0 || data == nullptr)
    return;
  if (!OwnStorage(m_Buffer) || !OwnStorage(m_Properties))
    return;
  const size_t floats = size_t(rows) * size_t(cols) * count;
  const size_t offset = m_Buffer.size();
  // Room in both arrays is secured before either grows, so a failed reservation leaves the block's
  // contents unchanged.
  if (offset + floats > m_Buffer.capacity() && !m_Buffer.reserve(offset + floats))
    return;
  if (m_Properties.size() == m_Properties.capacity() && !m_Properties.reserve(std::max<size_t>(1, m_Properties.capacity() * 2)))
    return;
  Property p = {};
  p.nameID = nameID;
  p.rows = uint8_t(rows);
  p.cols = uint8_t(cols);
  p.count = count;
  // Counted in floats, not bytes: after one 4x4 matrix the next property starts at 16.
  p.offset = offset;
  if (!m_Buffer.resize_uninitialized(offset + floats))
    return;
  if (floats != 0)
    std::memcpy(m_Buffer.data() + offset, data, floats * sizeof(float));
  m_Properties.push_back(p);
}

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& source)
{
  if (&source == this)
    return;
  Assign(source.m_Properties.data(), source.m_Properties.size(), source.m_Buffer.data(), source.m_Buffer.size());
}

void MaterialPropertyBlock::Assign(const Property* properties, size_t propertyCount, const float* values, size_t valueCount)
{
  if (!m_Properties.owns_data())
    m_Properties = dynamic_array<Property>(kMemDynamicArray);
  if (!m_Buffer.owns_data())
    m_Buffer = dynamic_array<float>(kMemDynamicArray);
  Clear();
  if (properties != nullptr && propertyCount != 0 && m_Properties.resize_uninitialized(propertyCount))
    std::memcpy(m_Properties.data(), properties, propertyCount * sizeof(Property));
  if (values != nullptr && valueCount != 0 && m_Buffer.resize_uninitialized(valueCount))
    std::memcpy(m_Buffer.data(), values, valueCount * sizeof(float));
}

const float* MaterialPropertyBlock::GetValues(const Property& property) const
{
  const uint64_t floats = uint64_t(property.rows) * property.cols * property.count;
  // Subtracting after the first test avoids an overflowing sum. With 20 floats stored and offset
  // 16, a single 1x4 value fits exactly, while a count of 2 needs 8 and gives null.
  if (property.offset > m_Buffer.size() || floats > m_Buffer.size() - property.offset)
    return nullptr;
  return m_Buffer.data() + property.offset;
}
