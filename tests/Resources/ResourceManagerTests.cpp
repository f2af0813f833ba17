// The resource index: lookups by path and dependencies loaded depth first.
#include "AssetBundleTestSupport.h"
#include "Runtime/Resources/ResourceManager.h"

namespace
{
// The tests here write a manager and a few assets to a file, delete them, and read back the
// manager alone. An asset is therefore live only if the call under test loaded it, and IsLive can
// be used to see which assets a call reached.
class ResourceManagerTest : public AssetBundleTest
{
protected:
  // Assets at locals 2.. of "resources.assets"; the manager at local 1.
  ResourceManager* WriteAndRead(int assetCount, const std::function<void(ResourceManager&, std::vector<BundleTestAsset*>&)>& fill)
  {
    SerializedFileWriter writer(9);
    ResourceManager* resources = Keep(MakeStored<ResourceManager>(ResourceManager::kClassID));
    std::vector<BundleTestAsset*> assets;
    for (int i = 0; i < assetCount; ++i)
    {
      assets.push_back(MakeAsset(("R" + std::to_string(i)).c_str(), 10 + i));
      // Asset i is mapped to local 2 + i, the same number AddObject gives it below, so a pointer
      // kept in the manager leads to the right asset after reading. With three assets the locals
      // are 2, 3 and 4.
      writer.MapInstanceID(assets.back()->GetInstanceID(), 0, 2 + i);
    }
    // The callback runs once the assets exist and are mapped, because it stores pointers to them,
    // and before the manager is handed to the writer, so what it adds ends up in the file.
    fill(*resources, assets);
    writer.AddObject(1, *resources);
    for (int i = 0; i < assetCount; ++i)
      writer.AddObject(2 + i, *assets[size_t(i)]);
    EXPECT_TRUE(writer.WriteToFile(Path("resources.assets")));
    // The originals must be gone before anything is loaded, or IsLive could find them instead of
    // objects read from the file.
    DeleteMade();
    return Load<ResourceManager>("resources.assets", 1);
  }
  // Takes the asset's index in the test, not its local identifier: ID(0) asks for local 2. The
  // offset has to stay equal to the one in WriteAndRead. Asking for the ID does not load the
  // asset, which the checks for unloaded assets rely on.
  SInt32 ID(int asset) { return manager->InstanceIDForPathAndLocalID(EPath("resources.assets"), 2 + asset); }
  bool IsLive(int asset) { return FindObjectByInstanceID(ID(asset)) != nullptr; }
  static ResourceManager_Dependency Needs(BundleTestAsset* asset, std::initializer_list<BundleTestAsset*> deps)
  {
    // The dependencies keep the order of the list, and an empty list gives an element that needs
    // nothing.
    ResourceManager_Dependency d;
    d.m_Object = PPtr<Object>(asset);
    for (BundleTestAsset* dep : deps)
      d.m_Dependencies.push_back(PPtr<Object>(dep));
    return d;
  }
};

}

TEST_F(ResourceManagerTest, PathsMatchLowerCasedAndDuplicatesKeepFileOrder)
{
  ResourceManager* resources = WriteAndRead(3, [](ResourceManager& r, std::vector<BundleTestAsset*>& a) {
    // Two entries under one key, inserted as asset 0 and then asset 1. The checks below expect
    // them back in that order after the trip through the file.
    r.GetContainer().insert({EngineString("icons/sword"), PPtr<Object>(a[0])});
    r.GetContainer().insert({EngineString("icons/sword"), PPtr<Object>(a[1])});
    r.GetContainer().insert({EngineString("Icons/Shield"), PPtr<Object>(a[2])});
  });
  ASSERT_NE(resources, nullptr);
  // The path asked for is lower-cased and the stored keys are not. "Icons/SWORD" becomes
  // "icons/sword" and finds both entries, while "Icons/Shield" becomes "icons/shield", which
  // differs from the stored key.
  ResourceManager::range sword = resources->GetPathRange(EngineString("Icons/SWORD"));
  ASSERT_EQ(std::distance(sword.first, sword.second), 2);
  EXPECT_EQ(sword.first->second.GetInstanceID(), ID(0));
  EXPECT_EQ(std::next(sword.first)->second.GetInstanceID(), ID(1));
  ResourceManager::range shield = resources->GetPathRange(EngineString("Icons/Shield"));
  EXPECT_EQ(shield.first, shield.second) << "a key stored with capitals is never found by path";
  // The entry that no path reaches is still part of the whole range, so the count is 3.
  EXPECT_EQ(std::distance(resources->GetAll().first, resources->GetAll().second), 3);
}

