/*
 * Starts the scripting runtime on demand and gives a test a MonoManager with the test assemblies
 * loaded, plus helpers that find, create and call script code by name. SetUp saves the manager
 * slot and current directory that TearDown puts back, and installs folder sources that TearDown
 * clears. Calls build on one another: ScriptClass finds a class, ScriptMethod a method in it,
 * InvokeStatic runs that method, and the probe helpers turn its result into text. RunMonoChild
 * stands apart and reruns the test binary as a separate process.
 */
#include "Mono/MonoTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "../Serialize/SerializeTestUtilities.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "PlatformDependent/Win/ApplicationFolders.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Utilities/PathNameUtility.h"

std::string TestGameDataFolder()
{
  return ENGINE_TEST_GAME_DATA;
}

namespace
{
  EngineString TestDataFolder()
  {
    return EngineString(ENGINE_TEST_GAME_DATA);
  }
  EngineString DataFolderSource()
  {
    return TestDataFolder();
  }
  // The test binary's own data folder is not the test game's.
  const char* FindTestGamePlugin(const char* name)
  {
    return FindNativePluginIn(TestDataFolder(), name);
  }
}

bool EnsureTestScriptingRuntime()
{
  // The initialiser runs once, on the first call. Later calls get the stored result, so a failed
  // start is reported again and not retried.
  static const bool started = [] {
    EnsureEngineClassesRegistered();
    EngineString data = TestDataFolder();
    MonoPathList paths;
    paths.push_back(JoinPath(data, EngineString("Managed")));
    paths.push_back(JoinPath(data, EngineString("Mono")));
    return LoadScriptingRuntime(paths, JoinPath(data, EngineString("Mono/etc")), JoinPath(data, EngineString("Mono/mono.dll")));
  }();
  return started;
}

void MonoManagerFixture::SetUp()
{
  ASSERT_TRUE(EnsureTestScriptingRuntime());
  m_PreviousManager = GetManagerBySlot(kMonoManager);
  m_PreviousDirectory = GetEngineCurrentDirectory();
  SetEngineCurrentDirectory(TestDataFolder());
  static constexpr ApplicationFolderSources kSources = {&DataFolderSource, nullptr, nullptr, nullptr};
  SetApplicationFolderSources(&kSources);

  manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  ASSERT_NE(manager, nullptr);
  gMono.mono_set_find_plugin_callback(&FindTestGamePlugin);
  AssemblyNames names;
  names.push_back(EngineString("ZentuEngine.dll"));
  // The empty name occupies index 1, which puts TestScripts.dll at index 2, where ScriptClass
  // looks, and an extra assembly at index 3.
  names.push_back(EngineString());
  names.push_back(EngineString("TestScripts.dll"));
  if (ExtraAssembly() != nullptr)
    names.push_back(EngineString(ExtraAssembly()));
  manager->SetAssemblyNames(names);
  // Collects what is logged while the assemblies load, so that a test can check reloadLog together
  // with reloadResult.
  LogCapture capture;
  reloadResult = manager->ReloadAssembly(manager->FindAvailableAssemblies());
  reloadLog = capture.Text();
}

void MonoManagerFixture::TearDown()
{
  // Still null when SetUp stopped at its first assertion, because TearDown runs after a failed
  // SetUp too.
  if (manager != nullptr)
    DeleteObject(manager);
  SetManagerInSlot(kMonoManager, m_PreviousManager);
  SetApplicationFolderSources(nullptr);
  SetEngineCurrentDirectory(m_PreviousDirectory);
}

// Searches the empty namespace, so a class declared inside a namespace is not found. Null when the
// image or the class is missing.
MonoClass* MonoManagerFixture::ScriptClass(const char* name) const
{
  MonoImage* image = manager->GetAssemblyImage(2);
  return image != nullptr ? gMono.mono_class_from_name(image, "", name) : nullptr;
}

// With parameters at its default of -1, Mono matches the name whatever the parameter count. Pass a
// count to choose between overloads.
MonoMethod* MonoManagerFixture::ScriptMethod(const char* className, const char* methodName, int parameters) const
{
  MonoClass* klass = ScriptClass(className);
  return klass != nullptr ? gMono.mono_class_get_method_from_name(klass, methodName, parameters) : nullptr;
}

MonoObject* MonoManagerFixture::NewScriptObject(const char* className) const
{
  // This call allocates without running a constructor; the init call below runs the parameterless
  // one. The class must exist, as the lookup result is passed straight on.
  MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), ScriptClass(className));
  gMono.mono_runtime_object_init(object);
  return object;
}

MonoObject* MonoManagerFixture::InvokeStatic(const char* className, const char* methodName, void** arguments)
{
  MonoMethod* method = ScriptMethod(className, methodName);
  EXPECT_NE(method, nullptr) << className << "." << methodName;
  if (method == nullptr)
    return nullptr;
  // Mono stores a thrown exception here and returns normally, which lets the check below name the
  // method that threw.
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
  EXPECT_EQ(exception, nullptr) << className << "." << methodName << " threw";
  return result;
}

std::string MonoManagerFixture::RunProbe(const char* className, const char* probe, std::initializer_list<Object*> objects)
{
  // Mono takes reference arguments as the object pointers themselves: the probe name first, then
  // one entry per object. Run must have exactly that many parameters, because InvokeStatic looks
  // it up by name alone.
  std::vector<void*> arguments{CreateMonoString(probe)};
  for (Object* object : objects)
    arguments.push_back(object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr);
  return ProbeText(InvokeStatic(className, "Run", arguments.data()));
}

std::string MonoManagerFixture::RunProbeWith(const char* className, const char* probe, std::initializer_list<MonoObject*> wrappers)
{
  std::vector<void*> arguments{CreateMonoString(probe)};
  arguments.insert(arguments.end(), wrappers.begin(), wrappers.end());
  return ProbeText(InvokeStatic(className, "Run", arguments.data()));
}

std::string ProbeText(MonoObject* result)
{
  return result != nullptr ? std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()) : "(null)";
}

int RunMonoChild(const char* mode, std::string& outputText)
{
  // Mode and process id keep parallel runs apart: mode "x" from process 42 writes
  // mono_child_x_42.txt.
  std::string output = std::string(ENGINE_TEST_GAME_DATA) + "/../mono_child_" + mode + "_" + std::to_string(::getpid()) + ".txt";
  // Without the sharding variables of a sharded run, which would leave the child no test.
  std::string command = std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ENGINE_MONO_CHILD=") + mode + " '" +
    GetApplicationPath().c_str() +
    "' --gtest_filter=ScriptingRuntimeChild.Run > '" + output + "' 2>&1";
  // Blocks until the child has ended, so the file is complete when it is read below.
  int status = std::system(command.c_str());
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  outputText = text.str();
  in.close();
  std::remove(output.c_str());
  return status;
}
