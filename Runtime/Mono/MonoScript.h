#pragma once
// The engine's record of one game script class: its names, resolved to a managed
// class of the loaded script assemblies.

#include <map>
#include <vector>
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Scripting/TextAsset.h"

// How a script's class relates to the engine's script bases.
enum ScriptKind
{
  kScriptKindUnresolved = -1,
  kScriptKindMonoBehaviour = 0,
  kScriptKindScriptableObject = 1,
  kScriptKindNeither = 2,
  kScriptKindClassNotFound = 4,
  kScriptKindAbstract = 5
};

// The built-in callbacks' slots of a script's method table; engine messages
// follow from kScriptMethodCount on.
enum ScriptMethodSlot
{
  kUpdate = 0, kLateUpdate, kFixedUpdate, kAwake, kStart, kMain, kRenderObject, kOnEnable, kOnDisable,
  kOnDisableInternal, kCoroutineStart, kCoroutineMain, kRenderImageFilter, kDrawGizmos, kGUI, kValidate,
  kSerializeNetView, kNetworkInstantiate, kOnDestroy, kAudioFilterRead,
  kScriptMethodCount
};

typedef std::vector<MonoMethod*, STLAllocator<MonoMethod*, kMemScriptManager> > ScriptMethodTable;
// Direct entries of the per-frame callbacks (slots 0-2): an unmanaged thunk of the
// runtime, called with the instance and an exception output.
typedef void (*ScriptCallbackThunk)(MonoObject* instance, MonoObject** exception);
struct ScriptCallbackThunks
{
  ScriptCallbackThunk slots[kFixedUpdate + 1] = {};
};
typedef std::map<EngineString, MonoMethod*, std::less<EngineString>, STLAllocator<std::pair<const EngineString, MonoMethod*>, kMemScriptManager> > ScriptMethodMap;

class MonoScript : public TextAsset
{
  DECLARE_ENGINE_CLASS(MonoScript, TextAsset, 115)
  DECLARE_OBJECT_SERIALIZE()
public:
  MonoScript(MemoryLabel label, CreationKind kind) : TextAsset(label, kind) {}
  ~MonoScript() override;

  const EngineString& GetScriptClassName() const override { return m_ClassName; }
  EngineString GetNamespace() const { return m_Namespace; }
  const EngineString& GetAssemblyName() const { return m_AssemblyName; }
  EngineString GetFullClassName() const;
  std::uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
  int GetExecutionOrder() const { return m_ExecutionOrder; }
  bool IsEditorScript() const { return m_IsEditorScript; }

  void SetNames(const EngineString& className, const EngineString& nameSpace, const EngineString& assemblyName)
  {
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
  }
  void SetExecutionOrder(int order) { m_ExecutionOrder = order; }

  MonoClass* GetClass() const { return m_ScriptClass; }
  ScriptKind GetScriptKind() const { return m_Kind; }

  void Awake(AwakeReason reason) override;
  void ThreadAwake() override;
  // Resolves kind, method map and method table; false for kinds 2, 4 and 5.
  bool Rebuild(MonoClass* klass);
  void RebuildFromNames();
  MonoMethod* FindMethodByName(const char* name) const;
  void InitFromClass(MonoClass* klass);
  const ScriptMethodTable& GetMethodTable() const { return m_Methods; }
  const ScriptMethodMap& GetMethodMap() const { return m_MethodMap; }
  const ScriptCallbackThunks& GetCallbackThunks() const { return m_Thunks; }

protected:
  std::int32_t m_ExecutionOrder = 0;
  std::uint32_t m_PropertiesHash = 0;
  MonoClass* m_ScriptClass = nullptr;
  EngineString m_ClassName;
  EngineString m_Namespace;
  EngineString m_AssemblyName;
  ScriptKind m_Kind = kScriptKindUnresolved;
  ScriptMethodTable m_Methods;
  ScriptMethodMap m_MethodMap;
  ScriptCallbackThunks m_Thunks;
  bool m_IsEditorScript = false;
};

// A script made at run time for a class no stored script names.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
