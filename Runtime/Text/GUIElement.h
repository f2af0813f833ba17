#pragma once
// The component-based screen GUI: a GUIText or GUITexture drawn in viewport
// space by every camera with an enabled GUILayer. Enabled elements are kept in
// one process-wide set of instance IDs; changes are queued and applied when a
// GUI layer next renders, so an element enabled during a frame shows from the
// next rendering on.

#include <set>
#include <vector>
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
  DECLARE_ENGINE_CLASS(GUIElement, Behaviour, 133)
public:
  GUIElement(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
  ~GUIElement() override;

  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  // Each kind draws and measures itself; a stand-in for a kind not built does neither.
  virtual void RenderInCamera(const Rectf&) {}
  virtual Rectf GetScreenRect(const Rectf&) { return Rectf(); }
  bool HitTest(const Vector2f& screenPoint, const Rectf& cameraPixelRect);
};

class GUIElementSet
{
public:
  void QueueAdd(int instanceID) { m_Pending.push_back({true, instanceID}); }
  void QueueRemove(int instanceID) { m_Pending.push_back({false, instanceID}); }
  void ApplyPendingChanges();
  const std::set<int>& GetMembers() const { return m_Members; }
  size_t GetPendingCount() const { return m_Pending.size(); }

private:
  struct Change { bool add; int instanceID; };
  std::set<int> m_Members;
  std::vector<Change> m_Pending;
};

// Made when the element class initialises and destroyed at its cleanup; null
// outside that time (elements then join nothing).
GUIElementSet* GetGUIElementSet();
void CreateGUIElementSet();
void DestroyGUIElementSet();
