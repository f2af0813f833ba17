// Script access to GUI styles (ZentuEngine.GUIStyle). A managed style owns a native
// style record made by Init and freed by Cleanup; its fields reach the record through
// Internal_ApplyToCache. Texts are borrowed as the string's UTF-16 units.
#include "Runtime/Export/GUIStyleBindings.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/Font.h"

namespace
{
  // Gives a reference to the pointer held in the managed object's own fields, so assigning to it,
  // as Init and Cleanup do, updates the managed style. It does not check self; callers must do
  // that first.
  GUIStyle*& RecordField(MonoObject* self) { return *reinterpret_cast<GUIStyle**>(&ScriptFields<ScriptStyleData>(self).record); }

  // The check for calls that receive the native record pointer straight from the script. A null
  // one becomes a managed exception instead of a native crash.
  GUIStyle& Record(GUIStyle* style)
  {
    if (style == nullptr)
      RaiseNullReferenceException();
    return *style;
  }
  GUIStyle& SelfRecord(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    // There are two ways to fail: a null style, caught above, and a style whose record is null, as
    // it is after Cleanup, caught by Record.
    return Record(RecordField(self));
  }

  // A view into a managed string, not a copy. It owns nothing and must not be kept beyond the call
  // that borrowed it.
  struct Text
  {
    const UInt16* chars = nullptr;
    // Counted in UTF-16 units, so a character outside the basic plane counts as 2.
    int length = 0;
  };
  Text Borrow(MonoString* text)
  {
    // A null string keeps the defaults, null chars and length 0, so a missing text is passed on as
    // an empty one and does not raise.
    Text t;
    if (text != nullptr)
    {
      t.chars = reinterpret_cast<const UInt16*>(text->chars);
      t.length = text->length;
    }
    return t;
  }
  Texture* Image(MonoObject* image) { return ResolveScriptObject<Texture>(image); }

  void Init(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    GUIStyle*& record = RecordField(self);
    // Deleting first means a second Init on the same style does not leak the first record. The new
    // record holds native defaults until ApplyToCache copies the managed fields in.
    delete record;
    record = new GUIStyle();
  }

  // Dispose and then the finaliser may both call it: the second frees nothing.
  void Cleanup(MonoObject* self)
  {
    // A null self returns quietly here, where Init raises.
    if (self == nullptr)
      return;
    GUIStyle*& record = RecordField(self);
    delete record;
    // The null stored here is what makes a second call harmless and what SelfRecord tests for.
    record = nullptr;
  }

  float GetLineHeight(GUIStyle* style) { return Record(style).GetLineHeight(); }

  // SelfRecord runs as an argument, before the copy starts, so a null style or a missing record
  // raises with nothing yet written.
  void ApplyToCache(MonoObject* self) { ApplyScriptStyleToRecord(self, SelfRecord(self)); }

  // Filled in by the script side and read here through a pointer, so the order and types of the
  // fields are a contract with the managed struct. Here the image comes before the style; in the
  // text selection struct below it is the other way round.
  struct DrawArguments
  {
    MonoObject* image;
    GUIStyle* style;
    Rectf position;
  };
  struct DrawWithTextSelectionArguments
  {
    GUIStyle* style;
    MonoObject* image;
    Rectf position;
    int firstPos;
    int lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
  };

  // Managed code calls these only in repaint events, inside the GUI's clip set-up.
  void Draw(const DrawArguments* arguments, MonoString* text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
  {
    // The record is checked before the text is borrowed or the image resolved; the other calls
    // that take a style keep this order.
    GUIStyle& style = Record(arguments->style);
    Text t = Borrow(text);
    style.Draw(arguments->position, t.chars, t.length, Image(arguments->image), isHover, isActive, on, hasKeyboardFocus);
  }
  void DrawWithTextSelection(const DrawWithTextSelectionArguments* arguments, MonoString* text, bool isHover, bool isActive, bool on,
                             bool hasKeyboardFocus, bool drawSelectionAsComposition)
  {
    GUIStyle& style = Record(arguments->style);
    Text t = Borrow(text);
    // The native call takes the composition flag before the two positions, and both positions as
    // plain ints. Swapped arguments would still compile, so keep the order in step with the native
    // declaration.
    style.DrawWithTextSelection(arguments->position, t.chars, t.length, Image(arguments->image), isHover, isActive, on, hasKeyboardFocus,
                                drawSelectionAsComposition, arguments->firstPos, arguments->lastPos, arguments->cursorColor,
                                arguments->selectionColor);
  }
  void DrawCursor(GUIStyle* style, const Rectf* position, MonoString* text, MonoObject* image, int index, const ColorRGBAf* cursorColor)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    s.DrawCursor(*position, t.chars, t.length, Image(image), index, *cursorColor);
  }

  bool AnyTouchesOnScreen()
  {
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr && manager->AnyTouchesOnScreen();
  }
  // The cursor shows from the last input on.
  float GetCursorFlashOffset()
  {
    GUIManager* manager = GetGUIManagerPtr();
    // Without a manager the offset is 0. The input time is narrowed to float for the script.
    return manager != nullptr ? float(manager->GetLastInputTime()) : 0.0f;
  }

