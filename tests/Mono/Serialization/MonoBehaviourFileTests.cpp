// Script behaviours stored in serialized files and read back: the behaviour's own
// fields, then its script's, through the direct path when the stored layout is the
// script's and field by field when it is not.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "Mono/Serialization/ScriptFieldTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
  // Stored references of this file (file ID 0) resolve through a table; nothing loads.
  class TableReferences : public PersistentManagerHooks
  {
  public:
    std::map<int, int> localToInstance;
    Object* LoadObject(int instanceID) override { return FindObjectByInstanceID(instanceID); }
    Object* LoadObjectInBackground(int instanceID) override { return FindObjectByInstanceID(instanceID); }
    bool IsObjectAvailable(int) override { return false; }
    void DetachObjectFromFile(int, int) override {}
    void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out) override
    {
      out.m_FileID = 0;
      out.m_PathID = 0;
      for (const auto& entry : localToInstance)
        if (entry.second == instanceID)
          out.m_PathID = entry.first;
    }
    void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID) override
    {
      auto found = localToInstance.find(int(in.m_PathID));
      instanceID = in.m_FileID == 0 && found != localToInstance.end() ? found->second : 0;
    }
  };
}

class MonoBehaviourFileTest : public ScriptFieldTest
{
protected:
  void SetUp() override
  {
    ScriptFieldTest::SetUp();
    m_Previous = GetPersistentManagerHooks();
    SetPersistentManagerHooks(&references);
  }
  void TearDown() override
  {
    SetPersistentManagerHooks(m_Previous);
    for (Object* object : objects)
      DeleteObject(object);
    ScriptFieldTest::TearDown();
  }

  MonoScript* Script(const char* className)
  {
    MonoScript* script = CreateMonoScriptForClass(FieldClass(className));
    objects.push_back(script);
    return script;
  }
  MonoBehaviour* Behaviour(MonoScript* script)
  {
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(behaviour);
    if (script != nullptr)
      behaviour->SetScript(PPtr<MonoScript>(script));
    return behaviour;
  }
  // Stores behaviour at local ID 2 with its script as local ID 1, then reads it into target.
  void StoreAndRead(MonoBehaviour& behaviour, MonoBehaviour& target, MonoScript& readScript, bool bigEndian)
  {
    SerializedFileWriter writer(9, bigEndian);
    writer.MapInstanceID(behaviour.GetScript().GetInstanceID(), 0, 1);
    writer.AddObject(2, behaviour);
    SerializedFileWriter::Bytes bytes = writer.Build();
    std::vector<UInt8> padded(bytes.begin(), bytes.end());
    padded.resize(102400, 0);
    UInt8* blocks[1] = {padded.data()};
    SerializedFile file;
    ASSERT_TRUE(file.ReadFromMemory(blocks, bytes.size(), 0, 0));
    references.localToInstance[1] = readScript.GetInstanceID();
    Object* object = &target;
    bool safely = true;
    file.ReadObject(2, target.GetInstanceID(), kCreateObjectDefault, true, nullptr, &safely, object);
    EXPECT_FALSE(safely);
  }

  TableReferences references;
  std::vector<Object*> objects;

private:
  PersistentManagerHooks* m_Previous = nullptr;
};

TEST_F(MonoBehaviourFileTest, ABehaviourWithoutScriptStoresOnlyItsOwnFields)
{
  MonoBehaviour* bare = Behaviour(nullptr);
  TypeTree tree;
  GenerateTypeTree(*bare, tree);
  EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name"}));
  // As stored files have it: the name with meta flag 0x1, the script's two words too.
  for (const TypeTree& child : tree.m_Children)
  {
    if (child.m_Name == "m_Name")
    {
      EXPECT_EQ(child.m_MetaFlag & 0x1u, 0x1u);
    }
    if (child.m_Name == "m_Script")
    {
      for (const TypeTree& word : child.m_Children)
        EXPECT_EQ(word.m_MetaFlag & 0x1u, 0x1u) << word.m_Name;
    }
  }
  MonoBehaviour* scripted = Behaviour(Script("StoredBehaviour"));
  GenerateTypeTree(*scripted, tree);
  EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name", "score", "title", "offset", "values"}));
}

TEST_F(MonoBehaviourFileTest, FieldsRoundTripThroughFilesOfBothByteOrders)
{
  MonoScript* script = Script("StoredBehaviour");
  for (bool bigEndian : {false, true})
  {
    MonoBehaviour* stored = Behaviour(script);
    stored->SetName("Keeper");
    MonoObject* instance = stored->GetInstance();
    SetInt(instance, "score", 5000);
    gMono.mono_field_set_value(instance, gMono.mono_class_get_field_from_name(FieldClass("StoredBehaviour"), "title"), CreateMonoString("from the file"));
    MonoBehaviour* read = Behaviour(script);
    MonoObject* before = read->GetInstance();
    LogCapture log;
    StoreAndRead(*stored, *read, *script, bigEndian);
    EXPECT_EQ(log.Text(), "") << bigEndian;
    // The same script: the instance is kept and its fields replaced.
    ASSERT_EQ(read->GetInstance(), before);
    EXPECT_EQ(GetInt(read->GetInstance(), "score"), 5000) << bigEndian;
    EXPECT_EQ(Describe(read->GetInstance(), "title"), "\"from the file\"") << bigEndian;
    EXPECT_EQ(Describe(read->GetInstance(), "values"), "List[#0]") << bigEndian;
    EXPECT_STREQ(read->GetName(), "Keeper");
  }
}

