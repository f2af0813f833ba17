#pragma once
// The GUI manager's way to the script behaviours and the managed GUI library: OnGUI
// through MonoBehaviour::ProcessGUIEvent, the windows' pass and the Tab and keyboard
// statics by name (each skipped when the loaded assemblies lack it).
class GUIDispatchHost;
GUIDispatchHost& GetScriptGUIHost();
// Makes the GUI manager and points it at the scripts.
void InitGUIManagerWithScripts();
// The GUI's engine start-up and shutdown entries (the manager made for the scripts,
// the clip stack, the text layout cache); installed when MonoBehaviour registers.
void InstallScriptGUILifecycle();
