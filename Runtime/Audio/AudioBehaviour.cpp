/*
 * Registers the abstract audio component base with the engine's class system.
 */
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(AudioBehaviour, nullptr, nullptr)
