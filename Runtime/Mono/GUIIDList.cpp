#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // The managed list points at the GUI state's in-game window list.
  struct GUIStateIDListRecord
  {
    std::uint32_t handle = 0;
  };
  GUIStateIDListRecord g_Record;
}

void CreateGUIStateIDList(MonoManager& manager)
{
  if (g_Record.handle != 0)
  {
    gMono.mono_gchandle_free(g_Record.handle);
    g_Record.handle = 0;
  }
  MonoClass* klass = manager.GetCommonClasses().idList;
  if (klass != nullptr)
    g_Record.handle = CreateBoundManagedObject(&GetGUIState().inGameWindows, klass);
}

MonoObject* GetGUIStateIDList()
{
  return g_Record.handle != 0 ? gMono.mono_gchandle_get_target(g_Record.handle) : nullptr;
}
