#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(LevelGameManager, nullptr, nullptr)
