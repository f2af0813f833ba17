// The text, GUI element and font bindings seen from C# (tests/Mono/Scripts/TextBindingScripts.cs).
#include <gtest/gtest.h>
#include <string>
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Support/LogCapture.h"

namespace
{
// Tests text meshes, GUI elements and fonts through C# probes, comparing the returned text with
// what the C++ objects hold. Make creates free-standing objects such as fonts and materials and
// records their IDs, while Component adds a named component to a new game object. Probe turns the
// objects it is given into script wrappers in the same order. TearDown deletes the recorded
// objects, then the default shader, and leaves the rest to the base fixture.
class TextBindingTest : public ScriptBehaviourTest
{
protected:
  void TearDown() override
  {
    // The newest go first, so a font is deleted before the material it was given. The lookup by ID
    // skips an object that a script has already destroyed.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DeleteObject(object);
    made.clear();
    CleanupDefaultShader();   // made by the material copies
    ScriptBehaviourTest::TearDown();
  }
  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    made.push_back(object->GetInstanceID());
    return object;
  }
  template <class T>
  T* Component(const char* className)
  {
    GameObject* go = NewGameObject(className);
    // The cast is unchecked, so T must be the class that className names.
    T* component = static_cast<T*>(AddComponentByName(*go, className, nullptr));
    go->Activate();
    return component;
  }
  std::string Probe(const char* name, std::initializer_list<Object*> objects)
  {
    std::vector<void*> arguments;
    for (Object* object : objects)
      arguments.push_back(GetOrCreateScriptWrapper(object));
    // The number of arguments is not passed along, so the list must match the parameters of the
    // probe method.
    return ProbeText(InvokeStatic("TextBindingProbe", name, arguments.data()));
  }
  std::vector<int> made;
};
}

TEST_F(TextBindingTest, TextMeshSettersRebuildOnlyOnAChange)
{
  TextMesh* mesh = Component<TextMesh>("TextMesh");
  // Creating and activating the mesh may already have rebuilt it, so the test compares against
  // this count and not against zero.
  const int before = mesh->GetRebuildCount();
  Probe("SameText", {mesh});
  EXPECT_EQ(mesh->GetRebuildCount() - before, 2) << "one rebuild for the text, one for the size";
}

TEST_F(TextBindingTest, AGUITextsMaterialIsItsOwnInstanceReadTwiceTheSame)
{
  GUIText* text = Component<GUIText>("GUIText");
  EXPECT_EQ(Probe("MaterialTwice", {text}), "null True") << "no material anywhere";
  Material* shared = Make<Material>();
  Font* font = Make<Font>();
  font->SetMaterial(PPtr<Object>(shared));
  text->SetFont(font);
  std::string seen = Probe("MaterialTwice", {text});
  // The text is an instance ID, a space and the result of the comparison. The ID differs from run
  // to run, so the part from the space on is compared, and stoi reads the digits before it.
  EXPECT_EQ(seen.substr(seen.find(' ')), " True");
  const int own = std::stoi(seen);
  EXPECT_NE(own, shared->GetInstanceID()) << "the shared font material is not handed out";
  // Reading the property made this instance, and nothing else here records it for deletion.
  made.push_back(own);
  // The font must keep its shared material even though the text now has an instance of its own.
  EXPECT_EQ(font->GetMaterial().GetInstanceID(), shared->GetInstanceID());
}

TEST_F(TextBindingTest, HitTestsCountTheMinimumEdgesAndNotTheMaximum)
{
  GUITexture* texture = Component<GUITexture>("GUITexture");
  texture->GetGameObject()->QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 0));
  EXPECT_EQ(Probe("Hits", {texture}), "110100 10,20,30,40");
}

TEST_F(TextBindingTest, OnlyDynamicFontsTakeNames)
{
  Font* font = Make<Font>();
  LogCapture log;
  // The refused names leave the list empty, hence 0 and one logged message.
  EXPECT_EQ(Probe("Names", {font}), "0");
  EXPECT_EQ(log.Count("Font.names can only be set for dynamic fonts."), 1u) << log.Text();
  // The same font is switched to dynamic, so this setting is the one difference between the two
  // probe runs.
  font->SetConvertCase(kFontDynamic);
  EXPECT_EQ(Probe("Names", {font}), "2 Box Sans");
}

TEST_F(TextBindingTest, ADestroyedFontStaysSetAndReadsAsTheFallback)
{
  TextMesh* mesh = Component<TextMesh>("TextMesh");
  Font* font = Make<Font>();
  // The ID is saved now because the probe destroys the font and the pointer cannot be used after
  // that.
  const int id = font->GetInstanceID();
  std::string seen = Probe("FontKept", {mesh, font});
  EXPECT_EQ(seen.substr(0, 4), "True");
  EXPECT_EQ(seen.find("dead"), std::string::npos) << seen;
  EXPECT_EQ(mesh->GetFontInstanceID(), id) << "the dead font's ID is what was set";
}
