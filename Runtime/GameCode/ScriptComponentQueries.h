#pragma once
// What the component rules, cloning and the unused-asset collection ask of the
// scripting host about script behaviours and script assets. The host installs
// itself here; without one no script resolves and every script operation that
// needs one is refused.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"

class Object;
class Component;
class MonoScript;
struct MonoClass;

// One entry of a script's required-component attributes.
struct RequiredScriptType
{
  MonoClass* klass = nullptr;
  EngineString nameSpace;
  EngineString name;
};
typedef std::vector<RequiredScriptType, STLAllocator<RequiredScriptType, kMemSTL> > RequiredScriptTypeList;

// A script asset's compile state (GetCompileState); any other value: the class
// does not derive from MonoBehaviour.
enum ScriptCompileState
{
  kScriptNotCompiledYet = -1,
  kScriptUsable = 0,
  kScriptClassNameDiffersFromFile = 4,
  kScriptAbstractOrInterface = 5,
};

class ScriptComponentQueries
{
public:
  virtual ~ScriptComponentQueries() {}

  // Script assets: a ScriptCompileState.
  virtual int GetCompileState(MonoScript& script) = 0;
  virtual EngineString GetScriptName(MonoScript& script) = 0;
  virtual int GetScriptInstanceID(MonoScript& script) = 0;
  virtual bool IsEditorScript(MonoScript& script) = 0;
  virtual MonoClass* GetScriptClass(MonoScript& script) = 0;
  virtual bool IsInterface(MonoClass* klass) = 0;
  virtual bool IsGeneric(MonoClass* klass) = 0;
  virtual EngineString GetClassName(MonoClass* klass) = 0;
  virtual void GetRequiredComponents(MonoClass* klass, RequiredScriptTypeList& out) = 0;
  virtual MonoScript* FindScriptForClass(MonoClass* klass) = 0;
  virtual MonoScript* FindScriptByClassName(const EngineString& name) = 0;

  // Behaviours (objects of a class derived from MonoBehaviour).
  virtual bool IsComponentOfManagedClass(Component& component, MonoClass* klass) = 0;
  virtual MonoClass* GetBehaviourClass(Component& behaviour) = 0;
  virtual int GetBehaviourScriptInstanceID(Component& behaviour) = 0;
  virtual void SetBehaviourScript(Component& behaviour, int scriptInstanceID) = 0;
  virtual bool IsBehaviourBeingDestroyed(Component& behaviour) = 0;
  // The script's name, empty when it does not resolve.
  virtual EngineString GetBehaviourScriptName(Component& behaviour) = 0;
  // Namespace and class of the script, empty when it does not resolve.
  virtual EngineString GetBehaviourScriptFullClassName(Component& behaviour) = 0;

  // Unused-asset collection.
  virtual void CollectGarbage() = 0;
  virtual void RebuildScriptInstance(Component& behaviour) = 0;
  virtual bool MayUnloadBehaviour(Component& behaviour) = 0;
};

// Null uninstalls.
void SetScriptComponentQueries(ScriptComponentQueries* queries);
ScriptComponentQueries* GetScriptComponentQueries();
