/*
 * Answers the engine's questions about scripts and script components through one static object
 * without state of its own. Component queries pass through AsBehaviour first, so a component that
 * is no script behaviour yields null, zero, false or an empty name. Methods that call the
 * runtime's functions directly check that it is bound before doing so. Most calls only read, but
 * GetCompileState may resolve a script and the two script searches may create one. The object
 * answers from its installation until it is uninstalled or replaced.
 */
#include "Runtime/Mono/MonoScriptComponentQueries.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Interfaces are flagged abstract as well, so this bit is what tells them from abstract classes.
  const int kTypeAttributeInterface = 0x20;

  // The class ID check is what makes the static cast valid; classes derived from MonoBehaviour
  // pass too.
  MonoBehaviour* AsBehaviour(Component& component)
  {
    return ClassDerivesFrom(component.GetClassID(), MonoBehaviour::kClassID) ? static_cast<MonoBehaviour*>(&component) : nullptr;
  }

  class MonoScriptComponentQueries : public ScriptComponentQueries
  {
  public:
    int GetCompileState(MonoScript& script) override
    {
      // Asking can change the script: one never built is resolved now. Without a bound runtime it
      // stays unresolved and is reported as not compiled yet, so a later call can still succeed.
      if (script.GetScriptKind() == kScriptKindUnresolved && IsScriptingRuntimeBound())
        script.RebuildFromNames();
      switch (script.GetScriptKind())
      {
      case kScriptKindUnresolved: return kScriptNotCompiledYet;
      case kScriptKindMonoBehaviour: return kScriptUsable;
      case kScriptKindClassNotFound: return kScriptClassNameDiffersFromFile;
      case kScriptKindAbstract: return kScriptAbstractOrInterface;
      // Only the ScriptableObject and neither kinds arrive here, and go out as their own numbers,
      // 1 and 2.
      default: return int(script.GetScriptKind());
      }
    }
    EngineString GetScriptName(MonoScript& script) override
    {
      const char* name = script.GetName();
      // The object's own name comes first; scripts made at run time may have none and then show
      // their class name.
      return name != nullptr && name[0] != '\0' ? EngineString(name) : script.GetScriptClassName();
    }
    int GetScriptInstanceID(MonoScript& script) override { return script.GetInstanceID(); }
    bool IsEditorScript(MonoScript& script) override { return script.IsEditorScript(); }
    MonoClass* GetScriptClass(MonoScript& script) override { return script.GetClass(); }
    bool IsInterface(MonoClass* klass) override
    {
      return klass != nullptr && IsScriptingRuntimeBound() && (gMono.mono_class_get_flags(klass) & kTypeAttributeInterface) != 0;
    }
    bool IsGeneric(MonoClass* klass) override
    {
      // Covers both the open definition, such as List<T>, and a closed form, such as List<int>;
      // the runtime reports them through different calls.
      return klass != nullptr && IsScriptingRuntimeBound() && (gMono.mono_class_is_generic(klass) || gMono.mono_class_is_inflated(klass));
    }
    EngineString GetClassName(MonoClass* klass) override { return klass != nullptr ? GetMonoClassName(klass) : EngineString(); }

    void GetRequiredComponents(MonoClass* klass, RequiredScriptTypeList& out) override
    {
      // Cleared before the first return, so the caller never sees entries of an earlier query.
      out.clear();
      MonoMethod* method = GetCommonScriptingClasses().getRequiredComponents;
      if (klass == nullptr || method == nullptr || !IsScriptingRuntimeBound())
        return;
      MonoDomain* domain = gMono.mono_domain_get();
      MonoReflectionType* type = gMono.mono_type_get_object(domain, gMono.mono_class_get_type(klass));
      // A reference argument is passed as the object pointer itself; only value types are passed
      // by address.
      void* arguments[] = {type};
      MonoArray* types = reinterpret_cast<MonoArray*>(InvokeStaticMonoMethod(method, arguments));
      for (int i = 0; i < GetMonoArrayLengthOrZero(types); ++i)
      {
        MonoClass* required = GetMonoClassOfTypeObject(GetMonoArrayElements<MonoObject*>(types)[i]);
        // An element without a class is left out, so the list can be shorter than the managed
        // array.
        if (required == nullptr)
          continue;
        RequiredScriptType entry;
        entry.klass = required;
        entry.nameSpace = GetMonoClassNamespace(required);
        entry.name = GetMonoClassName(required);
        out.push_back(entry);
      }
    }

    MonoScript* FindScriptForClass(MonoClass* klass) override
    {
      MonoManager* manager = GetMonoManager();
      if (manager == nullptr || klass == nullptr)
        return nullptr;
      // A class that no known script names gets a new one, which CreateMonoScriptForClass also
      // adds to the manager. Null is left for a missing manager or class, or a failed creation.
      MonoScript* script = manager->FindScriptForClass(klass);
      return script != nullptr ? script : CreateMonoScriptForClass(klass);
    }
    MonoScript* FindScriptByClassName(const EngineString& name) override
    {
      MonoManager* manager = GetMonoManager();
      return manager != nullptr ? manager->FindOrMakeScriptByName(name) : nullptr;
    }

    bool IsComponentOfManagedClass(Component& component, MonoClass* klass) override
    {
      if (klass == nullptr || !IsScriptingRuntimeBound())
        return false;
      MonoBehaviour* behaviour = AsBehaviour(component);
      MonoClass* own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
      // The last argument extends the test to interfaces, so asking for an interface finds each
      // behaviour that implements it. A behaviour whose script has no class matches nothing.
      return own != nullptr && (own == klass || gMono.mono_class_is_subclass_of(own, klass, true));
    }
    MonoClass* GetBehaviourClass(Component& component) override
    {
      MonoBehaviour* behaviour = AsBehaviour(component);
      return behaviour != nullptr ? behaviour->GetClass() : nullptr;
    }
    int GetBehaviourScriptInstanceID(Component& component) override
    {
      MonoBehaviour* behaviour = AsBehaviour(component);
      return behaviour != nullptr ? behaviour->GetScript().GetInstanceID() : 0;
    }
    void SetBehaviourScript(Component& component, int scriptInstanceID) override
    {
      if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->SetScript(PPtr<MonoScript>::FromInstanceID(scriptInstanceID));
    }
    bool IsBehaviourBeingDestroyed(Component& component) override
    {
      MonoBehaviour* behaviour = AsBehaviour(component);
      return behaviour != nullptr && behaviour->IsBeingDestroyed();
    }
    EngineString GetBehaviourScriptName(Component& component) override
    {
      MonoBehaviour* behaviour = AsBehaviour(component);
      return behaviour != nullptr ? behaviour->GetScriptClassName() : EngineString();
    }
    EngineString GetBehaviourScriptFullClassName(Component& component) override
    {
      MonoBehaviour* behaviour = AsBehaviour(component);
      return behaviour != nullptr ? behaviour->GetScriptFullClassName() : EngineString();
    }

    void CollectGarbage() override
    {
      // Collecting the highest generation takes in the lower ones too, so this is a full
      // collection and can be slow.
      if (IsScriptingRuntimeBound())
        gMono.mono_gc_collect(gMono.mono_gc_max_generation());
    }
    void RebuildScriptInstance(Component& component) override
    {
      if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->RebuildMonoInstance(nullptr);
    }
    // Never holds back an unload.
    bool MayUnloadBehaviour(Component&) override { return true; }
  };

  // Has static storage, so the pointer handed out on installation must not be deleted by its
  // receiver.
  MonoScriptComponentQueries g_Queries;
}

void InstallMonoScriptComponentQueries()
{
  SetScriptComponentQueries(&g_Queries);
}

void UninstallMonoScriptComponentQueries()
{
  // Clears the installed pointer only while it is still this object, so queries that someone else
  // has installed since then stay in place.
  if (GetScriptComponentQueries() == &g_Queries)
    SetScriptComponentQueries(nullptr);
}
