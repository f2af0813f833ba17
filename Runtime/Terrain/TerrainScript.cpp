/*
 * Lets the level loader recognise the engine's built-in terrain script, by class name and
 * namespace, through a function pointer in the loader's hooks.
 */
#include "Runtime/Terrain/TerrainScript.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

bool IsTerrainScript(Object* behaviour)
{
  if (behaviour == nullptr || behaviour->GetClassID() != ClassID::MonoBehaviour)
    return false;
  MonoScript* script = static_cast<MonoBehaviour*>(behaviour)->GetScript();
  return script != nullptr && script->GetScriptClassName() == "Terrain" && script->GetNamespace() == "ZentuEngine";
}

void InstallTerrainScriptQuery()
{
  GetLevelLoadHooks().isTerrainScript = &IsTerrainScript;
}

void UninstallTerrainScriptQuery()
{
  // Cleared only while it still points here, so a function installed by someone else stays.
  if (GetLevelLoadHooks().isTerrainScript == &IsTerrainScript)
    GetLevelLoadHooks().isTerrainScript = nullptr;
}
