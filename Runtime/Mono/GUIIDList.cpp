#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptWrappers.h"

// The managed list points at the GUI state's in-game windows list; the GUI state
// keeps the handle.
void CreateGUIStateIDList(MonoManager& manager)
{
  std::uint32_t& handle = GetGUIState().windowsListHandle;
  if (handle != 0)
  {
    gMono.mono_gchandle_free(handle);
    handle = 0;
  }
  MonoClass* klass = manager.GetCommonClasses().idList;
  if (klass != nullptr)
    handle = CreateBoundManagedObject(&GetGUIState().inGameWindows, klass);
}

MonoObject* GetGUIStateIDList()
{
  const std::uint32_t handle = GetGUIState().windowsListHandle;
  return handle != 0 ? gMono.mono_gchandle_get_target(handle) : nullptr;
}
