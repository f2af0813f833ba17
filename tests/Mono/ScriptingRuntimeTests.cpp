// The runtime started from the build's data folder: class table, strings,
// invocation, exception logging, plug-ins, wrappers and thread attachment.
#include <gtest/gtest.h>
#include <atomic>
#include <barrier>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "Mono/MonoTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Loading/PreloadTestSupport.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
  // The inner block ends the string's life before the raise. RaiseManagedException leaves through
  // the runtime's own unwinding, which cannot be relied on to run C++ destructors, so a string
  // still alive at that point could leak its memory.
  void RaiseArgumentCall(MonoString* message)
  {
    MonoException* exception;
    {
      EngineString text = MonoStringToEngineString(message);
      exception = MakeArgumentException("%s", text.c_str());
    }
    RaiseManagedException(exception);
  }
  void RaiseNullReferenceCall() { RaiseNullReferenceException(); }
  // Same block as in RaiseArgumentCall, for the same reason: just the exception pointer is left
  // when the raise happens.
  void RaiseZentuCall(MonoString* message)
  {
    MonoException* exception;
    {
      EngineString text = MonoStringToEngineString(message);
      exception = MakeZentuException("%s", text.c_str());
    }
    RaiseManagedException(exception);
  }
}

// The name is the managed class and method joined by two colons, the form under which the runtime
// looks up the native function behind an extern method.
REGISTER_INTERNAL_CALL("RaiserCalls::RaiseArgument", &RaiseArgumentCall);
REGISTER_INTERNAL_CALL("RaiserCalls::RaiseNullReference", &RaiseNullReferenceCall);
REGISTER_INTERNAL_CALL("RaiserCalls::RaiseZentu", &RaiseZentuCall);

namespace
{
  // Gives the one-based number of the first line containing the text, or -1 if the file cannot be
  // read or has no such line. Looking it up keeps the exception test valid when the script file is
  // edited, as long as the first match is the throwing line.
  int SourceLineOf(const char* needle)
  {
    std::ifstream in(std::string(ENGINE_TEST_SCRIPT_SOURCE_DIR) + "/InvocationScripts.cs");
    std::string text;
    for (int line = 1; std::getline(in, text); ++line)
      if (text.find(needle) != std::string::npos)
        return line;
    return -1;
  }
}

class ScriptingRuntime : public MonoManagerFixture {};

TEST_F(ScriptingRuntime, LoadsEngineAndGameAssembliesLeavingTheEmptyNameUnloaded)
{
  // An empty name does not count as a failure: the result is still that of a complete load.
  EXPECT_EQ(reloadResult, kAllAssembliesLoaded) << reloadLog;
  // The empty name is counted and keeps its place, so indices match positions in the name list.
  ASSERT_EQ(manager->GetAssemblyCount(), 3);
  EXPECT_NE(manager->GetAssemblyImage(0), nullptr);
  EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
  EXPECT_NE(manager->GetAssemblyImage(2), nullptr);
  EXPECT_EQ(manager->GetAssemblyIndexOfImage(manager->GetAssemblyImage(2)), 2);
  EXPECT_EQ(reloadLog.find("couldn't be found"), std::string::npos) << reloadLog;
  EXPECT_EQ(reloadLog.find("failed"), std::string::npos) << reloadLog;
}

TEST_F(ScriptingRuntime, CommonClassTableHasEveryRequiredEntryAndLeavesOptionalOnesEmpty)
{
  const CommonScriptingClasses& table = manager->GetCommonClasses();
  // Optional entries the engine assembly does not define (yet), and the unused slot.
  const int absent[] = {36, 64, 65, 74, 82, 83};
  // Checks both directions. A required slot that is empty fails, and so does a listed one that has
  // been filled; once the engine assembly defines such a class, its number has to leave the list.
  for (int slot = 0; slot < kCommonScriptingClassSlots; ++slot)
  {
    bool expectAbsent = std::find(std::begin(absent), std::end(absent), slot) != std::end(absent);
    if (expectAbsent)
      EXPECT_EQ(GetCommonScriptingSlot(table, slot), nullptr) << "slot " << slot;
    else
      EXPECT_NE(GetCommonScriptingSlot(table, slot), nullptr) << "slot " << slot;
  }
  EXPECT_EQ(table.event, table.event2);
  EXPECT_STREQ(gMono.mono_class_get_name(table.floatSingleArray), "Single[]");
}

