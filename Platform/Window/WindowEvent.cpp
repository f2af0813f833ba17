/*
 * Gives each window event type a fixed lower-case name for logs and test messages through one
 * switch that returns string literals, so the result needs no freeing and stays valid for the
 * whole run.
 */
#include "Platform/Window/WindowEvent.h"

const char* WindowEventTypeName(WindowEventType type)
{
  // The switch has no default case, which lets a compiler that checks enum switches warn when a
  // new type lacks its name here.
  switch (type)
  {
  case WindowEventType::kNone: return "none";
  case WindowEventType::kActivate: return "activate";
  case WindowEventType::kDeactivate: return "deactivate";
  case WindowEventType::kFocusGained: return "focus gained";
  case WindowEventType::kFocusLost: return "focus lost";
  case WindowEventType::kPaint: return "paint";
  case WindowEventType::kClose: return "close";
  case WindowEventType::kResize: return "resize";
  case WindowEventType::kMove: return "move";
  case WindowEventType::kMinimize: return "minimize";
  case WindowEventType::kRestore: return "restore";
  case WindowEventType::kMouseEnter: return "mouse enter";
  case WindowEventType::kMouseLeave: return "mouse leave";
  case WindowEventType::kKeyDown: return "key down";
  case WindowEventType::kKeyUp: return "key up";
  case WindowEventType::kMouseMove: return "mouse move";
  case WindowEventType::kMouseButtonDown: return "mouse button down";
  case WindowEventType::kMouseButtonUp: return "mouse button up";
  case WindowEventType::kMouseWheel: return "mouse wheel";
  case WindowEventType::kText: return "text";
  case WindowEventType::kImeComposition: return "ime composition";
  case WindowEventType::kImeCommit: return "ime commit";
  case WindowEventType::kDisplayChange: return "display change";
  case WindowEventType::kQuit: return "quit";
  case WindowEventType::kWake: return "wake";
  case WindowEventType::kDestroyed: return "destroyed";
  }
  // Reached only by a value outside the enumerators, such as a number cast to the type; callers
  // therefore get a printable string, not null.
  return "unknown";
}
