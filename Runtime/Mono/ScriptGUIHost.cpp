/*
 * Connects the GUI manager to script behaviours and to static methods of the managed GUI library.
 * The manager calls a single ScriptGUIHost through GUIDispatchHost and names behaviours by
 * instance ID, which is resolved afresh on each call, so the host holds no object pointers. Calls
 * into managed code use the methods stored in the common scripting classes, some of them with a
 * look-up by name as fallback, and do nothing when the method is absent. InstallScriptGUILifecycle
 * only fills the lifecycle hooks; the manager is made and given its host when the init hook runs.
 */
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/EventScripting.h"
#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
  // Null both when no object is found under the ID and when the object is not a MonoBehaviour, as
  // dynamic_cast passes a null pointer through. The methods below turn that null into false, so a
  // behaviour destroyed between two events is simply skipped.
  MonoBehaviour* Behaviour(int instanceID)
  {
    return dynamic_cast<MonoBehaviour*>(FindObjectByInstanceID(instanceID));
  }

  // The common classes hold the GUI's entry points once the engine assembly is loaded;
  // the look-up by name (a class and a method search) is only for before that.
  MonoMethod* GUIMethod(MonoMethod* known, const char* className, const char* name)
  {
    if (known != nullptr)
      return known;
    MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetOptionalEngineMonoMethod(className, name) : nullptr;
  }

  class ScriptGUIHost : public GUIDispatchHost
  {
  public:
    bool IsCursorLocked() override
    {
      ScreenManager* screen = GetScreenManagerPtr();
      return screen != nullptr && screen->GetLockCursor();
    }
    bool IsAlive(int id) override { return Behaviour(id) != nullptr; }
    int GetAuthorizationDialog() override
    {
      Component* dialog = GetUserAuthorizationManager().GetDialog();
      // 0 stands for no dialog.
      return dialog != nullptr ? dialog->GetInstanceID() : 0;
    }
    bool UsesGUILayout(int id) override
    {
      MonoBehaviour* b = Behaviour(id);
      return b != nullptr && b->GetUseGUILayout();
    }
    bool ProcessGUIEvent(int id, InputEvent& event, bool beginLayout, bool endLayout, bool doWindows, int skinMode) override
    {
      MonoBehaviour* b = Behaviour(id);
      return b != nullptr && b->ProcessGUIEvent(event, beginLayout, endLayout, doWindows, skinMode);
    }
    // Runs one event through the managed begin, windows and end calls. True means that the event
    // came back marked as used; a missing entry point or event object gives false before any
    // managed GUI call is made.
    bool DoWindows(const InputEvent& event) override
    {
      const CommonScriptingClasses& classes = GetCommonScriptingClasses();
      MonoMethod* beginWindows = GUIMethod(classes.beginWindows, "GUI", "BeginWindows");
      // Checked before the first call, so a GUI pass is not begun when one of its opening steps is
      // missing.
      if (classes.setBeginGUIArguments == nullptr || classes.beginGUI == nullptr || beginWindows == nullptr)
        return false;
      MonoObject* eventObject = PrepareScriptEventObject(event);
      if (eventObject == nullptr)
        return false;
      // These locals are passed by address, because a managed invocation takes value types as
      // pointers and objects as the reference itself. They must stay alive until the calls that
      // use them return.
      std::int32_t skin = 0, instanceID = 0, zero = 0;
      bool useLayout = true;
      MonoObject* windows = GetGUIStateIDList();
      void* beginArguments[5] = {eventObject, &skin, &instanceID, &useLayout, windows};
      // beginGUI is invoked without arguments, so they have to be handed over by this call first.
      InvokeStaticMonoMethod(classes.setBeginGUIArguments, beginArguments);
      InvokeStaticMonoMethod(classes.beginGUI, nullptr);
      void* windowArguments[3] = {&skin, windows, &zero};
      InvokeStaticMonoMethod(beginWindows, windowArguments);
      // Every begin gets its end, or the GUI depth and the clip stack would grow per event.
      if (classes.endGUI != nullptr)
      {
        // Zero is passed for both arguments, so endGUI is told neither to lay out nor to pass on.
        std::int32_t layout = 0, passOn = 0;
        void* endArguments[2] = {&layout, &passOn};
        InvokeStaticMonoMethod(classes.endGUI, endArguments);
      }
      // Read only after endGUI, so the answer also covers what the closing call did to the event.
      return TakeBackScriptEvent(eventObject) == InputEvent::kUsed;
    }
    void BeginTabControlSearch() override
    {
      if (MonoMethod* m = GUIMethod(GetCommonScriptingClasses().beginTabControlSearch, "GUIUtility", "BeginTabControlSearch"))
        InvokeStaticMonoMethod(m, nullptr);
    }
    void EndTabControlSearch(int direction) override
    {
      if (MonoMethod* m = GUIMethod(GetCommonScriptingClasses().endTabControlSearch, "GUIUtility", "EndTabControlSearch"))
      {
        // A local copy with the 32-bit width of a managed int, whose address goes into the
        // argument array.
        std::int32_t d = direction;
        void* arguments[1] = {&d};
        InvokeStaticMonoMethod(m, arguments);
      }
    }
    void SetKeyboardControl(int controlID) override
    {
      if (MonoMethod* m = GUIMethod(GetCommonScriptingClasses().setKeyboardControl, "GUIUtility", "Internal_SetKeyboardControl"))
      {
        std::int32_t id = controlID;
        void* arguments[1] = {&id};
        InvokeStaticMonoMethod(m, arguments);
      }
    }
    // The repaint clears the flag and a focused field sets it again; a flag left set
    // would hold back every key of the game.
    void SetTextFieldInput(bool on) override
    {
      if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(on);
    }
  };
}

GUIDispatchHost& GetScriptGUIHost()
{
  // Built on the first call and kept until the program ends, so the pointer given to the GUI
  // manager stays valid for the manager's lifetime.
  static ScriptGUIHost host;
  return host;
}

void InitGUIManagerWithScripts()
{
  InitGUIManager();
  // The manager must exist before it can be given a host, hence the order.
  GetGUIManagerPtr()->SetHost(&GetScriptGUIHost());
}

void InstallScriptGUILifecycle()
{
  EngineLifecycleHooks& lifecycle = GetEngineLifecycleHooks();
  // This slot gets the wrapper above and not InitGUIManager itself; otherwise the manager would
  // start without a host and would not reach the scripts.
  lifecycle.initGUIManager = InitGUIManagerWithScripts;
  lifecycle.initGUIClipState = InitGUIClipState;
  lifecycle.clearTextMeshGeneratorCache = ClearTextMeshGeneratorCache;
  lifecycle.cleanupGUIManager = CleanupGUIManager;
  lifecycle.cleanupGUIClipState = CleanupGUIClipState;
}
