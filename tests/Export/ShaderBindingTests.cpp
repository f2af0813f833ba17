// The Shader and MaterialPropertyBlock bindings seen from C#, through the probes of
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
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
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
    void* arguments[] = {CreateMonoString(probe)};
    MonoObject* result = InvokeStatic("ShaderProbe", "Run", arguments);
    return result != nullptr ? std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()) : "(null)";
  }
  ShaderKeywordSet m_Keywords = 0;
};
}

TEST_F(ShaderBindingTest, FindAsksOnlyTheNameMap)
{
  {
    ScopedManagerSlot none(kScriptMapperManager, nullptr);
    EXPECT_EQ(Probe("FindRenamed"), "null");
  }
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  Object* specular = CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault);
  specular->SetIsPersistent(true);
  mapper->AddShader(specular->GetInstanceID(), EngineString("Specular"));
  {
    ScopedManagerSlot slot(kScriptMapperManager, mapper);
    EXPECT_EQ(Probe("FindRenamed"), "found");
    EXPECT_EQ(Probe("FindUnknown"), "null");
  }
  DestroyObjectImmediate(specular);
  DestroyObjectImmediate(mapper);
}

TEST_F(ShaderBindingTest, KeywordsAndGlobalPropertiesReachTheEngine)
{
  SetGlobalShaderKeywords(0);
  EXPECT_EQ(Probe("KeywordsToggle"), "on");
  EXPECT_EQ(GetGlobalShaderKeywords(), 0u) << "enable then disable restores the set";
  EXPECT_EQ(Probe("PropertyIDsAreStable"), "True True");
  EXPECT_EQ(Probe("GlobalsWritten"), "done");
  const float* f = GetGlobalProperties().FindFloat(FastPropertyName("_ProbeFloat").index);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 2.5f);
  const Vector4f* c = GetGlobalProperties().FindVector(FastPropertyName("_ProbeColor").index);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->y, 0.25f);
  EXPECT_EQ(c->w, 0.75f);
  const Matrix4x4f* m = GetGlobalProperties().FindMatrix(FastPropertyName("_ProbeMatrix").index);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_Data[5], 2.0f);
}

TEST_F(ShaderBindingTest, PropertyBlocksAreMadeFilledAndFinalised)
{
  EXPECT_EQ(Probe("BlockAddsAndClears"), "done");
}
