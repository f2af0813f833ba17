// The ProceduralMaterial binding seen from C#, through
// tests/Mono/Scripts/ProceduralBindingScripts.cs, on a hand-stepped processing system.
#include <gtest/gtest.h>
#include <string>
#include "Mono/MonoTestSupport.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Substance/SubstanceTestSupport.h"

namespace
{
// Drives procedural materials from C# while the test decides when the processing system does its
// work. SetUp installs a private SubstanceSystem that reads a fake clock, and TearDown puts the
// former one back. MakeMaterial ties an archive, a texture and a material together and gives the
// material two inputs. Link then steps the system until the material has an engine handle, which
// is needed before generated values can be expected. Writes from script show up after further
// steps of the same system.
class ProceduralBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    InitializeShaderSystem();
    CreateDefaultShader();
    // The clock is set back before the system is made, so time left over from an earlier test is
    // not seen by it.
    substance_test::ClockNow() = 0.0;
    m_System = new SubstanceSystem(false, &substance_test::Clock);
    m_Previous = SetSubstanceSystem(m_System);
  }
  void TearDown() override
  {
    // Objects go in reverse order of making: material, texture, archive. They are looked up by ID
    // because a test may have deleted one already. The decrement sits in the condition, so with
    // three objects the body sees 2, 1 and 0 and the unsigned index is not used after it wraps.
    for (size_t i = m_Made.size(); i-- > 0;)
      if (Object* object = FindObjectByInstanceID(m_Made[i]))
        DeleteObject(object);
    // The former system goes back in before the delete, so the global does not point at a deleted
    // object.
    SetSubstanceSystem(m_Previous);
    delete m_System;
    CleanupShaderSystem();
    MonoManagerFixture::TearDown();
  }
  template<class T> T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    object->Awake(kAwakeInstantiateOrCreate);
    m_Made.push_back(object->GetInstanceID());
    return object;
  }
  // The test package's material with a colour, a seed, a size and a two-item enumeration.
  ProceduralMaterial* MakeMaterial(unsigned flags)
  {
    SubstanceArchive* archive = Make<SubstanceArchive>();
    std::vector<uint8_t> bytes = substance_test::TestPackage();
    archive->SetPackageData(bytes.data(), bytes.size());
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetFormat(1);
    // The output's identifier goes in the upper 32 bits of the 64-bit UID, and the lower half is
    // zero.
    texture->SetSubstanceTextureUID(UInt64(substance_test::kSolidUID) << 32);
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    material->SetSubstanceFlags(flags);
    material->SetSubstancePackage(archive);
    texture->SetSubstanceMaterial(material);
    // The link is made both ways: the texture knows its material and the material lists its
    // texture.
    material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    SubstanceInput color;
    color.name = "Color";
    color.type = 5;
    color.internalType = 3;
    color.internalIdentifier = substance_test::kColorUID;
    color.flags |= kSubstanceInputClamp;
    color.minimum = 0.0f;
    color.maximum = 1.0f;
    SubstanceInput mode;
    mode.name = "Mode";
    mode.type = kSubstancePropertyEnum;
    mode.internalType = 4;
    mode.internalIdentifier = substance_test::kModeUID;
    // The values 0 and 3 leave a gap, so an item's value differs from its position in the list.
    mode.enumValues = {{0, EngineString("Flat")}, {3, EngineString("Bumpy")}};
    material->GetInputs() = {color, mode};
    return material;
  }
  std::string Probe(ProceduralMaterial* material, const char* probe)
  {
    void* arguments[] = {GetOrCreateScriptWrapper(material), CreateMonoString(probe)};
    return ProbeText(InvokeStatic("ProceduralProbe", "Run", arguments));
  }
  void Link(ProceduralMaterial* material)
  {
    m_System->QueueForLinking(material);
    for (int i = 0; i < 4; ++i)
    {
      // Time moves on by 10 in each round, 40 in all. The update comes first and two processing
      // steps follow it.
      substance_test::ClockNow() = substance_test::ClockNow() + 10.0;
      m_System->Update(false);
      m_System->ProcessNext();
      m_System->ProcessNext();
    }
  }

  // As a member, the null device is current before SetUp makes the default shader and remains so
  // until TearDown has finished.
  ScopedCurrentDevice<NullGfxDevice> m_Device;
  SubstanceSystem* m_System = nullptr;
  SubstanceSystem* m_Previous = nullptr;
  std::vector<int> m_Made;
};
}

TEST_F(ProceduralBindingTest, DescriptionsFollowTheInputs)
{
  ProceduralMaterial* material = MakeMaterial(0);
  // Color has the clamp flag and prints True with no items; Mode has no such flag and prints False
  // with its two labels.
  EXPECT_EQ(Probe(material, "Describe"), "Color:5:True: Mode:7:False:Flat/Bumpy");
  material->GetInputs().clear();
  EXPECT_EQ(Probe(material, "Describe"), "");
}

TEST_F(ProceduralBindingTest, SettersQueueUntilTheRebuildIsGenerated)
{
  ProceduralMaterial* material = MakeMaterial(0);
  Link(material);
  ASSERT_NE(material->GetEngineHandle(), nullptr);
  EXPECT_EQ(Probe(material, "Queue"), "0 0 False True True 0");
  // The write is still waiting, so the old values are read. One processing step and then an update
  // are needed before the new ones appear.
  EXPECT_EQ(Probe(material, "Read"), "0 0");
  m_System->ProcessNext();
  m_System->Update(false);
  EXPECT_EQ(Probe(material, "Read"), "1 1");
}

TEST_F(ProceduralBindingTest, CacheSizeLoadTimeAndUsage)
{
  ProceduralMaterial* material = MakeMaterial(kProceduralAnimated);
  EXPECT_EQ(Probe(material, "Cache"), "4") << "no linked data yet";
  Link(material);
  EXPECT_EQ(Probe(material, "Cache"), "1");
  EXPECT_EQ(Probe(material, "LoadTime"), "True True") << "animated materials are generated at load time";
  // The material was made with the animated flag alone, so this bit was set later, and the
  // property still reads True.
  EXPECT_TRUE(material->GetSubstanceFlags() & kProceduralNotLoadTimeGenerated);
  EXPECT_EQ(Probe(material, "Usage"), "2");
  m_System->SetProcessorUsage(1);
}

TEST_F(ProceduralBindingTest, DestroyedMaterialRaises)
{
  ProceduralMaterial* material = MakeMaterial(0);
  MonoObject* wrapper = GetOrCreateScriptWrapper(material);
  // The ID stays in m_Made; TearDown finds no object for it and moves on.
  DeleteObject(material);
  // The arguments are built by hand because Probe would ask for a wrapper from the deleted
  // material.
  void* arguments[] = {wrapper, CreateMonoString("Float")};
  MonoObject* result = InvokeStatic("ProceduralProbe", "Run", arguments);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str(), "NullReferenceException");
}
