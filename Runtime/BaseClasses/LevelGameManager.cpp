/*
 * Registers LevelGameManager as an abstract class, with "GameManager" as its empty root's name.
 */
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(LevelGameManager, nullptr, nullptr)

IMPLEMENT_EMPTY_ROOT_SERIALIZE(LevelGameManager, "GameManager")