TEST_F(ResourceManagerTest, DependenciesLoadDepthFirstOnceThroughCycles)
{
  // 0 needs 1 and 3; 1 needs 2 and 0 (a cycle); 4 has no element; stored out of order.
  ResourceManager* resources = WriteAndRead(5, [](ResourceManager& r, std::vector<BundleTestAsset*>& a) {
    r.GetDependentAssets() = {Needs(a[1], {a[2], a[0]}), Needs(a[0], {a[1], a[3]})};
  });
  ASSERT_NE(resources, nullptr);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(IsLive(i));
  resources->PreloadDependencies(ID(4));
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(IsLive(i)) << "an asset without an element loads nothing";
  // Asset 4 stayed unloaded above, so the call loads what an asset needs and not the asset itself.
  // From 0 the walk goes to 1, from there to 2 and back to 0, then on to 3. It must remember the
  // elements it has visited, or 0 and 1 would call for each other without end.
  resources->PreloadDependencies(ID(0));
  EXPECT_TRUE(IsLive(1));
  EXPECT_TRUE(IsLive(2));
  EXPECT_TRUE(IsLive(3));
  EXPECT_TRUE(IsLive(0)) << "reached through the cycle";
  EXPECT_FALSE(IsLive(4));
}

TEST_F(ResourceManagerTest, LoadAllTakesThePathAndItsFolderInAnyCase)
{
  ResourceManager* resources = WriteAndRead(5, [](ResourceManager& r, std::vector<BundleTestAsset*>& a) {
    r.GetContainer().insert({EngineString("icons"), PPtr<Object>(a[0])});
    r.GetContainer().insert({EngineString("icons/sword"), PPtr<Object>(a[1])});
    r.GetContainer().insert({EngineString("Icons/Shield"), PPtr<Object>(a[2])});
    // Begins with "icons" but lies outside that folder, so a plain prefix comparison would wrongly
    // take it. A match has to be the whole path or be followed by a slash.
    r.GetContainer().insert({EngineString("iconsets/axe"), PPtr<Object>(a[3])});
    r.GetContainer().insert({EngineString("sounds/bell"), PPtr<Object>(a[4])});
    r.GetDependentAssets() = {Needs(a[1], {a[4]})};
  });
  ASSERT_NE(resources, nullptr);
  struct Case { const char* path; std::vector<int> assets; };
  // The numbers are asset indexes in the order expected. Keys compare by character code, where a
  // capital "I" comes before a small "i", so asset 2 leads. Unlike GetPathRange, this search does
  // find the key stored with capitals. "icon" gives nothing, although four keys begin with those
  // letters in some case.
  const Case cases[] = {
    {"ICONS", {2, 0, 1}},   // container order: "Icons/Shield" < "icons" < "icons/sword"
    {"icons/sword", {1}},
    {"icon", {}},
    {"", {2, 0, 1, 3, 4}},
  };
  for (const Case& c : cases)
  {
    std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> > loaded;
    LoadAllResources(*resources, EngineString(c.path), ExactClassFilter(BundleTestAsset::kClassID), loaded);
    std::vector<int> ids, expected;
    for (Object* object : loaded)
      ids.push_back(object->GetInstanceID());
    // Indexes become instance IDs only here, since the IDs come from the file's mapping. Comparing
    // the two vectors checks the order as well as the contents.
    for (int asset : c.assets)
      expected.push_back(ID(asset));
    EXPECT_EQ(ids, expected) << "\"" << c.path << "\"";
  }
  EXPECT_TRUE(IsLive(4)) << "the sword's dependency came with it";
}

TEST_F(ResourceManagerTest, TwoElementsForOneAssetUseTheFirstInFileOrder)
{
  ResourceManager* resources = WriteAndRead(4, [](ResourceManager& r, std::vector<BundleTestAsset*>& a) {
    // Asset 0 has two elements, with the one naming asset 1 first. The element of asset 3 stands
    // before both, so the elements are not stored in asset order.
    r.GetDependentAssets() = {Needs(a[3], {}), Needs(a[0], {a[1]}), Needs(a[0], {a[2]})};
  });
  ASSERT_NE(resources, nullptr);
  resources->PreloadDependencies(ID(0));
  EXPECT_TRUE(IsLive(1));
  // The second element is ignored, not merged with the first; a merge would have loaded asset 2 as
  // well.
  EXPECT_FALSE(IsLive(2));
}

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
class LoadResourceTest : public AssetBundleTest
{
protected:
  void TearDown() override
  {
    // Clears the objects of each class this test creates or loads before the base class takes down
    // its own state.
    for (int classID : {int(ClassID::TextAsset), int(ClassID::MonoScript), int(ClassID::Transform), int(ClassID::GameObject), int(ResourceManager::kClassID)})
      DeleteLiveObjectsOf(classID);
    AssetBundleTest::TearDown();
  }
  // The cast is unchecked, so the class ID passed must belong to T or to a class derived from it.
  template<class T> T* Make(int classID) { return static_cast<T*>(Keep(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault))); }
};
}

