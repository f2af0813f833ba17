// GetComponent(s), FindObjectsOfType, ScriptableObject creation, delayed Destroy and TextAsset.
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
  MonoString* Text(const char* text) { return CreateMonoString(text); }
  std::string AsText(MonoObject* string) { return ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(string)).c_str(); }
  std::string Id(const Object* object) { return " " + std::to_string(object->GetInstanceID()) + " "; }

  const char* const kBehaviour = "ZentuEngine.Behaviour, ZentuEngine";
  const char* const kTransform = "ZentuEngine.Transform, ZentuEngine";
  const char* const kTextAsset = "ZentuEngine.TextAsset, ZentuEngine";
}

class ScriptQueryTest : public ScriptBehaviourTest
{
protected:
  void TearDown() override
  {
    // ScriptableObjects have no GameObject: destroy what the test made.
    InstanceIDList ids;
    Object::FindAllDerivedObjects(MonoBehaviour::kClassID, &ids, false);
    for (int id : ids)
      if (Component* component = static_cast<Component*>(FindObjectByInstanceID(id)))
        if (component->GetGameObjectPtr() == nullptr)
          DestroyObjectImmediate(component);
    for (TextAsset* asset : assets)
      DestroyObjectImmediate(asset);
    ScriptBehaviourTest::TearDown();
  }

  std::string Query(MonoBehaviour* runner, const char* method, std::initializer_list<void*> arguments)
  {
    return AsText(CallScript(runner, method, arguments));
  }

  TextAsset* NewTextAsset(bool persistent, int hideFlags)
  {
    TextAsset* asset = static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetIsPersistent(persistent);
    asset->SetHideFlags(hideFlags);
    assets.push_back(asset);
    return asset;
  }

  std::vector<TextAsset*> assets;
};

