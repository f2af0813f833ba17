#pragma once
// The scripting runtime for tests: started once per process from the data folder
// the build makes (TestGame_Data), and a MonoManager per test over it.

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include "BaseClasses/ObjectTestSupport.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"

std::string TestGameDataFolder();

// Loads and starts the runtime unless that already happened; false when it failed.
bool EnsureTestScriptingRuntime();

// A MonoManager in slot 5 that loaded ZentuEngine.dll and TestScripts.dll (and the
// fixture's ExtraAssembly), with the
// engine current directory and the data folder source pointing at TestGame_Data.
class MonoManagerFixture : public testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // An assembly loaded after TestScripts.dll (at index 3), or none.
  virtual const char* ExtraAssembly() const { return nullptr; }

  MonoClass* ScriptClass(const char* name) const;
  MonoMethod* ScriptMethod(const char* className, const char* methodName, int parameters = -1) const;
  MonoObject* NewScriptObject(const char* className) const;
  // Invokes a static method; a thrown exception fails the test.
  MonoObject* InvokeStatic(const char* className, const char* methodName, void** arguments);
  // A test script's probe: className.Run(probe, the objects' script wrappers, null for
  // null), its text returned.
  std::string RunProbe(const char* className, const char* probe, std::initializer_list<Object*> objects = {});
  // The same with script objects as they are, such as the wrapper of an object already destroyed.
  std::string RunProbeWith(const char* className, const char* probe, std::initializer_list<MonoObject*> wrappers);

  MonoManager* manager = nullptr;
  int reloadResult = -1;
  std::string reloadLog;

private:
  Object* m_PreviousManager = nullptr;
  EngineString m_PreviousDirectory;
};

// The fixture's scripting host held by another fixture (a device test): started and
// stopped by hand.
class HeldMonoManager : public MonoManagerFixture
{
public:
  using MonoManagerFixture::InvokeStatic;
  using MonoManagerFixture::ScriptClass;
  void Start() { SetUp(); }
  void Stop() { TearDown(); }

private:
  void TestBody() override {}
};

// The text of a managed string a probe returned; "(null)" for none.
std::string ProbeText(MonoObject* result);

// Runs this test binary again with ENGINE_MONO_CHILD=mode and only the child test;
// returns its exit status as std::system gives it, output in outputText.
int RunMonoChild(const char* mode, std::string& outputText);