TEST_F(ScriptingRuntime, RequestedAssemblyThatFailsIsReportedAndTheRestStillLoads)
{
  // A copy with a fourth name behind the three of the fixture; the new one gets index 3.
  AssemblyNames names = manager->GetAssemblyNames();
  names.push_back(EngineString("Missing.dll"));
  manager->SetAssemblyNames(names);
  // Not requested while absent: no message.
  EXPECT_FALSE(manager->FindAvailableAssemblies()[3]);
  LogCapture capture;
  // One flag for each name. The empty name at index 1 stays unrequested, while index 3 is
  // requested although its file is absent, which turns a quiet omission into a reported failure.
  AssemblyMask all(names.size(), true);
  all[1] = false;
  // The fixture has loaded once already, so this second load also logs the message about multiple
  // calls.
  EXPECT_EQ(manager->ReloadAssembly(all), kSomeAssembliesFailed);
  EXPECT_EQ(capture.Count("Reload Assembly may not be called multiple times in the player"), 1u);
  EXPECT_EQ(capture.Count("Loading script assembly \"Managed/Missing.dll\" failed!"), 1u) << capture.Text();
  // One missing file must not cost the others: the script assembly is there and the class table is
  // filled again.
  EXPECT_NE(manager->GetAssemblyImage(2), nullptr);
  EXPECT_NE(manager->GetCommonClasses().monoBehaviour, nullptr);
}

TEST_F(ScriptingRuntime, EngineClassesMapToTheirNearestManagedCounterpart)
{
  MonoClass* object = manager->GetEngineMonoClass("Object");
  // A class without a managed counterpart gets that of its nearest base that has one: MonoScript
  // ends at TextAsset and TagManager at Object.
  struct Case { int classID; const char* managed; };
  const Case cases[] = {
    {ClassID::Transform, "Transform"},
    {ClassID::GameObject, "GameObject"},
    {ClassID::MonoBehaviour, "MonoBehaviour"},
    {ClassID::TextAsset, "TextAsset"},
    {ClassID::MonoScript, "TextAsset"},    // no managed class of its own
    {ClassID::TagManager, "Object"},
  };
  for (const Case& c : cases)
  {
    MonoClass* klass = manager->GetMonoClassForClassID(c.classID);
    ASSERT_NE(klass, nullptr) << c.classID;
    EXPECT_STREQ(gMono.mono_class_get_name(klass), c.managed) << c.classID;
    EXPECT_TRUE(gMono.mono_class_is_subclass_of(klass, object, true));
    // The global arrays are indexed by class ID and must agree with the lookup function, because
    // code may read them directly.
    EXPECT_EQ(g_ClassIDToMonoClass[c.classID], klass);
    EXPECT_NE(g_ClassIDToVTable[c.classID], nullptr);
  }
  // The way back: a script class is answered with the engine class it builds on, and a class
  // outside the engine's hierarchy, such as string, with -1.
  EXPECT_EQ(GetEngineClassIDOfMonoClass(ScriptClass("TestAsset")), ClassID::MonoBehaviour);
  EXPECT_EQ(GetEngineClassIDOfMonoClass(manager->GetEngineMonoClass("Transform")), ClassID::Transform);
  EXPECT_EQ(GetEngineClassIDOfMonoClass(gMono.mono_get_string_class()), -1);
  EXPECT_TRUE(IsBuiltinEngineMonoClass(manager->GetEngineMonoClass("Transform")));
  // MonoBehaviour is not built in for this check although it comes from the engine assembly, and
  // neither are script classes.
  EXPECT_FALSE(IsBuiltinEngineMonoClass(manager->GetCommonClasses().monoBehaviour));
  EXPECT_FALSE(IsBuiltinEngineMonoClass(ScriptClass("TestAsset")));
}

TEST_F(ScriptingRuntime, ClassLookupThroughAnAssemblyNameTheRuntimeHasLoaded)
{
  // mscorlib is not in the manager's name list, so it has to be found among the assemblies the
  // runtime has loaded. A name that is not loaded gives null.
  MonoClass* klass = manager->GetMonoClassInAssembly(EngineString("String"), EngineString("System"), EngineString("mscorlib"));
  EXPECT_EQ(klass, gMono.mono_get_string_class());
  EXPECT_EQ(manager->GetMonoClassInAssembly(EngineString("String"), EngineString("System"), EngineString("NotLoaded")), nullptr);
  // The manager's own assemblies are found by file name, extension included.
  EXPECT_EQ(manager->GetMonoClassInAssembly(EngineString("InvocationTarget"), EngineString(), EngineString("TestScripts.dll")), ScriptClass("InvocationTarget"));
}

