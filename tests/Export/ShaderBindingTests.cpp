// The Shader, Material and MaterialPropertyBlock bindings seen from C#, through the probes of
// tests/Mono/Scripts/ShaderScripts.cs.
#include <gtest/gtest.h>
#include <string>
#include "Mono/MonoTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoUtility.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Runs C# probes over shader lookup, global keywords, global properties and property blocks, and
// checks the engine's global state afterwards. That state outlives a test, so SetUp saves the
// keyword set and TearDown restores it and empties the global properties. Tests that make
// materials use a derived fixture further down, which adds a shader system and a null device.
// Lookup by name is tested by swapping the name map in and out of its manager slot.
class ShaderBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    m_Keywords = GetGlobalShaderKeywords();
  }
  void TearDown() override
  {
    SetGlobalShaderKeywords(m_Keywords);
    GetGlobalProperties().Clear();
    MonoManagerFixture::TearDown();
  }
  std::string Probe(const char* probe)
  {
    return RunProbe("ShaderProbe", probe);
  }
  ShaderKeywordSet m_Keywords = 0;
};
}

TEST_F(ShaderBindingTest, FindAsksOnlyTheNameMap)
{
  {
    // With no name map in the slot, a lookup must answer null and not fail.
    ScopedManagerSlot none(kScriptMapperManager, nullptr);
    EXPECT_EQ(Probe("FindRenamed"), "null");
  }
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  Object* specular = CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault);
  specular->SetIsPersistent(true);
  mapper->AddShader(specular->GetInstanceID(), EngineString("Specular"));
  {
    // The slot is held for this block alone, so the mapper is out of it before it is destroyed
    // below.
    ScopedManagerSlot slot(kScriptMapperManager, mapper);
    EXPECT_EQ(Probe("FindRenamed"), "found");
    EXPECT_EQ(Probe("FindUnknown"), "null");
  }
  DestroyObjectImmediate(specular);
  DestroyObjectImmediate(mapper);
}

TEST_F(ShaderBindingTest, KeywordsAndGlobalPropertiesReachTheEngine)
{
  // Starting from an empty set makes the later comparison with 0 exact, whatever was enabled
  // before the test.
  SetGlobalShaderKeywords(0);
  EXPECT_EQ(Probe("KeywordsToggle"), "on");
  EXPECT_EQ(GetGlobalShaderKeywords(), 0u) << "enable then disable restores the set";
  EXPECT_EQ(Probe("PropertyIDsAreStable"), "True True");
  EXPECT_EQ(Probe("GlobalsWritten"), "done");
  // The C++ name must resolve to the same index that the script's write used, or the value is not
  // found. The null check that follows keeps a failed lookup from being dereferenced.
  const float* f = GetGlobalProperties().FindFloat(FastPropertyName("_ProbeFloat").index);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 2.5f);
  const Vector4f* c = GetGlobalProperties().FindVector(FastPropertyName("_ProbeColor").index);
  ASSERT_NE(c, nullptr);
  // The colour is stored as a vector: y is its green and w its alpha.
  EXPECT_EQ(c->y, 0.25f);
  EXPECT_EQ(c->w, 0.75f);
  const Matrix4x4f* m = GetGlobalProperties().FindMatrix(FastPropertyName("_ProbeMatrix").index);
  ASSERT_NE(m, nullptr);
  // Element 5 is the second one on the diagonal, 1 * 4 + 1, so this holds whether the data is
  // stored by rows or by columns.
  EXPECT_EQ(m->m_Data[5], 2.0f);
}

TEST_F(ShaderBindingTest, PropertyBlocksAreMadeFilledAndFinalised)
{
  EXPECT_EQ(Probe("BlockAddsAndClears"), "done");
}

