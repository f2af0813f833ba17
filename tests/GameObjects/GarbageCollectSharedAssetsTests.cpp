// Unused-asset collection: what the roots keep, what goes, the count, stored
// objects coming back under their IDs, and what managed code holds.
#include <gtest/gtest.h>
#include "GameObjectTestSupport.h"
#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"
#include "Runtime/GameObjects/GarbageCollectSharedAssets.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"

namespace
{
  class UnusedAssetTest : public testing::Test
  {
  protected:
    // Everything alive before the test gets bit 4 set, which the collection treats as a reason to
    // keep an object. Without this the exact counts the tests expect would include leftovers from
    // elsewhere.
    void SetUp() override
    {
      EnsureMessageSystemReady();
      DestroyEvents().clear();
      // Objects of other tests in this process are not this test's to collect.
      ObjectList all;
      FindObjectsOfClass(ClassID::Object, &all, false);
      for (Object* o : all)
      {
        // An object that already carries bit 4 stays off the list, so TearDown never strips a flag
        // the test did not set.
        if (o->GetClassID() == ClassID::GameObject || (o->GetHideFlags() & 4) != 0)
          continue;
        protectedIDs.push_back(o->GetInstanceID());
        // The qualified name calls the base version directly, past any override. The OR leaves the
        // other flag bits alone.
        o->Object::SetHideFlags(o->GetHideFlags() | 4);
      }
    }
    void TearDown() override
    {
      // IDs are kept instead of pointers because a test may have deleted the object; a dead ID
      // finds null and is skipped.
      for (int id : protectedIDs)
        if (Object* o = FindObjectByInstanceID(id))
          o->Object::SetHideFlags(o->GetHideFlags() & ~4);
      for (int id : made)
        if (Object* o = FindObjectByInstanceID(id))
        {
          if (o->GetClassID() == ClassID::GameObject)
            DestroyObjectImmediate(o, true);
          else
            DeleteObject(o);
        }
    }
    // Builds an asset whose m_Target is the single reference the collection can follow from it.
    // The pointer dangles once a collection deletes the asset, so a test that asks about it
    // afterwards must take its ID first.
    ReferenceTestAsset* MakeAsset(const char* name, Object* target = nullptr)
    {
      ReferenceTestAsset* a = static_cast<ReferenceTestAsset*>(CreateObjectOfClass(216, 0, kMemBaseObject, kCreateObjectDefault));
      a->SetName(name);
      a->m_Target = target;
      made.push_back(a->GetInstanceID());
      return a;
    }
    GameObject* MakeScene(const char* name)
    {
      GameObject* g = NewGameObjectWith(name, "Transform");
      made.push_back(g->GetInstanceID());
      return g;
    }
    static bool Live(int id) { return FindObjectByInstanceID(id) != nullptr; }
    std::vector<int> protectedIDs;
    std::vector<int> made;
  };
}

// The scene's probe refers to the material and the material to the texture, so the texture is kept
// only if references are followed through a second step. The stray has no user and is the one
// object counted.
TEST_F(UnusedAssetTest, AssetsUsedByTheSceneStayAndGoWithTheirUser)
{
  ReferenceTestAsset* texture = MakeAsset("Tex");
  ReferenceTestAsset* material = MakeAsset("Mat", texture);
  ReferenceTestAsset* stray = MakeAsset("Stray");
  int textureID = texture->GetInstanceID(), materialID = material->GetInstanceID(), strayID = stray->GetInstanceID();
  GameObject* scene = MakeScene("Renderer");
  AddProbe(*scene, "r")->m_Target = material;

  EXPECT_EQ(GarbageCollectSharedAssets(true), 1);
  EXPECT_TRUE(Live(textureID));
  EXPECT_TRUE(Live(materialID));
  EXPECT_FALSE(Live(strayID));

  // Destroying the user leaves its assets alive; the next run finds both of them, and a further
  // run finds nothing more.
  DestroyObjectImmediate(scene, false);
  EXPECT_EQ(GarbageCollectSharedAssets(true), 2);
  EXPECT_FALSE(Live(textureID));
  EXPECT_FALSE(Live(materialID));
  EXPECT_EQ(GarbageCollectSharedAssets(true), 0);
}