TEST_F(ScriptingRuntime, StringsConvertBothWaysAroundTheAsciiFastPath)
{
  struct Case { MonoString* string; std::string expected; };
  mono_unichar2 c = u'x';   // a managed char is two bytes
  // Two neighbouring lengths, so that text is neither cut nor changed when it grows past 256
  // characters.
  int n256 = 256, n257 = 257, e256 = 256;
  mono_unichar2 eAcute = 0xE9;
  // The invocation takes an array of pointers, with the address of the variable for a value type.
  void* args256[] = {&c, &n256};
  void* args257[] = {&c, &n257};
  void* argsWide[] = {&eAcute, &e256};
  (void)argsWide;
  const Case cases[] = {
    {nullptr, ""},
    {reinterpret_cast<MonoString*>(InvokeStatic("StringRoundTrip", "Repeat", args256)), std::string(256, 'x')},
    {reinterpret_cast<MonoString*>(InvokeStatic("StringRoundTrip", "Repeat", args257)), std::string(257, 'x')},
    {reinterpret_cast<MonoString*>(InvokeStatic("StringRoundTrip", "WithNul", nullptr)), std::string("a\0b", 3)},
    // Through the runtime, the text ends at the U+0000.
    {reinterpret_cast<MonoString*>(InvokeStatic("StringRoundTrip", "WithNulAndWide", nullptr)), "a"},
    // The runtime cannot encode a lone surrogate: empty text.
    {reinterpret_cast<MonoString*>(InvokeStatic("StringRoundTrip", "LoneSurrogate", nullptr)), ""},
    {CreateMonoString("h\xC3\xA9llo"), "h\xC3\xA9llo"},
  };
  for (const Case& k : cases)
  {
    EngineString text = ConvertMonoStringToUTF8(k.string);
    // Compares by data and size: "a\0b" has three characters, and a comparison through a C string
    // would stop after the first.
    EXPECT_EQ(std::string(text.data(), text.size()), k.expected);
  }

  // E9 opens a multi-byte sequence that does not follow. The whole text is given up and the
  // managed string has length 0, not the 2 of the valid start.
  void* invalid[] = {CreateMonoStringUTF8("ab\xE9")};
  EXPECT_EQ(*static_cast<int*>(BoxedValueAddress(InvokeStatic("StringRoundTrip", "Length", invalid))), 0);
  // Five bytes are passed, but the text ends at the zero byte, so the length is 2.
  void* bytes[] = {CreateMonoStringFromBytes("ab\0cd", 5)};
  EXPECT_EQ(*static_cast<int*>(BoxedValueAddress(InvokeStatic("StringRoundTrip", "Length", bytes))), 2);

  char out[4] = {};
  const mono_unichar2 units[] = {'a', 'b', 0xE9};
  // The copy stops at the first unit outside ASCII and reports false. The units before it are
  // already in the output, so a caller has to start over with another conversion and not continue
  // from there.
  EXPECT_FALSE(TryCopyAsciiFromUTF16(out, units, 3));
  EXPECT_EQ(std::string(out, 2), "ab");

  EngineStringList list;
  list.push_back(EngineString("one"));
  list.push_back(EngineString("\xE2\x82\xAC"));
  MonoArray* array = CreateMonoStringArray(list);
  ASSERT_EQ(GetMonoArrayLength(array), 2);
  // The second element takes three bytes in UTF-8, so it shows that list entries are decoded and
  // not copied byte by byte.
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(GetMonoArrayElements<MonoString*>(array)[1]).c_str()), "\xE2\x82\xAC");
}

