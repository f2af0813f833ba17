#pragma once
// The managed GUI objects whose fields native code reads in place: Event (the event
// itself, inline), GUIStyle (what the style record is filled from), GUIStyleState and
// RectOffset. Each struct is the object's data after its header, field for field; the
// loader compares the offsets with the loaded classes once per assembly load.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

struct InputEvent;

struct ScriptEventData
{
  std::int32_t type;
  std::int32_t unused;
  Vector2f mousePosition;
  Vector2f delta;
  std::int32_t button;
  std::int32_t modifiers;
  float pressure;
  std::int32_t clickCount;
  std::uint16_t character;
  std::uint16_t keyCode;
  char* commandName;   // owned, NUL-terminated UTF-8 (std::malloc), null for none
};

struct ScriptStyleStateData
{
  MonoObject* background;   // a managed Texture2D
  ColorRGBAf textColor;
};

struct ScriptRectOffsetData
{
  std::int32_t left, right, top, bottom;
};

struct ScriptStyleData
{
  void* record;
  MonoObject* name;
  MonoObject* states[8];    // normal, hover, active, focused, onNormal, onHover, onActive, onFocused
  MonoObject* offsets[4];   // border, padding, margin, overflow
  MonoObject* font;
  std::int32_t imagePosition;
  std::int32_t alignment;
  std::uint16_t wordWrap;
  std::int32_t textClipping;
  Vector2f contentOffset;
  Vector2f clipOffset;
  float fixedWidth, fixedHeight;
  std::int32_t fontSize, fontStyle;
};

inline ScriptEventData& ScriptEventFields(MonoObject* event) { return *static_cast<ScriptEventData*>(BoxedValueAddress(event)); }
template <class T>
T& ScriptFields(MonoObject* object) { return *static_cast<T*>(BoxedValueAddress(object)); }

// Copies between the native event and the inline one. The command name is copied
// into fresh memory both ways; the inline one's old name is freed first.
void EventToScriptData(const InputEvent& event, ScriptEventData& data);
void ScriptDataToEvent(const ScriptEventData& data, InputEvent& event);
void CopyScriptEventData(const ScriptEventData& from, ScriptEventData& to);
// Frees the command name and clears it.
void ClearScriptEventCommandName(ScriptEventData& data);
char* CopyCommandName(const char* text);

// "Class.field is at N, native code expects M" for every field that disagrees, and
// for a class the engine assembly lacks; empty when all agree.
std::vector<std::string> CheckGUIScriptLayouts();
