#pragma once
// The instance fields of the script class AnimationEvent: the native record, and who
// owns it (1: the script made it and owns it; 0: the engine lent a clip's record for
// one event call).

#include <cstdint>
#include "Runtime/Mono/Binding/MonoTypes.h"

struct AnimationEvent;

struct ScriptAnimationEventFields
{
  AnimationEvent* record;
  std::int32_t source;
};

inline ScriptAnimationEventFields& GetScriptAnimationEventFields(MonoObject* object)
{
  return *static_cast<ScriptAnimationEventFields*>(BoxedValueAddress(object));
}
