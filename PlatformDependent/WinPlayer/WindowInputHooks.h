#pragma once
// How the main window and the screen reach the input back end (keyboard, mouse,
// text, composition, GUI events): the player installs one const table when input
// starts and null when it stops. An entry left null does nothing, and so does an
// empty slot: the window then works without input. Main thread only.

class PlatformWindow;
struct WindowEvent;

struct WindowInputHooks
{
  // Every event of the player window once the player runs; true: handled, nothing
  // else sees it.
  bool (*processEvent)(PlatformWindow& window, const WindowEvent& event) = nullptr;
  // Makes an immediate-mode GUI event of it where it is one.
  void (*sendEventToGUI)(PlatformWindow& window, const WindowEvent& event) = nullptr;
  // Text and composition events; true when it took the event.
  bool (*processImeEvent)(PlatformWindow& window, const WindowEvent& event) = nullptr;
  // Focus gained (true) or lost (false); losing it releases every key and button.
  void (*setActive)(bool active) = nullptr;
  // The window went full screen or back.
  void (*setFullscreen)(bool fullscreen, PlatformWindow* window) = nullptr;
  // Once per frame before the player loop.
  void (*poll)() = nullptr;
};

// The installer keeps the table alive while installed; returns the one installed
// before, so a test can put it back.
const WindowInputHooks* SetWindowInputHooks(const WindowInputHooks* hooks);
// The installed table, or one of null entries.
const WindowInputHooks& GetWindowInputHooks();
