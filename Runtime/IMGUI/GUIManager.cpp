#include "Runtime/IMGUI/GUIManager.h"
#include <memory>
#include "Runtime/Utilities/TimerStart.h"

namespace
{
  std::unique_ptr<GUIManager> s_GUIManager;   // made and destroyed by the engine's sequence
}

void GUIManager::QueueInputEvent(const InputEvent& event)
{
  switch (event.type)
  {
    case InputEvent::kIgnore:
      return;
    case InputEvent::kMouseMove:
      m_Current = event;
      return;
    case InputEvent::kMouseDown:
      if (event.button >= 0 && event.button < 31)
        m_PressedButtons |= 1 << event.button;
      m_LastInputTime = GetSecondsSinceTimerStart();
      break;
    case InputEvent::kMouseUp:
      if (event.button >= 0 && event.button < 31)
        m_PressedButtons &= ~(1 << event.button);
      m_LastInputTime = GetSecondsSinceTimerStart();
      break;
    case InputEvent::kKeyDown:
      m_LastInputTime = GetSecondsSinceTimerStart();
      break;
    default:
      break;
  }
  m_Current = event;
  m_Queue.push_back(event);
}

void GUIManager::TakeQueuedEvents(std::vector<InputEvent>& out)
{
  out.swap(m_Queue);
  m_Queue.clear();
}

void InitGUIManager()
{
  s_GUIManager = std::make_unique<GUIManager>();
}

void CleanupGUIManager()
{
  s_GUIManager.reset();
}

GUIManager* GetGUIManagerPtr()
{
  return s_GUIManager.get();
}
