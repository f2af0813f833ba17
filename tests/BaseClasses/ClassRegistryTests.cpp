/*
 * Checks the class registry in two settings. The first tests query the shared registry, built from
 * the engine class table and the classes this test binary adds, and create and find real objects
 * through it. The later tests each fill a small registry of their own, directly or through
 * register callbacks that Initialize runs before the derivation matrix is used. Those callbacks
 * take no arguments, so they reach the registry under test through a global pointer that the
 * fixture sets and clears. Counts and ID lists expected of the shared registry change when a test
 * class is added to the binary.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"

namespace
{
  // Registration is requested before each test, so every test can run alone or in any order.
  class ClassRegistryTest : public ::testing::Test
  {
  protected:
    void SetUp() override { EnsureEngineClassesRegistered(); }
  };

  // Starts from an empty list because FindDerivedClassIDs appends to the list it is given.
  ClassIDList DerivedIDs(int base, bool onlyConcrete)
  {
    ClassIDList out;
    FindDerivedClassIDs(base, out, onlyConcrete);
    return out;
  }
}

TEST_F(ClassRegistryTest, EveryTableClassIsRegisteredWithItsBaseAndFlags)
{
  const EngineClassRow* table = GetEngineClassTable();
  for (int i = 0; i < kEngineClassCount; ++i)
  {
    const EngineClassRow& row = table[i];
    const ClassInfo* info = GetClassInfo(row.classID);
    ASSERT_NE(info, nullptr) << row.name;
    EXPECT_EQ(info->name, row.name);
    EXPECT_EQ(info->isAbstract, row.isAbstract) << row.name;
    // The root's row has a negative base, but the registry answers 0 for it, the root's own ID.
    // The answer -1 is kept for IDs without a class.
    EXPECT_EQ(GetBaseClassID(row.classID), row.baseClassID < 0 ? 0 : row.baseClassID) << row.name;
    EXPECT_EQ(GetClassIDByName(row.name), row.classID);
    EXPECT_GE(info->objectSize, int(sizeof(Object))) << row.name;
  }
  // This is the size of the ID range, 0 to 220, and not the number of classes: gaps such as 7 are
  // counted too.
  EXPECT_EQ(GetClassRegistry().GetClassCount(), 221);
}

TEST_F(ClassRegistryTest, NameLookupsAreExactAndCaseSensitive)
{
  EXPECT_EQ(GetClassIDByName("Transform"), 4);
  EXPECT_EQ(GetClassIDByName("transform"), -1);
  EXPECT_EQ(GetClassIDByName("TRANSFORM"), -1);
  // The name is not trimmed, so one trailing space is enough to miss.
  EXPECT_EQ(GetClassIDByName("Transform "), -1);
  EXPECT_EQ(GetClassIDByName(""), -1);
  // A null name is a legal question and gets the same answer as an unknown one.
  EXPECT_EQ(GetClassIDByName(nullptr), -1);
  EXPECT_EQ(GetClassIDByNameString(MakeEngineString("MonoBehaviour")), 114);
  EXPECT_EQ(GetClassNameByID(4), "Transform");
  // 7 is a gap inside the ID range, while -1 and 100000 lie outside it. All three give an empty
  // name instead of an error.
  EXPECT_EQ(GetClassNameByID(7), "");
  EXPECT_EQ(GetClassNameByID(-1), "");
  EXPECT_EQ(GetClassNameByID(100000), "");
  EXPECT_EQ(GetClassInfo(7), nullptr);
  EXPECT_EQ(GetBaseClassID(7), -1);
}

TEST_F(ClassRegistryTest, DerivationAnswers)
{
  struct Case { int derived, base; bool expected; };
  // A registered class derives from itself and from every class up its chain: 114 reaches 8, 18, 2
  // and 0. An ID without a class derives from nothing, not even itself, hence the false for {7,
  // 7}. 220 is the last ID in the range and 221 the first beyond it, so the two together catch a
  // bounds check that is off by one.
  const Case cases[] = {
    {114, 8, true}, {114, 2, true}, {114, 0, true}, {114, 114, true}, {114, 18, true},
    {8, 114, false}, {20, 25, false}, {4, 2, true}, {1, 2, false}, {2, 1, false},
    {89, 27, true}, {89, 28, true}, {28, 89, false}, {29, 3, true}, {29, 6, false},
    {5, 6, true}, {5, 9, true}, {5, 18, false}, {0, 0, true}, {7, 7, false}, {7, 0, false},
    {185, 21, true}, {160, 183, true}, {160, 8, true},
    // IDs that may come from a damaged file.
    {-1, 0, false}, {0, -1, false}, {221, 0, false}, {0, 221, false}, {1000000, 2, false},
    {INT_MIN, 0, false}, {INT_MAX, INT_MAX, false}, {220, 2, true}, {220, 220, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassDerivesFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
}

TEST_F(ClassRegistryTest, DerivedClassListsAreInIDOrder)
{
  // 187: the camera tests' box renderer.
  EXPECT_EQ(DerivedIDs(25, true), (ClassIDList{23, 26, 96, 120, 137, 161, 187, 199}));
  // The base belongs to its own list. 25 is missing from the list above only because it is
  // abstract and concrete classes were asked for.
  EXPECT_EQ(DerivedIDs(25, false), (ClassIDList{23, 25, 26, 96, 120, 137, 161, 187, 199}));
  EXPECT_EQ(DerivedIDs(27, false), (ClassIDList{27, 28, 84, 89, 117, 152, 158, 186}));
  EXPECT_EQ(DerivedIDs(181, true), (ClassIDList{164, 165, 166, 168, 169, 170}));
  // The table's classes and the ones this test binary adds (RegistryTestManager,
  // the four message test components, the update-list test behaviour, and the
  // destroy probe and reference asset of the component-rule tests, the trace
  // behaviour of the player loop tests, the application message probe,
  // the main window's message probe, the mesh tests' mesh user, the camera tests'
  // box renderer and message probe, the terrain tests' user).
  EXPECT_EQ(DerivedIDs(0, false).size(), std::size_t(kEngineClassCount) + 15);
  // A base that is a gap, negative or too large gives an empty list.
  EXPECT_TRUE(DerivedIDs(7, false).empty());
  EXPECT_TRUE(DerivedIDs(-3, false).empty());
  EXPECT_TRUE(DerivedIDs(5000, false).empty());

  // The 99 must survive in front: results are added behind what the list already holds. 27 itself
  // is left out as abstract.
  ClassIDList appended{99};
  FindDerivedClassIDs(27, appended, true);
  EXPECT_EQ(appended, (ClassIDList{99, 28, 84, 89, 117, 152, 158, 186}));
}

TEST_F(ClassRegistryTest, CreateObjectOfClassRefusesAbstractAndUnknownClasses)
{
  // The last four IDs have no class at all: a gap, a negative one, the first beyond the range and
  // one far beyond. Both kinds of refusal return null, so a caller cannot go on without checking
  // the result.
  for (int classID : {0, 9, 6, 3, 25, 8, 56, 130, 7, -1, 221, 100000})
    EXPECT_EQ(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << classID;
}

TEST_F(ClassRegistryTest, CreateObjectOfClassGivesARuntimeIDAndEntersTheMap)
{
  // Instance ID 0 asks for a generated one. Generated IDs are negative, which keeps them apart
  // from the positive IDs that the stored objects in these tests are given.
  Object* transform = CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(transform->GetClassID(), 4);
  EXPECT_EQ(transform->GetClassName(), "Transform");
  EXPECT_LT(transform->GetInstanceID(), 0);
  EXPECT_EQ(FindObjectByInstanceID(transform->GetInstanceID()), transform);

  // The NoLock kind is for callers that already hold the object lock, so both creations stay
  // between Enter and Leave.
  EnterObjectLock();
  Object* locked = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
  // An ID other than 0 is taken as it is, and the object is found under it.
  Object* loaded = CreateObjectOfClass(1, 60002, kMemBaseObject, kCreateObjectDefaultNoLock);
  LeaveObjectLock();
  EXPECT_EQ(FindObjectByInstanceID(locked->GetInstanceID()), locked);
  EXPECT_EQ(FindObjectByInstanceID(60002), loaded);

  DeleteObject(transform);
  DeleteObject(locked);
  DeleteObject(loaded);
}

// Every class of the table is built now: the last one to land (SkinnedCloth) is made
// as itself, not as a stand-in of its nearest built ancestor.
TEST_F(ClassRegistryTest, BuiltClassesAreMadeAsThemselvesNotAsStandIns)
{
  Object* scene = CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault);
  EXPECT_NE(dynamic_pptr_cast<LevelGameManager>(scene), nullptr);
  // The two manager classes are separate branches, so the cast to the wrong one gives null
  // although both are game managers.
  EXPECT_EQ(dynamic_pptr_cast<GlobalGameManager>(scene), nullptr);

  Object* cloth = CreateObjectOfClass(ClassID::SkinnedCloth, 0, kMemBaseObject, kCreateObjectDefault);
  ASSERT_NE(cloth, nullptr);
  Component* asComponent = dynamic_pptr_cast<Component>(cloth);
  ASSERT_NE(asComponent, nullptr);
  EXPECT_FALSE(asComponent->IsPrefabAsset());
  EXPECT_FALSE(cloth->IsStandIn());
  EXPECT_STREQ(cloth->GetClassName().c_str(), "SkinnedCloth");
  EXPECT_FALSE(scene->IsStandIn());

  DeleteObject(scene);
  DeleteObject(cloth);
}

TEST_F(ClassRegistryTest, FindObjectsOfClassSortsByInstanceIDRuntimeObjectsFirst)
{
  // The objects are made out of ID order, 70004 before 70002, so a result in creation order would
  // fail the comparison below.
  Object* storedTransform = CreateObjectOfClass(4, 70004, kMemBaseObject, kCreateObjectDefault);
  Object* storedCamera = CreateObjectOfClass(20, 70002, kMemBaseObject, kCreateObjectDefault);
  Object* runtimeRenderer = CreateObjectOfClass(23, 0, kMemBaseObject, kCreateObjectDefault);
  Object* runtimeTransform = CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectDefault);
  Object* gameObject = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);

  ObjectList components;
  // Four of the five objects are components; the GameObject, class 1, is not.
  EXPECT_EQ(FindObjectsOfClass(2, &components, true), 4);
  // The sort is by signed ID, which puts the negative runtime IDs first. Runtime IDs count
  // downwards, so the transform, made after the renderer, comes before it.
  EXPECT_EQ(components, (ObjectList{runtimeTransform, runtimeRenderer, storedCamera, storedTransform}));

  InstanceIDList ids;
  EXPECT_EQ(Object::FindAllDerivedObjects(4, &ids, true), 2);
  EXPECT_EQ(ids, (InstanceIDList{runtimeTransform->GetInstanceID(), 70004}));
  // The list may be null when only the count is wanted.
  EXPECT_EQ(FindObjectsOfClass(1, nullptr, true), 1);
  // The one match is the object of class 23, found through its base 25.
  EXPECT_EQ(Object::FindAllDerivedObjects(25, nullptr, false), 1);
  EXPECT_EQ(FindObjectsOfClass(7, nullptr, false), 0);
  EXPECT_EQ(FindObjectsOfClass(-4, nullptr, false), 0);

  for (Object* o : {storedTransform, storedCamera, runtimeRenderer, runtimeTransform, gameObject})
    DeleteObject(o);
  // 0 is the root class, so this counts every live object. An object left behind by an earlier
  // test in the same process would make it fail.
  EXPECT_EQ(FindObjectsOfClass(0, nullptr, false), 0);
}

// ---------------------------------------------------------------- a registry of its own

namespace
{
  // Set only while an OwnRegistryTest runs; the RegisterTest functions below dereference it
  // without a check.
  ClassRegistry* g_Registry = nullptr;
  int g_RegisterCalls[8];

  // Each N is a separate function with its own counter, so a test can tell which callback ran. N
  // must stay below 8, the size of the array.
  template<int N> void CountingRegister() { ++g_RegisterCalls[N]; }

  void RegisterTestObject() { g_Registry->RegisterObjectClass(0, -1, MakeEngineString("Object"), 8, nullptr, true); }
  void RegisterTestThing() { g_Registry->RegisterObjectClass(3, 0, MakeEngineString("Thing"), 8, nullptr, false); }
  // Its ID is well above the others, so that it falls outside a maximum of 10 and sets the count
  // when no maximum is given.
  void RegisterTestLate() { g_Registry->RegisterObjectClass(40, 3, MakeEngineString("Late"), 8, nullptr, false); }

  // Every test gets a new registry, but the counters are globals and must be zeroed each time.
  class OwnRegistryTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      g_Registry = &registry;
      for (int& n : g_RegisterCalls)
        n = 0;
    }
    void TearDown() override { g_Registry = nullptr; }

    // The registry prints its complaints to standard output. Capturing only around Initialize
    // keeps messages from earlier registrations out of the result, and an empty string means it
    // had none.
    std::string Initialize()
    {
      ::testing::internal::CaptureStdout();
      registry.Initialize();
      return ::testing::internal::GetCapturedStdout();
    }
    ClassRegistry registry;
  };
}

TEST_F(OwnRegistryTest, SecondCallbacksForAnIDAreReportedAndReplaceTheFirst)
{
  // Registered before the capture starts, so the captured text belongs to the second call alone.
  registry.RegisterClassCallbacks(5, &CountingRegister<1>, nullptr, nullptr);
  ::testing::internal::CaptureStdout();
  registry.RegisterClassCallbacks(5, &CountingRegister<2>, nullptr, nullptr);
  std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("ClassID: 5 is already registered. ClassID's have to be unique"), std::string::npos) << log;
  EXPECT_NE(log.find("(Filename: Runtime/BaseClasses/BaseObject Line: 1097)"), std::string::npos) << log;
  registry.Initialize();
  // Replaced means that the first callback is never run, not that both run in turn.
  EXPECT_EQ(g_RegisterCalls[1], 0);
  EXPECT_EQ(g_RegisterCalls[2], 1);
}

TEST_F(OwnRegistryTest, FirstCallbacksForAnIDAreQuiet)
{
  ::testing::internal::CaptureStdout();
  registry.RegisterClassCallbacks(5, &CountingRegister<1>, nullptr, nullptr);
  registry.RegisterClassCallbacks(9, &CountingRegister<2>, nullptr, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(OwnRegistryTest, RegisteringAnIDAgainChangesNothing)
{
  registry.RegisterObjectClass(0, -1, MakeEngineString("Object"), 8, nullptr, true);
  registry.RegisterObjectClass(3, 0, MakeEngineString("Thing"), 16, &ProduceNothing, false);
  // Unlike callbacks, a second class registration is dropped whole: name, size, base and abstract
  // flag all stay, and the name "Other" does not become searchable either.
  registry.RegisterObjectClass(3, 7, MakeEngineString("Other"), 99, nullptr, true);
  const ClassInfo* info = registry.GetClassInfo(3);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "Thing");
  EXPECT_EQ(info->objectSize, 16);
  EXPECT_FALSE(info->isAbstract);
  EXPECT_EQ(registry.GetBaseClassID(3), 0);
  EXPECT_EQ(registry.GetClassIDByName("Other"), -1);
  EXPECT_EQ(registry.GetClassIDByName("Thing"), 3);
}

TEST_F(OwnRegistryTest, PredefinedMaximumTooLowIsReportedAndOutOfRangeClassesAreRefused)
{
  // A maximum of 10 leaves room for IDs 0 to 9, so class 40 cannot fit.
  registry.RegisterMaximumClassID(10);
  registry.RegisterClassCallbacks(3, &RegisterTestThing, nullptr, nullptr);
  registry.RegisterClassCallbacks(40, &RegisterTestLate, nullptr, nullptr);
  // The root is registered directly; 3 and 40 follow when Initialize runs their callbacks.
  RegisterTestObject();
  std::string log = Initialize();
  EXPECT_NE(log.find("Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the highest possible classID used in a player + 1."), std::string::npos) << log;
  EXPECT_NE(log.find("(Filename: Runtime/BaseClasses/BaseObject Line: 809)"), std::string::npos) << log;
  // The count stays at the given maximum and does not grow to take in 40.
  EXPECT_EQ(registry.GetClassCount(), 10);
  EXPECT_TRUE(registry.ClassDerivesFrom(3, 0));
  // 40 has no row in the matrix: every test on it answers false.
  EXPECT_FALSE(registry.ClassDerivesFrom(40, 3));
  EXPECT_FALSE(registry.ClassDerivesFrom(40, 40));
  EXPECT_FALSE(registry.ClassDerivesFrom(3, 40));
  // Only the derivation data leaves 40 out. Its record exists, so a non-null info does not prove
  // that derivation tests work for a class.
  EXPECT_NE(registry.GetClassInfo(40), nullptr);
  ClassIDList derived;
  registry.FindDerivedClassIDs(3, derived, false);
  // 40 was registered with base 3, yet it is missing here because it has no row.
  EXPECT_EQ(derived, (ClassIDList{3}));
}

TEST_F(OwnRegistryTest, WithoutAMaximumTheCountIsTheHighestIDPlusOne)
{
  registry.RegisterClassCallbacks(3, &RegisterTestThing, nullptr, nullptr);
  registry.RegisterClassCallbacks(40, &RegisterTestLate, nullptr, nullptr);
  RegisterTestObject();
  EXPECT_EQ(Initialize(), "");
  // The highest ID is 40, so the count is 41.
  EXPECT_EQ(registry.GetClassCount(), 41);
  EXPECT_TRUE(registry.ClassDerivesFrom(40, 3));
  EXPECT_TRUE(registry.ClassDerivesFrom(40, 0));
  EXPECT_FALSE(registry.ClassDerivesFrom(3, 40));
  // 5 lies inside the range, which alone does not make it a class.
  EXPECT_FALSE(registry.ClassDerivesFrom(5, 5));   // not registered
}

TEST_F(OwnRegistryTest, ClassesCannotBeAddedAfterTheMatrixIsBuilt)
{
  registry.RegisterClassCallbacks(3, &RegisterTestThing, nullptr, nullptr);
  RegisterTestObject();
  registry.Initialize();
  ::testing::internal::CaptureStdout();
  // The matrix already has its size, so the late class is refused with a message and leaves no
  // record.
  RegisterTestLate();
  std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("registered after the class registry was built"), std::string::npos) << log;
  EXPECT_EQ(registry.GetClassInfo(40), nullptr);
}

TEST_F(OwnRegistryTest, InitAndCleanupCallbacksRunInIDOrder)
{
  // The lambdas must convert to plain function pointers and so cannot capture; a static is what
  // they can reach. It outlives the test, so it is cleared first for repeated runs.
  static std::string order;
  order.clear();
  // 9 is registered before 2 so that ID order and registration order differ.
  registry.RegisterClassCallbacks(9, nullptr, [] { order += "i9 "; }, [] { order += "c9 "; });
  registry.RegisterClassCallbacks(2, nullptr, [] { order += "i2 "; }, [] { order += "c2 "; });
  registry.RunInitCallbacks();
  registry.RunCleanupCallbacks();
  // Cleanup also goes from low to high IDs, not in the reverse of initialization.
  EXPECT_EQ(order, "i2 i9 c2 c9 ");
}

TEST_F(OwnRegistryTest, NegativeClassIDsAreRefused)
{
  ::testing::internal::CaptureStdout();
  registry.RegisterClassCallbacks(-4, &CountingRegister<1>, nullptr, nullptr);
  registry.RegisterObjectClass(-4, 0, MakeEngineString("Negative"), 8, nullptr, false);
  std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("ClassID: -4 is not a valid class ID"), std::string::npos) << log;
  EXPECT_EQ(registry.GetClassInfo(-4), nullptr);
  EXPECT_EQ(registry.GetClassIDByName("Negative"), -1);
}

TEST_F(OwnRegistryTest, LookupsAnswerOnlyRegisteredIDsAcrossGapsAndVeryHighIDs)
{
  // IDs with gaps, one far above the rest (kept outside the indexed range), and
  // records that must stay where they are while later registrations grow the index.
  registry.RegisterObjectClass(0, -1, MakeEngineString("Object"), 8, nullptr, true);
  registry.RegisterObjectClass(3, 0, MakeEngineString("Thing"), 16, &ProduceNothing, false);
  // Callers may hold on to this pointer, so it is compared again after three more classes have
  // been added.
  const ClassInfo* thing = registry.GetClassInfo(3);
  registry.RegisterObjectClass(1000, 3, MakeEngineString("Far"), 24, &ProduceNothing, false);
  registry.RegisterObjectClass(70000, 1000, MakeEngineString("Beyond"), 32, &ProduceNothing, false);
  registry.RegisterObjectClass(INT_MAX, 70000, MakeEngineString("Last"), 40, &ProduceNothing, false);

  const struct { int classID; const char* name; int baseClassID; } known[] = {
    {0, "Object", -1}, {3, "Thing", 0}, {1000, "Far", 3}, {70000, "Beyond", 1000}, {INT_MAX, "Last", 70000}};
  for (const auto& row : known)
  {
    const ClassInfo* info = registry.GetClassInfo(row.classID);
    ASSERT_NE(info, nullptr) << row.classID;
    EXPECT_EQ(info->classID, row.classID);
    EXPECT_EQ(info->name, row.name);
    EXPECT_EQ(registry.GetClassIDByName(row.name), row.classID);
    // The root's -1 marks that it has no base to compare, so its row is skipped.
    if (row.baseClassID >= 0)
    {
      EXPECT_EQ(registry.GetBaseClassID(row.classID), row.baseClassID) << row.classID;
    }
  }
  EXPECT_EQ(registry.GetClassInfo(3), thing);
  // The base link points at the very record handed out earlier, so a record that moved would leave
  // it dangling.
  EXPECT_EQ(registry.GetClassInfo(1000)->base, thing);

  // The IDs lie next to the registered ones and around 65536, where an index by ID is most likely
  // to be off by one. Initialize was never called, so these lookups must work without the matrix.
  for (int unknown : {-1, -70000, INT_MIN, 1, 2, 4, 999, 1001, 65535, 65536, 69999, 70001, INT_MAX - 1})
  {
    EXPECT_EQ(registry.GetClassInfo(unknown), nullptr) << unknown;
    EXPECT_EQ(registry.GetClassNameByID(unknown), "") << unknown;
    EXPECT_EQ(registry.GetBaseClassID(unknown), -1) << unknown;
  }
}
