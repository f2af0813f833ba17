// The script side of the component rules through a stand-in scripting host:
// the refusal texts per script state, script requirements, script dependents.
#include <gtest/gtest.h>
#include <map>
#include "GameObjectTestSupport.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/GameObjects/GarbageCollectSharedAssets.h"

namespace
{
  // Scripts and managed classes are plain records; a behaviour's class is
  // looked up by its instance ID.
  struct FakeClass
  {
    std::string name;
    std::string nameSpace;
    bool isInterface = false;
    bool isGeneric = false;
    std::vector<FakeClass*> required;
  };
  // The tests fill this by position, so the order of the fields matters: name, state, editor flag,
  // class, instance ID.
  struct FakeScript
  {
    std::string name;
    int state = 0;
    bool editor = false;
    FakeClass* klass = nullptr;
    int instanceID = 0;
  };

  // The managed types serve purely as opaque pointers here: a record is cast on its way to the
  // engine and cast back on return, and is never read as a real managed object.
  MonoClass* AsMono(FakeClass* k) { return reinterpret_cast<MonoClass*>(k); }
  FakeClass* AsFake(MonoClass* k) { return reinterpret_cast<FakeClass*>(k); }
  FakeScript* AsFake(MonoScript& s) { return reinterpret_cast<FakeScript*>(&s); }

  // Answers the engine's questions about scripts from the records above. Component rules can thus
  // be tested without a managed runtime, and a test changes an answer by editing a record.
  class FakeScriptHost : public ScriptComponentQueries
  {
  public:
    std::vector<FakeScript*> scripts;
    std::map<int, FakeScript*> behaviourScripts;   // behaviour ID -> script

    // Null means the component has no script, which is how engine components such as a Rigidbody
    // are told apart from behaviours below.
    FakeScript* ScriptOfBehaviour(Component& c)
    {
      std::map<int, FakeScript*>::iterator it = behaviourScripts.find(c.GetInstanceID());
      return it != behaviourScripts.end() ? it->second : nullptr;
    }
    // An unknown ID gives null. SetBehaviourScript then stores that null, which reads the same as
    // having no entry.
    FakeScript* ScriptByID(int id)
    {
      for (FakeScript* s : scripts)
        if (s->instanceID == id)
          return s;
      return nullptr;
    }

    int GetCompileState(MonoScript& s) override { return AsFake(s)->state; }
    EngineString GetScriptName(MonoScript& s) override { return MakeEngineString(AsFake(s)->name); }
    int GetScriptInstanceID(MonoScript& s) override { return AsFake(s)->instanceID; }
    bool IsEditorScript(MonoScript& s) override { return AsFake(s)->editor; }
    MonoClass* GetScriptClass(MonoScript& s) override { return AsMono(AsFake(s)->klass); }
    bool IsInterface(MonoClass* k) override { return AsFake(k)->isInterface; }
    bool IsGeneric(MonoClass* k) override { return AsFake(k)->isGeneric; }
    EngineString GetClassName(MonoClass* k) override { return MakeEngineString(AsFake(k)->name); }
    // Appends in declared order and does not clear the list first.
    void GetRequiredComponents(MonoClass* k, RequiredScriptTypeList& out) override
    {
      for (FakeClass* r : AsFake(k)->required)
        out.push_back({AsMono(r), MakeEngineString(r->nameSpace), MakeEngineString(r->name)});
    }
    // A class that no script owns, such as the Rigidbody record, gives null.
    MonoScript* FindScriptForClass(MonoClass* k) override
    {
      for (FakeScript* s : scripts)
        if (s->klass == AsFake(k))
          return reinterpret_cast<MonoScript*>(s);
      return nullptr;
    }
    // Compares the name of the class, not of the script, and passes over scripts without a class.
    MonoScript* FindScriptByClassName(const EngineString& name) override
    {
      for (FakeScript* s : scripts)
        if (s->klass != nullptr && s->klass->name == name.c_str())
          return reinterpret_cast<MonoScript*>(s);
      return nullptr;
    }
    // A behaviour matches its exact class only, with no look at base classes. An engine component
    // matches through its class ID, where derived classes count too.
    bool IsComponentOfManagedClass(Component& c, MonoClass* k) override
    {
      if (FakeScript* s = ScriptOfBehaviour(c))
        return s->klass == AsFake(k);
      // Engine classes stand for themselves under their own name.
      return AsFake(k)->nameSpace == "ZentuEngine" && ClassDerivesFrom(c.GetClassID(), GetClassIDByName(AsFake(k)->name.c_str()));
    }
    MonoClass* GetBehaviourClass(Component& c) override
    {
      FakeScript* s = ScriptOfBehaviour(c);
      return s != nullptr ? AsMono(s->klass) : nullptr;
    }
    int GetBehaviourScriptInstanceID(Component& c) override
    {
      FakeScript* s = ScriptOfBehaviour(c);
      return s != nullptr ? s->instanceID : 0;
    }
    void SetBehaviourScript(Component& c, int id) override { behaviourScripts[c.GetInstanceID()] = ScriptByID(id); }
    bool IsBehaviourBeingDestroyed(Component&) override { return false; }
    EngineString GetBehaviourScriptName(Component& c) override
    {
      FakeScript* s = ScriptOfBehaviour(c);
      return s != nullptr ? MakeEngineString(s->name) : EngineString();
    }
    // The "Game." prefix is fixed and does not come from the record's nameSpace field.
    EngineString GetBehaviourScriptFullClassName(Component& c) override
    {
      FakeScript* s = ScriptOfBehaviour(c);
      return s != nullptr && s->klass != nullptr ? MakeEngineString("Game." + s->klass->name) : EngineString();
    }
    void CollectGarbage() override {}
    void RebuildScriptInstance(Component&) override {}
    // Counts each question, so a test can tell a refusal by the host from an object that was never
    // considered.
    bool MayUnloadBehaviour(Component&) override { ++unloadChecks; return mayUnload; }
    bool mayUnload = true;
    int unloadChecks = 0;
  };

