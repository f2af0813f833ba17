#pragma once
// The network manager's level-gated diagnostics, for its member functions: errors
// at 0 and above, information at 1, tracing at 2. Errors a remote peer's packet
// causes are bounded per sender (NetworkLogLimiter).
#include "Runtime/Utilities/LogAssert.h"

#define NetworkLogError(text) \
  do { if (m_DebugLevel >= 0) { const auto& networkLogText = (text); if (AllowPeerLog(LogMessageText(networkLogText))) ErrorString(networkLogText); } } while (0)
#define NetworkLogInfo(text) do { if (m_DebugLevel >= 1) LogString(text); } while (0)
#define NetworkLogFull(text) do { if (m_DebugLevel >= 2) LogString(text); } while (0)