TEST_F(ScriptQueryTest, GetComponentsMatchScriptClassesAndEngineClassesInListOrder)
{
  MonoBehaviour* runner = AddScript("QueryRunner");
  AddScript("DerivedProbe");
  AddScript("UnrelatedProbe");
  AddScript("BaseProbe");
  {
    LogCapture missingScript;   // a behaviour whose script is missing has no instance
    MonoBehaviour* bare = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->AddComponentInternal(bare);
  }
  struct Case { const char* method; const char* type; const char* expected; };
  const Case cases[] = {
    {"One", "BaseProbe", "DerivedProbe"},
    {"One", "UnrelatedProbe", "UnrelatedProbe"},
    {"One", kTransform, "Transform"},
    {"One", "QueryScriptMissing", "null"},
    {"All", "BaseProbe", "Component[DerivedProbe,BaseProbe]"},
    {"Typed", "BaseProbe", "BaseProbe[DerivedProbe,BaseProbe]"},
    // An engine class finds script behaviours too; one without instance is a null element.
    {"All", kBehaviour, "Component[QueryRunner,DerivedProbe,UnrelatedProbe,BaseProbe,null]"},
    {"OneByName", "UnrelatedProbe", "UnrelatedProbe"},
    {"OneByName", "Transform", "Transform"},
    {"OneByName", "NoSuchThing", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Query(runner, c.method, {Text(c.type)}), c.expected) << c.method << " " << c.type;
}

TEST_F(ScriptQueryTest, GetComponentsInChildrenWalksDepthFirstAndSkipsInactiveUnlessAsked)
{
  MonoBehaviour* runner = AddScript("QueryRunner");
  AddScript("DerivedProbe");
  GameObject* child = NewGameObject("child", gameObject);
  AddScriptTo(child, "BaseProbe");
  GameObject* grandchild = NewGameObject("grandchild", child);
  AddScriptTo(grandchild, "DerivedProbe");
  GameObject* sibling = NewGameObject("sibling", gameObject);
  AddScriptTo(sibling, "BaseProbe");
  sibling->Deactivate(kNormalDeactivate);
  sibling->SetActiveFlagInternal(false);

  bool no = false, yes = true;
  EXPECT_EQ(Query(runner, "Children", {Text("BaseProbe"), &no}), "Component[DerivedProbe,BaseProbe,DerivedProbe]");
  EXPECT_EQ(Query(runner, "Children", {Text("BaseProbe"), &yes}), "Component[DerivedProbe,BaseProbe,DerivedProbe,BaseProbe]");
}

TEST_F(ScriptQueryTest, FindObjectsOfTypeInItsThreeModes)
{
  TextAsset* scene = NewTextAsset(false, 0);
  TextAsset* asset = NewTextAsset(true, 0);
  TextAsset* kept = NewTextAsset(true, kDontUnload);
  struct Case { int mode; bool scene, asset, kept; };
  const Case cases[] = {{1, true, false, false}, {0, true, true, false}, {2, true, true, true}};
  for (const Case& c : cases)
  {
    int mode = c.mode;
    std::string found = AsText(InvokeStatic("Finder", "Ids", std::vector<void*>{Text(kTextAsset), &mode}.data()));
    EXPECT_EQ(found.find(Id(scene)) != std::string::npos, c.scene) << mode << found;
    EXPECT_EQ(found.find(Id(asset)) != std::string::npos, c.asset) << mode << found;
    EXPECT_EQ(found.find(Id(kept)) != std::string::npos, c.kept) << mode << found;
  }
}

TEST_F(ScriptQueryTest, FindObjectsOfTypeOfAScriptClassReturnsThatClassAndSubclassesOnly)
{
  MonoBehaviour* base = AddScript("BaseProbe");
  MonoBehaviour* derived = AddScript("DerivedProbe");
  MonoBehaviour* unrelated = AddScript("UnrelatedProbe");
  int mode = 1;
  std::string found = AsText(InvokeStatic("Finder", "Ids", std::vector<void*>{Text("BaseProbe"), &mode}.data()));
  MonoBehaviour* first = base->GetInstanceID() < derived->GetInstanceID() ? base : derived;
  MonoBehaviour* second = first == base ? derived : base;
  EXPECT_EQ(found, Id(first) + Id(second).substr(1)) << "ascending instance IDs";
  EXPECT_EQ(found.find(Id(unrelated)), std::string::npos);

  LogCapture capture;
  found = AsText(InvokeStatic("Finder", "Ids", std::vector<void*>{Text("System.String"), &mode}.data()));
  EXPECT_EQ(found, "null");
  EXPECT_EQ(capture.Count("FindAllObjectsOfType: The type has to be derived from ZentuEngine.Object. Type is String."), 1u) << capture.Text();
}

TEST_F(ScriptQueryTest, ScriptableObjectsAreMadeByTypeByNameAndWithAWarningByNew)
{
  ScriptFor("SettingsAsset");
  ScriptFor("BaseProbe");
  EXPECT_EQ(AsText(InvokeStatic("ScriptableObjectMaker", "FromType", nullptr)), "made 14");
  EXPECT_EQ(Take(), "SettingsAsset.OnEnable SettingsAsset.Awake");
  EXPECT_EQ(AsText(InvokeStatic("ScriptableObjectMaker", "FromName", std::vector<void*>{Text("SettingsAsset")}.data())), "made SettingsAsset");
  EXPECT_EQ(Take(), "SettingsAsset.OnEnable SettingsAsset.Awake");

  LogCapture capture;
  EXPECT_EQ(AsText(InvokeStatic("ScriptableObjectMaker", "FromName", std::vector<void*>{Text("BaseProbe")}.data())), "null");
  EXPECT_EQ(AsText(InvokeStatic("ScriptableObjectMaker", "FromName", std::vector<void*>{Text("NoSuchScript")}.data())), "null");
  EXPECT_EQ(capture.Count("Instance of BaseProbe couldn't be created. The the script class needs to derive from ScriptableObject."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Instance of NoSuchScript couldn't be created because there is no script with that name."), 1u) << capture.Text();

  EXPECT_EQ(AsText(InvokeStatic("ScriptableObjectMaker", "WithNew", nullptr)), "made 14 bound True");
  EXPECT_EQ(capture.Count("SettingsAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new SettingsAsset."), 1u) << capture.Text();
  EXPECT_EQ(Take(), "SettingsAsset.OnEnable SettingsAsset.Awake");
}

TEST_F(ScriptQueryTest, DestroyWithoutDelayDisablesTwoLevelsAtOnceAndDestroysAtTheNextPass)
{
  GameObject* root = NewGameObject("root");
  GameObject* child = NewGameObject("child", root);
  GameObject* grandchild = NewGameObject("grandchild", child);
  for (GameObject* target : {root, child, grandchild})
    CallScript(AddScriptTo(target, "NamedReceiver"), "SetLabel", {Text(target->GetName())});
  Take();
  int rootID = root->GetInstanceID(), grandchildID = grandchild->GetInstanceID();

  calls->Update(kRunStartupFrame);
  DestroyObjectDelayed(PPtr<Object>(root), 0.0f);
  EXPECT_EQ(Take(), "root.OnDisable child.OnDisable");
  GetUpdateBehaviours().Update();
  EXPECT_EQ(Take(), "grandchild.Update");
  calls->Update(kRunDynamicFrameRate);
  EXPECT_EQ(FindObjectByInstanceID(rootID), nullptr);
  EXPECT_EQ(FindObjectByInstanceID(grandchildID), nullptr);
  std::string destruction = Take();
  for (const char* entry : {"grandchild.OnDisable", "root.OnDestroy", "child.OnDestroy", "grandchild.OnDestroy"})
    EXPECT_NE(destruction.find(entry), std::string::npos) << entry << " in " << destruction;
  EXPECT_EQ(destruction.find("root.OnDisable"), std::string::npos) << destruction;
}

TEST_F(ScriptQueryTest, DestroyWithADelayKeepsTheObjectWorkingUntilItIsDue)
{
  MonoBehaviour* behaviour = AddScript("NamedReceiver");
  CallScript(behaviour, "SetLabel", {Text("probe")});
  int id = behaviour->GetInstanceID();
  DestroyObjectDelayed(PPtr<Object>(behaviour), 1.0f);
  EXPECT_EQ(Take(), "");
  Frame();
  EXPECT_EQ(Take(), "probe.Update");
  Frame();   // due at the fixed pass, before the Update list
  EXPECT_EQ(Take(), "probe.OnDisable probe.OnDestroy");
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST_F(ScriptQueryTest, TextAssetGivesItsTextAndBytesToScripts)
{
  TextAsset* asset = NewTextAsset(false, 0);
  asset->SetScriptText(EngineString("h\xC3\xA9llo"));
  MonoObject* wrapper = GetOrCreateScriptWrapper(asset);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(AsText(InvokeStatic("TextReader", "Read", std::vector<void*>{wrapper}.data())), "h\xC3\xA9llo|6");
}