TEST_F(UnusedAssetTest, ReportPrintsTheFigures)
{
  MakeAsset("Stray");
  testing::internal::CaptureStdout();
  int unloaded = GarbageCollectSharedAssets(true);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(unloaded, 1);
  // A null list asks for the count alone. It is taken after the collection, with nothing created
  // in between, so it must equal the figure in the report.
  int live = FindObjectsOfClass(ClassID::Object, nullptr, false);
  std::string expected = "\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(live) + ". Operation took ";
  // Just the start of the text is compared, because the time that follows differs from run to run.
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  EXPECT_NE(out.find(" ms.\n"), std::string::npos);
}

// One flagged object keeps 20001 others alive: the texture directly and the links through it. The
// flag itself is set on the keeper alone.
TEST_F(UnusedAssetTest, HideFlagFourKeepsTheObjectAndWhatItReferences)
{
  ReferenceTestAsset* texture = MakeAsset("Tex");
  ReferenceTestAsset* keeper = MakeAsset("Keeper", texture);
  keeper->SetHideFlags(4);
  // A chain too long for recursion through the stack.
  Object* previous = nullptr;
  int firstID = 0;
  for (int i = 0; i < 20000; ++i)
  {
    // Each link refers to the one made before it, so the first link lies at the far end and is
    // reached last, after all the others.
    ReferenceTestAsset* link = MakeAsset("Link", previous);
    if (i == 0)
      firstID = link->GetInstanceID();
    previous = link;
  }
  texture->m_Target = previous;
  EXPECT_EQ(GarbageCollectSharedAssets(false), 0);
  EXPECT_TRUE(Live(keeper->GetInstanceID()));
  EXPECT_TRUE(Live(texture->GetInstanceID()));
  EXPECT_TRUE(Live(firstID));
  // Cutting one reference frees the whole chain, while keeper and texture remain, hence exactly
  // 20000.
  texture->m_Target = nullptr;
  EXPECT_EQ(GarbageCollectSharedAssets(false), 20000);
}

TEST_F(UnusedAssetTest, UnreferencedStoredPrefabIsDeletedAndLoadsAgainUnderItsID)
{
  ScopedPersistentManager persistent;
  // Each entry pairs an instance ID with the class to create for it.
  persistent.manager.stored = {{1000, ClassID::GameObject}, {1002, 215}, {1004, 216}};
  GameObject* prefab = static_cast<GameObject*>(LoadObjectByInstanceID(1000));
  DestroyProbeComponent* component = static_cast<DestroyProbeComponent*>(LoadObjectByInstanceID(1002));
  ASSERT_NE(prefab, nullptr);
  ASSERT_NE(component, nullptr);
  // The prefab is wired by hand in both directions: the container leads from GameObject to
  // component, and SetGameObjectInternal leads back.
  ComponentPair pair;
  pair.classID = 215;
  pair.component.SetObject(component);
  prefab->GetComponentContainerInternal().push_back(pair);
  component->SetGameObjectInternal(prefab);
  component->label = "prefab";
  component->m_Target = LoadObjectByInstanceID(1004);

  // While a scene object refers to it, the prefab and what it uses stay.
  GameObject* scene = MakeScene("Spawner");
  AddProbe(*scene, "s")->m_Target = prefab;
  EXPECT_EQ(GarbageCollectSharedAssets(true), 0);
  EXPECT_TRUE(Live(1000) && Live(1002) && Live(1004));

  DestroyObjectImmediate(scene, false);
  // Drops what the scene's destruction logged, so the list compared below holds the collection's
  // entries alone.
  DestroyEvents().clear();
  EXPECT_EQ(GarbageCollectSharedAssets(true), 3);
  EXPECT_FALSE(Live(1000) || Live(1002) || Live(1004));
  // Three objects go but two entries appear: the GameObject adds none, and the component is logged
  // before the asset it refers to.
  EXPECT_EQ(DestroyEvents(), (std::vector<std::string>{"delete prefab", "delete asset "}));
  // The file mapping is kept.
  EXPECT_TRUE(persistent.manager.detachCalls.empty());
  // Remembering the count shows that the next lookup goes back to storage exactly once and does
  // not find a surviving object.
  size_t loads = persistent.manager.loadCalls.size();
  Object* again = LoadObjectByInstanceID(1000);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetInstanceID(), 1000);
  EXPECT_EQ(persistent.manager.loadCalls.size(), loads + 1);
  // This object was never entered in made, so TearDown would not delete it.
  DeleteObject(again);
}

