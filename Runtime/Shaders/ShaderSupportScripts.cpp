/*
 * Registers CGProgram as an engine class and defines its destructor.
 */
#include "Runtime/Shaders/ShaderSupportScripts.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ENGINE_CLASS(CGProgram, nullptr, nullptr)

CGProgram::~CGProgram() {}
