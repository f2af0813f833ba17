#pragma once
// The registry of internal calls lives with the runtime's loader; this name is kept
// for binding modules written before the move.
#include "Runtime/Mono/Binding/InternalCalls.h"
