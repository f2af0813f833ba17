// Script access to baked light probes (ZentuEngine.LightProbes): the blend at a point,
// the positions and coefficients (27 floats per probe) and the counts.
#include <cstring>
#include <vector>
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Used by all the calls below; the raising resolver spares them a null test.
  LightProbes& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<LightProbes>(self); }

  // Fills the script's own array with the blended coefficients, so nothing is allocated or
  // returned.
  void GetInterpolatedLightProbe(MonoObject* self, const Vector3f* position, MonoObject* renderer, MonoArray* coefficients)
  {
    // The probe code writes through a bare float pointer, so the length must be exactly 27. A null
    // array counts as length 0 and raises here too.
    if (GetMonoArrayLengthOrZero(coefficients) != kLightProbeCoefficientCount)
      RaiseArgumentException("Coefficients array must have 9*3 elements");
    LightProbes& probes = Self(self);
    // The call also hands back a cell, weights and t, which scripts don't get. The cell starts at
    // -1 on every call, so nothing carries over from an earlier query.
    int cell = -1;
    Vector4f weights;
    float t = 0;
    probes.GetInterpolatedLightProbe(*position, ResolveScriptObject<Renderer>(renderer), GetMonoArrayElements<float>(coefficients), cell,
                                     weights, t);
  }

  MonoArray* GetPositions(MonoObject* self)
  {
    const std::vector<Vector3f>& positions = Self(self).GetPositions();
    // The script gets its own copy of the positions.
    return CreateMonoVector3Array(positions.empty() ? nullptr : positions.data(), positions.size(), GetCommonScriptingClasses().vector3);
  }

  // Flattens the probes into one float array, with probe i starting at 27 * i: two probes give 54
  // floats, the second starting at index 27.
  MonoArray* GetCoefficients(MonoObject* self)
  {
    const std::vector<float> values = Self(self).GetCoefficientFloats();
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().floatSingle, values.size());
    if (array != nullptr && !values.empty())
      std::memcpy(GetMonoArrayElements<float>(array), values.data(), values.size() * sizeof(float));
    return array;
  }

  // Overwrites the coefficients but cannot change the number of probes: with 3 probes the array
  // must hold 81 floats.
  void SetCoefficients(MonoObject* self, MonoArray* values)
  {
    LightProbes& probes = Self(self);
    const int count = GetMonoArrayLengthOrZero(values);
    if (count != probes.GetProbeCount() * kLightProbeCoefficientCount)
      RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    // Reached with a count of 0 only when there are no probes; null and empty arrays then pass
    // alike.
    probes.SetBakedCoefficients(count != 0 ? GetMonoArrayElements<float>(values) : nullptr, count);
  }

  int GetCount(MonoObject* self) { return Self(self).GetProbeCount(); }
  int GetCellCount(MonoObject* self) { return Self(self).GetCellCount(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe", &GetInterpolatedLightProbe);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::get_positions", &GetPositions);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::get_coefficients", &GetCoefficients);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::set_coefficients", &SetCoefficients);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::get_count", &GetCount);
REGISTER_INTERNAL_CALL("ZentuEngine.LightProbes::get_cellCount", &GetCellCount);
