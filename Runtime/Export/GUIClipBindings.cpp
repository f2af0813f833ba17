// Script access to the clip stack (ZentuEngine.GUIClip). The operations that move the
// event work on a native copy of the managed event and copy it back after.
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // May give null, so callers test the result before they use it. Calls that change the clip state
  // then do nothing, and calls that read it return a fixed value.
  GUIClipState* Clip() { return GetGUIClipStatePtr(); }

  // Runs an operation on a native event and writes the outcome back to the managed one. The copy
  // back must come after the operation, or the script would not see what it changed in the event.
  // With a null event object the operation still runs, on a default event whose changes are
  // dropped.
  template <class Operation>
  void WithEventCopy(MonoObject* eventObject, Operation operation)
  {
    InputEvent event;
    if (eventObject != nullptr)
      ScriptDataToEvent(ScriptEventFields(eventObject), event);
    operation(event);
    if (eventObject != nullptr)
      EventToScriptData(event, ScriptEventFields(eventObject));
  }

  void Push(MonoObject* e, int type, const Rectf* screenRect, const Vector2f* scroll, const Vector2f* render, bool resetOffset)
  {
    // The clip state is tested before the event is copied, so without one the managed event is not
    // even read. Capturing by reference is sound because WithEventCopy runs the operation before
    // it returns.
    if (GUIClipState* clip = Clip())
      WithEventCopy(e, [&](InputEvent& event) { clip->Push(event, type, *screenRect, *scroll, *render, resetOffset); });
  }
  void Pop(MonoObject* e, int type)
  {
    if (GUIClipState* clip = Clip())
      WithEventCopy(e, [&](InputEvent& event) { clip->Pop(event, type); });
  }
  bool GetEnabled() { return Clip() != nullptr && Clip()->GetEnabled(); }
  void SetEnabled(bool enabled)
  {
    if (GUIClipState* clip = Clip())
      clip->SetEnabled(enabled);
  }
  // Converts in place: the argument is both input and result. With no clip state or an empty stack
  // the result is (0, 0), not the point unchanged, so (30, 40) comes back as (0, 0). The next
  // three point and rectangle conversions follow the same rule.
  void UnclipPoint(Vector2f* point) { *point = Clip() != nullptr && !Clip()->GetStack().empty() ? Clip()->UnclipPoint(*point) : Vector2f(0, 0); }
  void ClipPoint(Vector2f* point) { *point = Clip() != nullptr && !Clip()->GetStack().empty() ? Clip()->ClipPoint(*point) : Vector2f(0, 0); }
  // Unlike the conversions, this does not test for an empty stack and leaves that case to
  // GetTopRect.
  Rectf GetTopmostRect() { return Clip() != nullptr ? Clip()->GetTopRect() : Rectf(); }
  void UnclipRect(Rectf* rect) { *rect = Clip() != nullptr && !Clip()->GetStack().empty() ? Clip()->UnclipRect(*rect) : Rectf(0, 0, 0, 0); }
  void ClipRect(Rectf* rect) { *rect = Clip() != nullptr && !Clip()->GetStack().empty() ? Clip()->ClipRect(*rect) : Rectf(0, 0, 0, 0); }
  void Reapply(MonoObject* e, int type)
  {
    if (GUIClipState* clip = Clip())
      WithEventCopy(e, [&](InputEvent& event) { clip->Reapply(event, type); });
  }
  Matrix4x4f GetMatrix()
  {
    if (Clip() != nullptr)
      return Clip()->GetMatrix();
    // Without a clip state the script gets identity, which leaves points where they are when they
    // are multiplied by it.
    Matrix4x4f identity;
    identity.ResetToIdentity();
    return identity;
  }
  void SetMatrix(MonoObject* e, int type, const Matrix4x4f* matrix)
  {
    // Setting the matrix takes the event along, as Push, Pop and Reapply do, so whatever the clip
    // state changes in the event reaches the script.
    if (GUIClipState* clip = Clip())
      WithEventCopy(e, [&](InputEvent& event) { clip->SetMatrix(event, type, *matrix); });
  }
  Rectf GetVisibleRect() { return Clip() != nullptr ? Clip()->GetVisibleRect() : Rectf(); }
  // Goes to a global function instead of the clip state, so this call has no null test on Clip.
  void SetClipRect(const Rectf* rect) { SetGUIClipRect(*rect); }
  void Begin(MonoObject* e, int type)
  {
    if (GUIClipState* clip = Clip())
      WithEventCopy(e, [&](InputEvent& event) { clip->Begin(event, type); });
  }
  void SetAbsoluteGUIScroll(const Vector2f* scroll)
  {
    if (GUIClipState* clip = Clip())
      clip->SetAbsoluteGUIScroll(*scroll);
  }
  void SetAbsoluteMousePosition(const Vector2f* position)
  {
    if (GUIClipState* clip = Clip())
      clip->SetAbsoluteMousePosition(*position);
  }
  void GetAbsoluteMousePosition(Vector2f* out) { *out = Clip() != nullptr ? Clip()->GetAbsoluteMousePosition() : Vector2f(0, 0); }
  // Takes no event, unlike Begin, so closing the clip state writes nothing back to the managed
  // event.
  void End(int type)
  {
    if (GUIClipState* clip = Clip())
      clip->End(type);
  }
  void EndThroughException()
  {
    if (GUIClipState* clip = Clip())
      clip->EndThroughException();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_Push", &Push);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::Pop", &Pop);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::get_enabled", &GetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::set_enabled", &SetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2_icall", &UnclipPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_Clip_Vector2_icall", &ClipPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::get_topmostRect", &GetTopmostRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_Unclip_Rect_icall", &UnclipRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_Clip_Rect_icall", &ClipRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::Reapply", &Reapply);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::GetMatrix", &GetMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_SetMatrix", &SetMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::get_visibleRect", &GetVisibleRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_SetGUIClipRect", &SetClipRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::Begin", &Begin);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_SetAbsoluteGUIScroll", &SetAbsoluteGUIScroll);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_CALL_SetAbsoluteMousePosition", &SetAbsoluteMousePosition);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::INTERNAL_GetAbsoluteMousePosition", &GetAbsoluteMousePosition);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::End", &End);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIClip::EndThroughException", &EndThroughException);
