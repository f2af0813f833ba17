/*
 * Registers the EditorExtension class; its own members are defined inline in the header.
 */
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ENGINE_CLASS(EditorExtension, nullptr, nullptr)
