/*
 * Holds the one element set and passes an element's enabling and disabling to it as queued
 * instance IDs, which wait until ApplyPendingChanges merges them.
 */
#include "Runtime/Text/GUIElement.h"

#include <memory>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

namespace
{
  std::unique_ptr<GUIElementSet> s_ElementSet;
}

GUIElementSet* GetGUIElementSet() { return s_ElementSet.get(); }
void CreateGUIElementSet()
{
  if (s_ElementSet == nullptr)
    s_ElementSet = std::make_unique<GUIElementSet>();
}
void DestroyGUIElementSet() { s_ElementSet.reset(); }

IMPLEMENT_ABSTRACT_ENGINE_CLASS(GUIElement, &CreateGUIElementSet, &DestroyGUIElementSet)

GUIElement::~GUIElement() {}

void GUIElement::AddToUpdateLists()
{
  if (GUIElementSet* set = GetGUIElementSet())
    set->QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromUpdateLists()
{
  if (GUIElementSet* set = GetGUIElementSet())
    set->QueueRemove(GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& p, const Rectf& cameraPixelRect)
{
  Rectf r = GetScreenRect(cameraPixelRect);
  // The lower edges count, the upper ones do not: with x 10 and width 5, 10 hits and 15 misses.
  return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

void GUIElementSet::ApplyPendingChanges()
{
  // Replayed in queue order, so the last change to an ID wins.
  for (const Change& change : m_Pending)
  {
    if (change.add)
      m_Members.insert(change.instanceID);
    else
      m_Members.erase(change.instanceID);
  }
  m_Pending.clear();
}
