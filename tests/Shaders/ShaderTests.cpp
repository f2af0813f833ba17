// Shader assets: parsing and the default shader, names, levels of detail, reload,
// the name map on destruction.
#include "ShaderMaterialTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitorFunctor.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
class ShaderTest : public ShaderSystemTest<>
{
};

// Its one program is for Direct3D 9, so on the renderer used here its subshader cannot run. The
// fallback test cuts off the last character, so the text must end with the shader's closing brace.
const char* kD3D9Only = "Shader \"D3D9Only\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } } } }";
}

TEST_F(ShaderTest, DefaultTextParsesCleanAndDrawsOneFixedFunctionPass)
{
  LogCapture log;
  IntShader* runtime = GetDefaultRuntimeShader();
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(log.Count("Default Shader has errors!"), 0u);
  ASSERT_EQ(runtime->GetSubShaderCount(), 1) << "the Direct3D 11 subshader does not run here";
  EXPECT_EQ(runtime->GetSubShader(0).GetPassCount(), 1);
  Shader* fallback = GetDefaultShader();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetHideFlags(), int(kHideRemovedComponent));
  EXPECT_FALSE(fallback->IsSupported());
  EXPECT_EQ(fallback->GetPassCount(0), 1);
}

// Each text has to yield a shader that can draw: the good one through its own runtime shader, the
// others through the default one, which is why the pass count is 1 in every case. Unsupported
// texts are also named on standard output.
TEST_F(ShaderTest, TextsThatCannotRunUseTheDefaultShader)
{
  struct Case
  {
    const char* text;
    const char* name;
    bool supported;
    const char* console;
  };
  const Case cases[] = {
    {"Shader \"Good/One\" { SubShader { Pass { Color (1,0,0,1) } } }", "Good/One", true, nullptr},
    {"Shader \"Broken\" { SubShader { Pass { Bogus } } }", "Broken", false, "Unsupported: Broken\n"},
    {kD3D9Only, "D3D9Only", false, "Unsupported: D3D9Only\n"},
    // Without a fallback too: the builder gives no runtime shader, and says nothing.
    {"Shader \"NoFallback\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } } } Fallback Off }", "NoFallback", false,
     "Unsupported: NoFallback\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // Only the making of the shader is captured, since the Unsupported line is printed then; the
    // capture ends before the checks, so their own output still shows.
    testing::internal::CaptureStdout();
    Shader* shader = MakeShader(c.text);
    const std::string console = testing::internal::GetCapturedStdout();
    // Set after parsing, to a text unlike the declared one, so the next check shows which of the
    // two GetName gives.
    shader->SetName("asset file name");
    EXPECT_STREQ(shader->GetName(), c.name) << "the declared name, not m_Name";
    EXPECT_EQ(shader->IsSupported(), c.supported);
    EXPECT_EQ(shader->GetShaderLabShader() == GetDefaultRuntimeShader(), !c.supported);
    if (c.console != nullptr)
      EXPECT_NE(console.find(c.console), std::string::npos) << console;
    else
      EXPECT_EQ(console.find("Unsupported:"), std::string::npos) << console;
    EXPECT_EQ(log.Count("No valid subshaders"), 0u) << log.Text();
    EXPECT_EQ(shader->GetPassCount(0), 1);
  }
}

TEST_F(ShaderTest, ShadowCasterShortcutAndQueue)
{
  Shader* shader = MakeShader(kTwoPassText);
  EXPECT_TRUE(shader->HasShadowCasterPass());
  EXPECT_FALSE(shader->HasShadowCollectorPass());
  EXPECT_EQ(shader->GetRenderQueue(), 2000);
  Shader* transparent = MakeShader("Shader \"Glass\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" } Pass { } } }");
  // Transparent stands for 3000, so Transparent+1 gives 3001.
  EXPECT_EQ(transparent->GetRenderQueue(), 3001);
  EXPECT_FALSE(transparent->HasShadowCasterPass());
}