TEST_F(LoadResourceTest, EachClassLoadsByPathAndType)
{
  SerializedFileWriter writer(9);
  ResourceManager* resources = Make<ResourceManager>(ResourceManager::kClassID);
  TextAsset* text = Make<TextAsset>(ClassID::TextAsset);
  text->AssignScriptText(EngineString("hello"));
  MonoScript* script = Make<MonoScript>(ClassID::MonoScript);
  GameObject* prefab = Make<GameObject>(ClassID::GameObject);
  Transform* transform = Make<Transform>(ClassID::Transform);
  prefab->AddComponentInternal(transform);
  // The position in this list plus one is the local identifier: manager 1, text 2, script 3,
  // prefab 4, transform 5. Load below and the expectedLocal column depend on this order.
  std::vector<Object*> stored = {resources, text, script, prefab, transform};
  // All five are mapped before the first is added, because the manager at local 1 points to
  // objects that are added after it.
  for (size_t i = 0; i < stored.size(); ++i)
    writer.MapInstanceID(stored[i]->GetInstanceID(), 0, std::int64_t(i + 1));
  resources->GetContainer().insert({EngineString("text"), PPtr<Object>(text)});
  resources->GetContainer().insert({EngineString("script"), PPtr<Object>(script)});
  resources->GetContainer().insert({EngineString("prefab"), PPtr<Object>(prefab)});
  resources->GetContainer().insert({EngineString("both"), PPtr<Object>(text)});
  resources->GetContainer().insert({EngineString("both"), PPtr<Object>(script)});
  for (size_t i = 0; i < stored.size(); ++i)
    writer.AddObject(std::int64_t(i + 1), *stored[i]);
  ASSERT_TRUE(writer.WriteToFile(Path("resources.assets")));
  DeleteMade();
  ResourceManager* read = Load<ResourceManager>("resources.assets", 1);
  ASSERT_NE(read, nullptr);

  struct Case { const char* path; int classID; int expectedLocal; const char* why; };
  // A filter accepts the class named and those derived from it: the script passes as a TextAsset,
  // but the text does not pass as a MonoScript. For "both" the text comes first and is passed
  // over, giving local 3. For "prefab" asked as a Transform the entry is the game object at 4, and
  // the result is its component at 5.
  const Case cases[] = {
    {"text", ClassID::TextAsset, 2, "its own class"},
    {"TEXT", ClassID::NamedObject, 2, "a base class, path in capitals"},
    {"text", ClassID::MonoScript, 0, "a class derived from the asset's"},
    {"script", ClassID::TextAsset, 3, "a script record is a text asset"},
    {"script", ClassID::MonoScript, 3, "a script record"},
    {"prefab", ClassID::GameObject, 4, "the game object itself"},
    {"prefab", ClassID::Transform, 5, "a component of the game object"},
    {"both", ClassID::MonoScript, 3, "the first entry of the path that fits"},
    {"missing", ClassID::Object, 0, "no entry"},
  };
  for (const Case& c : cases)
  {
    Object* object = LoadResource(*read, EngineString(c.path), ClassIDFilter(c.classID));
    // An expected local of 0 means that nothing may be returned. It stays 0 here and matches the 0
    // used for a null object.
    int expected = c.expectedLocal != 0 ? manager->InstanceIDForPathAndLocalID(EPath("resources.assets"), c.expectedLocal) : 0;
    EXPECT_EQ(object != nullptr ? object->GetInstanceID() : 0, expected) << c.why;
  }
  // The cases above compare identity only; this one shows that the text itself was read from the
  // file.
  EXPECT_EQ(static_cast<TextAsset*>(LoadResource(*read, EngineString("text"), ClassIDFilter(ClassID::TextAsset)))->GetScriptText(), "hello");

  // Loading all of a type takes a prefab's component of it too.
  std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> > transforms;
  LoadAllResources(*read, EngineString(), ClassIDFilter(ClassID::Transform), transforms);
  // No entry points to a Transform directly, and only the prefab has one, so a single result
  // proves the search looked into the game object.
  ASSERT_EQ(transforms.size(), 1u);
  EXPECT_EQ(transforms[0]->GetInstanceID(), manager->InstanceIDForPathAndLocalID(EPath("resources.assets"), 5));
}
