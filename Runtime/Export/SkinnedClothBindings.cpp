// Script access to skinned cloth (ZentuEngine.SkinnedCloth).
#include <cstring>
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Path and number are fixed data handed to the log, not a position in this file, so moving code
  // here does not call for changing them.
  constexpr LogSite kCountSite = {"Runtime/ExportGenerated/StandalonePlayer/NewDynamics", 1380};

  // Raises for a missing cloth, so the calls below never work on a null reference.
  SkinnedCloth& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<SkinnedCloth>(self); }

  // Scripts get a copy: changing its elements does nothing to the cloth until the array is passed
  // to SetCoefficients.
  MonoArray* GetCoefficients(MonoObject* self)
  {
    const std::vector<ClothConstrainCoefficients>& c = Self(self).GetCoefficients();
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager or the class there is no element type to build with, and the result is
    // null, unlike a cloth with no coefficients, which gives an empty array.
    MonoClass* klass = manager != nullptr ? manager->GetEngineMonoClass("ClothSkinningCoefficient") : nullptr;
    if (klass == nullptr)
      return nullptr;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, c.size());
    // A raw copy, so the managed struct must have the size and field order of
    // ClothConstrainCoefficients. An empty vector is skipped, as its data() may be null.
    if (array != nullptr && !c.empty())
      std::memcpy(GetMonoArrayElements<uint8_t>(array), c.data(), c.size() * sizeof(ClothConstrainCoefficients));
    return array;
  }

  void SetCoefficients(MonoObject* self, MonoArray* coefficients)
  {
    SkinnedCloth& cloth = Self(self);
    // A null array counts as length 0 and so passes only for a cloth with no coefficients. With
    // 100 expected, an array of 99 is logged and the cloth keeps its old values.
    if (size_t(GetMonoArrayLengthOrZero(coefficients)) != cloth.GetCoefficients().size())
    {
      ENGINE_LOG_AT(kCountSite, "Number of coefficients must match number of vertices!", kLogModeError, 0);
      return;
    }
    // No count goes along with the pointer, which is why the lengths had to be equal above.
    cloth.SetCoefficients(coefficients != nullptr ? GetMonoArrayElements<ClothConstrainCoefficients>(coefficients) : nullptr);
  }

  float GetWorldVelocityScale(MonoObject* self) { return Self(self).GetWorldVelocityScale(); }
  void SetWorldVelocityScale(MonoObject* self, float v) { Self(self).SetWorldVelocityScale(v); }
  float GetWorldAccelerationScale(MonoObject* self) { return Self(self).GetWorldAccelerationScale(); }
  void SetWorldAccelerationScale(MonoObject* self, float v) { Self(self).SetWorldAccelerationScale(v); }
  void SetEnabledFading(MonoObject* self, bool enabled, float interpolationTime) { Self(self).SetEnabledFading(enabled, interpolationTime); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::get_coefficients", &GetCoefficients);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::set_coefficients", &SetCoefficients);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::get_worldVelocityScale", &GetWorldVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::set_worldVelocityScale", &SetWorldVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::get_worldAccelerationScale", &GetWorldAccelerationScale);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::set_worldAccelerationScale", &SetWorldAccelerationScale);
REGISTER_INTERNAL_CALL("ZentuEngine.SkinnedCloth::SetEnabledFading", &SetEnabledFading);