namespace
{
// Materials made from script need the shader system and a device.
class MaterialBindingTest : public ShaderBindingTest
{
protected:
  void SetUp() override
  {
    ShaderBindingTest::SetUp();
    // The shader system must be up before the default shader is made in it.
    InitializeShaderSystem();
    CreateDefaultShader();
  }
  void TearDown() override
  {
    // What the scripts made (kept over level loads) goes with the test.
    ClearDontDestroyOnLoad();
    // Materials go before the shaders they may use. The IDs are gathered first and looked up one
    // at a time, so an object that has already gone is skipped. The default shader is spared here
    // and left to the system's own cleanup.
    for (int classID : {int(ClassID::Material), int(ClassID::Shader)})
    {
      InstanceIDList made;
      Object::FindAllDerivedObjects(classID, &made, false);
      for (int id : made)
        if (Object* object = FindObjectByInstanceID(id); object != nullptr && !IsDefaultShader(dynamic_cast<Shader*>(object)))
          DestroyObjectImmediate(object);
    }
    // The base teardown still touches the global keywords and properties, so it runs before the
    // shader system is shut down.
    ShaderBindingTest::TearDown();
    CleanupShaderSystem();
  }
  // A member, so that the device outlasts both SetUp and TearDown.
  ScopedCurrentDevice<NullGfxDevice> m_Device;
};
}

TEST_F(MaterialBindingTest, MaterialsMadeFromTextReadBackTheirValues)
{
  EXPECT_EQ(Probe("MaterialFromText"), "Probe/Tint True 3000 0.5,0.25,0.5 0.75 1 Glass|none");
  EXPECT_EQ(Probe("MaterialQueueFixedAndCopied"), "2500 3000 False") << "a fixed queue survives a null shader; a copy follows its shader's queue; null draws with the default";
  EXPECT_EQ(Probe("ShaderLevelsOfDetail"), "-1 200 3000");
}

TEST_F(MaterialBindingTest, PropertiesAreFoundByTheirTextAndBadCallsRaise)
{
  EXPECT_EQ(Probe("MaterialMatrixRoundTrip"), "0.5 5.5 15.5");
  EXPECT_EQ(Probe("MaterialPropertiesByName"), "0.25,0.5,0.75 0.125 9 2 4 3 True False null name destroyed");
}

TEST_F(MaterialBindingTest, NamesThatDifferInOneUnitKeepTheirOwnProperties)
{
  EXPECT_EQ(Probe("MaterialNamesDifferingInOneUnit"), "236 names");
}

TEST_F(MaterialBindingTest, NamesBuiltWhereCollectedNamesWereFindTheirOwnProperties)
{
  EXPECT_EQ(Probe("MaterialNamesAfterCollections"), "kept");
}

TEST_F(MaterialBindingTest, BrokenShadersBadPassesAndNullSourcesAreRefusedClearly)
{
  // The capture has to be in place before the probe runs. Counts of exactly 1 catch a repeated
  // message as well as a missing one.
  LogCapture log;
  EXPECT_EQ(Probe("MaterialFromBrokenText"), "False 1 True False");
  // One valid pass means that index 0 is the one that can be set, so index 3 is refused.
  EXPECT_EQ(log.Count("Trying to access pass 3, but material 'Probe/Broken' subshader (0) has only 1 valid passes."), 1u) << log.Text();
  EXPECT_EQ(Probe("MaterialCopyFromNull"), "done");
  EXPECT_EQ(log.Count("Trying to copy properties from null material."), 1u) << log.Text();
}

TEST_F(MaterialBindingTest, APassThatNeedsSoftVegetationIsSetOnlyWhenTheQualityLevelHasIt)
{
  QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  quality->Reset();
  {
    // The inner block gives the manager slot back before the settings object is deleted.
    ScopedManagerSlot slot(kQualitySettingsManager, quality);
    LogCapture log;
    EXPECT_EQ(Probe("SoftVegetationPasses"), "True False | True True | False");
    // Two valid passes have the indices 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(log.Count("Trying to access pass 2, but material 'Probe/Vegetation' subshader (0) has only 2 valid passes."), 1u) << log.Text();
  }
  DeleteObject(quality);
}