// A material without a queue of its own follows the shader: Geometry+5 is 2000 + 5 = 2005. The
// limit of 250 rules out the LOD 300 subshader and leaves the one without a Queue tag, so a
// followed queue could change. Instead 2005 is written into the material with kFixedQueueBit, and
// a queue set by script stays 3000.
TEST_F(ShaderTest, MaximumLODFixesTheQueuesThatFollowedTheShader)
{
  Shader* shader = MakeShader("Shader \"Lod\" { SubShader { Tags { \"Queue\" = \"Geometry+5\" } LOD 300 Pass { } } SubShader { LOD 200 Pass { } } }");
  Material* following = MakeMaterial(shader);
  Material* scripted = MakeMaterial(shader);
  scripted->SetCustomRenderQueue(3000);
  ASSERT_EQ(following->GetRenderQueue(), 2005);

  // The same value changes nothing, not even the queues.
  shader->SetMaximumLOD(shader->GetMaximumLOD());
  EXPECT_EQ(following->GetRawRenderQueue(), 2005u);
  shader->SetMaximumLOD(250);
  EXPECT_EQ(shader->GetMaximumLOD(), 250);
  EXPECT_EQ(following->GetRawRenderQueue(), 2005u | Material::kFixedQueueBit);
  EXPECT_EQ(scripted->GetRawRenderQueue(), 3000u | Material::kFixedQueueBit);
  EXPECT_EQ(scripted->GetRenderQueue(), 3000);
}

// The limit is shared by all shaders, so it is saved and put back. With 250 the LOD 300 subshader
// is passed over and index 1 becomes active; the old limit brings back index 0 on the same runtime
// shader, without parsing the text again.
TEST_F(ShaderTest, GlobalMaximumLODRecomputesEveryShader)
{
  const int saved = Shader::GetGlobalMaximumLOD();
  Shader* shader = MakeShader("Shader \"Lod2\" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } }");
  IntShader* runtime = shader->GetRuntimeShader();
  EXPECT_EQ(runtime->GetActiveSubShaderIndex(0), 0);
  Shader::SetGlobalMaximumLOD(250);
  EXPECT_EQ(runtime->GetActiveSubShaderIndex(0), 1);
  Shader::SetGlobalMaximumLOD(250);
  EXPECT_EQ(runtime->GetActiveSubShaderIndex(0), 1);
  Shader::SetGlobalMaximumLOD(saved);
  EXPECT_EQ(runtime->GetActiveSubShaderIndex(0), 0);
}

TEST_F(ShaderTest, ReloadParsesEveryShaderAgainButTheDefaultObject)
{
  Shader* good = MakeShader(kTwoPassText);
  Shader* bad = MakeShader(kD3D9Only);
  Material* material = MakeMaterial(good);
  ASSERT_NE(material->SetPass(0), nullptr);
  IntShader* before = good->GetShaderLabShader();
  Shader* fallback = GetDefaultShader();
  IntShader* defaultRuntime = fallback->GetShaderLabShader();

  // Until ParseAllShaders runs, a shader that had its own runtime shader has none, so code reached
  // in that gap must cope with null. Shaders on the default one keep it, and the default object's
  // pointer is compared afterwards to show that it was not replaced.
  Shader::DropAllParsedShaders();
  EXPECT_EQ(good->GetShaderLabShader(), nullptr);
  EXPECT_TRUE(good->NeedsParsing());
  EXPECT_EQ(bad->GetShaderLabShader(), GetDefaultRuntimeShader()) << "an unsupported shader keeps the default";
  Shader::ParseAllShaders();
  EXPECT_FALSE(good->NeedsParsing());
  EXPECT_NE(good->GetShaderLabShader(), nullptr);
  EXPECT_TRUE(good->HasShadowCasterPass());
  EXPECT_FALSE(bad->IsSupported());
  EXPECT_EQ(fallback->GetShaderLabShader(), defaultRuntime);
  (void)before;
  Shader::ReloadAllShaders();
  EXPECT_TRUE(good->IsSupported());
  // The material was made and used before the reload, so it has to find both passes in the newly
  // parsed shader.
  EXPECT_EQ(material->GetPassCount(), 2);
}

namespace
{
class CountingVisitor : public PPtrVisitorFunctor
{
public:
  int seen = 0;
  // Returns the ID unchanged, so the visit counts references without redirecting them.
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags) override
  {
    ++seen;
    return instanceID;
  }
};
}