TEST_F(ScriptingRuntime, CallsPassMatchingArgumentsDirectlyAndLetManagedCodeConvertTheRest)
{
  MonoObject* target = NewScriptObject("InvocationTarget");
  MonoClass* klass = ScriptClass("InvocationTarget");
  // 2.5 has an exact binary form, so float and double can both be compared for equality below.
  float value = 2.5f;
  MonoObject* boxed = gMono.mono_value_box(gMono.mono_domain_get(), gMono.mono_get_single_class(), &value);

  // An instance call may leave the class null. The static call at the end is the reverse, with a
  // class and no instance.
  CallManagedMethod(nullptr, target, ScriptMethod("InvocationTarget", "TakeFloat"), boxed, nullptr);
  float lastFloat = 0;
  gMono.mono_field_get_value(target, gMono.mono_class_get_field_from_name(klass, "lastFloat"), &lastFloat);
  EXPECT_EQ(lastFloat, 2.5f);

  // A float for a double parameter goes through reflection.
  CallManagedMethod(nullptr, target, ScriptMethod("InvocationTarget", "TakeDouble"), boxed, nullptr);
  double lastDouble = 0;
  gMono.mono_field_get_value(target, gMono.mono_class_get_field_from_name(klass, "lastDouble"), &lastDouble);
  EXPECT_EQ(lastDouble, 2.5);

  CallManagedMethod(nullptr, target, ScriptMethod("InvocationTarget", "TakeText"), reinterpret_cast<MonoObject*>(CreateMonoString("hi")), nullptr);
  MonoString* lastText = nullptr;
  gMono.mono_field_get_value(target, gMono.mono_class_get_field_from_name(klass, "lastText"), &lastText);
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(lastText).c_str()), "hi");

  MonoObject* count = CallManagedMethodByName(target, "Count", nullptr, nullptr);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(*static_cast<int*>(BoxedValueAddress(count)), 4);

  int five = 5;
  MonoObject* boxedInt = gMono.mono_value_box(gMono.mono_domain_get(), gMono.mono_get_int32_class(), &five);
  CallManagedMethod(klass, nullptr, ScriptMethod("InvocationTarget", "StaticTakeInt"), boxedInt, nullptr);
  int staticCount = 0;
  gMono.mono_field_static_get_value(gMono.mono_class_vtable(gMono.mono_domain_get(), klass), gMono.mono_class_get_field_from_name(klass, "StaticCount"), &staticCount);
  // At least 5 and not exactly 5: a static field outlives the target object and may already hold a
  // count from earlier calls.
  EXPECT_GE(staticCount, 5);
}

TEST_F(ScriptingRuntime, CallsThatCannotBeMadeAreLoggedWithTheirReason)
{
  MonoObject* target = NewScriptObject("InvocationTarget");
  int one = 1;
  MonoObject* boxed = gMono.mono_value_box(gMono.mono_domain_get(), gMono.mono_get_int32_class(), &one);
  struct Case { MonoObject* instance; MonoClass* klass; MonoMethod* method; MonoObject* argument; const char* message; };
  // Rows two and three pass the same nulls, but Count is an instance method and misses its
  // instance, while Add is static and misses its class. The last two rows have a valid target and
  // fail on the number of arguments, one too few in both.
  const Case cases[] = {
    {target, nullptr, nullptr, nullptr, "Failed to call function because it was null"},
    {nullptr, nullptr, ScriptMethod("InvocationTarget", "Count"), nullptr, "Failed to call function Count because the instance was null"},
    {nullptr, nullptr, ScriptMethod("InvocationTarget", "Add"), nullptr, "Failed to call function Add because the class was null"},
    {target, nullptr, ScriptMethod("InvocationTarget", "TakeTwo"), boxed,
      "Failed to call function TakeTwo of class InvocationTarget\nCalling function TakeTwo with 1 parameter but the function requires 2."},
    {target, nullptr, ScriptMethod("InvocationTarget", "TakeFloat"), nullptr,
      "Failed to call function TakeFloat of class InvocationTarget\nCalling function TakeFloat with no parameters but the function requires 1."},
  };
  for (const Case& c : cases)
  {
    LogCapture capture;
    // A call that cannot be made returns null, just as one whose method threw does. The log is
    // what tells the reason.
    EXPECT_EQ(CallManagedMethod(c.klass, c.instance, c.method, c.argument, nullptr), nullptr);
    EXPECT_EQ(capture.Count(c.message), 1u) << capture.Text();
  }
}

