#pragma once
// The player's main window and the loop that drives the game. The window procedure
// turns the window back end's events into activation, focus, pause, quit and the
// full-screen toggle (Alt+Enter) and hands everything to input; the message loop
// runs one frame whenever no event waits and frames are wanted, and sleeps in the
// back end's wait while the window is inactive and the game does not run in the
// background. Main thread only.

struct WindowEvent;
class PlatformWindow;
class WindowBackend;

// Makes the window hidden at 320x240 with the title, attaches it to the screen
// manager (when it is the player's) and keeps the screen saver off. A failure is fatal
// ("Failed to create window").
void CreateMainWindow(WindowBackend& backend, const char* titleUtf8);
// Destroys the window when it still exists (no events are sent).
void DestroyMainWindow();

// Handles one event of the window; the result is 0 or what input answered.
int MainWindowProc(PlatformWindow& window, const WindowEvent& event);

// Until the quit message; returns its code (0).
int RunMessageLoop(WindowBackend& backend);
// How long the inactive loop waits for an event before it looks for close signals
// and later instances again.
constexpr int kInactiveLoopWaitMs = 250;

// One idle step: the game's quit request, the pause, input, then at most one frame.
void RunPlayerFrame();