  class ScriptRulesTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureMessageSystemReady();
      // The engine gets a pointer to a member of the fixture, so TearDown must take it back before
      // the fixture goes away.
      SetScriptComponentQueries(&host);
      rigidbodyType = {"Rigidbody", "ZentuEngine"};
      mover = {"Mover", "Game"};
      // Builds the chain used by the tests: Follower requires Mover, and Mover requires the
      // engine's Rigidbody.
      mover.required = {&rigidbodyType};
      needsMover = {"Follower", "Game"};
      needsMover.required = {&mover};
      moverScript = {"Mover", 0, false, &mover, 1000002};
      followerScript = {"Follower", 0, false, &needsMover, 1000004};
      host.scripts = {&moverScript, &followerScript};
    }
    void TearDown() override
    {
      // Objects are destroyed while the host is still registered, so questions asked during
      // destruction still find it.
      for (int id : made)
        if (Object* o = FindObjectByInstanceID(id))
          DestroyObjectImmediate(o, true);
      SetScriptComponentQueries(nullptr);
    }
    GameObject* Make(const char* name)
    {
      GameObject* g = NewGameObjectWith(name, "Transform");
      made.push_back(g->GetInstanceID());
      return g;
    }
    MonoScript* AsScript(FakeScript& s) { return reinterpret_cast<MonoScript*>(&s); }

    FakeScriptHost host;
    FakeClass rigidbodyType, mover, needsMover;
    FakeScript moverScript, followerScript;
    std::vector<int> made;
  };
}

