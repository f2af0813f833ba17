#pragma once
// Prepares every pass of every loaded shader on the device before the game needs it:
// each pass is set up once per keyword combination its programs were written for and
// draws a degenerate triangle, so the device makes its programs now, not mid-frame.

// Restores the device matrices and the global keywords; logs the counts and the time.
void WarmupAllShaders();
