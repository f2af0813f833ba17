/*
 * Stores shader property values in arrays sorted by id, one array per kind, with a hash index from
 * id to position beside the float, vector, matrix and texture arrays. Setters find or insert an
 * entry and rebuild the index when an insert has shifted positions; the Find methods use it to
 * reach the sheet's own values. The Get methods add fallbacks: built-in ids go to the current
 * device, others to this sheet and then the global one. Texture setters also update two companion
 * vectors held by pointer, so vector values live in a deque that does not move them.
 */
#include "Runtime/GfxDevice/PropertySheet.h"
#include <algorithm>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Entries are kept sorted by id: a look-up is a binary search.
template<class T> T* LowerBound(T* begin, T* end, int id)
{
  return std::lower_bound(begin, end, id, [](const T& e, int key) { return e.id < key; });
}

// Returns the value stored under id, adding an entry if there is none; an existing value is left
// alone, and inserted tells which happened. The reference points into the array, so the next
// insert into the same array can invalidate it.
template<class Array, class T> T& InsertEntry(Array& entries, int id, const T& value, bool& inserted)
{
  auto* it = LowerBound(entries.begin(), entries.end(), id);
  inserted = it == entries.end() || it->id != id;
  if (inserted)
    it = entries.insert(it, {id, value});
  return it->value;
}

enum BuiltinKind { kNotBuiltin, kBuiltinVector, kBuiltinMatrix, kBuiltinTexture };

// The top two bits choose the kind and the low 30 bits are the index: 0x40000005 is vector 5,
// 0x80000002 is matrix 2. The id -1 has both top bits set as well, so it is ruled out before the
// switch.
BuiltinKind KindOf(int id)
{
  if (id == -1)
    return kNotBuiltin;
  switch (unsigned(id) & 0xC0000000u)
  {
  case 0x40000000u: return kBuiltinVector;
  case 0x80000000u: return kBuiltinMatrix;
  case 0xC0000000u: return kBuiltinTexture;
  default: return kNotBuiltin;
  }
}
bool IsBuiltin(int id) { return id != -1 && (unsigned(id) & 0xC0000000u) != 0; }
int IndexOf(int id) { return id & 0x3FFFFFFF; }

// A built-in id answers only in its own kind and range; anything else is the
// lookup's default, never a read past the device's tables.
BuiltinShaderParamValues* Builtins()
{
  // Without a device there are no built-in values, and the look-ups below then return null.
  return HasGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}
const Vector4f* BuiltinVector(int id)
{
  BuiltinShaderParamValues* b = Builtins();
  // IndexOf has cleared the top bits, so the index cannot be negative and the upper bound is
  // enough.
  if (b == nullptr || KindOf(id) != kBuiltinVector || IndexOf(id) >= kBuiltinVectorParamCount)
    return nullptr;
  return &b->GetVectorParam(IndexOf(id));
}
const Matrix4x4f* BuiltinMatrix(int id)
{
  BuiltinShaderParamValues* b = Builtins();
  if (b == nullptr || KindOf(id) != kBuiltinMatrix || IndexOf(id) >= kBuiltinMatrixParamCount)
    return nullptr;
  return &b->GetMatrixParam(IndexOf(id));
}
TexEnv* BuiltinTexEnv(int id)
{
  BuiltinShaderParamValues* b = Builtins();
  if (b == nullptr || KindOf(id) != kBuiltinTexture || IndexOf(id) >= kBuiltinTexEnvParamCount)
    return nullptr;
  return &b->GetWritableTexEnvParam(IndexOf(id));
}

const char* PropertyNameOf(int id)
{
  FastPropertyName name;
  name.index = id;
  return name.GetName();
}

// x and y are the scale, z and w the offset.
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
}

