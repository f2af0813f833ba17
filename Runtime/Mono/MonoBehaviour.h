#pragma once
// The component through which a game script lives on a GameObject: owns one
// managed instance of its script's class and drives its callbacks.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Coroutine;

class MonoBehaviour : public Behaviour
{
  DECLARE_ENGINE_CLASS(MonoBehaviour, Behaviour, 114)
  DECLARE_OBJECT_SERIALIZE()
public:
  MonoBehaviour(MemoryLabel label, CreationKind kind);
  ~MonoBehaviour() override;

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;
  void OnBeforeDestroy() override;
  const char* GetName() const override;
  void SetName(const char* name) override;
  bool HasPerInstanceTypeTree() const override { return true; }

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void RenderObject();

  void SetScript(PPtr<MonoScript> script, MonoObject* instance = nullptr);
  PPtr<MonoScript> GetScript() const { return m_Script; }
  void RebuildMonoInstance(MonoObject* instance);
  void ReleaseMonoInstance();

  // The managed instance while it is bound to this behaviour, else null.
  MonoObject* GetInstance() const;
  MonoClass* GetClass() const { return m_ScriptClass; }
  ScriptKind GetScriptKind() const { return m_Kind; }
  MonoMethod* GetMethod(int slot) const;

  void CallAwake();
  void CallStart();
  void CallMethodIfActive(int slot);
  MonoObject* CallMethod(MonoMethod* method);
  bool CallMethodByName(const char* name);
  MonoMethod* FindMethod(const char* name) const;
  MonoObject* InvokeWithConversion(MonoMethod* method, MonoObject* value, MonoObject** exception);
  Coroutine* CallMethodOrCoroutine(MonoMethod* method, MonoObject* value);

  // Coroutines.
  Coroutine* StartCoroutineFromEnumerator(MonoObject* enumerator, MonoMethod* method);
  Coroutine* StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* returnValue);
  MonoObject* StartCoroutineManaged(MonoObject* enumerator);
  Coroutine* StartCoroutineByName(const char* name, MonoObject* value);
  void StopCoroutine(const char* name);
  void StopAllCoroutines();
  IntrusiveList& GetCoroutines() { return m_Coroutines; }

  bool GetUseGUILayout() const { return m_UseGUILayout; }
  void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
  bool IsBeingDestroyed() const { return m_InDestroy; }

  static void InitializeClass();

private:
  int ExecutionOrder() const;
  bool IsBound() const { return GetInstance() != nullptr; }
  void DropInstance();
  // Reading: makes the instance of the script the data names.
  void AdoptStoredScript(PPtr<MonoScript> script, bool runtimeUsable);
  template<class TransferFunction> void TransferOwnFields(TransferFunction& transfer, PPtr<MonoScript>& script);
  // A safe read from a file whose stored layout is this behaviour's: done directly.
  bool MatchesStoredOwnFields(SafeBinaryRead& transfer);
  bool ReadStoredLayoutDirectly(SafeBinaryRead& transfer);
  template<class Reader> bool ReadDirectlyFrom(Reader& reader, SafeBinaryRead& safe);

  PPtr<MonoScript> m_Script;
  EngineString m_Name;
  MonoClass* m_ScriptClass;
  const ScriptMethodTable* m_Methods;
  const ScriptMethodMap* m_MethodMap;
  IntrusiveList m_Coroutines;
  IntrusiveListNode m_UpdateNode;
  IntrusiveListNode m_FixedUpdateNode;
  IntrusiveListNode m_LateUpdateNode;
  ScriptKind m_Kind;
  bool m_AwakeCalled;
  bool m_StartCalled;
  bool m_UseGUILayout;
  bool m_InDestroy;
};

// The behaviour of a managed script object: its cached pointer, else by instance ID.
MonoBehaviour* GetBehaviourOfInstance(MonoObject* instance);