TEST_F(ScriptingRuntime, HierarchyLookupsSkipMethodsOfTheOtherKind)
{
  MonoClass* derived = ScriptClass("DerivedWithoutMethod");
  // The derived class has a static method of the same name. The search must pass over it and go on
  // to the base class; stopping at the first match by name would return the wrong kind.
  MonoMethod* instance = FindMonoMethodInHierarchy(derived, "Inherited", false);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(gMono.mono_method_get_class(instance), ScriptClass("BaseWithMethod"));
  EXPECT_TRUE(gMono.mono_signature_is_instance(gMono.mono_method_signature(instance)));
  MonoMethod* staticMethod = FindMonoMethodInHierarchy(derived, "Inherited", true);
  ASSERT_NE(staticMethod, nullptr);
  EXPECT_EQ(gMono.mono_method_get_class(staticMethod), derived);
  EXPECT_EQ(FindParameterlessInstanceMethod(derived, "Inherited"), instance);
  // Matches the end of the name, so "herited" is enough to find Inherited.
  EXPECT_EQ(FindInstanceMethodBySuffix(derived, "herited"), instance);

  int one = 1;
  // A boxed int 1 is not true: the type has to be Boolean as well as the value being non-zero.
  EXPECT_FALSE(IsBoxedTrue(gMono.mono_value_box(gMono.mono_domain_get(), gMono.mono_get_int32_class(), &one)));
  mono_bool yes = 1;
  // A managed bool takes one byte, so a one-byte variable is boxed.
  unsigned char byteTrue = 1;
  (void)yes;
  EXPECT_TRUE(IsBoxedTrue(gMono.mono_value_box(gMono.mono_domain_get(), gMono.mono_get_boolean_class(), &byteTrue)));
  EXPECT_FALSE(IsBoxedTrue(nullptr));
}

namespace
{
  struct LoggedEntry { std::string message; std::string stack; int type; };
  // The log callback is a plain function without a user pointer, so it finds its list through this
  // global. Null means that nothing is recorded.
  std::vector<LoggedEntry>* g_Entries = nullptr;
  void RecordEntry(const EngineString& message, const EngineString& stack, int type)
  {
    if (g_Entries != nullptr)
      g_Entries->push_back({message.c_str(), stack.c_str(), type});
  }
}

TEST_F(ScriptingRuntime, ThrownExceptionIsLoggedWithItsScriptLocation)
{
  std::vector<LoggedEntry> entries;
  g_Entries = &entries;
  SetLogCallback(&RecordEntry, true);
  MonoObject* thrower = NewScriptObject("Thrower");
  // The exception does not reach the native caller: it is logged, and the result is null.
  EXPECT_EQ(CallManagedMethodByName(thrower, "FailOnInstance", nullptr, nullptr), nullptr);
  // The callback and the pointer are taken back before the first ASSERT. That one may leave the
  // test early, and the global would then point to a list that no longer exists.
  SetLogCallback(nullptr, false);
  g_Entries = nullptr;

  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, kLogTypeException);
  EXPECT_EQ(entries[0].message, "InvalidOperationException: scripted failure");
  // The trace names the inner method Fail, not just the FailOnInstance that was called.
  EXPECT_NE(entries[0].stack.find("Thrower:Fail()"), std::string::npos) << entries[0].stack;
  EXPECT_NE(entries[0].stack.find("InvocationScripts.cs:"), std::string::npos) << entries[0].stack;
  int line = 0;
  EngineString file;
  ExtractFileAndLine(entries[0].stack.c_str(), line, file);
  EXPECT_NE(std::string(file.c_str()).find("InvocationScripts.cs"), std::string::npos);
  // The line parsed from the logged stack has to be the one where the script source holds the
  // thrown text.
  EXPECT_EQ(line, SourceLineOf("scripted failure"));
}

TEST_F(ScriptingRuntime, RaisersReachTheCallingScript)
{
  void* argument[] = {CreateMonoString("bad value")};
  // The path goes from script to native code and back: the script calls the registered function,
  // that raises, and the script returns the message it caught.
  MonoString* caught = reinterpret_cast<MonoString*>(InvokeStatic("RaiserCalls", "CatchArgument", argument));
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(caught).c_str()), "bad value");
  caught = reinterpret_cast<MonoString*>(InvokeStatic("RaiserCalls", "CatchZentu", argument));
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(caught).c_str()), "bad value");
  caught = reinterpret_cast<MonoString*>(InvokeStatic("RaiserCalls", "CatchNullReference", nullptr));
  ASSERT_NE(caught, nullptr);
  // Searching backwards from position 0 tests for a prefix. The rest of the message is not
  // compared.
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(caught).c_str()).rfind("caught:", 0), 0u);

  // 5118 letters and a two-byte character make 5120 bytes, one over the limit of 5119. The
  // character is dropped whole, as in the formatting test, but here through a real throw. Half of
  // it would leave invalid UTF-8 for the managed message.
  std::string longText(5118, 'a');
  longText += "\xC3\xA9";
  void* longArgument[] = {CreateMonoString(longText.c_str())};
  caught = reinterpret_cast<MonoString*>(InvokeStatic("RaiserCalls", "CatchArgument", longArgument));
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(caught).c_str()), std::string(5118, 'a'));
}

