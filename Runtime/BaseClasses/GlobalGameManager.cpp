#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(GlobalGameManager, nullptr, nullptr)
