// Script access to the GUI manager's bookkeeping (ZentuEngine.GUIUtility): keyboard
// focus owners, mouse use, the clipboard, text input and the game's skin.
#include "PlatformDependent/Win/ClipboardText.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Resources/BuiltinResourceManager.h"

namespace
{
  // The class asked for when LoadSkin fetches the skin, which is a script object and not an engine
  // type of its own.
  const int kMonoBehaviourClassID = 114;

  // Empty but still registered, because a managed call to an internal method with no registered
  // function fails.
  void UpdateUndoName() {}
  void ExitGUI() {}

  void SetDidGUIWindowsEatLastEvent(bool ate)
  {
    // Without a manager the value is dropped, not kept for later. The other setters here do the
    // same, while the getters answer 0 or false.
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetDidGUIWindowsEatLastEvent(ate);
  }
  MonoString* GetSystemCopyBuffer() { return CreateMonoStringFromEngineString(GetClipboardText()); }
  void SetSystemCopyBuffer(MonoString* text) { SetClipboardText(ConvertMonoStringToUTF8(text)); }

  // The game's skin, found once in the built-in resources and kept by instance ID.
  MonoObject* LoadSkin(int skinNumber)
  {
    // Shared by all calls, with 0 meaning that no skin has been found yet.
    static int s_SkinID = 0;
    // Only skin number 0 exists here. Any other number gives null before the resources are
    // touched.
    if (skinNumber != 0)
      return nullptr;
    // An ID is kept instead of a pointer because the skin can be destroyed between calls. A stale
    // ID then finds no object and the skin is fetched again, where a stale pointer would be
    // followed into freed memory.
    if (s_SkinID == 0 || FindObjectByInstanceID(s_SkinID) == nullptr)
    {
      Object* skin = GetBuiltinResourceManager().GetResource(kMonoBehaviourClassID, EngineString("GameSkin/GameSkin.guiskin"));
      // A failed fetch stores 0, so this call returns null and the next one tries again.
      s_SkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    if (s_SkinID == 0)
      return nullptr;
    // The object is looked up once more by ID, and one that is not a MonoBehaviour ends as null.
    // What the script receives is the behaviour's own managed instance, so no wrapper is made
    // here.
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(FindObjectByInstanceID(s_SkinID));
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
  }

  MonoObject* GetInGameWindowsIDList() { return GetGUIStateIDList(); }

  void SetHasKeyboardControl(bool value)
  {
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetHasKeyboardControl(value);
  }
  void SetKeyboardDirection(int direction)
  {
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetKeyboardDirection(direction);
  }
  int GetKeyboardDirection()
  {
    GUIManager* manager = GetGUIManagerPtr();
    // With no manager the direction reads as 0.
    return manager != nullptr ? manager->GetKeyboardDirection() : 0;
  }
  bool CurrentScriptHasKeyboardFocus()
  {
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr && manager->CurrentScriptHasKeyboardFocus();
  }
  bool GetMouseUsed()
  {
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr && manager->GetMouseUsed();
  }
  void SetMouseUsed(bool used)
  {
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetMouseUsed(used);
  }
  void SetKeyboardScriptInstanceID(int instanceID)
  {
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetKeyboardScriptInstanceID(instanceID);
  }
  bool GetTextFieldInput()
  {
    // Text input state belongs to the input manager, not the GUI manager, so it can be missing
    // independently of the calls above.
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
  }
  void SetTextFieldInput(bool on)
  {
    if (InputManager* input = GetInputManagerPtr())
      input->SetTextFieldInput(on);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::UpdateUndoName", &UpdateUndoName);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", &SetDidGUIWindowsEatLastEvent);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::get_systemCopyBuffer", &GetSystemCopyBuffer);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::set_systemCopyBuffer", &SetSystemCopyBuffer);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::Internal_LoadSkin", &LoadSkin);
// The managed name carries an Internal_ prefix that the native function lacks, so searching for
// one will not find the other.
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::Internal_ExitGUI", &ExitGUI);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::GetInGameWindowsIDList", &GetInGameWindowsIDList);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::SetHasKeyboardControl", &SetHasKeyboardControl);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::SetKeyboardDirection", &SetKeyboardDirection);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::GetKeyboardDirection", &GetKeyboardDirection);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::CurrentScriptHasKeyboardFocus", &CurrentScriptHasKeyboardFocus);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::GetMouseUsed", &GetMouseUsed);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::SetMouseUsed", &SetMouseUsed);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::SetKeyboardScriptInstanceID", &SetKeyboardScriptInstanceID);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::get_textFieldInput", &GetTextFieldInput);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIUtility::set_textFieldInput", &SetTextFieldInput);
