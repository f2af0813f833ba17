#pragma once
// Process-wide state of the player shell. Written on the main thread only; start-up,
// the message loop and the batch-mode window read the same values.

class PlatformWindow;
class SingleInstance;

extern bool gBatchMode;          // "-batchmode": no display, null device, no camera rendering
extern int gAdapterIndex;        // "-adapter N"
extern bool gPopupWindow;        // "-popupwindow"
extern SingleInstance* gSingleInstance;   // made with "-single-instance"; never freed
extern bool gAppActive;          // the player window is the active one
extern bool gQuitPending;        // the run is ending; no more frames run
extern bool gQuitAccepted;       // a quit went through: the player's main shuts the engine down after the loop
extern bool gPlayerRunning;      // start-up finished; frames may run
extern bool gGraphicsShutDown;   // the graphics device is gone
extern bool gMainWindowClosing;   // a graphics context is being made on the window: no frames run
extern PlatformWindow* gMainWindow;   // the player window while it exists (owned by MainWindow)

// Puts every flag back to its start-up value (tests).
void ResetShellStateForTesting();