  // Set on the style class, not on one record, so it needs no style argument.
  void SetDefaultFont(MonoObject* font) { GUIStyle::SetDefaultFont(ResolveScriptObject<Font>(font)); }

  void GetCursorPixelPosition(GUIStyle* style, const Rectf* position, MonoString* text, MonoObject* image, int index, Vector2f* out)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    *out = s.GetCursorPixelPosition(*position, t.chars, t.length, Image(image), index);
  }
  // The counterpart of GetCursorPixelPosition: that one takes an index and gives a point, this one
  // takes a point and gives an index.
  int GetCursorStringIndex(GUIStyle* style, const Rectf* position, MonoString* text, MonoObject* image, const Vector2f* point)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    return s.GetCursorStringIndex(*position, t.chars, t.length, Image(image), *point);
  }
  void CalcSize(GUIStyle* style, MonoString* text, MonoObject* image, Vector2f* out)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    *out = s.CalcSize(t.chars, t.length, Image(image));
  }
  float CalcHeight(GUIStyle* style, MonoString* text, MonoObject* image, float width)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    return s.CalcHeight(t.chars, t.length, Image(image), width);
  }
  void CalcMinMaxWidth(GUIStyle* style, MonoString* text, MonoObject* image, float* minWidth, float* maxWidth)
  {
    GUIStyle& s = Record(style);
    Text t = Borrow(text);
    // Both results are written through references to the script's variables, so neither pointer
    // may be null.
    s.CalcMinMaxWidth(t.chars, t.length, Image(image), *minWidth, *maxWidth);
  }

  void ApplyState(MonoObject* managed, GUIStyleState& state)
  {
    // Resetting first means that a state the script has since set to null falls back to defaults
    // instead of keeping the values of an earlier apply.
    state = GUIStyleState();
    if (managed == nullptr)
      return;
    const ScriptStyleStateData& data = ScriptFields<ScriptStyleStateData>(managed);
    // The background is stored as an instance ID, not as a pointer, so the record does not hold on
    // to the texture object itself.
    state.background = GetWrapperInstanceID(data.background);
    state.textColor = data.textColor;
  }
  void ApplyOffset(MonoObject* managed, RectOffset& offset)
  {
    // Reset first for the same reason as in ApplyState: a null offset must not leave old edges
    // behind.
    offset = RectOffset();
    if (managed == nullptr)
      return;
    const ScriptRectOffsetData& data = ScriptFields<ScriptRectOffsetData>(managed);
    offset.left = data.left;
    offset.right = data.right;
    offset.top = data.top;
    offset.bottom = data.bottom;
  }
}

// Copies the managed fields over the record one by one. Later changes to the managed style do not
// reach the record until this runs again. The style must not be null, as it is read without a
// check.
void ApplyScriptStyleToRecord(MonoObject* managedStyle, GUIStyle& record)
{
  const ScriptStyleData& data = ScriptFields<ScriptStyleData>(managedStyle);
  // The order must match the managed states array: the four plain states take indices 0 to 3 and
  // their "on" forms 4 to 7, so states[5] goes to onHover. Reordering either side would swap looks
  // without any error.
  GUIStyleState* states[8] = {&record.normal, &record.hover, &record.active, &record.focused,
                              &record.onNormal, &record.onHover, &record.onActive, &record.onFocused};
  for (int i = 0; i < 8; ++i)
    ApplyState(data.states[i], *states[i]);
  // The offsets are matched by index too: 0 border, 1 padding, 2 margin, 3 overflow.
  ApplyOffset(data.offsets[0], record.border);
  ApplyOffset(data.offsets[1], record.padding);
  ApplyOffset(data.offsets[2], record.margin);
  ApplyOffset(data.offsets[3], record.overflow);
  record.font = GetWrapperInstanceID(data.font);
  record.imagePosition = data.imagePosition;
  record.alignment = data.alignment;
  // The managed flag is stored as a number; any value other than 0 counts as true.
  record.wordWrap = data.wordWrap != 0;
  record.textClipping = data.textClipping;
  record.contentOffset = data.contentOffset;
  record.clipOffset = data.clipOffset;
  record.fixedWidth = data.fixedWidth;
  record.fixedHeight = data.fixedHeight;
  record.fontSize = data.fontSize;
  record.fontStyle = data.fontStyle;
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Init", &Init);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Cleanup", &Cleanup);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_GetLineHeight", &GetLineHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_ApplyToCache", &ApplyToCache);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_Draw", &Draw);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_AnyTouchesOnScreen", &AnyTouchesOnScreen);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_GetCursorFlashOffset", &GetCursorFlashOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", &DrawCursor);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_DrawWithTextSelection", &DrawWithTextSelection);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIStyle::SetDefaultFont", &SetDefaultFont);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", &GetCursorPixelPosition);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex", &GetCursorStringIndex);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_CalcSize", &CalcSize);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_CalcHeight", &CalcHeight);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.GUIStyle::Internal_CalcMinMaxWidth", &CalcMinMaxWidth);
