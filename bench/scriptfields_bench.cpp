// Reading 10,000 script behaviours of 20 fields each from a serialized file,
// beside reading the same bytes into a native class with the same fields: both
// through SerializedFile::ReadObject into objects that already exist.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "ScriptingBenchSupport.h"
#include "bench/BenchClassSetup.h"

// The native peer: MonoBehaviour's own stored fields, then the script's twenty.
class BenchTwentyFields : public Object
{
  // The number 1210 is the class ID that Files() passes to CreateObjectOfClass, so the two must
  // change together.
  DECLARE_ENGINE_CLASS(BenchTwentyFields, Object, 1210)
  DECLARE_OBJECT_SERIALIZE()
public:
  BenchTwentyFields(MemoryLabel label, CreationKind kind) : Object(label, kind) {}
  PPtr<Object> m_GameObject;
  bool m_Enabled = true;
  PPtr<Object> m_Script;
  EngineString m_Name;
  SInt32 i[6] = {1, 2, 3, 4, 5, 6};
  float f[6] = {1, 2, 3, 4, 5, 6};
  UInt8 b0 = 1, b1 = 0;
  Vector3f position{0, 0, 0}, velocity{0, 0, 0};
  Quaternionf rotation{0, 0, 0, 1};
  ColorRGBAf tint{0, 0, 0, 0};
  EngineString label{"twenty"};
  SInt32 last = 20;
};

// The order of the calls is the stored layout. The base class comes first, then the fields that
// mirror a behaviour's own, then the twenty of the script from i0 to last.
template<class TransferFunction>
void BenchTwentyFields::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_GameObject);
  TRANSFER(m_Enabled);
  transfer.AlignTo4();
  TRANSFER(m_Script);
  TRANSFER(m_Name);
  // Each array element is transferred under its own name, so the file holds twelve separate fields
  // and not two arrays, as a script with twelve single fields would.
  static const char* const kInts[6] = {"i0", "i1", "i2", "i3", "i4", "i5"};
  static const char* const kFloats[6] = {"f0", "f1", "f2", "f3", "f4", "f5"};
  for (int n = 0; n < 6; ++n)
    transfer.Transfer(i[n], kInts[n]);
  for (int n = 0; n < 6; ++n)
    transfer.Transfer(f[n], kFloats[n]);
  transfer.Transfer(b0, "b0");
  // Aligning after each byte makes b0 and b1 take four bytes apiece. One alignment after both
  // would pack them together and shift every later field.
  transfer.AlignTo4();
  transfer.Transfer(b1, "b1");
  transfer.AlignTo4();
  TRANSFER(position);
  TRANSFER(velocity);
  TRANSFER(rotation);
  TRANSFER(tint);
  TRANSFER(label);
  TRANSFER(last);
}
IMPLEMENT_OBJECT_SERIALIZE(BenchTwentyFields)
IMPLEMENT_ENGINE_CLASS(BenchTwentyFields, nullptr, nullptr)

namespace
{
const int kBehaviourCount = 10000;

// The file's own references (file ID 0) resolve through a table.
class BenchReferences : public PersistentManagerHooks
{
public:
  std::map<int, int> localToInstance;
  // Finds objects that already exist in memory; neither load call reads anything from a file.
  Object* LoadObject(int id) override { return FindObjectByInstanceID(id); }
  Object* LoadObjectInBackground(int id) override { return FindObjectByInstanceID(id); }
  bool IsObjectAvailable(int) override { return false; }
  void DetachObjectFromFile(int, int) override {}
  void InstanceIDToSerializedPPtr(int, SerializedPPtr& out) override { out.m_FileID = 0; out.m_PathID = 0; }
  void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& id) override
  {
    auto found = localToInstance.find(int(in.m_PathID));
    // A reference resolves when it names file 0 and its path ID is in the table; anything else
    // becomes instance 0. Path 1 gives the script's instance ID, while path 2, a behaviour, is not
    // in the table and gives 0.
    id = in.m_FileID == 0 && found != localToInstance.end() ? found->second : 0;
  }
};

// The result of the set-up. The field ok stays false until both files are written, so readers must
// check it before using the lists.
struct BenchFiles
{
  bool ok = false;
  std::string scriptPath, nativePath;
  std::vector<Object*> behaviours, natives;
  BenchReferences references;
  MonoClass* klass = nullptr;
};

