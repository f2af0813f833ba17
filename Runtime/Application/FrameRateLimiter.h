#pragma once
// Application.targetFrameRate and the wait at the start of each frame that holds
// the frame rate to it. Main thread only.

int GetTargetFrameRateSetting();
// Stored without checks; 0 or less means as fast as possible.
void SetTargetFrameRateSetting(int rate);

// The rate the limiter is given: the vertical-sync rate when the quality level
// asks for one, else the setting; always within 1..1000.
int GetTargetFrameRate();

// The clock the limiter reads and sleeps on; tests give it a simulated one.
struct FrameLimiterClock
{
  double (*now)();                 // seconds
  void (*sleep)(double seconds);
};
const FrameLimiterClock& GetDefaultFrameLimiterClock();

// Waits until 1/target - 0.0001 s have passed since lastFrameTime (sleep, then
// spin), and advances lastFrameTime by that much so frames keep an even cadence.
// A late frame, or a target of 0 or less, restarts the cadence from now.
void WaitForTargetFrameRate(double& lastFrameTime, int targetFrameRate, const FrameLimiterClock& clock = GetDefaultFrameLimiterClock());
// The limiter's own last frame time, used until a time manager keeps it.
double& GetFrameLimiterLastTime();