// Builds the table from scratch with at least two slots per entry. It is never more than half
// full, so a probe for a missing id always meets the empty slot that ends it. Five entries need 10
// slots: bits goes 2, 3, 4, which gives 16 slots and a shift of 28.
template<class T> void PropertySheet::IDIndex::Rebuild(const dynamic_array<Entry<T> >& entries)
{
  uint32_t bits = 2;
  while ((size_t(1) << bits) < entries.size() * 2)
    ++bits;
  shift = 32 - bits;
  slots.resize_uninitialized(size_t(1) << bits);
  for (uint64_t& slot : slots)
    slot = ~uint64_t(0);
  const uint32_t mask = (uint32_t(1) << bits) - 1;
  for (size_t i = 0; i < entries.size(); ++i)
  {
    // Find starts from the same product and shift and steps the same way, so the two must change
    // together. With a shift of 28, id 1 starts at slot 9; past slot 15 the mask wraps the probe
    // round to 0.
    uint32_t at = (uint32_t(entries[i].id) * 0x9E3779B1u) >> shift;
    while (slots[at] != ~uint64_t(0))
      at = (at + 1) & mask;
    // Position 3 with id 7 is stored as 0x0000000300000007; Find compares the low half and returns
    // the high one.
    slots[at] = (uint64_t(i) << 32) | uint32_t(entries[i].id);
  }
}

template<class T>
const PropertySheet::Entry<T>* PropertySheet::FindIn(const dynamic_array<Entry<T> >& entries, const IDIndex& index, int id) const
{
  // The bits of -1 equal the low half of an empty slot, so this id is kept away from the index.
  if (id == -1)
    return nullptr;
  const int at = index.Find(id);
  // The pointer goes straight into the array and lasts only until an entry of that kind is
  // inserted or the sheet is cleared.
  return at >= 0 ? &entries[size_t(at)] : nullptr;
}

PropertySheet::PropertySheet(MemoryLabel label)
  : m_Floats(label), m_Vectors(label), m_Matrices(label), m_TexEnvs(label), m_ColorProperties(label)
{
}

// Floats, matrices and colour ids are copied whole. The vector and texture arrays start empty,
// because their entries hold pointers belonging to the other sheet, and are filled one by one.
// Vectors come first, so a companion already exists with its copied value when AddTexEnv looks for
// it. The change count starts at 0.
PropertySheet::PropertySheet(const PropertySheet& other)
  : RefCountedObject(), m_Floats(other.m_Floats), m_Vectors(kMemRenderer), m_Matrices(other.m_Matrices), m_TexEnvs(kMemRenderer),
    m_ColorProperties(other.m_ColorProperties)
{
  m_FloatIndex.Rebuild(m_Floats);
  m_MatrixIndex.Rebuild(m_Matrices);
  for (const auto& e : other.m_Vectors)
    SetVector(e.id, *e.value);
  for (const auto& e : other.m_TexEnvs)
  {
    TexEnvSlot& slot = AddTexEnv(e.id, new TexEnv(*e.value.texEnv));
    SetTexEnvCompanions(e.id, slot, e.value.scaleOffset, e.value.texelSize);
    // The copy is tied to its own _ST vector only if the source environment had an owner sheet.
    slot.texEnv->SetScaleOffsetVector(e.value.texEnv->GetOwnerSheet() != nullptr ? slot.scaleOffset : nullptr);
  }
}

PropertySheet::~PropertySheet()
{
  // The slots hold plain pointers, so the environments are deleted by hand; the companion vectors
  // go with the store.
  for (auto& e : m_TexEnvs)
    delete e.value.texEnv;
}

// Finds or creates the vector for id. The array keeps a pointer and the value sits in the deque,
// where push_back leaves references to existing elements valid; the companion pointers rely on
// that. With overwrite false, a value already there is kept and initial serves only a new one.
Vector4f& PropertySheet::VectorSlot(int id, const Vector4f& initial, bool overwrite)
{
  bool inserted = false;
  Vector4f*& where = InsertEntry(m_Vectors, id, static_cast<Vector4f*>(nullptr), inserted);
  if (inserted)
  {
    m_VectorIndex.Rebuild(m_Vectors);
    m_VectorStore.push_back(initial);
    where = &m_VectorStore.back();
  }
  else if (overwrite)
    *where = initial;
  return *where;
}

void PropertySheet::SetFloat(int id, float value)
{
  bool inserted;
  // The assignment covers both cases, a present entry and a new one. Overwriting shifts no
  // positions, so only an insert needs the rebuild.
  InsertEntry(m_Floats, id, value, inserted) = value;
  if (inserted)
    m_FloatIndex.Rebuild(m_Floats);
}

void PropertySheet::SetVector(int id, const Vector4f& value) { VectorSlot(id, value, true); }

