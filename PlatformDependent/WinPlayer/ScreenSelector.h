#pragma once
// The configuration dialog the player may show before its window: a banner, a
// "Graphics" page (resolution, "Windowed", quality) and an "Input" page listing the
// input axes' bindings for rebinding. "Play!" writes the screen preferences that
// start-up then applies; each rebinding writes its own preferences at once. The
// PlayerSettings' displayResolutionDialog decides whether it shows: 1 always, 2 only
// while Shift, Ctrl or Alt is held, anything else never. Main thread only.

#include "Runtime/Utilities/EngineString.h"

class DialogToolkit;

struct ScreenSelectorSetup
{
  DialogToolkit* toolkit = nullptr;   // null: no dialog can be drawn
  EngineString dataFolder;            // where "ScreenSelector.bmp" is looked for
  // Started before the dialog opens so that joysticks can be captured, polled once per
  // turn while a binding waits; either may be null.
  void (*startInput)() = nullptr;
  void (*pollInput)() = nullptr;
  // Asked while the dialog waits: true (a close request to the process) is Quit.
  bool (*closeRequested)() = nullptr;
};

// Whether the settings ask for the dialog now (toolkit null: only whether they could).
bool ShouldShowScreenSelector(DialogToolkit* toolkit);

// False only when the dialog was shown and the user quit it (Quit, Escape, the close
// box). Not shown: the player settings' default resolution and full-screen flag and
// the current quality level overwrite the stored screen preferences. Wanted but no
// toolkit to draw it: the stored preferences stay as they are.
bool RunScreenSelector(const ScreenSelectorSetup& setup);

// The text of one resolution entry: "<w> x <h>", with " (rotated)" for portrait.
EngineString FormatResolutionEntry(int width, int height);
