#pragma once
// The state of the running application besides game time: pause, running in the
// background, focus and quit messages, and the colour space in effect. Driven by
// the shell's window procedure and idle step, and by the Application bindings.
// Main thread only.

enum PlayerPauseState
{
  kPlayerRunning = 0,
  kPlayerPauseRequested = 1,
  kPlayerPaused = 2
};

int GetPlayerPauseState();
// Ignored when unchanged, when a request (1) arrives while paused, or before the
// build settings exist. Entering 0 or 2 sends OnApplicationPause.
void SetPauseState(int state);

bool GetRunInBackground();
// Switching it on while paused resumes at once.
void SetRunInBackground(bool run);

// OnApplicationFocus, only for game data newer than "2.6.1f3" (decided on the first call).
void SendApplicationFocus(bool focused);
void SendStartupPauseAndFocus();

// Application.Quit and Application.CancelQuit act on this flag.
bool GetShouldQuit();
void SetShouldQuit(bool quit);

// OnApplicationQuit; false when a script cancelled (never when forced).
bool SendApplicationQuit(bool forceQuit);
// Decides only: true when the quit goes through (the scripts heard OnApplicationQuit
// and none cancelled, or it was forced). The player's main shuts the engine down once
// its loop has returned.
bool RequestQuit(bool forceQuit);

// Queued input dropped and all input released (the shell's, else the input manager's).
void ResetAllInput();

// Applies the stored screen preferences; false when the resolution could not be set.
bool ApplyScreenPrefs();


// Back to the start-up values (pause, flags decided once, colour space); for tests.
void ResetApplicationStateForTests();