void PropertySheet::SetVectorComponent(int id, int component, float value)
{
  // Returns before VectorSlot, so a bad component does not create the vector either.
  if (component < 0 || component > 3)
    return;
  Vector4f& v = VectorSlot(id, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), false);
  (&v.x)[component] = value;
}

void PropertySheet::SetMatrix(int id, const Matrix4x4f& value)
{
  bool inserted;
  InsertEntry(m_Matrices, id, value, inserted) = value;
  if (inserted)
    m_MatrixIndex.Rebuild(m_Matrices);
}

void PropertySheet::AddColorProperty(int id)
{
  // The list stays sorted and free of duplicates; the binary search in IsColorProperty depends on
  // the order.
  auto* it = std::lower_bound(m_ColorProperties.begin(), m_ColorProperties.end(), id);
  if (it == m_ColorProperties.end() || *it != id)
    m_ColorProperties.insert(it, id);
}

bool PropertySheet::IsColorProperty(int id) const
{
  return std::binary_search(m_ColorProperties.begin(), m_ColorProperties.end(), id);
}

// Empties the sheet but leaves the change count alone. Pointers handed out earlier to its values,
// environments or slots are invalid afterwards.
void PropertySheet::Clear()
{
  for (auto& e : m_TexEnvs)
    delete e.value.texEnv;
  m_Floats.clear();
  m_Vectors.clear();
  m_VectorStore.clear();
  m_Matrices.clear();
  m_TexEnvs.clear();
  m_ColorProperties.clear();
  // A fresh index has no slots, so Find answers -1 at once. The old one would still give positions
  // in arrays that are now empty.
  m_FloatIndex = IDIndex();
  m_VectorIndex = IDIndex();
  m_MatrixIndex = IDIndex();
  m_TexEnvIndex = IDIndex();
}

// Puts texEnv under id and returns the slot. An environment already there is deleted unless it is
// the same object, while its companion pointers stay, so the _ST and _TexelSize values survive the
// swap. texEnv must not be null, as it is used right away.
PropertySheet::TexEnvSlot& PropertySheet::AddTexEnv(int id, TexEnv* texEnv)
{
  bool inserted = false;
  TexEnvSlot& slot = InsertEntry(m_TexEnvs, id, TexEnvSlot{nullptr, nullptr, nullptr}, inserted);
  if (inserted)
    m_TexEnvIndex.Rebuild(m_TexEnvs);
  if (slot.texEnv != texEnv)
    delete slot.texEnv;
  slot.texEnv = texEnv;
  texEnv->SetOwnerSheet(this);
  EnsureTexEnvCompanions(id, slot);
  return slot;
}

// The texture setters start here, so setting a scale or offset on an unknown id first creates a
// default-constructed environment.
PropertySheet::TexEnvSlot& PropertySheet::GetOrCreateTexEnvSlot(int id)
{
  if (TexEnvSlot* slot = FindTexEnvSlot(id))
    return *slot;
  return AddTexEnv(id, new TexEnv());
}

void PropertySheet::EnsureTexEnvCompanions(int id, TexEnvSlot& slot)
{
  // Fills a companion pointer that is still null. For a texture named _MainTex the names are
  // _MainTex_ST and _MainTex_TexelSize. A name that is a built-in vector points at the device's
  // value; otherwise the sheet's own vector is found or created, and one already set keeps its
  // value.
  auto ensure = [&](Vector4f*& pointer, const char* suffix, const Vector4f& initial) {
    if (pointer != nullptr)
      return;
    const EngineString name = EngineString(PropertyNameOf(id)) + suffix;
    int index = -1;
    if (FindBuiltinVectorParam(name.c_str(), &index))
    {
      BuiltinShaderParamValues* b = Builtins();
      if (b != nullptr)
        pointer = const_cast<Vector4f*>(&b->GetVectorParam(index));
      // With no device the pointer stays null, hence the null checks where companions are written;
      // a later call tries again.
      return;
    }
    pointer = &VectorSlot(FastPropertyName(name.c_str()).index, initial, false);
  };
  // Inserting vectors leaves the texture slot where it is (another array).
  ensure(slot.scaleOffset, "_ST", kDefaultScaleOffset);
  ensure(slot.texelSize, "_TexelSize", kDefaultTexelSize);
}

