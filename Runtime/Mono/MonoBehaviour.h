#pragma once
// The component through which a game script lives on a GameObject: owns one
// managed instance of its script's class and drives its callbacks.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/StoredLayoutMatches.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Coroutine;
class RenderTexture;
struct InputEvent;
class TypeTree;

// What the audio code hangs on a behaviour whose script filters sound: owned by
// the behaviour, told when it is switched on or off, deleted with it (the
// deletion waits for a filter call under way).
class MonoBehaviourAudioFilter
{
public:
  virtual ~MonoBehaviourAudioFilter() = default;
  virtual void OnBehaviourEnabled(bool enabled) = 0;
};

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
  bool ReadStoredLayoutDirectly(DirectBinaryRead& reader, const StoredLayoutRead& stored) override;

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void RenderObject();
  // The image effect's callback: OnRenderImage with the two textures' wrappers.
  void RenderImageFilter(RenderTexture* source, RenderTexture* destination);

  void SetScript(PPtr<MonoScript> script, MonoObject* instance = nullptr);
  PPtr<MonoScript> GetScript() const { return m_Script; }
  // The script's class name, and with its namespace ("Space.Class"); empty without script.
  EngineString GetScriptClassName() const;
  EngineString GetScriptFullClassName() const;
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
  void InvokeMessageMethod(MonoMethod* method, void* argument);
  int GetHandledMessages() override;

  // Invoke: one delayed call per request, carrying a copy of the method name.
  // Returns false (nothing scheduled) for a repeat rate that is neither 0 nor
  // above 0.00001; the binding raises the script exception then.
  bool InvokeDelayed(const char* methodName, float time, float repeatRate);
  void CancelInvoke(const char* methodName);
  void CancelAllInvokes();
  bool IsInvoking(const char* methodName) const;
  bool IsInvokingAny() const;

  // Coroutines.
  Coroutine* StartCoroutineFromEnumerator(MonoObject* enumerator, MonoMethod* method);
  Coroutine* StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* returnValue);
  MonoObject* StartCoroutineManaged(MonoObject* enumerator);
  Coroutine* StartCoroutineByName(const char* name, MonoObject* value);
  void StopCoroutine(const char* name);
  void StopAllCoroutines();
  IntrusiveList& GetCoroutines() { return m_Coroutines; }

  // One GUI event for the script's OnGUI, between the GUI library's begin and end;
  // true when the script used the event. a and b: layout, c and d: passed on.
  bool ProcessGUIEvent(const InputEvent& event, bool a, bool b, bool c, int d);
  MonoObject* GetOrCreateGUIIDList();

  bool GetUseGUILayout() const { return m_UseGUILayout; }
  void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
  bool IsBeingDestroyed() const { return m_InDestroy; }

  static void InitializeClass();
  static void HandleEngineMessage(Object* receiver, int messageID, MessageArgument& argument);
  static bool CanHandleMessage(Object* receiver, int messageID, MessageArgument& argument);

  bool IsBound() const { return GetInstance() != nullptr; }
  MonoBehaviourAudioFilter* GetAudioFilter() const { return m_AudioFilter; }
  // Takes ownership; the old one is deleted.
  void SetAudioFilter(MonoBehaviourAudioFilter* filter);
  // Every behaviour of that script with an instance: its delayed calls cancelled,
  // its instance released.
  static void ReleaseScriptForDestroyedMonoScript(int scriptInstanceID);

private:
  int ExecutionOrder() const;
  void DropInstance();
  // Update, LateUpdate or FixedUpdate through the script's thunk when it has one.
  void CallFrameCallback(int slot);
  // Reading: makes the instance of the script the data names.
  void AdoptStoredScript(PPtr<MonoScript> script, bool runtimeUsable);
  template<class TransferFunction> void TransferOwnFields(TransferFunction& transfer, PPtr<MonoScript>& script);
  // A safe read from a file whose stored layout is this behaviour's: done directly.
  bool MatchesStoredOwnFields(SafeBinaryRead& transfer);
  bool MatchesStoredOwnFields(StoredLayoutMatches* matches, const TypeTree& storedRoot, TransferFlags flags);
  bool ReadStoredLayoutDirectly(SafeBinaryRead& transfer);
  template<class Reader> bool ReadDirectlyFrom(Reader& reader, StoredLayoutMatches* matches, const TypeTree& storedRoot, TransferFlags flags);
  void ReadScriptFieldsSafely(SafeBinaryRead& transfer);

  PPtr<MonoScript> m_Script;
  EngineString m_Name;
  MonoClass* m_ScriptClass;
  const ScriptMethodTable* m_Methods;
  const ScriptMethodMap* m_MethodMap;
  const ScriptCallbackThunks* m_Thunks;
  // Made on the first OnGUI: the behaviour's control-ID list and the handle of the
  // managed list bound to it.
  struct GUIState;
  GUIState* m_GUIState;
  MonoBehaviourAudioFilter* m_AudioFilter = nullptr;
  IntrusiveList m_Coroutines;
  IntrusiveListNode m_UpdateNode;
  IntrusiveListNode m_FixedUpdateNode;
  IntrusiveListNode m_LateUpdateNode;
  IntrusiveListNode m_RenderObjectNode;
  ScriptKind m_Kind;
  bool m_AwakeCalled;
  bool m_StartCalled;
  bool m_UseGUILayout;
  bool m_InDestroy;
};

// A boxed number as the parameter type kind asks (int32 8, float 12, double 13);
// the value itself when its kind is already that one; null for any other pair.
// Float and double go to int32 truncated toward zero, saturating at the int32
// limits, with NaN giving 0.
MonoObject* ConvertBoxedNumber(MonoObject* boxed, int typeKind);
int ScriptNumberToInt32(double value);

// Repeat rates Invoke accepts: 0 (once) or more than 0.00001 (NaN is neither).
bool IsValidInvokeRepeatRate(float repeatRate);

// The behaviour of a managed script object: its cached pointer, else by instance ID.
MonoBehaviour* GetBehaviourOfInstance(MonoObject* instance);
