#pragma once
// Starts the scripting runtime over the bench game data (once per binary: another benchmark
// may have started it) and makes a MonoManager with the engine assembly, the empty editor
// slot and the given script assemblies, reloaded. Null when the runtime cannot start.
#include <initializer_list>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/BenchClassSetup.h"

inline MonoManager* StartBenchScripting(std::initializer_list<const char*> scriptAssemblies)
{
  EngineString data(ENGINE_BENCH_GAME_DATA);
  if (!IsScriptingRuntimeBound())
  {
    MonoPathList paths;
    paths.push_back(JoinPath(data, EngineString("Managed")));
    paths.push_back(JoinPath(data, EngineString("Mono")));
    if (!LoadScriptingRuntime(paths, JoinPath(data, EngineString("Mono/etc")), JoinPath(data, EngineString("Mono/mono.dll"))))
      return nullptr;
  }
  SetEngineCurrentDirectory(data);
  MonoManager* manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  AssemblyNames names;
  names.push_back(EngineString("ZentuEngine.dll"));
  names.push_back(EngineString());
  for (const char* assembly : scriptAssemblies)
    names.push_back(EngineString(assembly));
  manager->SetAssemblyNames(names);
  manager->ReloadAssembly(manager->FindAvailableAssemblies());
  return manager;
}

// The engine classes, the runtime with the tests' script assembly, and one class of it;
// null when any of them is missing.
inline MonoClass* FindBenchTestScriptClass(const char* className)
{
  EnsureBenchClassesRegistered();
  MonoManager* manager = StartBenchScripting({"TestScripts.dll"});
  return manager != nullptr ? gMono.mono_class_from_name(manager->GetAssemblyImage(2), "", className) : nullptr;
}