TEST_F(ScriptRulesTest, ScriptRefusalTexts)
{
  // Neither flag is set here. State 5 covers both this class and the interface, and isInterface
  // decides which of the two texts is given.
  FakeClass abstractClass{"Base", "Game"};
  FakeClass interfaceClass{"IThing", "Game"};
  interfaceClass.isInterface = true;
  FakeClass generic{"Pool", "Game"};
  generic.isGeneric = true;
  struct Case { FakeScript script; const char* expected; };
  // The first six rows are refused by their state. The last two have state 0 and fail on the class
  // instead, once because it is null and once because it is generic; their texts put the name in
  // quotes.
  const Case cases[] = {
    {{"Renamed", 4, false, &mover}, "Can't add script behaviour Renamed. The scripts file name does not match the name of the class defined in the script!"},
    {{"Tool", 3, true, &mover}, "Can't add script behaviour Tool because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
    {{"Pending", -1, false, &mover}, "Script Pending has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
    {{"IThing", 5, false, &interfaceClass}, "Can't add script behaviour IThing. The script can't be an interface!"},
    {{"Base", 5, false, &abstractClass}, "Can't add script behaviour Base. The script class can't be abstract!"},
    {{"Helper", 7, false, &mover}, "Can't add script behaviour Helper. The script needs to derive from MonoBehaviour!"},
    {{"Empty", 0, false, nullptr}, "Can't add script behaviour 'Empty'. The script needs to derive from MonoBehaviour!"},
    {{"Pool", 0, false, &generic}, "Can't add script behaviour 'Pool'. Generic MonoBehaviours are not supported."},
  };
  GameObject* g = Make("G");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    // The table is const and AsScript needs a record it can change, so each row is copied.
    FakeScript script = c.script;
    EngineString error;
    EXPECT_EQ(AddComponentToGameObject(*g, ClassID::MonoBehaviour, AsScript(script), &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()), c.expected);
  }
  // Only the Transform is left. A refused script adds neither itself nor the Rigidbody that Mover
  // requires.
  EXPECT_EQ(g->GetComponentCount(), 1);
}

// Requirements are resolved depth first, giving Transform at 0, Rigidbody at 1, Mover at 2 and
// Follower at 3.
TEST_F(ScriptRulesTest, ScriptRequirementsAreAddedFirstAndScriptsMayRepeat)
{
  GameObject* g = Make("G");
  EngineString error;
  Component* follower = AddComponentToGameObject(*g, ClassID::MonoBehaviour, AsScript(followerScript), &error);
  ASSERT_NE(follower, nullptr) << error.c_str();
  // Follower needs Mover, which needs a Rigidbody.
  ASSERT_EQ(g->GetComponentCount(), 4);
  EXPECT_EQ(g->GetComponentClassIDAtIndex(1), ClassID::Rigidbody);
  EXPECT_EQ(host.GetBehaviourScriptName(*g->GetComponentAtIndex(2)), MakeEngineString("Mover"));
  EXPECT_EQ(g->GetComponentAtIndex(3), follower);
  // A second Mover is allowed, and its Rigidbody is already present, so the count rises by one,
  // from 4 to 5.
  EXPECT_NE(AddComponentByName(*g, "Mover", &error), nullptr);
  EXPECT_EQ(g->GetComponentCount(), 5);
  // With two Movers present the search returns the earlier one, at index 2, not the one just added
  // at index 4.
  EXPECT_EQ(FindComponentByClassOrScript(*g, ClassID::MonoBehaviour, AsScript(moverScript)), g->GetComponentAtIndex(2));
  EXPECT_EQ(std::string(FormatObjectDescription(follower).c_str()), "G (Game.Follower)");
}

TEST_F(ScriptRulesTest, ScriptDependentsBlockRemoval)
{
  GameObject* g = Make("G");
  ASSERT_NE(AddComponentToGameObject(*g, ClassID::MonoBehaviour, AsScript(followerScript), nullptr), nullptr);
  // Adding Follower brought its requirements along, so index 1 is the Rigidbody and index 2 the
  // Mover.
  Component* body = g->GetComponentAtIndex(1);
  Component* moverBehaviour = g->GetComponentAtIndex(2);
  EngineString message;
  // The message names the direct dependent, Mover, and not Follower, which needs the Rigidbody
  // only through Mover.
  EXPECT_FALSE(CanRemoveComponent(body, &message));
  EXPECT_EQ(std::string(message.c_str()), "Can't remove Rigidbody because Mover (Script) depends on it");
  EXPECT_FALSE(CanRemoveComponent(moverBehaviour, &message));
  EXPECT_EQ(std::string(message.c_str()), "Can't remove Mover (Script) because Follower (Script) depends on it");
  // A second behaviour of the same script: one of them may go.
  ASSERT_NE(AddComponentByName(*g, "Mover", nullptr), nullptr);
  // Follower's requirement is still met by the other Mover, so the same component that was refused
  // above may now be removed.
  EXPECT_TRUE(CanRemoveComponent(moverBehaviour, &message));
  EXPECT_EQ(std::string(GetComponentDisplayName(moverBehaviour).c_str()), "Mover (Script)");
}

// A behaviour with no GameObject and no references is up for collection, but the host has a veto.
// The same object is offered twice, with the answer changed in between.
TEST_F(ScriptRulesTest, UnreferencedBehaviourWithoutGameObjectGoesOnlyWhenTheHostAgrees)
{
  // Everything already alive belongs to other tests: keep it out of the run.
  ObjectList all;
  FindObjectsOfClass(ClassID::Object, &all, false);
  std::vector<int> kept;
  for (Object* o : all)
    if (o->GetClassID() != ClassID::GameObject && (o->GetHideFlags() & 4) == 0)
    {
      // Only objects flagged here are listed, so the loop at the end does not clear a flag that
      // was set before the test.
      kept.push_back(o->GetInstanceID());
      o->Object::SetHideFlags(o->GetHideFlags() | 4);
    }
  // This object is not entered in made, because the second collection is expected to delete it.
  Object* loose = CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
  int id = loose->GetInstanceID();
  host.mayUnload = false;
  EXPECT_EQ(GarbageCollectSharedAssets(true), 0);
  // Exactly one question shows that the host was asked about the loose behaviour, so the zero
  // above is its refusal and not an oversight.
  EXPECT_EQ(host.unloadChecks, 1);
  EXPECT_NE(FindObjectByInstanceID(id), nullptr);
  host.mayUnload = true;
  EXPECT_EQ(GarbageCollectSharedAssets(true), 1);
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
  for (int k : kept)
    if (Object* o = FindObjectByInstanceID(k))
      o->Object::SetHideFlags(o->GetHideFlags() & ~4);
}