namespace
{
  // A managed heap in miniature: a wrapper survives a collection while a
  // managed variable holds it.
  struct FakeWrapper { Object* native = nullptr; bool heldByScript = false; };
  // A handle's number is its index in the list. Freed entries stay in place with live set to
  // false, so numbers are never reused and leaks can be counted at the end.
  struct Handle { FakeWrapper* target; bool weak; bool live; };
  // The callbacks are plain functions without a context argument, so they reach the test's list
  // through this pointer.
  std::vector<Handle>* g_Handles = nullptr;

  std::uint32_t NewHandle(MonoObject* o, bool) { g_Handles->push_back({reinterpret_cast<FakeWrapper*>(o), false, true}); return std::uint32_t(g_Handles->size() - 1); }
  std::uint32_t NewWeak(MonoObject* o, bool) { g_Handles->push_back({reinterpret_cast<FakeWrapper*>(o), true, true}); return std::uint32_t(g_Handles->size() - 1); }
  // A weak handle gives null once no script holds the wrapper, as after a managed collection; a
  // strong one returns its target regardless.
  MonoObject* GetTarget(std::uint32_t h)
  {
    const Handle& handle = (*g_Handles)[h];
    if (handle.weak && (handle.target == nullptr || !handle.target->heldByScript))
      return nullptr;
    return reinterpret_cast<MonoObject*>(handle.target);
  }
  void FreeHandle(std::uint32_t h) { (*g_Handles)[h].live = false; }
  void SetNative(MonoObject* w, Object* o) { reinterpret_cast<FakeWrapper*>(w)->native = o; }
}

TEST_F(UnusedAssetTest, AssetHeldOnlyByManagedCodeSurvivesOnlyWhenScriptsCount)
{
  // Slot 0 is filled with a dead entry, so the first real handle is 1 and zero never stands for a
  // wrapper.
  std::vector<Handle> handles{{nullptr, false, false}};
  g_Handles = &handles;
  ScriptWrapperFunctions fns;
  fns.gchandleNew = NewHandle;
  fns.gchandleNewWeakref = NewWeak;
  fns.gchandleGetTarget = GetTarget;
  fns.gchandleFree = FreeHandle;
  fns.setWrapperNativeObject = SetNative;
  SetScriptWrapperFunctions(&fns);

  ReferenceTestAsset* texture = MakeAsset("Tex");
  ReferenceTestAsset* material = MakeAsset("Mat", texture);
  FakeWrapper wrapper;
  wrapper.native = material;
  wrapper.heldByScript = true;
  material->SetCachedScriptWrapper(reinterpret_cast<MonoObject*>(&wrapper));

  // The held wrapper keeps the material, and the material keeps the texture. The cached wrapper
  // must also come through the run unchanged.
  EXPECT_EQ(GarbageCollectSharedAssets(true), 0);
  EXPECT_TRUE(Live(material->GetInstanceID()));
  EXPECT_TRUE(Live(texture->GetInstanceID()));
  EXPECT_EQ(material->GetCachedScriptWrapper(), reinterpret_cast<MonoObject*>(&wrapper));

  int materialID = material->GetInstanceID();
  // With false the script's hold is ignored, so both assets go although heldByScript is still
  // true.
  EXPECT_EQ(GarbageCollectSharedAssets(false), 2);
  EXPECT_FALSE(Live(materialID));
  // Deleting the material must also free every handle made for its wrapper.
  for (const Handle& h : handles)
    EXPECT_FALSE(h.live);

  // The function table and the list are locals of this test, so both pointers are cleared before
  // they go out of scope.
  SetScriptWrapperFunctions(nullptr);
  g_Handles = nullptr;
}

// As a queued operation the collection runs at the loading thread's hand-over, not
// when it is asked for.
TEST_F(UnusedAssetTest, QueuedCollectionRunsAtTheHandOverToTheMainThread)
{
  int strayID = MakeAsset("Stray")->GetInstanceID();
  AsyncOperation* op = QueueUnloadUnusedAssetsOperation();
  EXPECT_TRUE(Live(strayID));
  EXPECT_FALSE(op->IsDone());
  testing::internal::CaptureStdout();
  // Queuing alone deletes nothing; the frame updates carry the operation through. Output is
  // captured meanwhile to keep the report out of the test log.
  while (!op->IsDone())
    GetPreloadManager()->FrameUpdate();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Live(strayID));
  EXPECT_EQ(op->GetProgress(), 1.0f);
  // The caller's reference is given up only after the last read of the operation.
  op->RemoveReference();
  DestroyPreloadManager();
}
