// Script behaviours over a few frames: callback order, coroutines, signature errors.
#include "Mono/ScriptBehaviourFixture.h"

TEST_F(ScriptBehaviourTest, CallbacksRunInLifecycleOrderOverFrames)
{
  MonoBehaviour* behaviour = AddScript("LifecycleProbe");
  ASSERT_NE(behaviour->GetInstance(), nullptr);
  EXPECT_EQ(Take(), "Awake OnEnable");
  Frame();
  EXPECT_EQ(Take(), "Start FixedUpdate Update LateUpdate");
  Frame();
  EXPECT_EQ(Take(), "FixedUpdate Update LateUpdate");
  behaviour->SetEnabled(false);
  EXPECT_EQ(Take(), "OnDisable");
  Frame();
  EXPECT_EQ(Take(), "");
  behaviour->SetEnabled(true);
  EXPECT_EQ(Take(), "OnEnable");
  Frame();
  EXPECT_EQ(Take(), "FixedUpdate Update LateUpdate");
  DestroyObjectImmediate(gameObject);
  gameObject = nullptr;
  EXPECT_EQ(Take(), "OnDisable OnDestroy");
}

TEST_F(ScriptBehaviourTest, StartRunsThroughTheDelayedCallWithoutUpdate)
{
  AddScript("StartOnlyProbe");
  EXPECT_EQ(Take(), "");
  Frame();
  EXPECT_EQ(Take(), "StartOnly");
  Frame();
  EXPECT_EQ(Take(), "");
}

TEST_F(ScriptBehaviourTest, CoroutineResumesAtEachYieldKind)
{
  AddScript("CoroutineProbe");
  Frame();   // Start runs at the frame-start pass: the first step.
  EXPECT_EQ(Take(), "c0");
  Frame();   // yield null: after Update of the next frame.
  EXPECT_EQ(Take(), "c1");
  // WaitForFixedUpdate: after the next fixed step; then WaitForEndOfFrame at the end
  // of that same frame, where the nested coroutine's first step runs at once.
  Frame();
  EXPECT_EQ(Take(), "c2 c3 i0");
  // The inner coroutine's yield null; its end resumes the outer one within the step.
  Frame();
  EXPECT_EQ(Take(), "i1 c5");
  Frame();   // WaitForSeconds(1) at 0.5 s per frame: not yet.
  EXPECT_EQ(Take(), "");
  Frame();
  EXPECT_EQ(Take(), "c6");
  Frame();
  EXPECT_EQ(Take(), "");
}

TEST_F(ScriptBehaviourTest, DeactivationStopsCoroutines)
{
  AddScript("CoroutineProbe");
  Frame();
  EXPECT_EQ(Take(), "c0");
  gameObject->Deactivate(kNormalDeactivate);
  gameObject->SetActiveFlagInternal(false);
  Frame();
  Frame();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
}

TEST_F(ScriptBehaviourTest, WrongCallbackSignaturesAreReportedAndNotBound)
{
  LogCapture capture;
  MonoScript* script = CreateMonoScriptForClass(ScriptClass("BadSignatures"));
  scripts.push_back(script);
  EXPECT_EQ(capture.Count("Script error: Update() can not take parameters."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Script error: LateUpdate() can not be a coroutine."), 1u) << capture.Text();
  EXPECT_EQ(script->GetMethodTable()[kUpdate], nullptr);
  EXPECT_EQ(script->GetMethodTable()[kLateUpdate], nullptr);
  EXPECT_EQ(script->GetScriptKind(), kScriptKindMonoBehaviour);
}

TEST_F(ScriptBehaviourTest, TheScriptsClassNamesWithAndWithoutItsNamespace)
{
  MonoBehaviour* behaviour = AddScript("StartOnlyProbe");
  MonoScript* script = behaviour->GetScript();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(behaviour->GetScriptClassName(), "StartOnlyProbe");
  EXPECT_EQ(behaviour->GetScriptFullClassName(), "StartOnlyProbe");
  script->SetNames(EngineString("Probe"), EngineString("Game.Tests"), script->GetAssemblyName());
  EXPECT_EQ(behaviour->GetScriptClassName(), "Probe");
  EXPECT_EQ(behaviour->GetScriptFullClassName(), "Game.Tests.Probe");
  behaviour->SetScript(PPtr<MonoScript>());
  EXPECT_EQ(behaviour->GetScriptClassName(), "");
  EXPECT_EQ(behaviour->GetScriptFullClassName(), "");
}
