#pragma once
// One event of the immediate-mode GUI: mouse, key and wheel input with position,
// buttons, modifiers and key information. (Named apart from the thread Event.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/EngineString.h"

struct InputEvent
{
  enum Type
  {
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8,
    kIgnore = 11,
    kUsed = 12
  };
  enum Modifiers
  {
    kShift = 1,
    kControl = 2,
    kAlt = 4,
    kCommand = 8,
    kCapsLock = 0x20,
    kFunctionKey = 0x40
  };

  int type = kIgnore;
  Vector2f mousePosition = Vector2f(0, 0);
  Vector2f delta = Vector2f(0, 0);
  int button = 0;
  int modifiers = 0;
  float pressure = 0;
  int clickCount = 0;
  char16_t character = 0;
  std::uint16_t keyCode = 0;
  EngineString commandName;
};

// As to = from, but an empty command name is not assigned over an empty one: moves and
// key events carry none, and the string assignment was most of a copy.
__attribute__((always_inline)) inline void CopyInputEvent(InputEvent& to, const InputEvent& from)
{
  if (from.commandName.empty() && to.commandName.empty())
  {
    // The plain fields lie before the name: one block copy.
    static_assert(sizeof(InputEvent) == 40 + sizeof(EngineString), "a new InputEvent field must be copied here too");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(InputEvent, commandName) == 40);
#pragma GCC diagnostic pop
    static_assert(std::is_trivially_copyable_v<Vector2f>);
    std::memcpy(static_cast<void*>(&to), &from, 40);
  }
  else
    to = from;
}
