// Script access to the GUI's global state (ZentuEngine.GUI): colours, the enabled
// flag and the GUI depth of the behaviour whose OnGUI runs.
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  void UpdateColors(const ColorRGBAf* color, const ColorRGBAf* backgroundColor, const ColorRGBAf* contentColor)
  {
    // The three colours are replaced together, so a script that changes one must pass the current
    // values of the other two as well. The pointers are read without a null check.
    GUIState& state = GetGUIState();
    state.color = *color;
    state.backgroundColor = *backgroundColor;
    state.contentColor = *contentColor;
  }
  void SetEnabled(bool enabled) { GetGUIState().enabled = enabled; }
  int GetDepth()
  {
    GUIManager* manager = GetGUIManagerPtr();
    // Depth is kept by the manager. Without one it reads as 0, and SetDepth drops its value, so
    // setting 5 and reading back then gives 0.
    return manager != nullptr ? manager->GetDepth() : 0;
  }
  void SetDepth(int depth)
  {
    if (GUIManager* manager = GetGUIManagerPtr())
      manager->SetDepth(depth);
  }
  void InitializeClipTexture() { InitializeGUIClipTexture(); }
  MonoObject* GetBlendMaterial()
  {
    Material* material = GetGUIBlendMaterial();
    // The material may be missing; the script then gets null and no wrapper is asked for.
    // GetBlitMaterial does the same.
    return material != nullptr ? GetOrCreateScriptWrapper(material) : nullptr;
  }
  MonoObject* GetBlitMaterial()
  {
    Material* material = GetGUIBlitMaterial();
    return material != nullptr ? GetOrCreateScriptWrapper(material) : nullptr;
  }
  // A fixed answer that depends on no GUI state.
  bool GetUsePageScrollbars() { return true; }
  // Does nothing, but has to stay registered so that the script method of this name has a native
  // function to call.
  void InternalRepaintEditorWindow() {}
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUI::INTERNAL_CALL_Internal_UpdateColors", &UpdateColors);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::Internal_SetEnabled", &SetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::get_depth", &GetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::set_depth", &SetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::InitializeGUIClipTexture", &InitializeClipTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::get_blendMaterial", &GetBlendMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::get_blitMaterial", &GetBlitMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::get_usePageScrollbars", &GetUsePageScrollbars);
REGISTER_INTERNAL_CALL("ZentuEngine.GUI::InternalRepaintEditorWindow", &InternalRepaintEditorWindow);
