#pragma once
// The scripting host's answers to the component rules, cloning and the unused-asset
// collection about script behaviours and script assets (ScriptComponentQueries),
// installed by the MonoManager for its lifetime.

void InstallMonoScriptComponentQueries();
void UninstallMonoScriptComponentQueries();
