#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"

namespace
{
template<class T> T* FindEntry(T* begin, T* end, int id)
{
  for (T* it = begin; it != end; ++it)
    if (it->id == id)
      return it;
  return nullptr;
}

template<class Array, class T> void SetEntry(Array& entries, int id, const T& value)
{
  for (auto& entry : entries)
    if (entry.id == id)
    {
      entry.value = value;
      return;
    }
  entries.push_back({id, value});
}

bool IsBuiltinID(int id)
{
  return unsigned(id) > 0x3FFFFFFFu && id != -1;
}

unsigned BuiltinKind(int id) { return unsigned(id) & FastPropertyName::kBuiltinKindMask; }
int BuiltinIndex(int id) { return id & ~int(FastPropertyName::kBuiltinKindMask); }

const BuiltinShaderParamValues* CurrentBuiltins()
{
  return HasGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}
}

PropertySheet::PropertySheet(MemoryLabel label)
  : m_Floats(label), m_Vectors(label), m_Matrices(label), m_TexEnvs(label)
{
}

void PropertySheet::SetFloat(int id, float value) { SetEntry(m_Floats, id, value); }
void PropertySheet::SetVector(int id, const Vector4f& value) { SetEntry(m_Vectors, id, value); }
void PropertySheet::SetMatrix(int id, const Matrix4x4f& value) { SetEntry(m_Matrices, id, value); }
void PropertySheet::SetTexEnv(int id, TexEnv* texEnv) { SetEntry(m_TexEnvs, id, texEnv); }

void PropertySheet::Clear()
{
  m_Floats.clear();
  m_Vectors.clear();
  m_Matrices.clear();
  m_TexEnvs.clear();
}

const float* PropertySheet::FindFloat(int id) const
{
  auto* e = FindEntry(m_Floats.begin(), m_Floats.end(), id);
  return e ? &e->value : nullptr;
}

const Vector4f* PropertySheet::FindVector(int id) const
{
  auto* e = FindEntry(m_Vectors.begin(), m_Vectors.end(), id);
  return e ? &e->value : nullptr;
}

const Matrix4x4f* PropertySheet::FindMatrix(int id) const
{
  auto* e = FindEntry(m_Matrices.begin(), m_Matrices.end(), id);
  return e ? &e->value : nullptr;
}

TexEnv* PropertySheet::FindTexEnv(int id) const
{
  auto* e = FindEntry(m_TexEnvs.begin(), m_TexEnvs.end(), id);
  return e ? e->value : nullptr;
}

float PropertySheet::GetFloat(int id, int* source, const float** value) const
{
  int where = kPropertyNotFound;
  const float* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if ((found = FindFloat(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (IsBuiltinID(id))
  {
    const BuiltinShaderParamValues* builtins = CurrentBuiltins();
    if (builtins != nullptr && BuiltinKind(id) == FastPropertyName::kBuiltinVectorMask && BuiltinIndex(id) < kBuiltinVectorParamCount)
    {
      found = &builtins->GetVectorParam(BuiltinIndex(id)).x;
      where = kPropertyFromBuiltin;
    }
  }
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindFloat(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  if (value)
    *value = found;
  return found ? *found : 0.0f;
}

Vector4f PropertySheet::GetVector(int id, int* source, const Vector4f** value) const
{
  int where = kPropertyNotFound;
  const Vector4f* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if ((found = FindVector(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (IsBuiltinID(id))
  {
    const BuiltinShaderParamValues* builtins = CurrentBuiltins();
    if (builtins != nullptr && BuiltinKind(id) == FastPropertyName::kBuiltinVectorMask && BuiltinIndex(id) < kBuiltinVectorParamCount)
    {
      found = &builtins->GetVectorParam(BuiltinIndex(id));
      where = kPropertyFromBuiltin;
    }
  }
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
  else if ((found = FindMatrix(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (IsBuiltinID(id))
  {
    const BuiltinShaderParamValues* builtins = CurrentBuiltins();
    if (builtins != nullptr && BuiltinKind(id) == FastPropertyName::kBuiltinMatrixMask && BuiltinIndex(id) < kBuiltinMatrixParamCount)
    {
      found = &builtins->GetMatrixParam(BuiltinIndex(id));
      where = kPropertyFromBuiltin;
    }
  }
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindMatrix(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  if (value)
    *value = found;
  return found ? *found : Matrix4x4f::Identity();
}

TexEnv* PropertySheet::GetTexEnv(int id, int* source) const
{
  int where = kPropertyNotFound;
  TexEnv* found = nullptr;
  if (id == -1)
    where = kPropertyNone;
  else if ((found = FindTexEnv(id)) != nullptr)
    where = kPropertyFromSheet;
  else if (IsBuiltinID(id))
  {
    const BuiltinShaderParamValues* builtins = CurrentBuiltins();
    if (builtins != nullptr && BuiltinKind(id) == FastPropertyName::kBuiltinTextureMask && BuiltinIndex(id) < kBuiltinTexEnvParamCount)
    {
      found = const_cast<TexEnv*>(&builtins->GetTexEnvParam(BuiltinIndex(id)));
      where = kPropertyFromBuiltin;
    }
  }
  else if (this != &GetGlobalProperties() && (found = GetGlobalProperties().FindTexEnv(id)) != nullptr)
    where = kPropertyFromGlobal;
  if (source)
    *source = where;
  return found;
}

PropertySheet& GetGlobalProperties()
{
  static PropertySheet s_Global(kMemRenderer);
  return s_Global;
}
