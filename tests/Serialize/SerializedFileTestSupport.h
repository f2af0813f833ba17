#pragma once
// Classes, a temporary folder and a persistent manager for the serialized file tests.

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>
#include "SerializeTestUtilities.h"
#include "../BaseClasses/ObjectTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializedFile.h"

typedef std::vector<SInt32, STLAllocator<SInt32> > StoredInts;

// The current layout of a stored asset.
class StoredTestAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(StoredTestAsset, NamedObject, 1100)
  DECLARE_OBJECT_SERIALIZE()
public:
  StoredTestAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  void Reset() override { ++resets; }
  void Awake(AwakeReason reason) override { awakeReasons.push_back(reason); }

  SInt32 m_Count = -1;
  float m_Weight = -1;
  UInt16 m_Small = 0;
  SInt64 m_Big = 0;
  StoredInts m_Values;
  PPtr<Object> m_Ref;
  int resets = 0;
  std::vector<int> awakeReasons;
};

// An older layout of the same class: other order, a field since dropped
// (m_Legacy), a narrower m_Count and no m_Big.
class StoredTestAssetOld : public NamedObject
{
  DECLARE_ENGINE_CLASS(StoredTestAssetOld, NamedObject, 1101)
  DECLARE_OBJECT_SERIALIZE()
public:
  StoredTestAssetOld(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}

  StoredInts m_Values;
  float m_Legacy = 0;
  float m_Weight = 0;
  SInt16 m_Count = 0;
  UInt16 m_Small = 0;
  PPtr<Object> m_Ref;
};

// Keeps its bytes in the file's "res" image: only offset and size are stored.
class StoredImageAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(StoredImageAsset, NamedObject, 1102)
  DECLARE_OBJECT_SERIALIZE()
public:
  StoredImageAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}

  UInt32 m_Offset = 0;
  UInt32 m_Size = 0;
  std::string m_Bytes;
};

template<class T>
T* MakeStored(int classID)
{
  EnsureEngineClassesRegistered();
  return static_cast<T*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

inline const char* kCorruptedFileText = "because it is corrupted.";

// A folder per test, the manager the engine makes at start, and log capture.
class SerializedFileTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureEngineClassesRegistered();
    char pattern[] = "/tmp/engine-serialized-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    manager = new PersistentManager(2);
  }
  void TearDown() override
  {
    for (int id : made.ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    delete manager;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string Path(const std::string& name) const { return root + "/" + name; }
  EngineString EPath(const std::string& name) const { std::string p = Path(name); return EngineString(p.c_str(), p.size()); }
  template<class T> T* Keep(T* object) { made.push_back(object); return object; }

  StoredTestAsset* Sample()
  {
    StoredTestAsset* a = Keep(MakeStored<StoredTestAsset>(1100));
    a->SetName("Crate");
    a->m_Count = 123456;
    a->m_Weight = 2.5f;
    a->m_Small = 0xBEEF;
    a->m_Big = (SInt64(1) << 40) + 3;
    a->m_Values = {1, -2, 0x01020304};
    return a;
  }
  // Loads localID of a file through the manager.
  template<class T>
  T* Load(const std::string& name, SInt32 localID)
  {
    SInt32 id = manager->InstanceIDForPathAndLocalID(EPath(name), localID);
    Object* object = LoadObjectByInstanceID(id);
    made.push_back(object);
    return static_cast<T*>(object);
  }

  std::string root;
  PersistentManager* manager = nullptr;
  // Objects to delete afterwards, kept by ID: a test may delete one itself.
  struct MadeObjects
  {
    std::vector<int> ids;
    void push_back(Object* object)
    {
      if (object != nullptr)
        ids.push_back(object->GetInstanceID());
    }
  } made;
};
