#pragma once
// The input a window reports, one record per message, in the terms the input front and
// the GUI translator work with. The window layer's events are turned into these by the
// front (InputFront), so everything below it is tested without a window.
#include <cstdint>
#include <string_view>

class PlatformWindow;
typedef PlatformWindow* InputWindowHandle;   // the window input works for (may be null)

enum InputMessageKind
{
  kInputKeyDown, kInputKeyUp, kInputSysKeyDown, kInputSysKeyUp,
  kInputChar,             // one UTF-16 unit typed
  kInputMouseMove,        // x, y in client pixels from the top; buttonsHeld
  kInputMouseDown, kInputMouseUp, kInputMouseDoubleClick,   // button 0..4
  kInputMouseWheel, kInputMouseHorizontalWheel,             // wheelDelta, 120 a notch
  kInputRawMouse,         // relative motion and wheel steps of the raw mouse
  kInputCaptureChanged,
  kInputImeComposition,   // text: the composition so far (UTF-8), empty when it ended
  kInputImeCommit,        // text: the committed result (UTF-8)
  kInputOther
};

enum InputMouseButtonMask
{
  kInputLeftButtonHeld = 1, kInputRightButtonHeld = 2, kInputMiddleButtonHeld = 0x10
};

enum InputModifierKeys
{
  kInputShiftHeld = 1, kInputControlHeld = 2, kInputAltHeld = 4, kInputWindowsKeyHeld = 8, kInputCapsLockHeld = 0x20
};

struct InputMessage
{
  InputMessageKind kind = kInputOther;
  // Keys: the virtual key, whether the extended flag is set, key-up-before flag of a char.
  int virtualKey = 0;
  bool extended = false;
  bool repeat = false;
  char16_t character = 0;
  bool charTransition = false;   // a char message with the transition bit set
  // Mouse.
  int x = 0, y = 0;
  int button = 0;                // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  int buttonsHeld = 0;           // InputMouseButtonMask
  int wheelDelta = 0;
  // Raw mouse: relative counts (absolute records carry no motion) and the wheel.
  bool rawAbsolute = false;
  int rawX = 0, rawY = 0;
  bool rawHasWheel = false;
  int rawWheel = 0;
  // Composition and commit: the text of the window event the message was made from.
  std::string_view text;
  // Modifier keys held when the message was made (InputModifierKeys).
  int modifiers = 0;
};
