#pragma once
// Whether the player window's events, focus, full-screen switches and the frame's poll
// go to input (PlatformDependent/Win/Input): from the start of input on the window to
// its stop. Before and after, and in tests that start none, the window works without
// input. Main thread only.

class PlatformWindow;

// Input started on the window, or moved to it when the configuration dialog started it;
// the back end starts inactive and wakes at the window's first focus.
void StartMainWindowInput(PlatformWindow* window);
// No more window input; input is shut down.
void StopMainWindowInput();
bool IsMainWindowInputStarted();