// Numbers, vectors and colours lying back to back are copied as one run by the direct
// reader: every field must still land in its own place, in both byte orders.
TEST_F(MonoBehaviourFileTest, RunsOfPlainFieldsLandFieldByField)
{
  MonoScript* script = Script("TwentyFields");
  MonoClass* klass = FieldClass("TwentyFields");
  MonoBehaviour* stored = Behaviour(script);
  MonoObject* instance = stored->GetInstance();
  const char* const names[] = {"i0", "i1", "i2", "i3", "i4", "i5", "f0", "f1", "f2", "f3", "f4", "f5", "b0", "b1",
                               "position", "velocity", "rotation", "tint", "label", "last"};
  float word = 0.5f;
  for (const char* name : names)
  {
    MonoClassField* field = gMono.mono_class_get_field_from_name(klass, name);
    ASSERT_NE(field, nullptr) << name;
    if (name[0] == 'i' || std::string(name) == "last")
      SetInt(instance, name, int(word * 100) + 7);
    else if (name[0] == 'f')
      gMono.mono_field_set_value(instance, field, &word);
    else if (std::string(name) == "b1")
    {
      UInt8 on = 1;
      gMono.mono_field_set_value(instance, field, &on);
    }
    else if (std::string(name) != "b0" && std::string(name) != "label")
    {
      float words[4] = {word, word + 1, word + 2, word + 3};
      gMono.mono_field_set_value(instance, field, words);
    }
    word += 4.25f;
  }
  for (bool bigEndian : {false, true})
  {
    MonoBehaviour* read = Behaviour(script);
    LogCapture log;
    StoreAndRead(*stored, *read, *script, bigEndian);
    EXPECT_EQ(log.Text(), "") << bigEndian;
    for (const char* name : names)
      EXPECT_EQ(Describe(read->GetInstance(), name), Describe(instance, name)) << name << (bigEndian ? ", big-endian" : "");
  }
}

TEST_F(MonoBehaviourFileTest, AnOlderLayoutIsReadFieldByField)
{
  MonoScript* oldScript = Script("StoredBehaviourOld");
  MonoScript* script = Script("StoredBehaviour");
  MonoBehaviour* stored = Behaviour(oldScript);
  SetInt(stored->GetInstance(), "score", 42);
  for (bool bigEndian : {false, true})
  {
    // The data names the current script: the behaviour gets its instance first.
    MonoBehaviour* read = Behaviour(nullptr);
    LogCapture log;
    StoreAndRead(*stored, *read, *script, bigEndian);
    ASSERT_NE(read->GetInstance(), nullptr) << log.Text();
    EXPECT_EQ(read->GetScript().GetInstanceID(), script->GetInstanceID());
    EXPECT_EQ(GetInt(read->GetInstance(), "score"), 42) << bigEndian;
    EXPECT_EQ(Describe(read->GetInstance(), "title"), "\"old\"") << bigEndian;
  }
}

namespace
{
  int g_DelayedCalls = 0;
  void CountDelayedCall(Object*, void*) { ++g_DelayedCalls; }
}

TEST_F(MonoBehaviourFileTest, DestroyingAScriptReleasesItsBehavioursAndTheirDelayedCalls)
{
  Object* previousCalls = GetManagerBySlot(kDelayedCallManager);
  DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
  SetManagerInSlot(kDelayedCallManager, calls);
  MonoScript* doomed = CreateMonoScriptForClass(FieldClass("StoredBehaviour"));
  MonoBehaviour* orphan = Behaviour(doomed);
  MonoBehaviour* other = Behaviour(Script("StoredBehaviour"));
  ASSERT_NE(orphan->GetInstance(), nullptr);
  g_DelayedCalls = 0;
  calls->CallDelayed(&CountDelayedCall, PPtr<Object>(orphan), 0.0f, nullptr, 0.0f, nullptr, kRunDynamicFrameRate);
  calls->CallDelayed(&CountDelayedCall, PPtr<Object>(other), 0.0f, nullptr, 0.0f, nullptr, kRunDynamicFrameRate);
  DeleteObject(doomed);
  EXPECT_EQ(orphan->GetInstance(), nullptr);
  EXPECT_NE(other->GetInstance(), nullptr);
  calls->Update(kRunDynamicFrameRate);
  EXPECT_EQ(g_DelayedCalls, 1);
  DeleteObject(calls);
  SetManagerInSlot(kDelayedCallManager, previousCalls);
}