TEST_F(ShaderTest, AnUnparsedShaderAnswersLevelsOfDetailAndReferencesFromTheDefaultOne)
{
  const int saved = Shader::GetGlobalMaximumLOD();
  Shader* shader = MakeShader("Shader \"Lod3\" { SubShader { LOD 300 Pass { } } Fallback \"Nowhere\" }");
  Shader::DropAllParsedShaders();
  ASSERT_EQ(shader->GetShaderLabShader(), nullptr);
  // Picks a limit that differs from the current one, so that there is a real change to apply while
  // the shader is unparsed: 400 normally, 401 if 400 is already set.
  Shader::SetGlobalMaximumLOD(saved == 400 ? 401 : 400);
  CountingVisitor functor;
  PPtrVisitor visit(functor, 0, false);
  shader->TransferPPtrVisit(visit);
  EXPECT_EQ(functor.seen, 0) << "the default shader has no fallback or dependencies";
  Shader::SetGlobalMaximumLOD(saved);

  // Its own limit: parsed first, the shared default shader keeps its own.
  const int defaultLOD = GetDefaultRuntimeShader()->GetMaximumLOD();
  shader->SetMaximumLOD(150);
  EXPECT_NE(shader->GetShaderLabShader(), nullptr);
  EXPECT_EQ(shader->GetMaximumLOD(), 150);
  EXPECT_EQ(GetDefaultRuntimeShader()->GetMaximumLOD(), defaultLOD);
  shader->TransferPPtrVisit(visit);
  EXPECT_EQ(functor.seen, 1) << "parsed, its fallback is reported (none found)";
}

TEST_F(ShaderTest, ARunTimeShaderLeavesTheNameMapWhenDestroyed)
{
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  ScopedManagerSlot slot(kScriptMapperManager, mapper);
  Shader* runtimeMade = MakeShader("Shader \"Made\" { SubShader { Pass { } } }");
  Shader* loaded = MakeShader("Shader \"Loaded\" { SubShader { Pass { } } }", true);
  mapper->AddShader(runtimeMade->GetInstanceID(), EngineString("Made"));
  mapper->AddShader(loaded->GetInstanceID(), EngineString("Loaded"));
  EXPECT_EQ(mapper->FindShader(EngineString("Made")), runtimeMade);
  // Both objects are destroyed, but only the one made at run time takes its entry along; the
  // single entry left is Loaded.
  DeleteObject(runtimeMade);
  DeleteObject(loaded);
  EXPECT_EQ(mapper->FindShaderObject(EngineString("Made")), nullptr);
  EXPECT_EQ(mapper->GetShaders().GetObjectToName().size(), 1u) << "the loaded shader's entry stays";
  DeleteObject(mapper);
}

TEST_F(ShaderTest, FallbacksFindShadersThroughTheNameMap)
{
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  ScopedManagerSlot slot(kScriptMapperManager, mapper);
  Shader* base = MakeShader("Shader \"Base/Lit\" { SubShader { Pass { Color (0,1,0,1) } } }", true);
  mapper->AddShader(base->GetInstanceID(), EngineString("Base/Lit"));
  // Dropping the closing brace lets the Fallback line stand inside the Shader block; the brace is
  // added again at the end. Base is already in the name map, so the fallback can be found while
  // this shader is made.
  Shader* derived = MakeShader(std::string(kD3D9Only).substr(0, std::string(kD3D9Only).size() - 1) + " Fallback \"Base/Lit\" }");
  EXPECT_TRUE(derived->IsSupported()) << "the fallback's subshader runs";
  int id = 0;
  EXPECT_EQ(FindParsedShaderByName("Base/Lit", &id), base->GetShaderLabShader());
  EXPECT_EQ(id, base->GetInstanceID());
  // The ID still holds the base's value here, so the 0 checked next shows that a failed lookup
  // clears it.
  EXPECT_EQ(FindParsedShaderByName("Nobody", &id), nullptr);
  EXPECT_EQ(id, 0);
  DeleteObject(mapper);
}
