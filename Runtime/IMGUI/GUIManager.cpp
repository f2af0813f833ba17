#include "Runtime/IMGUI/GUIManager.h"
#include <memory>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
  std::unique_ptr<GUIManager> s_GUIManager;   // made and destroyed by the engine's sequence

  // The frame's hand-over of queued events: no GUI behaviours take them yet, so they are
  // dropped here rather than kept from frame to frame.
  void DispatchQueuedEvents()
  {
    if (s_GUIManager)
      s_GUIManager->ClearQueuedEvents();
  }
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
  out.clear();
  out.insert(out.end(), m_Queue.begin(), m_Queue.end());
  m_Queue.clear();   // keeps its room for the next frame
}

void InitGUIManager()
{
  s_GUIManager = std::make_unique<GUIManager>();
  SetPlayerLoopStep(kStepGUIDispatchQueuedEvents, DispatchQueuedEvents);
}

void CleanupGUIManager()
{
  if (GetPlayerLoopHooks().steps[kStepGUIDispatchQueuedEvents] == DispatchQueuedEvents)
    SetPlayerLoopStep(kStepGUIDispatchQueuedEvents, nullptr);
  s_GUIManager.reset();
}

GUIManager* GetGUIManagerPtr()
{
  return s_GUIManager.get();
}
