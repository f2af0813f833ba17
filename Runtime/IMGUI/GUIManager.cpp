#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include <algorithm>
#include <memory>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Utilities/TimerStart.h"

std::unique_ptr<GUIManager> g_GUIManager;   // made and destroyed by the engine's sequence

namespace
{

  void SendQueuedEventsStep()
  {
    if (g_GUIManager)
      g_GUIManager->SendQueuedEvents();
  }

  void SendRepaintEventStep()
  {
    if (g_GUIManager)
      g_GUIManager->SendRepaintEvent();
  }

  constexpr char16_t kTabCharacter = 9;
  constexpr char16_t kBackTabCharacter = 25;
}

void GUIManager::ReadInputTime() const
{
  m_LastInputTime = GetSecondsSinceTimerStart();
  m_InputTimePending = false;
}

void GUIManager::SendQueuedEvents()
{
  // The front is dispatched from a copy: an OnGUI that queues input grows the queue
  // while its event is still being handed round.
  InputEvent event;
  while (m_QueueNext < m_Queue.size())
  {
    if (m_Host == nullptr)
    {
      // Nothing receives it: no script can queue more meanwhile.
      m_MouseUsed = false;
      ++m_QueueNext;
      continue;
    }
    CopyInputEvent(event, m_Queue[m_QueueNext]);
    DoGUIEvent(event, true);
    if (m_QueueNext < m_Queue.size())
      ++m_QueueNext;
  }
  // Taken: the storage stays for the next frame's events.
  m_Queue.clear();
  m_QueueNext = 0;
}

void GUIManager::SendRepaintEvent()
{
  if (m_Host != nullptr)
    m_Host->SetTextFieldInput(false);
  InputEvent repaint = m_Current;
  repaint.type = InputEvent::kRepaint;
  DoGUIEvent(repaint, false);
}

void GUIManager::AddGUIScript(int instanceID)
{
  if (std::find(m_Behaviours.begin(), m_Behaviours.end(), instanceID) == m_Behaviours.end())
    m_Behaviours.push_back(instanceID);
}

void GUIManager::RemoveGUIScript(int instanceID)
{
  m_Behaviours.erase(std::remove(m_Behaviours.begin(), m_Behaviours.end(), instanceID), m_Behaviours.end());
  if (m_Walking != nullptr)
    std::replace(m_Walking->begin(), m_Walking->end(), instanceID, 0);
}

bool GUIManager::CurrentScriptHasKeyboardFocus() const
{
  return m_CurrentBehaviour != 0 && m_Host != nullptr && m_Host->IsAlive(m_CurrentBehaviour) && m_CurrentBehaviour == m_KeyboardFocus;
}