// A null argument leaves that companion's value as it is.
void PropertySheet::SetTexEnvCompanions(int id, TexEnvSlot& slot, const Vector4f* scaleOffset, const Vector4f* texelSize)
{
  EnsureTexEnvCompanions(id, slot);
  if (scaleOffset != nullptr && slot.scaleOffset != nullptr)
    *slot.scaleOffset = *scaleOffset;
  if (texelSize != nullptr && slot.texelSize != nullptr)
    *slot.texelSize = *texelSize;
}

TexEnv* PropertySheet::SetTexture(int id, const TexEnvTextureInfo* info)
{
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  TexEnv& env = *slot.texEnv;
  if (info == nullptr)
  {
    env.SetTexture(0, kTexDimNone, nullptr, slot.scaleOffset);
    env.UnlinkTextureObject();
    SetTexEnvCompanions(id, slot, &kDefaultScaleOffset, &kDefaultTexelSize);
    return &env;
  }
  env.SetTexture(info->textureID, info->dimension, info, slot.scaleOffset);
  // _ST holds the property's scale times the UV scale: a scale of 2 with a UV scale of 0.5 gives
  // 1. The offset goes in unscaled.
  const Vector4f st(env.GetScale().x * env.GetUVScale().x, env.GetScale().y * env.GetUVScale().y, env.GetOffset().x, env.GetOffset().y);
  const Vector4f texel(info->texelSizeX, info->texelSizeY, float(info->deviceWidth), float(info->deviceHeight));
  SetTexEnvCompanions(id, slot, &st, &texel);
  // Checked after the binding, so a mismatch is reported but the new texture stays. A declared
  // kTexDimAny accepts every dimension.
  if (env.GetDeclaredDimension() != kTexDimAny && env.GetDeclaredDimension() != info->dimension)
    ErrorString(FormatToString("Error assigning %s texture to %s texture property '%s': Dimensions must match", GetTexDimensionName(info->dimension),
                               GetTexDimensionName(env.GetDeclaredDimension()), PropertyNameOf(id)));
  return &env;
}

void PropertySheet::SetTextureID(int id, TextureID texture, int width, int height, float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY)
{
  if (texture == 0)
  {
    SetTexture(id, nullptr);
    return;
  }
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  TexEnv& env = *slot.texEnv;
  env.SetTexture(texture, kTexDim2D, nullptr, slot.scaleOffset);
  // Stored in the environment so that a later SetTextureScale multiplies by the same factors.
  env.SetUVScale(uvScaleX, uvScaleY);
  const Vector4f st(env.GetScale().x * uvScaleX, env.GetScale().y * uvScaleY, env.GetOffset().x, env.GetOffset().y);
  const Vector4f texel(texelSizeX, texelSizeY, float(width), float(height));
  SetTexEnvCompanions(id, slot, &st, &texel);
}

TexEnv* PropertySheet::SetTextureWithTransform(int id, const TexEnvTextureInfo* info, const Vector2f& scale, const Vector2f& offset,
                                               const Vector2f& pivot, float rotation)
{
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  // The transform is set first because SetTexture computes _ST from the environment's scale and
  // offset.
  slot.texEnv->SetScale(scale.x, scale.y);
  slot.texEnv->SetOffset(offset.x, offset.y);
  slot.texEnv->SetPivot(pivot.x, pivot.y);
  slot.texEnv->SetRotation(rotation);
  return SetTexture(id, info);
}

void PropertySheet::SetTextureOffset(int id, float x, float y)
{
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  slot.texEnv->SetOffset(x, y);
  // Only z and w change, so the scale in x and y is kept.
  if (slot.scaleOffset != nullptr)
  {
    slot.scaleOffset->z = x;
    slot.scaleOffset->w = y;
  }
}

void PropertySheet::SetTextureScale(int id, float x, float y)
{
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  slot.texEnv->SetScale(x, y);
  if (slot.scaleOffset != nullptr)
  {
    // The environment keeps the plain scale while _ST gets the product: x = 3 with a UV scale of
    // 0.5 stores 3 there and 1.5 here.
    slot.scaleOffset->x = x * slot.texEnv->GetUVScale().x;
    slot.scaleOffset->y = y * slot.texEnv->GetUVScale().y;
  }
}

void PropertySheet::SetTextureRotation(int id, float degrees)
{
  // _ST has no component for a rotation, so only the environment changes.
  GetOrCreateTexEnvSlot(id).texEnv->SetRotation(degrees);
}