BenchFiles& Files()
{
  // Runs once and keeps its result for the process. Each early return hands back a value with ok
  // still false, so a failed set-up is not tried again.
  static BenchFiles files = [] {
    BenchFiles made;
    EnsureBenchClassesRegistered();
    MonoManager* manager = StartBenchScripting({"TestScripts.dll", "FieldScripts.dll"});
    if (manager == nullptr)
      return made;
    // The image is checked for null before the class look-up, and both failures end as a null
    // class, which the next test catches.
    made.klass = manager->GetAssemblyImage(3) != nullptr ? gMono.mono_class_from_name(manager->GetAssemblyImage(3), "", "TwentyFields") : nullptr;
    if (made.klass == nullptr)
      return made;
    MonoScript* script = CreateMonoScriptForClass(made.klass);
    // Local ID 1 belongs to the script, matching the MapInstanceID call below. The behaviours
    // therefore start at 2.
    made.references.localToInstance[1] = script->GetInstanceID();

    std::filesystem::path folder = std::filesystem::temp_directory_path();
    made.scriptPath = (folder / "engine-scriptfields-bench-scripts.asset").string();
    made.nativePath = (folder / "engine-scriptfields-bench-native.asset").string();
    SerializedFileWriter scripts(9), natives(9);
    scripts.MapInstanceID(script->GetInstanceID(), 0, 1);
    for (int n = 0; n < kBehaviourCount; ++n)
    {
      MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
      behaviour->SetScript(PPtr<MonoScript>(script));
      made.behaviours.push_back(behaviour);
      BenchTwentyFields* native = static_cast<BenchTwentyFields*>(CreateObjectOfClass(1210, 0, kMemBaseObject, kCreateObjectDefault));
      native->m_Script.SetInstanceID(script->GetInstanceID());
      made.natives.push_back(native);
    }
    // The stored objects are the same objects, so every read replaces equal values.
    for (int n = 0; n < kBehaviourCount; ++n)
    {
      // Object n is stored under n + 2, so the IDs run from 2 to 10001. ReadAll uses the same sum
      // to find them again.
      scripts.AddObject(n + 2, *made.behaviours[size_t(n)]);
      natives.AddObject(n + 2, *made.natives[size_t(n)]);
    }
    // If the first write fails, the second is not attempted and ok is false.
    made.ok = scripts.WriteToFile(made.scriptPath) && natives.WriteToFile(made.nativePath);
    return made;
  }();
  return files;
}

// Times opening a file and reading all its objects into the ones passed in. Both benchmarks go
// through here, so they differ in the file and the kind of object alone. The list must be in the
// order in which the objects were added.
void ReadAll(benchmark::State& state, const std::string& path, const std::vector<Object*>& objects)
{
  BenchFiles& files = Files();
  if (!files.ok)
  {
    state.SkipWithError("set-up failed");
    return;
  }
  PersistentManagerHooks* previous = GetPersistentManagerHooks();
  // The script reference in each object resolves through these hooks during the read, so they must
  // be in place before the loop starts.
  SetPersistentManagerHooks(&files.references);
  EngineString enginePath(path.c_str(), path.size());
  for (auto _ : state)
  {
    // A new file object in each iteration, so opening the file is timed along with the 10,000
    // reads.
    SerializedFile file;
    if (!file.ReadFromFile(enginePath, ResourceImageSet(), 7168, 2, 0, 0))
    {
      state.SkipWithError("file did not open");
      // Leaves the loop instead of returning, so that the previous hooks are still put back below.
      break;
    }
    for (int n = 0; n < kBehaviourCount; ++n)
    {
      Object* object = objects[size_t(n)];
      // Passing the existing object as the last argument makes this a read in place, so the timing
      // leaves out creating objects.
      file.ReadObject(n + 2, object->GetInstanceID(), kCreateObjectDefault, true, nullptr, nullptr, object);
    }
  }
  SetPersistentManagerHooks(previous);
  state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviourCount);
}

void BM_scriptfields_Read10kBehaviours(benchmark::State& state)
{
  // Files() runs its set-up here, before any timed loop. After a failed set-up the list is empty,
  // and ReadAll returns on ok before it indexes it.
  ReadAll(state, Files().scriptPath, Files().behaviours);
}
BENCHMARK(BM_scriptfields_Read10kBehaviours)->Unit(benchmark::kMillisecond);

void BM_scriptfields_Read10kNativePeers(benchmark::State& state)
{
  ReadAll(state, Files().nativePath, Files().natives);
}
BENCHMARK(BM_scriptfields_Read10kNativePeers)->Unit(benchmark::kMillisecond);
}
