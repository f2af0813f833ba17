#pragma once
// The network manager's level-gated diagnostics, for its member functions: errors
// at 0 and above, information at 1, tracing at 2.
#include "Runtime/Utilities/LogAssert.h"

#define NetworkLogError(text) do { if (m_DebugLevel >= 0) ErrorString(text); } while (0)
#define NetworkLogInfo(text) do { if (m_DebugLevel >= 1) LogString(text); } while (0)
#define NetworkLogFull(text) do { if (m_DebugLevel >= 2) LogString(text); } while (0)
