#pragma once
// The generator behind the scripts' random numbers, seeded from the clock at start-up.

#include "Runtime/Math/Random/Rand.h"

Rand& GetScriptingRandom();
