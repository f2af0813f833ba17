// Script reads of the player's input (ZentuEngine.Input).
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // The input manager when it has an axis of that name; a script asking for a name the
  // project does not define is told so.
  InputManager* ManagerWithAxis(MonoString* name, EngineString& axisName)
  {
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
      return nullptr;
    axisName = MonoStringToEngineString(name);
    for (int i = 0; i < input->GetAxisCount(); ++i)
      if (input->GetAxisAt(i).GetName() == axisName)
        return input;
    ErrorString(FormatToString("Input axis %s is not set up in the project's input settings.", axisName.c_str()));
    return nullptr;
  }

  float InputGetAxis(MonoString* name)
  {
    EngineString axis;
    InputManager* input = ManagerWithAxis(name, axis);
    return input != nullptr ? input->GetAxis(axis) : 0.0f;
  }

  float InputGetAxisRaw(MonoString* name)
  {
    EngineString axis;
    InputManager* input = ManagerWithAxis(name, axis);
    return input != nullptr ? input->GetAxisRaw(axis) : 0.0f;
  }

  bool InputGetButton(MonoString* name)
  {
    EngineString axis;
    InputManager* input = ManagerWithAxis(name, axis);
    return input != nullptr && input->GetButton(axis);
  }

  bool InputGetButtonDown(MonoString* name)
  {
    EngineString axis;
    InputManager* input = ManagerWithAxis(name, axis);
    return input != nullptr && input->GetButtonDown(axis);
  }

  bool InputGetButtonUp(MonoString* name)
  {
    EngineString axis;
    InputManager* input = ManagerWithAxis(name, axis);
    return input != nullptr && input->GetButtonUp(axis);
  }

  MonoString* InputGetInputString()
  {
    InputManager* input = GetInputManagerPtr();
    const EngineString empty;
    const EngineString& text = input != nullptr ? input->GetInputString() : empty;
    return CreateMonoStringFromBytes(text.data(), text.size());
  }

  bool InputGetIMEIsSelected()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetIMEIsSelected();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetAxis", &InputGetAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetAxisRaw", &InputGetAxisRaw);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButton", &InputGetButton);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButtonDown", &InputGetButtonDown);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButtonUp", &InputGetButtonUp);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_inputString", &InputGetInputString);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_imeIsSelected", &InputGetIMEIsSelected);
