#pragma once
// The GUI manager's way to the script behaviours and the managed GUI library: OnGUI
// through MonoBehaviour::ProcessGUIEvent, the windows' pass and the Tab and keyboard
// statics by name (each skipped when the loaded assemblies lack it).
class GUIDispatchHost;
GUIDispatchHost& GetScriptGUIHost();
// Makes the GUI manager and points it at the scripts.
void InitGUIManagerWithScripts();
