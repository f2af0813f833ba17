#include "Runtime/Mono/GUIScriptLayouts.h"
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"

char* CopyCommandName(const char* text)
{
  if (text == nullptr)
    return nullptr;
  std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr)
    std::memcpy(copy, text, length + 1);
  return copy;
}

void ClearScriptEventCommandName(ScriptEventData& data)
{
  std::free(data.commandName);
  data.commandName = nullptr;
}

void EventToScriptData(const InputEvent& event, ScriptEventData& data)
{
  ClearScriptEventCommandName(data);
  data.type = event.type;
  data.unused = 0;
  data.mousePosition = event.mousePosition;
  data.delta = event.delta;
  data.button = event.button;
  data.modifiers = event.modifiers;
  data.pressure = event.pressure;
  data.clickCount = event.clickCount;
  data.character = std::uint16_t(event.character);
  data.keyCode = event.keyCode;
  data.commandName = event.commandName.empty() ? nullptr : CopyCommandName(event.commandName.c_str());
}

void ScriptDataToEvent(const ScriptEventData& data, InputEvent& event)
{
  event.type = data.type;
  event.mousePosition = data.mousePosition;
  event.delta = data.delta;
  event.button = data.button;
  event.modifiers = data.modifiers;
  event.pressure = data.pressure;
  event.clickCount = data.clickCount;
  event.character = char16_t(data.character);
  event.keyCode = data.keyCode;
  event.commandName = data.commandName != nullptr ? EngineString(data.commandName) : EngineString();
}

void CopyScriptEventData(const ScriptEventData& from, ScriptEventData& to)
{
  if (&from == &to)
    return;
  char* name = CopyCommandName(from.commandName);
  ClearScriptEventCommandName(to);
  to = from;
  to.commandName = name;
}

namespace
{
  struct FieldExpectation
  {
    const char* name;
    std::size_t offset;
  };

  void CheckClass(const char* className, const FieldExpectation* fields, std::size_t count, std::vector<std::string>& problems)
  {
    MonoManager* manager = GetMonoManager();
    MonoClass* klass = manager != nullptr ? manager->GetEngineMonoClass(className, true) : nullptr;
    if (klass == nullptr)
    {
      problems.push_back(std::string(className) + " is missing");
      return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
      MonoClassField* field = gMono.mono_class_get_field_from_name(klass, fields[i].name);
      const std::size_t expected = fields[i].offset + sizeof(MonoObject);
      if (field == nullptr)
        problems.push_back(std::string(className) + "." + fields[i].name + " is missing");
      else if (gMono.mono_field_get_offset(field) != expected)
        problems.push_back(std::string(className) + "." + fields[i].name + " is at " + std::to_string(gMono.mono_field_get_offset(field)) +
                           ", native code expects " + std::to_string(expected));
    }
  }
}

#define FIELD(type, managed, native) {managed, offsetof(type, native)}

std::vector<std::string> CheckGUIScriptLayouts()
{
  std::vector<std::string> problems;
  const FieldExpectation event[] = {
    FIELD(ScriptEventData, "m_Type", type), FIELD(ScriptEventData, "m_Unused", unused),
    FIELD(ScriptEventData, "m_MousePosition", mousePosition), FIELD(ScriptEventData, "m_Delta", delta),
    FIELD(ScriptEventData, "m_Button", button), FIELD(ScriptEventData, "m_Modifiers", modifiers),
    FIELD(ScriptEventData, "m_Pressure", pressure), FIELD(ScriptEventData, "m_ClickCount", clickCount),
    FIELD(ScriptEventData, "m_Character", character), FIELD(ScriptEventData, "m_KeyCode", keyCode),
    FIELD(ScriptEventData, "m_CommandName", commandName),
  };
  CheckClass("Event", event, sizeof(event) / sizeof(event[0]), problems);
  const FieldExpectation style[] = {
    FIELD(ScriptStyleData, "m_Ptr", record), FIELD(ScriptStyleData, "m_Name", name),
    FIELD(ScriptStyleData, "m_Normal", states[0]), FIELD(ScriptStyleData, "m_Hover", states[1]),
    FIELD(ScriptStyleData, "m_Active", states[2]), FIELD(ScriptStyleData, "m_Focused", states[3]),
    FIELD(ScriptStyleData, "m_OnNormal", states[4]), FIELD(ScriptStyleData, "m_OnHover", states[5]),
    FIELD(ScriptStyleData, "m_OnActive", states[6]), FIELD(ScriptStyleData, "m_OnFocused", states[7]),
    FIELD(ScriptStyleData, "m_Border", offsets[0]), FIELD(ScriptStyleData, "m_Padding", offsets[1]),
    FIELD(ScriptStyleData, "m_Margin", offsets[2]), FIELD(ScriptStyleData, "m_Overflow", offsets[3]),
    FIELD(ScriptStyleData, "m_Font", font), FIELD(ScriptStyleData, "m_ImagePosition", imagePosition),
    FIELD(ScriptStyleData, "m_Alignment", alignment), FIELD(ScriptStyleData, "m_WordWrap", wordWrap),
    FIELD(ScriptStyleData, "m_TextClipping", textClipping), FIELD(ScriptStyleData, "m_ContentOffset", contentOffset),
    FIELD(ScriptStyleData, "m_ClipOffset", clipOffset), FIELD(ScriptStyleData, "m_FixedWidth", fixedWidth),
    FIELD(ScriptStyleData, "m_FixedHeight", fixedHeight), FIELD(ScriptStyleData, "m_FontSize", fontSize),
    FIELD(ScriptStyleData, "m_FontStyle", fontStyle),
  };
  CheckClass("GUIStyle", style, sizeof(style) / sizeof(style[0]), problems);
  const FieldExpectation state[] = {
    FIELD(ScriptStyleStateData, "m_Background", background), FIELD(ScriptStyleStateData, "m_TextColor", textColor),
  };
  CheckClass("GUIStyleState", state, sizeof(state) / sizeof(state[0]), problems);
  const FieldExpectation offset[] = {
    FIELD(ScriptRectOffsetData, "m_Left", left), FIELD(ScriptRectOffsetData, "m_Right", right),
    FIELD(ScriptRectOffsetData, "m_Top", top), FIELD(ScriptRectOffsetData, "m_Bottom", bottom),
  };
  CheckClass("RectOffset", offset, sizeof(offset) / sizeof(offset[0]), problems);
  return problems;
}
