#pragma once
// The GUI's side of input: events handed over by the shell, kept in order until the
// frame dispatches them to the GUI behaviours. Main thread only; exists between
// InitGUIManager and CleanupGUIManager.
#include <vector>
#include "Runtime/IMGUI/InputEvent.h"

class GUIManager
{
public:
  // Moves become the current event without being queued; ignored events are dropped;
  // presses and releases keep the pressed-button mask; the rest are queued in order.
  void QueueInputEvent(const InputEvent& event);

  const std::vector<InputEvent>& GetQueuedEvents() const { return m_Queue; }
  void TakeQueuedEvents(std::vector<InputEvent>& out);
  void ClearQueuedEvents() { m_Queue.clear(); }
  const InputEvent& GetCurrentEvent() const { return m_Current; }
  int GetPressedButtons() const { return m_PressedButtons; }
  double GetLastInputTime() const { return m_LastInputTime; }

private:
  std::vector<InputEvent> m_Queue;
  InputEvent m_Current;
  int m_PressedButtons = 0;
  double m_LastInputTime = 0;
};

// Also installs the frame's GUI event step, which CleanupGUIManager removes again.
void InitGUIManager();
void CleanupGUIManager();
// Null outside InitGUIManager..CleanupGUIManager.
GUIManager* GetGUIManagerPtr();