TEST_F(ScriptingRuntime, PlatformInvokeFindsThePluginInThePluginsFolder)
{
  int a = 2, b = 3;
  void* arguments[] = {&a, &b};
  MonoObject* result = InvokeStatic("PluginCaller", "Call", arguments);
  ASSERT_NE(result, nullptr);
  // Not the plain sum 5, so a managed addition could not pass for the plug-in's answer.
  EXPECT_EQ(*static_cast<int*>(BoxedValueAddress(result)), 1005);
}

TEST_F(ScriptingRuntime, ClassLibrariesReachTheShippedNativeHelper)
{
  // Asks for the engine assembly, a file that must exist because the fixture loaded it. The answer
  // true therefore depends on the class library reaching its native file functions.
  void* arguments[] = {CreateMonoString((TestGameDataFolder() + "/Managed/ZentuEngine.dll").c_str())};
  MonoObject* result = InvokeStatic("NativeHelperUser", "FileExists", arguments);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(IsBoxedTrue(result));
}

TEST_F(ScriptingRuntime, DefaultConstructorRunsOnlyTheClassesOwn)
{
  MonoClass* klass = ScriptClass("ConstructorCounter");
  // mono_object_new allocates without running a constructor, so the counter still has its old
  // value when it is read below. The one step up then belongs to RunDefaultConstructor.
  MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), klass);
  int before = 0, after = 0;
  MonoClassField* field = gMono.mono_class_get_field_from_name(klass, "constructed");
  MonoVTable* vtable = gMono.mono_class_vtable(gMono.mono_domain_get(), klass);
  // Read before and after, because the static counter may already have been raised by other
  // objects.
  gMono.mono_field_static_get_value(vtable, field, &before);
  RunDefaultConstructor(object);
  gMono.mono_field_static_get_value(vtable, field, &after);
  EXPECT_EQ(after, before + 1);
}

class ManagedWrapper : public MonoManagerFixture {};

TEST_F(ManagedWrapper, OneWrapperPerObjectThatOutlivesTheObjectAsNull)
{
  Object* asset = CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(asset, nullptr);
  MonoObject* wrapper = GetOrCreateScriptWrapper(asset);
  ASSERT_NE(wrapper, nullptr);
  // Identity matters: scripts compare and store references, so a second request has to give the
  // same managed object.
  EXPECT_EQ(GetOrCreateScriptWrapper(asset), wrapper);
  EXPECT_EQ(GetWrapperNativeObject(wrapper), asset);
  EXPECT_EQ(GetWrapperInstanceID(wrapper), asset->GetInstanceID());
  EXPECT_EQ(GetScriptWrapperForInstanceID(asset->GetInstanceID()), wrapper);
  EXPECT_STREQ(gMono.mono_class_get_name(gMono.mono_object_get_class(wrapper)), "TextAsset");
  EXPECT_FALSE(CompareBaseObjects(wrapper, nullptr));
  EXPECT_TRUE(CompareBaseObjects(wrapper, wrapper));

  // Hold the managed reference across the destruction.
  std::uint32_t hold = gMono.mono_gchandle_new(wrapper, true);
  // Read now, since the native object cannot be asked after its deletion.
  int instanceID = asset->GetInstanceID();
  DeleteObject(asset);
  // Deletion clears the wrapper's native pointer but leaves its instance ID. The wrapper then
  // equals null, both in the native comparison and in the script's own check.
  EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);
  EXPECT_EQ(GetWrapperInstanceID(wrapper), instanceID);
  EXPECT_TRUE(CompareBaseObjects(wrapper, nullptr));
  void* arguments[] = {wrapper};
  EXPECT_TRUE(IsBoxedTrue(InvokeStatic("WrapperProbe", "IsNull", arguments)));
  // The handle is pinned and strong; without this call the wrapper could not be collected.
  gMono.mono_gchandle_free(hold);
}