void PropertySheet::SetTextureScaleOffsetComponent(int id, int component, float value)
{
  if (component < 0 || component > 3)
    return;
  TexEnvSlot& slot = GetOrCreateTexEnvSlot(id);
  slot.texEnv->SetTransformComponent(component, value);
  if (slot.scaleOffset != nullptr)
  {
    // Components 0 and 1 are the scale and take the UV factor; 2 and 3 are the offset and go in as
    // they are.
    const Vector2f uv = slot.texEnv->GetUVScale();
    (&slot.scaleOffset->x)[component] = component == 0 ? value * uv.x : component == 1 ? value * uv.y : value;
  }
}

// Walks a only: ids found just in b are ignored, and matrices and textures are not blended. With 2
// in a, 4 in b and t = 0.25 the result is 1.5 + 1 = 2.5; if b lacks the id it is 1.5. t is not
// clamped.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
  for (const auto& e : a.m_Floats)
  {
    const float* other = b.FindFloat(e.id);
    SetFloat(e.id, e.value * (1.0f - t) + (other != nullptr ? *other : 0.0f) * t);
  }
  for (const auto& e : a.m_Vectors)
  {
    const Vector4f* found = b.FindVector(e.id);
    const Vector4f other = found != nullptr ? *found : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f& v = *e.value;
    SetVector(e.id, Vector4f(v.x * (1.0f - t) + other.x * t, v.y * (1.0f - t) + other.y * t, v.z * (1.0f - t) + other.z * t,
                             v.w * (1.0f - t) + other.w * t));
  }
}

const float* PropertySheet::FindFloat(int id) const
{
  auto* e = FindIn(m_Floats, m_FloatIndex, id);
  return e ? &e->value : nullptr;
}

const Vector4f* PropertySheet::FindVector(int id) const
{
  auto* e = FindIn(m_Vectors, m_VectorIndex, id);
  return e ? e->value : nullptr;
}

const Matrix4x4f* PropertySheet::FindMatrix(int id) const
{
  auto* e = FindIn(m_Matrices, m_MatrixIndex, id);
  return e ? &e->value : nullptr;
}

TexEnv* PropertySheet::FindTexEnv(int id) const
{
  auto* e = FindIn(m_TexEnvs, m_TexEnvIndex, id);
  return e ? e->value.texEnv : nullptr;
}

PropertySheet::TexEnvSlot* PropertySheet::FindTexEnvSlot(int id)
{
  auto* e = FindIn(m_TexEnvs, m_TexEnvIndex, id);
  return e ? const_cast<TexEnvSlot*>(&e->value) : nullptr;
}

// Looks at this sheet alone, without the fallbacks; a texture entry counts even when no texture is
// bound.
bool PropertySheet::HasProperty(int id) const
{
  return FindFloat(id) != nullptr || FindVector(id) != nullptr || FindMatrix(id) != nullptr || FindTexEnv(id) != nullptr;
}

