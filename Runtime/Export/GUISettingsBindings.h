#pragma once
// Flashes per second for a caret blink time in milliseconds; 0 for a blink time of 0
// or less (a caret that does not blink), never infinity.
float GUICursorFlashSpeedForBlinkTime(int blinkMilliseconds);