TEST_F(ManagedWrapper, BehaviourWithoutScriptInstanceHasNoWrapper)
{
  Object* behaviour = CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(behaviour, nullptr);
  // A behaviour created without a script has no managed instance, and none is made up for it. A
  // null object gives null in the same way.
  EXPECT_EQ(GetOrCreateScriptWrapper(behaviour), nullptr);
  EXPECT_EQ(GetOrCreateScriptWrapper(nullptr), nullptr);
  DeleteObject(behaviour);
}

TEST_F(ManagedWrapper, ConcurrentBindingGivesEveryThreadTheSameWrapper)
{
  Object* asset = CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
  const int kThreads = 8;
  // Each thread writes its own element, so the vector needs no lock. It is read after the joins.
  std::vector<MonoObject*> seen(kThreads, nullptr);
  // Lets the eight threads go at the same moment, to make it likely that several find the object
  // without a wrapper.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
  {
    threads.emplace_back([&, i] {
      // A thread must be attached before it touches managed objects. Doing it ahead of the barrier
      // leaves just the wrapper request inside the race.
      MonoThread* thread = gMono.mono_thread_attach(gMono.mono_get_root_domain());
      start.arrive_and_wait();
      seen[i] = GetOrCreateScriptWrapper(asset);
      gMono.mono_thread_detach(thread);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_NE(seen[0], nullptr);
  for (MonoObject* wrapper : seen)
    EXPECT_EQ(wrapper, seen[0]);
  // The object caches the very wrapper that the threads received, so no losing candidate stayed
  // behind in it.
  EXPECT_EQ(asset->GetCachedScriptWrapper(), seen[0]);
  DeleteObject(asset);
}

TEST_F(ManagedWrapper, HandleWrapperIsMadeAgainWhenItsObjectWasCollected)
{
  // Holds a garbage collector handle and not a pointer; 0 means that there is no wrapper yet. The
  // first request fills it in.
  std::uint32_t slot = 0;
  MonoClass* klass = manager->GetCommonClasses().animationEvent;
  MonoObject* wrapper = GetOrCreateHandleWrapper(&slot, klass);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_NE(slot, 0u);
  // The wrapper's first field points back to the slot, which ties the variable's lifetime to the
  // release at the end of the test.
  EXPECT_EQ(*reinterpret_cast<std::uint32_t**>(BoxedValueAddress(wrapper)), &slot);
  EXPECT_EQ(GetOrCreateHandleWrapper(&slot, klass), wrapper);

  // A handle that lost its target.
  gMono.mono_gchandle_free(slot);
  // A weak handle to an object that nothing else refers to, put in place of the real one, so that
  // a collection can empty it.
  slot = gMono.mono_gchandle_new_weakref(gMono.mono_object_new(gMono.mono_domain_get(), klass), false);
  gMono.mono_gc_collect(gMono.mono_gc_max_generation());
  // The collection is not certain: a stale copy of the pointer on the stack may keep the object
  // alive. The check for a new wrapper runs just when the target is really gone.
  if (gMono.mono_gchandle_get_target(slot) == nullptr)
  {
    MonoObject* fresh = GetOrCreateHandleWrapper(&slot, klass);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(gMono.mono_gchandle_get_target(slot), nullptr);
  }
  // Fetched before the release, because that sets the slot to 0 and the object could not be
  // reached through it any more.
  MonoObject* current = gMono.mono_gchandle_get_target(slot);
  ReleaseHandleWrapper(&slot);
  EXPECT_EQ(slot, 0u);
  if (current != nullptr)
  {
    // The release also clears the pointer inside the wrapper. A script that still holds it then
    // finds null and not the address of a dead variable.
    EXPECT_EQ(*reinterpret_cast<void**>(BoxedValueAddress(current)), nullptr);
  }
}

class ThreadAttachTest : public MonoManagerFixture {};

// The attach table has room for four threads. A fifth gets 0 and does not wait for a place.
TEST_F(ThreadAttachTest, FourThreadsAttachAtOnceAndAFifthOnlyAfterOneLeft)
{
  MonoDomain* domain = gMono.mono_get_root_domain();
  // Five parties: the four holders and the test's own thread. Passing this barrier means that the
  // table is full, and passing the second lets the holders go.
  std::barrier attached(5);
  std::barrier release(5);
  std::atomic<int> failures{0};
  std::vector<std::thread> holders;
  for (int i = 0; i < 4; ++i)
  {
    holders.emplace_back([&] {
      // Failures are counted and not asserted here, so a thread that fails still arrives at both
      // barriers. Otherwise the others would wait for it forever.
      if (AttachCurrentThreadToMono(domain) == 0)
        ++failures;
      attached.arrive_and_wait();
      release.arrive_and_wait();
      DetachCurrentThreadFromMono();
    });
  }
  attached.arrive_and_wait();
  // Starts at 1, so the expected 0 can come from the call alone.
  std::uint32_t fifth = 1;
  std::thread([&] { fifth = AttachCurrentThreadToMono(domain); }).join();
  EXPECT_EQ(fifth, 0u);
  release.arrive_and_wait();
  for (std::thread& holder : holders)
    holder.join();
  EXPECT_EQ(failures.load(), 0);

  // The holders have left, so a new thread finds a place. Attaching is counted: two attaches take
  // two detaches, and a third returns false.
  std::thread([&] {
    EXPECT_NE(AttachCurrentThreadToMono(domain), 0u);
    // Twice attached: detached only by the second detach.
    EXPECT_NE(AttachCurrentThreadToMono(domain), 0u);
    EXPECT_TRUE(DetachCurrentThreadFromMono());
    EXPECT_TRUE(DetachCurrentThreadFromMono());
    EXPECT_FALSE(DetachCurrentThreadFromMono());
  }).join();
}

TEST_F(ThreadAttachTest, ScopedAttachIsUnusableWhenTheTableIsFull)
{
  MonoDomain* domain = gMono.mono_get_root_domain();
  std::barrier attached(5);
  std::barrier release(5);
  std::vector<std::thread> holders;
  for (int i = 0; i < 4; ++i)
  {
    holders.emplace_back([&] {
      AttachCurrentThreadToMono(domain);
      attached.arrive_and_wait();
      release.arrive_and_wait();
      DetachCurrentThreadFromMono();
    });
  }
  attached.arrive_and_wait();
  // Starts as true, so that false must have been written by the thread.
  bool usable = true;
  // The scope is made while four holders fill the table. Its constructor cannot return a failure,
  // so the user has to ask IsUsable before calling into the runtime.
  std::thread([&] {
    ScopedScriptingThreadAttach attach;
    usable = attach.IsUsable();
  }).join();
  EXPECT_FALSE(usable);
  release.arrive_and_wait();
  for (std::thread& holder : holders)
    holder.join();
  // Tried once the holders are gone, on the test's own thread.
  ScopedScriptingThreadAttach onMain;
  EXPECT_TRUE(onMain.IsUsable());
}

// Before the class tables are rebuilt every queued load finishes and the loading
// thread stops; afterwards the GUI state has its managed ID list.
TEST_F(ScriptingRuntime, AReloadFinishesAndStopsTheLoadingThreadAndMakesTheGUIIDList)
{
  OperationTrace trace;
  RecordedOperation::Options options;
  // The number by which the operation is recognised in the trace.
  options.tag = 7;
  RecordedOperation* operation = new RecordedOperation(trace, options);
  PreloadManager* preload = GetPreloadManager();
  preload->AddOperation(operation);
  // Gets the loading under way. Whether the operation is finished by now is left open; the reload
  // has to cope with either state.
  preload->UpdatePreloading();
  AssemblyMask all(manager->GetAssemblyNames().size(), true);
  // The empty assembly name, not requested, as in the earlier reload test.
  all[1] = false;
  LogCapture capture;   // the "may not be called multiple times" message
  manager->ReloadAssembly(all);
  // Checked right after the reload without any waiting, so the reload itself must have seen the
  // operation through.
  EXPECT_EQ(trace.Performed(), std::vector<int>{7});
  EXPECT_TRUE(operation->IsDone());
  EXPECT_FALSE(preload->IsThreadRunning());
  // Given back after the last look at the operation, since it may be deleted when its final
  // reference goes.
  operation->RemoveReference();
  MonoObject* idList = GetGUIStateIDList();
  ASSERT_NE(idList, nullptr);
  EXPECT_EQ(gMono.mono_object_get_class(idList), manager->GetCommonClasses().idList);
  // The scripting face of the in-game windows' control ids, not of some other record.
  EXPECT_EQ(*static_cast<void**>(BoxedValueAddress(idList)), &GetGUIState().inGameWindows);
}
