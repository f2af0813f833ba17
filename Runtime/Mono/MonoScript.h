#pragma once
// The engine's record of one game script class: its names, resolved to a managed
// class of the loaded script assemblies.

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

protected:
  std::int32_t m_ExecutionOrder = 0;
  std::uint32_t m_PropertiesHash = 0;
  MonoClass* m_ScriptClass = nullptr;
  EngineString m_ClassName;
  EngineString m_Namespace;
  EngineString m_AssemblyName;
  ScriptKind m_Kind = kScriptKindUnresolved;
  bool m_IsEditorScript = false;
};
