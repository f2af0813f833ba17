/*
 * Lets a test add script behaviours by class name, step frames by hand and compare the trace that
 * the C# side recorded. AddScript makes the script, the behaviour and, if needed, the GameObject;
 * Frame moves the clock and runs the update lists and delayed calls; Take fetches the trace text.
 * SetUp puts the fixture's clock and delayed-call manager in place of the current ones, and
 * TearDown restores those once the created objects are gone. Objects and scripts made through the
 * helpers are recorded for that clean-up.
 */
#pragma once
// Script behaviours on GameObjects, a settable clock and a delayed-call manager,
// with frames run in the player loop's order and the C# trace read back.

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "GameCode/GameCodeTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"

class ScriptBehaviourTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    // Script method tables take their message slots from the handler.
    EnsureMessageSystemReady();
    MonoManagerFixture::SetUp();
    m_PreviousSource = GetGameTimeSource();
    SetGameTimeSource(&clock);
    m_PreviousCalls = GetManagerBySlot(kDelayedCallManager);
    calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInSlot(kDelayedCallManager, calls);
    // Drops trace text left from before, so that the test's first Take returns just what its own
    // scripts wrote.
    Take();
  }
  void TearDown() override
  {
    // Newest first, so a child made after its parent goes before it. Looking up by id skips
    // objects the test has already destroyed. Destruction can still run OnDisable and OnDestroy in
    // C#, so the scripts, the delayed calls and the MonoManager must outlive this loop.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    for (MonoScript* script : scripts)
      DeleteObject(script);
    DeleteObject(calls);
    SetManagerInSlot(kDelayedCallManager, m_PreviousCalls);
    SetGameTimeSource(m_PreviousSource);
    MonoManagerFixture::TearDown();
  }

  GameObject* NewGameObject(const char* name, GameObject* parent = nullptr)
  {
    GameObject* made = CreateGameObjectWithComponents(EngineString(name), "Transform", nullptr);
    objects.push_back(made->GetInstanceID());
    if (parent != nullptr)
      made->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    return made;
  }

  MonoScript* ScriptFor(const char* className)
  {
    // Makes a new MonoScript on each call, even for a class that already has one; TearDown deletes
    // them.
    MonoScript* script = CreateMonoScriptForClass(ScriptClass(className));
    scripts.push_back(script);
    return script;
  }

  MonoBehaviour* AddScriptTo(GameObject* target, const char* className)
  {
    MonoScript* script = ScriptFor(className);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The script is set before the behaviour is attached. On an active object Awake and OnEnable
    // have run by the time this method returns, so their trace can be taken at once.
    behaviour->SetScript(PPtr<MonoScript>(script));
    target->AddComponentInternal(behaviour);
    return behaviour;
  }

  MonoBehaviour* AddScript(const char* className)
  {
    // Repeated calls put their scripts on the same GameObject, until a test sets the pointer to
    // null.
    if (gameObject == nullptr)
      gameObject = NewGameObject("Probe");
    return AddScriptTo(gameObject, className);
  }

  // Calls an instance method of the behaviour's script; a thrown exception fails the test.
  MonoObject* CallScript(MonoBehaviour* behaviour, const char* method, std::initializer_list<void*> arguments = {})
  {
    MonoObject* instance = behaviour->GetInstance();
    // The argument count picks the overload; argument types are not compared.
    MonoMethod* found = instance != nullptr
      ? gMono.mono_class_get_method_from_name(gMono.mono_object_get_class(instance), method, int(arguments.size())) : nullptr;
    EXPECT_NE(found, nullptr) << method;
    if (found == nullptr)
      return nullptr;
    // The list's elements are const, while Mono wants a writable array, hence the copy.
    std::vector<void*> args(arguments);
    MonoObject* exception = nullptr;
    MonoObject* result = gMono.mono_runtime_invoke(found, instance, args.empty() ? nullptr : args.data(), &exception);
    EXPECT_EQ(exception, nullptr) << method << " threw";
    return result;
  }

  template<class T> MonoObject* Box(MonoClass* klass, T value)
  {
    // Mono copies the bytes at this address into the new object, so T must have the size and
    // layout of klass.
    return gMono.mono_value_box(gMono.mono_domain_get(), klass, &value);
  }
  MonoObject* BoxInt(int value) { return Box(manager->GetCommonClasses().int32, value); }
  MonoObject* BoxFloat(float value) { return Box(manager->GetCommonClasses().floatSingle, value); }
  MonoObject* BoxDouble(double value) { return Box(manager->GetCommonClasses().floatDouble, value); }

  // One frame in the player loop's order.
  void Frame()
  {
    ++clock.frame;
    // Half a second per frame makes WaitForSeconds(1) due two frames after its yield.
    clock.time += 0.5;
    // The startup pass goes first, so a pending Start runs before the FixedUpdate of the same
    // frame.
    calls->Update(kRunStartupFrame);
    GetFixedUpdateBehaviours().Update();
    calls->Update(kRunFixedFrameRate);
    GetUpdateBehaviours().Update();
    calls->Update(kRunDynamicFrameRate);
    GetLateUpdateBehaviours().Update();
    calls->Update(kRunDynamicFrameRate);
    calls->Update(kEndOfFrame);
  }

  std::string Take()
  {
    MonoObject* text = InvokeStatic("Trace", "Take", nullptr);
    return ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(text)).c_str();
  }

  ManualTimeSource clock;
  DelayedCallManager* calls = nullptr;
  GameObject* gameObject = nullptr;
  std::vector<MonoScript*> scripts;
  // Instance ids rather than pointers, since a test may destroy an object before TearDown reaches
  // it.
  std::vector<int> objects;

private:
  const GameTimeSource* m_PreviousSource = nullptr;
  Object* m_PreviousCalls = nullptr;
};
