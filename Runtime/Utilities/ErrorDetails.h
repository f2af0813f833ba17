#pragma once
// Lines collected for the fatal-error dialog of the start-up ("Failed to load
// mono" and friends): each failure on the way appends its own line.
#include "Runtime/Utilities/EngineString.h"

void LogErrorDetail(const char* text);
// The collected lines, each ended by a line feed.
EngineString GetErrorDetails();
void ClearErrorDetails();
