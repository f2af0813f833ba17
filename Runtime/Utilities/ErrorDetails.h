#pragma once
// Text that joins the details of the fatal error dialog the shell shows when
// start-up fails.

#include "Runtime/Utilities/EngineString.h"

// Appends text as one line of the details.
void LogErrorDetail(const EngineString& text);
void LogErrorDetail(const char* text);
EngineString GetErrorDetails();
void ClearErrorDetails();
