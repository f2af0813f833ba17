// Script access to the text cursor's flash speed (ZentuEngine.GUISettings).
#include "Runtime/Export/GUISettingsBindings.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // This player reads no system caret blink time: it blinks every 500 ms.
  int GetCaretBlinkTime() { return 500; }

  float FlashSpeedFor(int blinkMilliseconds) { return blinkMilliseconds > 0 ? 1000.0f / float(blinkMilliseconds) : 0.0f; }

  float GetCursorFlashSpeed() { return FlashSpeedFor(GetCaretBlinkTime()); }
}

float GUICursorFlashSpeedForBlinkTime(int blinkMilliseconds) { return FlashSpeedFor(blinkMilliseconds); }

REGISTER_INTERNAL_CALL("ZentuEngine.GUISettings::Internal_GetCursorFlashSpeed", &GetCursorFlashSpeed);
