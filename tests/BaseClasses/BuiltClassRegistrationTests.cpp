// A class whose own code is linked in registers through its record; the class
// table and the registry then use its factory, size and callbacks.
#include <gtest/gtest.h>
#include <cstdlib>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/LevelGameManager.h"

namespace
{
  int g_InitCalls = 0;
  int g_CleanupCalls = 0;
  void InitRegistryTestManager() { ++g_InitCalls; }
  void CleanupRegistryTestManager() { ++g_CleanupCalls; }
}

class RegistryTestManager : public LevelGameManager
{
  DECLARE_ENGINE_CLASS(RegistryTestManager, LevelGameManager, 214)
public:
  RegistryTestManager(MemoryLabel label, CreationKind kind) : LevelGameManager(label, kind) {}
  int EstimateMemoryBytes() const override { return 1234; }
  int m_Payload[16] = {};
};

IMPLEMENT_ENGINE_CLASS(RegistryTestManager, &InitRegistryTestManager, &CleanupRegistryTestManager)

TEST(BuiltClassRegistration, OwnFactorySizeAndBaseAreUsed)
{
  EnsureEngineClassesRegistered();
  const ClassInfo* info = GetClassInfo(214);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "RegistryTestManager");
  EXPECT_EQ(info->objectSize, int(sizeof(RegistryTestManager)));
  EXPECT_FALSE(info->isAbstract);
  EXPECT_EQ(GetBaseClassID(214), ClassID::LevelGameManager);
  EXPECT_TRUE(ClassDerivesFrom(214, ClassID::GameManager));
  EXPECT_FALSE(ClassDerivesFrom(ClassID::Scene, 214));

  Object* made = CreateObjectOfClass(214, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->EstimateMemoryBytes(), 1234);   // its own class, not a stand-in
  EXPECT_EQ(dynamic_instanceID_cast<RegistryTestManager>(made->GetInstanceID()), made);
  EXPECT_STREQ(made->GetName(), "RegistryTestManager");
  DeleteObject(made);

  // The built base classes of the table also use their own factories.
  Object* extension = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
  EXPECT_EQ(extension->GetClassID(), ClassID::EditorExtension);
  EXPECT_EQ(GetClassInfo(ClassID::EditorExtension)->objectSize, int(sizeof(EditorExtension)));
  DeleteObject(extension);
}

namespace
{
  // Exit code: 0 when the callbacks ran once each and the map went away.
  int CheckInitAndCleanup()
  {
    EnsureEngineClassesRegistered();
    int failures = 0;
    failures += GetInstanceIDMap() == nullptr;
    failures += GetInstanceIDMap() != nullptr && GetInstanceIDMap()->BucketCount() != InstanceIDMap::kInitialBucketCount;
    RunClassInitCallbacks();
    failures += g_InitCalls != 1;
    Object* object = CreateObjectOfClass(214, 0, kMemBaseObject, kCreateObjectDefault);
    int id = object->GetInstanceID();
    DeleteObject(object);
    CleanupClassRegistry();
    failures += g_CleanupCalls != 1;
    failures += GetInstanceIDMap() != nullptr;
    failures += FindObjectByInstanceID(id) != nullptr;
    // The registry's questions still answer after cleanup.
    failures += GetClassIDByName("Transform") != 4;
    return failures;
  }
}

TEST(BuiltClassRegistration, InitAndCleanupCallbacksRunAndCleanupReleasesTheMap)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CheckInitAndCleanup()), ::testing::ExitedWithCode(0), "");
}
