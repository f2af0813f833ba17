// Script reads of the player's input (ZentuEngine.Input): keys, mouse buttons, the
// project's axes and buttons, typed text and the input method's composition. Touch,
// acceleration and gyroscope answers are those of a desktop without such devices.
#include "PlatformDependent/Win/Input/InputFront.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Serves Input calls by asking the InputManager, which is fetched afresh on each call and may be
  // absent; readings then come back as 0, false or empty and setters do nothing. Key and mouse
  // calls are templates over the manager's query, so held, down and up share one body and each
  // instance has its own address to register. Key codes and names are checked before the manager
  // is fetched, so a bad one raises even without it. Touch and acceleration calls never reach the
  // manager.
  typedef bool (InputManager::*KeyQuery)(int) const;

  // Codes 1..569 are keys and 0 is no key; anything else is a script error. The
  // exception is made before anything owned goes out of scope.
  template <KeyQuery Query>
  bool InputKeyByCode(int key)
  {
    // Code 0 gets through this check on purpose, as it means no key and is not a mistake.
    if (key < 0 || key >= kKeyCodeCount)
      RaiseZentuException("Invalid KeyCode enum.");
    InputManager* input = GetInputManagerPtr();
    // The key test comes first, so code 0 answers false without being queried.
    return key != 0 && input != nullptr && (input->*Query)(key);
  }

  // Works in two stages, name to code and then code to query, and like the version by code it
  // raises for a key it does not know.
  template <KeyQuery Query>
  bool InputKeyByName(MonoString* name)
  {
    // Set inside the block below and used after it, where a value of 0 has already been raised as
    // unknown.
    int key;
    MonoException* unknown = nullptr;
    {
      EngineString text = MonoStringToEngineString(name);
      key = KeyNameToKeyCode(text);
      // The message needs the converted text, so the exception object has to be built while text
      // is still alive.
      if (key == 0)
        unknown = MakeZentuException("Input Key named: %s is unknown", text.c_str());
    }
    // Raised only after the block has closed. A managed raise leaves the function without
    // returning, so text must already be destroyed or its memory could leak.
    if (unknown != nullptr)
      RaiseManagedException(unknown);
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && (input->*Query)(key);
  }

  // Buttons whose key code falls outside the key arrays are never pressed.
  template <KeyQuery Query>
  bool InputMouseButton(int button)
  {
    // The sum is made in 64 bits because a script may pass any int. Button 2147483647 plus the
    // base code would overflow a 32-bit int; here it is simply past the key count and answers
    // false.
    int64_t key = int64_t(kMouseButtonKeyCode) + button;
    if (key < 0 || key >= kKeyCodeCount)
      return false;
    InputManager* input = GetInputManagerPtr();
    // The range check has passed, so narrowing back to int loses nothing.
    return input != nullptr && (input->*Query)(int(key));
  }

  // Names no axis has answer 0 or false without complaint.
  float InputGetAxis(MonoString* name)
  {
    InputManager* input = GetInputManagerPtr();
    // The name is converted only when there is a manager to ask.
    return input != nullptr ? input->GetAxis(MonoStringToEngineString(name)) : 0.0f;
  }

  // Differs from InputGetAxis only in the manager call, and gives the same 0 without a manager.
  float InputGetAxisRaw(MonoString* name)
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(MonoStringToEngineString(name)) : 0.0f;
  }

  // The three button calls take names from the project's buttons, not key names, so an unknown one
  // does not raise as InputKeyByName does.
  bool InputGetButton(MonoString* name)
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(MonoStringToEngineString(name));
  }

  bool InputGetButtonDown(MonoString* name)
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(MonoStringToEngineString(name));
  }

  bool InputGetButtonUp(MonoString* name)
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonUp(MonoStringToEngineString(name));
  }

  // The names are copied into an EngineStringList because that is what the array builder is given.
  MonoArray* InputGetJoystickNamesCall()
  {
    std::vector<EngineString> names;
    InputGetJoystickNames(names);
    EngineStringList list(names.begin(), names.end());
    return CreateMonoStringArray(list);
  }

  // Goes through a free function and not the manager, so there is no null test here.
  void InputResetInputAxes() { ResetAllInput(); }

  // Scripts receive a three-part vector whose z is always 0: a pointer at (320, 240) arrives as
  // (320, 240, 0).
  void InputGetMousePosition(Vector3f* value)
  {
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
    {
      *value = Vector3f(0.0f, 0.0f, 0.0f);
      return;
    }
    const Vector2f& p = input->GetMousePosition();
    *value = Vector3f(p.x, p.y, 0.0f);
  }

  bool InputGetAnyKey()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKey();
  }

  bool InputGetAnyKeyDown()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKeyDown();
  }

  MonoString* InputGetInputString()
  {
    InputManager* input = GetInputManagerPtr();
    // A named local, so the reference below can bind to it without a temporary and stay valid
    // until the managed string has been made.
    const EngineString empty;
    const EngineString& text = input != nullptr ? input->GetInputString() : empty;
    // The length is passed explicitly, so the text does not depend on a terminator.
    return CreateMonoStringFromBytes(text.data(), text.size());
  }

  // No touch screen and no accelerometer: every count is 0 and every index outside.
  int InputZero() { return 0; }
  bool InputFalse() { return false; }
  void InputSetNothing(bool) {}
  void InputGetAcceleration(Vector3f* value) { *value = Vector3f(0.0f, 0.0f, 0.0f); }

  // Gives the out parameter its type; no record is written, since the call raises.
  struct AccelerationEventRecord
  {
    Vector3f acceleration;
    float deltaTime;
  };

  // Agrees with the event count of 0: a loop bounded by that count never gets here, and any direct
  // index is out of range.
  void InputGetAccelerationEvent(int, AccelerationEventRecord*)
  {
    RaiseZentuException("Index out of bounds.");
  }

  struct TouchRecord
  {
    int fingerId;
    Vector2f position, positionDelta;
    float timeDelta;
    int tapCount, phase;
  };

  // As with acceleration events, the touch count is 0, so each index raises and the record is left
  // untouched.
  void InputGetTouch(int, TouchRecord*)
  {
    RaiseZentuException("Index out of bounds.");
  }

  bool InputGetEatKeyPress()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus();
  }

  // Without a manager the value is dropped, and the getter goes on answering false.
  void InputSetEatKeyPress(bool value)
  {
    if (InputManager* input = GetInputManagerPtr())
      input->SetEatKeyPressOnTextFieldFocus(value);
  }

  int InputGetIMECompositionMode()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
  }

  // The mode is forwarded as a plain int with no range check here.
  void InputSetIMECompositionMode(int mode)
  {
    if (InputManager* input = GetInputManagerPtr())
      input->SetIMECompositionMode(mode);
  }

  // The fallback is an empty string, so a script does not have to tell a missing manager from an
  // idle composition.
  MonoString* InputGetCompositionString()
  {
    InputManager* input = GetInputManagerPtr();
    return CreateMonoStringFromEngineString(input != nullptr ? input->GetCompositionString() : EngineString());
  }

  void InputGetCompositionCursorPos(Vector2f* out)
  {
    InputManager* input = GetInputManagerPtr();
    *out = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
  }

  // The position crosses by address and is read only when there is a manager to take it.
  void InputSetCompositionCursorPos(const Vector2f* value)
  {
    if (InputManager* input = GetInputManagerPtr())
      input->SetCompositionCursorPos(*value);
  }

  bool InputGetIMEIsSelected()
  {
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetIMEIsSelected();
  }
}