// Resolves in a fixed order: -1 gives the default, a built-in id is answered by the device alone,
// and another id by this sheet and then the global one. A built-in id the device cannot answer
// does not fall through to the sheets. The global sheet skips the second search, which would be of
// itself.
float PropertySheet::GetFloat(int id, int* source, const float** value) const
{
  int where = kPropertyNotFound;
  const float* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if (IsBuiltin(id))
  {
    if (const Vector4f* v = BuiltinVector(id))
    {
      // Built-ins are vectors, matrices or textures, so a float is read as the x of a vector.
      found = &v->x;
      where = kPropertyFromBuiltin;
    }
  }
  else if ((found = FindFloat(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindFloat(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  if (value)
    *value = found;
  return found ? *found : 0.0f;
}

// Same order as GetFloat. The inline overload arrives here when its own index look-up misses or
// the id is built in.
Vector4f PropertySheet::GetVector(int id, int* source, const Vector4f** value) const
{
  int where = kPropertyNotFound;
  const Vector4f* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if (IsBuiltin(id))
  {
    if ((found = BuiltinVector(id)) != nullptr)
      where = kPropertyFromBuiltin;
  }
  else if ((found = FindVector(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindVector(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  if (value)
    *value = found;
  return found ? *found : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix4x4f PropertySheet::GetMatrix(int id, int* source, const Matrix4x4f** value) const
{
  int where = kPropertyNotFound;
  const Matrix4x4f* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if (IsBuiltin(id))
  {
    if ((found = BuiltinMatrix(id)) != nullptr)
      where = kPropertyFromBuiltin;
  }
  else if ((found = FindMatrix(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindMatrix(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  if (value)
    *value = found;
  // A missing matrix becomes the identity, where a missing float or vector becomes zero.
  return found ? *found : Matrix4x4f::Identity();
}

TexEnv* PropertySheet::GetTexEnvWithSource(int id, int dimension, int* source) const
{
  auto usable = [dimension](const TexEnv* env) {
    // An environment that fails this test does not end the search; the next candidate is tried.
    return env != nullptr && env->GetTextureID() != 0 && (dimension == kTexDimAny || env->GetDimension() == dimension);
  };
  auto answer = [source](TexEnv* env, int where) {
    if (source)
      *source = where;
    return env;
  };
  const PropertySheet& global = GetGlobalProperties();
  if (id != -1)
  {
    if (IsBuiltin(id))
    {
      if (TexEnv* env = BuiltinTexEnv(id); usable(env))
        return answer(env, kPropertyFromBuiltin);
    }
    else
    {
      TexEnv* own = FindTexEnv(id);
      if (usable(own))
        return answer(own, kPropertyFromSheet);
      // The own environment can name a fallback, with -1 for none. It is tried before the global
      // entry under the property's own id.
      if (own != nullptr && own->GetDefaultTextureName() != -1)
      {
        const int name = own->GetDefaultTextureName();
        if (IsBuiltin(name))
        {
          if (TexEnv* env = BuiltinTexEnv(name); usable(env))
            return answer(env, kPropertyFromBuiltin);
        }
        else if (TexEnv* env = global.FindTexEnv(name); usable(env))
          return answer(env, kPropertyFromGlobal);
      }
      if (TexEnv* env = global.FindTexEnv(id); usable(env))
        return answer(env, kPropertyFromGlobal);
    }
  }
  // Reached when no candidate was usable, so the caller still gets an environment to work with.
  return answer(&GetDefaultTexEnv(dimension), id == -1 ? kPropertyNone : kPropertyNotFound);
}

// Takes the first environment that exists, even with no texture bound, so an empty entry in this
// sheet hides a global one.
TexEnv* PropertySheet::GetTexEnv(int id, int* source) const
{
  int where = kPropertyNotFound;
  TexEnv* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if (IsBuiltin(id))
  {
    if ((found = BuiltinTexEnv(id)) != nullptr)
      where = kPropertyFromBuiltin;
  }
  else if ((found = FindTexEnv(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindTexEnv(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  return found;
}

void PropertySheet::GetTexDimensionAndTexGen(int id, int& dimension, int& texGen) const
{
  const TexEnv* env = GetTexEnv(id);
  dimension = env != nullptr ? env->GetDimension() : -1;
  texGen = env != nullptr ? env->GetTexGen() : -1;
}

size_t PropertySheet::GetMemoryEstimate() const
{
  // Counts entries in use, not array capacity. Two floats and one vector add 2 * 8 + 20 = 36 bytes
  // to the object's own size.
  return sizeof(*this) + 8 * (m_Floats.size() + m_ColorProperties.size()) + 20 * m_Vectors.size() + 68 * m_Matrices.size() + 28 * m_TexEnvs.size();
}

PropertySheet& GetGlobalProperties()
{
  // A function-local static is built on the first call, so use does not depend on the order in
  // which other statics are initialised.
  static PropertySheet s_Global(kMemRenderer);
  return s_Global;
}

TexEnv& GetDefaultTexEnv(int dimension)
{
  // These are shared and writable: a change made through one returned pointer shows up for later
  // callers of that dimension.
  static TexEnv s_Defaults[6] = {TexEnv(-1, -1, 0, 0), TexEnv(-1, -1, 1, 0), TexEnv(-1, -1, 2, 0),
                                 TexEnv(-1, -1, 3, 0), TexEnv(-1, -1, 4, 0), TexEnv(-1, -1, 5, 0)};
  // A dimension outside 0 to 5, such as -1 or 9, gets the kTexDimAny entry instead of reading past
  // the array.
  return s_Defaults[dimension >= 0 && dimension < 6 ? dimension : kTexDimAny];
}
