/*
 * Resolves a pass's values when they are needed, reading named properties from the given sheet, or
 * from the global properties when the sheet is null.
 */
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/PropertySheet.h"

float ShaderFloatValue::Resolve(const PropertySheet* sheet) const
{
  if (propertyID == -1)
    return value;
  return sheet != nullptr ? sheet->GetFloat(propertyID) : GetGlobalProperties().GetFloat(propertyID);
}

Vector4f ShaderVectorValue::Resolve(const PropertySheet* sheet) const
{
  // A whole-vector property wins; the four components are then not read.
  if (propertyID != -1)
    return sheet != nullptr ? sheet->GetVector(propertyID) : GetGlobalProperties().GetVector(propertyID);
  return Vector4f(components[0].Resolve(sheet), components[1].Resolve(sheet), components[2].Resolve(sheet), components[3].Resolve(sheet));
}
