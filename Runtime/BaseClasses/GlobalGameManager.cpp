/*
 * Registers GlobalGameManager as an abstract class and implements its field-less transfers with an
 * empty root.
 */
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(GlobalGameManager, nullptr, nullptr)

IMPLEMENT_EMPTY_ROOT_SERIALIZE(GlobalGameManager, "GlobalGameManager")
