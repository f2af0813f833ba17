#pragma once
// One frame of the game, in a fixed order: present the last frame, wait for the
// target frame rate, advance time, integrate loading, the fixed steps, the script
// passes and the per-frame systems, render, and finish the frame. Called by the
// shell once per idle pass; main thread only.

// Always true. In batch mode no cursor tracking, no presenting and no camera
// rendering after the first frame; end-of-frame delayed calls still run.
bool PlayerLoop(bool batchMode);

// Incremented once at the end of every frame.
int GetPlayerFrameCount();
bool IsInsidePlayerLoop();

void PresentPreviousFrame(bool batchMode);
// The current device's frame operations; nothing while no device exists.
void BeginDeviceFrame();
void EndDeviceFrame();
void PresentDeviceFrame();
void UpdateCursorInsideWindow();

// The first-frame flag set again and the frame count zeroed; for tests.
void ResetPlayerLoopForTests();
