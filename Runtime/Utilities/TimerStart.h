#pragma once
// Seconds since the first call, from the performance counter (frame budgets and stall times).

double GetSecondsSinceTimerStart();
