#pragma once
// A material's shader property values by property id, and the look-up that falls
// back to the device's built-in values, the global shader properties and a default.

#include <deque>
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/RefCountedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

enum PropertySource
{
  kPropertyFromSheet = 0,
  kPropertyFromGlobal = 1,
  kPropertyFromBuiltin = 2,   // held by the current device (ids above 0x3FFFFFFF)
  kPropertyNone = 3,          // id -1: the default value
  kPropertyNotFound = 4       // nowhere: the default value
};

class PropertySheet : public RefCountedObject
{
public:
  // A texture property: its environment (owned) and its "_ST" and "_TexelSize"
  // companions, which live in this sheet's vectors or the device's built-ins.
  struct TexEnvSlot
  {
    TexEnv* texEnv;
    Vector4f* scaleOffset;
    Vector4f* texelSize;
  };

  explicit PropertySheet(MemoryLabel label = kMemRenderer);
  // Values and colour ids as they are; every texture environment copied, with its
  // companions.
  PropertySheet(const PropertySheet& other);
  PropertySheet& operator=(const PropertySheet&) = delete;
  ~PropertySheet() override;

  void SetFloat(int id, float value);
  void SetVector(int id, const Vector4f& value);
  void SetVectorComponents(int id, float x, float y, float z, float w) { SetVector(id, Vector4f(x, y, z, w)); }
  // A missing vector starts at zero.
  void SetVectorComponent(int id, int component, float value);
  void SetMatrix(int id, const Matrix4x4f& value);
  void AddColorProperty(int id);
  bool IsColorProperty(int id) const;
  void Clear();

  // Textures. Null info clears the slot (its _ST and _TexelSize back to defaults);
  // a dimension that differs from the declared one is logged and kept.
  TexEnv* SetTexture(int id, const TexEnvTextureInfo* info);
  // A device texture without texture object, as 2D; id 0 clears.
  void SetTextureID(int id, TextureID texture, int width, int height, float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY);
  TexEnv* SetTextureWithTransform(int id, const TexEnvTextureInfo* info, const Vector2f& scale, const Vector2f& offset, const Vector2f& pivot,
                                  float rotation);
  void SetTextureOffset(int id, float x, float y);
  void SetTextureScale(int id, float x, float y);
  void SetTextureRotation(int id, float degrees);
  void SetTextureScaleOffsetComponent(int id, int component, float value);
  // Adds a declared texture property (the shader's defaults); the sheet owns texEnv.
  TexEnvSlot& AddTexEnv(int id, TexEnv* texEnv);
  TexEnvSlot& GetOrCreateTexEnvSlot(int id);
  void EnsureTexEnvCompanions(int id, TexEnvSlot& slot);
  void SetTexEnvCompanions(int id, TexEnvSlot& slot, const Vector4f* scaleOffset, const Vector4f* texelSize);

  // For every float and vector of a: a * (1 - t) + b * t, b's missing values zero.
  void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);

  // The own value, or null.
  const float* FindFloat(int id) const;
  const Vector4f* FindVector(int id) const;
  const Matrix4x4f* FindMatrix(int id) const;
  TexEnv* FindTexEnv(int id) const;
  TexEnvSlot* FindTexEnvSlot(int id);
  bool HasProperty(int id) const;

  // With the fallbacks; source and value pointer are optional outputs (the pointer
  // is null where the value is a default).
  float GetFloat(int id, int* source = nullptr, const float** value = nullptr) const;
  Vector4f GetVector(int id, int* source, const Vector4f** value = nullptr) const;
  // The common case inline: an id of this sheet that is not built in.
  Vector4f GetVector(int id) const
  {
    if (unsigned(id) < 0x40000000u)
      if (const int at = m_VectorIndex.Find(id); at >= 0)
        return *m_Vectors[size_t(at)].value;
    return GetVector(id, nullptr, nullptr);
  }
  Matrix4x4f GetMatrix(int id, int* source = nullptr, const Matrix4x4f** value = nullptr) const;
  // The environment that binds a texture of the wanted dimension (5 any); never null.
  TexEnv* GetTexEnvWithSource(int id, int dimension, int* source = nullptr) const;
  // Whichever environment the id names (built-in, own, global), or null; no
  // texture needed.
  TexEnv* GetTexEnv(int id, int* source = nullptr) const;
  // (-1, -1) when nothing holds the id.
  void GetTexDimensionAndTexGen(int id, int& dimension, int& texGen) const;

  size_t GetMemoryEstimate() const;
  size_t GetFloatCount() const { return m_Floats.size(); }
  size_t GetVectorCount() const { return m_Vectors.size(); }
  size_t GetTexEnvCount() const { return m_TexEnvs.size(); }
  template<class F> void ForEachTexEnv(F f) const { for (const auto& e : m_TexEnvs) f(e.id, *e.value.texEnv); }
  template<class F> void ForEachFloat(F f) const { for (const auto& e : m_Floats) f(e.id, e.value); }
  // Each vector with whether it is a texture's "_ST" or "_TexelSize" companion.
  template<class F> void ForEachVector(F f) const
  {
    for (const auto& e : m_Vectors)
    {
      bool companion = false;
      for (const auto& t : m_TexEnvs)
        companion = companion || t.value.scaleOffset == e.value || t.value.texelSize == e.value;
      f(e.id, *e.value, companion);
    }
  }

  // Bumped by the texture environments when their texture pushes new values, so
  // the owning material sees it.
  void MarkChanged() { ++m_ChangeCount; }
  unsigned GetChangeCount() const { return m_ChangeCount; }

private:
  template<class T> struct Entry { int id; T value; };
  // An open-addressing index over one of the sorted arrays (id -> position), so a
  // look-up is one hash and, mostly, one compare. Rebuilt on insert.
  struct IDIndex
  {
    dynamic_array<uint64_t> slots{kMemRenderer};   // (position << 32) | id; empty: all bits set
    uint32_t shift = 32;
    template<class T> void Rebuild(const dynamic_array<Entry<T> >& entries);
    int Find(int id) const
    {
      if (slots.empty())
        return -1;
      const uint32_t mask = uint32_t(slots.size()) - 1;
      for (uint32_t at = (uint32_t(id) * 0x9E3779B1u) >> shift;; at = (at + 1) & mask)
      {
        const uint64_t slot = slots[at];
        if (uint32_t(slot) == uint32_t(id))
          return int(slot >> 32);
        if (slot == ~uint64_t(0))
          return -1;
      }
    }
  };
  template<class T> const Entry<T>* FindIn(const dynamic_array<Entry<T> >& entries, const IDIndex& index, int id) const;
  IDIndex m_FloatIndex, m_VectorIndex, m_MatrixIndex, m_TexEnvIndex;
  dynamic_array<Entry<float> > m_Floats;
  dynamic_array<Entry<Vector4f*> > m_Vectors;   // values in m_VectorStore: they never move
  std::deque<Vector4f> m_VectorStore;
  dynamic_array<Entry<Matrix4x4f> > m_Matrices;
  dynamic_array<Entry<TexEnvSlot> > m_TexEnvs;
  dynamic_array<int> m_ColorProperties;
  unsigned m_ChangeCount = 0;

  Vector4f& VectorSlot(int id, const Vector4f& initial, bool overwrite);
};

// The global shader properties; made on first use.
PropertySheet& GetGlobalProperties();
// The default environment of a dimension (0 to 5): no texture, that dimension.
TexEnv& GetDefaultTexEnv(int dimension);
