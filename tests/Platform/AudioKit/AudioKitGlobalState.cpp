// The sound kit's one global, watched by the tests' guard: the default back end
// a test installs (ScopedDefaultAudioBackend) is taken out again.
#include <cstdio>
#include "Platform/AudioKit/AudioOutput.h"
#include "Support/GlobalStateGuard.h"

namespace
{
std::string DefaultAudioBackend()
{
  char text[32];
  std::snprintf(text, sizeof(text), "%p", static_cast<void*>(AudioKit::GetDefaultAudioBackend()));
  return text;
}

GlobalStateCheckRegistration s_DefaultAudioBackendCheck("default audio back end", &DefaultAudioBackend);
}
