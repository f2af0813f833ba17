#pragma once
// A material's shader property values by property id, and the look-up that falls
// back to the global shader properties and the device's built-in values.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class TexEnv;

enum PropertySource
{
  kPropertyFromSheet = 0,
  kPropertyFromGlobal = 1,
  kPropertyFromBuiltin = 2,   // held by the current device (ids above 0x3FFFFFFF)
  kPropertyNone = 3,          // id -1: the default value
  kPropertyNotFound = 4       // nowhere: the default value
};

class PropertySheet
{
public:
  explicit PropertySheet(MemoryLabel label = kMemRenderer);

  void SetFloat(int id, float value);
  void SetVector(int id, const Vector4f& value);
  void SetMatrix(int id, const Matrix4x4f& value);
  void SetTexEnv(int id, TexEnv* texEnv);   // not owned
  void Clear();

  // The own value, or null.
  const float* FindFloat(int id) const;
  const Vector4f* FindVector(int id) const;
  const Matrix4x4f* FindMatrix(int id) const;
  TexEnv* FindTexEnv(int id) const;

  // With the fallbacks; source and value pointer are optional outputs (the pointer
  // is null where the value is a default).
  float GetFloat(int id, int* source = nullptr, const float** value = nullptr) const;
  Vector4f GetVector(int id, int* source = nullptr, const Vector4f** value = nullptr) const;
  Matrix4x4f GetMatrix(int id, int* source = nullptr, const Matrix4x4f** value = nullptr) const;
  TexEnv* GetTexEnv(int id, int* source = nullptr) const;

private:
  template<class T> struct Entry { int id; T value; };
  dynamic_array<Entry<float> > m_Floats;
  dynamic_array<Entry<Vector4f> > m_Vectors;
  dynamic_array<Entry<Matrix4x4f> > m_Matrices;
  dynamic_array<Entry<TexEnv*> > m_TexEnvs;
};

// The global shader properties (made on first use).
PropertySheet& GetGlobalProperties();
