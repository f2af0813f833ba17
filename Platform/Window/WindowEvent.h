#pragma once
// One record of the window event queue: what a window back end reports about a
// window (activation, focus, paint, close, size) and the input it receives (keys,
// mouse, wheel, typed text, input-method composition). Back ends fill it in the
// terms the player shell consumes: Windows virtual-key codes and set-1 scancodes
// for keys, client-area pixels for the mouse, UTF-8 for text, whole wheel notches.
// Fields not listed for a type stay at their defaults. Plain value, any thread.

#include <cstdint>
#include <string>

enum class WindowEventType : uint8_t
{
  kNone = 0,
  // A window became the active one / stopped being it (sent before the focus change).
  kActivate,
  kDeactivate,
  // The keyboard focus arrived at / left the window.
  kFocusGained,
  kFocusLost,
  // The content must be drawn again (exposed, restored).
  kPaint,
  // The user asked to close the window (title-bar button, window manager, Alt+F4).
  kClose,
  // The client area has a new size: width, height.
  kResize,
  // The window moved: x, y of the client area on the virtual screen.
  kMove,
  kMinimize,
  kRestore,
  // The mouse pointer entered / left the client area.
  kMouseEnter,
  kMouseLeave,
  // key: virtualKey, scanCode, extended, repeat (down only), modifiers.
  kKeyDown,
  kKeyUp,
  // x, y (client pixels), deltaX, deltaY (device motion since the last move), buttons held.
  kMouseMove,
  // button, clickCount (2 for a double click), x, y.
  kMouseButtonDown,
  kMouseButtonUp,
  // wheelX, wheelY in notches (positive: away from the user / to the right), x, y.
  kMouseWheel,
  // text: typed characters as UTF-8 (one event may carry several).
  kText,
  // text: the composition string as UTF-8 (empty: the composition was cancelled),
  // imeCursor and imeSelectionLength in characters.
  kImeComposition,
  // text: the composition's committed result as UTF-8. It is typed text as well; no
  // kText event follows for it.
  kImeCommit,
  // The desktop's display mode or monitor layout changed.
  kDisplayChange,
  // Asked by the whole session (logout, a signal the back end turned into a message).
  kQuit,
  // Posted by the application itself to wake a waiting loop (PostEvent); no meaning.
  kWake,
  // The window was destroyed by someone else (another client of the display): it is
  // gone, and what the application does with it from here on is ignored.
  kDestroyed
};

enum WindowMouseButton
{
  kWindowMouseLeft = 0,
  kWindowMouseRight = 1,
  kWindowMouseMiddle = 2,
  kWindowMouseX1 = 3,
  kWindowMouseX2 = 4,
  kWindowMouseButtonCount = 5
};

// Modifier bits of key and mouse events: the state after the event.
enum WindowModifier : uint32_t
{
  kWindowModLeftShift = 1u << 0,
  kWindowModRightShift = 1u << 1,
  kWindowModLeftControl = 1u << 2,
  kWindowModRightControl = 1u << 3,
  kWindowModLeftAlt = 1u << 4,
  kWindowModRightAlt = 1u << 5,
  kWindowModLeftCommand = 1u << 6,
  kWindowModRightCommand = 1u << 7,
  kWindowModCapsLock = 1u << 8,
  kWindowModNumLock = 1u << 9,

  kWindowModShift = kWindowModLeftShift | kWindowModRightShift,
  kWindowModControl = kWindowModLeftControl | kWindowModRightControl,
  kWindowModAlt = kWindowModLeftAlt | kWindowModRightAlt,
  kWindowModCommand = kWindowModLeftCommand | kWindowModRightCommand
};

struct WindowEvent
{
  WindowEventType type = WindowEventType::kNone;
  uint32_t windowId = 0;        // 0: not about one window (display change, quit, wake)
  uint32_t timeMs = 0;          // back end's clock, for ordering only

  // kResize: client size. kMove: position.
  int32_t width = 0;
  int32_t height = 0;

  // Keys.
  int32_t virtualKey = 0;       // Windows virtual-key code (Platform/Window/VirtualKeys.h), 0 unknown
  int32_t scanCode = 0;         // set-1 make code without the E0 prefix, 0 unknown
  bool extended = false;        // the E0-prefixed key of a pair (right Ctrl/Alt, keypad Enter, arrows...)
  bool repeat = false;          // auto-repeat of a held key
  uint32_t modifiers = 0;       // WindowModifier bits

  // Mouse.
  int32_t x = 0;                // client-area pixels (kMove: window position)
  int32_t y = 0;
  int32_t deltaX = 0;           // device motion, not clipped by the screen edge
  int32_t deltaY = 0;
  int32_t button = -1;          // WindowMouseButton
  int32_t clickCount = 0;
  uint32_t buttons = 0;         // bit b: WindowMouseButton b is held
  float wheelX = 0.0f;
  float wheelY = 0.0f;

  // Text and composition.
  std::string text;
  int32_t imeCursor = 0;
  int32_t imeSelectionLength = 0;

  // Back to the defaults, keeping the text's storage (a poll refills one record).
  void Reset()
  {
    static_assert(sizeof(std::string) == 32 && sizeof(WindowEvent) == 72 + 32 + 8, "a new field must be reset here too");
    type = WindowEventType::kNone;
    windowId = timeMs = 0;
    width = height = virtualKey = scanCode = 0;
    extended = repeat = false;
    modifiers = 0;
    x = y = deltaX = deltaY = 0;
    button = -1;
    clickCount = 0;
    buttons = 0;
    wheelX = wheelY = 0.0f;
    text.clear();
    imeCursor = imeSelectionLength = 0;
  }
};

// Readable name of a type, for logs and test messages.
const char* WindowEventTypeName(WindowEventType type);
