#pragma once
// Values a shader pass gives as literals or as names of material properties.

#include "Runtime/Math/Vector4.h"

class PropertySheet;

struct ShaderFloatValue
{
  float value = 0.0f;
  int propertyID = -1;   // -1: the literal

  float Resolve(const PropertySheet* sheet) const;
  void SetLiteral(float literal) { value = literal; propertyID = -1; }
  void SetProperty(int id) { propertyID = id; }   // the literal stays
};

struct ShaderVectorValue
{
  ShaderFloatValue components[4];
  int propertyID = -1;   // whole-vector property; -1: per component

  Vector4f Resolve(const PropertySheet* sheet) const;
};