// The same zero function also answers the touch count, the acceleration event count and the device
// orientation.
REGISTER_INTERNAL_CALL("ZentuEngine.Input::mainGyroIndex_Internal", &InputZero);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyInt", &InputKeyByCode<&InputManager::GetKey>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyString", &InputKeyByName<&InputManager::GetKey>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyUpInt", &InputKeyByCode<&InputManager::GetKeyUp>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyUpString", &InputKeyByName<&InputManager::GetKeyUp>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyDownInt", &InputKeyByCode<&InputManager::GetKeyDown>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetKeyDownString", &InputKeyByName<&InputManager::GetKeyDown>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetAxis", &InputGetAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetAxisRaw", &InputGetAxisRaw);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButton", &InputGetButton);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_isGyroAvailable", &InputFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButtonDown", &InputGetButtonDown);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetButtonUp", &InputGetButtonUp);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetJoystickNames", &InputGetJoystickNamesCall);
// The mouse calls use the same three manager queries as the keys, because buttons are looked up as
// key codes.
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetMouseButton", &InputMouseButton<&InputManager::GetKey>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetMouseButtonDown", &InputMouseButton<&InputManager::GetKeyDown>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::GetMouseButtonUp", &InputMouseButton<&InputManager::GetKeyUp>);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::ResetInputAxes", &InputResetInputAxes);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_get_mousePosition", &InputGetMousePosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_anyKey", &InputGetAnyKey);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_anyKeyDown", &InputGetAnyKeyDown);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_inputString", &InputGetInputString);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_get_acceleration", &InputGetAcceleration);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_CALL_GetAccelerationEvent", &InputGetAccelerationEvent);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_accelerationEventCount", &InputZero);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_CALL_GetTouch", &InputGetTouch);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_touchCount", &InputZero);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_eatKeyPressOnTextFieldFocus", &InputGetEatKeyPress);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::set_eatKeyPressOnTextFieldFocus", &InputSetEatKeyPress);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_multiTouchEnabled", &InputFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::set_multiTouchEnabled", &InputSetNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_deviceOrientation", &InputZero);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_imeCompositionMode", &InputGetIMECompositionMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::set_imeCompositionMode", &InputSetIMECompositionMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_compositionString", &InputGetCompositionString);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_get_compositionCursorPos", &InputGetCompositionCursorPos);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::INTERNAL_set_compositionCursorPos", &InputSetCompositionCursorPos);
REGISTER_INTERNAL_CALL("ZentuEngine.Input::get_imeIsSelected", &InputGetIMEIsSelected);
