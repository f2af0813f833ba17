/*
 * Keeps one generator shared by all callers, built with seed 0 and reseeded at start-up from the
 * clock in whole seconds.
 */
#include "Runtime/Scripting/ScriptingRandom.h"
#include <ctime>
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
constinit Rand s_ScriptingRandom(0);

bool SeedScriptingRandom()
{
  s_ScriptingRandom.SetSeed(static_cast<uint32_t>(std::time(nullptr)));
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ScriptingRandom, kRuntimeInitializeScriptRandom, SeedScriptingRandom, nullptr);
}

Rand& GetScriptingRandom()
{
  return s_ScriptingRandom;
}