bool GUIManager::DoWindows(const InputEvent& event)
{
  m_DidWindowsEatLastEvent = false;
  return m_Host->DoWindows(event);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool isInputEvent)
{
  if (m_Host == nullptr)
  {
    m_MouseUsed = false;
    return;
  }
  const int dialog = m_Host->GetAuthorizationDialog();
  if (m_Behaviours.empty() && dialog == 0)
  {
    m_MouseUsed = false;
    return;
  }
  if (m_Host->IsCursorLocked())
    event.mousePosition = Vector2f(-10000.0f, -10000.0f);

  const int incomingType = event.type;
  int tabDirection = 0;
  if (event.type == InputEvent::kKeyDown && (event.character == kTabCharacter || event.character == kBackTabCharacter))
  {
    tabDirection = (event.modifiers & InputEvent::kShift) != 0 ? -1 : 1;
    m_Host->BeginTabControlSearch();
  }

  std::vector<int> participants;
  if (dialog != 0)
    participants.push_back(dialog);
  else
  {
    // Each behaviour goes back on the list just before it is served, so one that leaves
    // the list (or removes another) during its call does so cleanly.
    std::vector<int> walking;
    walking.swap(m_Behaviours);
    participants.reserve(walking.size());
    std::vector<int>* outerWalk = m_Walking;
    m_Walking = &walking;
    for (size_t i = 0; i < walking.size(); ++i)
    {
      const int id = walking[i];
      if (id == 0)
        continue;
      m_Behaviours.push_back(id);
      if (m_Host->UsesGUILayout(id))
      {
        participants.push_back(id);
        continue;
      }
      m_Depth = 1;
      m_HasKeyboardControl = false;
      m_Host->ProcessGUIEvent(id, event, false, false, false, 0);
    }
    m_Walking = outerWalk;
  }
  if (participants.empty())
    return;

  // Layout pass: every participant states its depth and whether it holds keyboard control.
  event.type = InputEvent::kLayout;
  DoWindows(event);
  std::vector<SortedEntry> sorted;
  sorted.reserve(participants.size());
  int called = 0;
  for (int id : participants)
  {
    if (id == 0 || !m_Host->IsAlive(id))
      continue;
    m_Depth = 1;
    m_HasKeyboardControl = false;
    ++called;
    const bool isLast = called == static_cast<int>(participants.size());
    m_Host->ProcessGUIEvent(id, event, true, true, isLast, 0);
    sorted.push_back(SortedEntry{m_Depth, id, m_HasKeyboardControl});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const SortedEntry& a, const SortedEntry& b) { return a.depth < b.depth; });
  m_Sorted = sorted;

  bool focusStays = false;
  if (m_KeyboardFocus != 0 && m_Host->IsAlive(m_KeyboardFocus))
    for (const SortedEntry& entry : sorted)
      focusStays = focusStays || entry.instanceID == m_KeyboardFocus;
  if (!focusStays)
    m_KeyboardFocus = sorted.empty() ? 0 : sorted.front().instanceID;

  event.type = incomingType;
  const int count = static_cast<int>(sorted.size());
  bool used = false;
  if (isInputEvent)
  {
    // Front to back; the windows come after the last behaviour of depth 0 or less.
    bool windowsDone = false;
    for (int i = 1; i <= count; ++i)
    {
      const SortedEntry& entry = sorted[i - 1];
      bool doWindows = false;
      if (!windowsDone && (i == count || entry.depth > 0))
      {
        if (DoWindows(event))
        {
          used = true;
          break;
        }
        windowsDone = true;
        doWindows = true;
      }
      m_CurrentBehaviour = entry.instanceID;
      if (m_Host->ProcessGUIEvent(entry.instanceID, event, true, true, doWindows, 0))
      {
        used = true;
        break;
      }
    }
    if (incomingType == InputEvent::kMouseDown)
    {
      if (!used)
        m_Host->SetKeyboardControl(0);
      m_MouseUsed = m_MouseUsed || used;
    }
    else if (incomingType == InputEvent::kMouseUp)
      m_MouseUsed = m_MouseUsed || used;
  }
  else
  {
    // Back to front; the windows are drawn at the end of the call of the first behaviour
    // walked that precedes one of depth 0 or less (or of the frontmost).
    m_MouseUsed = false;
    m_RepaintRunning = true;
    DoWindows(event);
    bool windowsGiven = false;
    for (int i = 1; i <= count; ++i)
    {
      const SortedEntry& entry = sorted[count - i];
      bool doWindows = false;
      if (!windowsGiven && (i == count || sorted[count - i - 1].depth <= 0))
      {
        doWindows = true;
        windowsGiven = true;
      }
      m_CurrentBehaviour = entry.instanceID;
      m_Host->ProcessGUIEvent(entry.instanceID, event, true, true, doWindows, 0);
    }
    m_RepaintRunning = false;
  }
  if (tabDirection != 0 && !used)
    m_Host->EndTabControlSearch(tabDirection);
}

void InitGUIManager()
{
  g_GUIManager = std::make_unique<GUIManager>();
  SetPlayerLoopStep(kStepGUIDispatchQueuedEvents, SendQueuedEventsStep);
  SetPlayerLoopStep(kStepGUIRepaint, SendRepaintEventStep);
  SetPlayerLoopStep(kStepAgeTextMeshCache, TextMeshGenerator2::GarbageCollect);
  InstallGUIMaterialFunctions(true);
  // Laid-out texts point into the old level's fonts: a level load empties the cache.
  GetLevelLoadHooks().clearTextMeshCache = &TextMeshGenerator2::ClearCache;
}

void CleanupGUIManager()
{
  if (GetPlayerLoopHooks().steps[kStepGUIDispatchQueuedEvents] == SendQueuedEventsStep)
    SetPlayerLoopStep(kStepGUIDispatchQueuedEvents, nullptr);
  if (GetPlayerLoopHooks().steps[kStepGUIRepaint] == SendRepaintEventStep)
    SetPlayerLoopStep(kStepGUIRepaint, nullptr);
  if (GetPlayerLoopHooks().steps[kStepAgeTextMeshCache] == TextMeshGenerator2::GarbageCollect)
    SetPlayerLoopStep(kStepAgeTextMeshCache, nullptr);
  InstallGUIMaterialFunctions(false);
  if (GetLevelLoadHooks().clearTextMeshCache == &TextMeshGenerator2::ClearCache)
    GetLevelLoadHooks().clearTextMeshCache = nullptr;
  g_GUIManager.reset();
}

