#pragma once
// The GUI's native heart: input events handed over by the shell wait in a queue until
// the frame dispatches them, and a repaint follows the cameras; each goes to every GUI
// behaviour's OnGUI in GUI depth order, with the in-game windows in their slot. The
// scripting host installs a GUIDispatchHost that reaches the behaviours and the
// managed GUI library. Main thread only; exists between InitGUIManager and
// CleanupGUIManager.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>
#include "Runtime/IMGUI/InputEvent.h"

// Everything the dispatcher needs from the scripts' side, by instance ID.
class GUIDispatchHost
{
public:
  virtual ~GUIDispatchHost() = default;
  // The behaviour of a pending authorisation dialog, or 0; while set it alone gets events.
  virtual int GetAuthorizationDialog() { return 0; }
  virtual bool IsCursorLocked() { return false; }
  virtual bool IsAlive(int instanceID) = 0;
  virtual bool UsesGUILayout(int instanceID) = 0;
  // Runs the behaviour's OnGUI on the event; true when a control used it.
  virtual bool ProcessGUIEvent(int instanceID, InputEvent& event, bool beginLayout, bool endLayout, bool doWindows, int skinMode) = 0;
  // The in-game windows' pass; true when they used the event.
  virtual bool DoWindows(const InputEvent& event) = 0;
  virtual void BeginTabControlSearch() {}
  virtual void EndTabControlSearch(int /*direction*/) {}
  virtual void SetKeyboardControl(int /*controlID*/) {}
  virtual void SetTextFieldInput(bool /*on*/) {}
};

class GUIManager
{
public:
  // Moves become the current event without being queued; ignored events are dropped;
  // presses and releases keep the pressed-button mask; the rest are queued in order.
  // Inline: the input front queues every mouse move and key through it.
  __attribute__((always_inline)) void QueueInputEvent(const InputEvent& event)
  {
    switch (event.type)
    {
      case InputEvent::kIgnore:
        return;
      case InputEvent::kMouseMove:
        CopyInputEvent(m_Current, event);
        return;
      case InputEvent::kMouseDown:
        if (event.button >= 0 && event.button < 31)
          m_PressedButtons |= 1 << event.button;
        m_InputTimePending = true;
        break;
      case InputEvent::kMouseUp:
        if (event.button >= 0 && event.button < 31)
          m_PressedButtons &= ~(1 << event.button);
        m_InputTimePending = true;
        break;
      case InputEvent::kKeyDown:
        m_InputTimePending = true;
        break;
      default:
        break;
    }
    CopyInputEvent(m_Current, event);
    CopyInputEvent(m_Queue.emplace_back(), event);
  }

  // Delivers the queue, oldest first, including events queued while it runs.
  void SendQueuedEvents();
  // The current event as a repaint, after the cameras.
  void SendRepaintEvent();
  void DoGUIEvent(InputEvent& event, bool isInputEvent);

  void SetHost(GUIDispatchHost* host) { m_Host = host; }
  GUIDispatchHost* GetHost() const { return m_Host; }

  // Behaviours with an OnGUI, in the order they joined; removal is safe during dispatch.
  void AddGUIScript(int instanceID);
  void RemoveGUIScript(int instanceID);
  const std::vector<int>& GetGUIScripts() const { return m_Behaviours; }

  // The events not yet delivered, oldest first.
  std::span<const InputEvent> GetQueuedEvents() const { return std::span<const InputEvent>(m_Queue).subspan(m_QueueNext); }
  void ClearQueuedEvents()
  {
    m_Queue.clear();
    m_QueueNext = 0;
  }
  const InputEvent& GetCurrentEvent() const { return m_Current; }
  int GetPressedButtons() const { return m_PressedButtons; }
  double GetLastInputTime() const
  {
    StampInputTime();
    return m_LastInputTime;
  }
  // Clicks and key presses queued since the last stamp are stamped when first asked
  // for or here, whichever comes first: one clock read for a burst of events instead
  // of one each. The input front calls it as it polls, after the frame's input drain.
  void StampInputTime() const
  {
    if (m_InputTimePending)
      ReadInputTime();
  }

  // The managed GUI library's setters and queries.
  void SetDepth(int depth) { m_Depth = depth; }
  int GetDepth() const { return m_Depth; }
  void SetHasKeyboardControl(bool) { m_HasKeyboardControl = true; }
  void SetKeyboardDirection(int direction) { m_KeyboardDirection = direction; }
  int GetKeyboardDirection() const { return m_KeyboardDirection; }
  void SetDidGUIWindowsEatLastEvent(bool ate) { m_DidWindowsEatLastEvent = ate; }
  bool GetDidGUIWindowsEatLastEvent() const { return m_DidWindowsEatLastEvent; }
  bool GetMouseUsed() const { return m_MouseUsed; }
  // Only the repaint pass may change it; input events accumulate into it.
  void SetMouseUsed(bool used)
  {
    if (m_RepaintRunning)
      m_MouseUsed = used;
  }
  void SetKeyboardScriptInstanceID(int instanceID) { m_KeyboardFocus = instanceID; }
  int GetKeyboardScriptInstanceID() const { return m_KeyboardFocus; }
  bool CurrentScriptHasKeyboardFocus() const;
  bool AnyTouchesOnScreen() const { return m_PressedButtons != 0; }
  int GetCurrentBehaviour() const { return m_CurrentBehaviour; }

  struct SortedEntry
  {
    int depth;
    int instanceID;
    bool hasKeyboardControl;
  };
  const std::vector<SortedEntry>& GetSortedEntries() const { return m_Sorted; }

private:
  bool DoWindows(const InputEvent& event);
  void ReadInputTime() const;

  GUIDispatchHost* m_Host = nullptr;
  std::vector<int> m_Behaviours;
  std::vector<int>* m_Walking = nullptr;   // the not yet handled rest of a running walk
  // Delivered from m_QueueNext on; a vector, so a steady stream allocates nothing.
  std::vector<InputEvent> m_Queue;
  size_t m_QueueNext = 0;
  InputEvent m_Current;
  int m_PressedButtons = 0;
  mutable double m_LastInputTime = 0;
  mutable bool m_InputTimePending = false;
  int m_Depth = 1;
  bool m_MouseUsed = false;
  bool m_DidWindowsEatLastEvent = false;
  bool m_RepaintRunning = false;
  bool m_HasKeyboardControl = false;
  int m_KeyboardDirection = 0;
  int m_KeyboardFocus = 0;
  int m_CurrentBehaviour = 0;
  std::vector<SortedEntry> m_Sorted;
  std::vector<int> m_Participants;
};

// Also installs the frame's GUI event and repaint steps, which CleanupGUIManager
// removes again.
void InitGUIManager();
void CleanupGUIManager();
// Null outside InitGUIManager..CleanupGUIManager. Inline: input asks on every event.
extern std::unique_ptr<GUIManager> g_GUIManager;
inline GUIManager* GetGUIManagerPtr() { return g_GUIManager.get(); }
