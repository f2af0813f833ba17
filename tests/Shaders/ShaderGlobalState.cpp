// The shader runtime's fog mode, watched by the tests' guard: a test whose render
// settings switch fog on switches it off again (or puts the old mode back).
#include <string>
#include "Runtime/Shaders/Pass.h"
#include "Support/GlobalStateGuard.h"

namespace
{
std::string AppliedFogMode()
{
  return std::to_string(GetAppliedFogMode());
}

GlobalStateCheckRegistration s_AppliedFogModeCheck("applied fog mode", &AppliedFogMode);
}
