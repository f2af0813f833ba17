#include <string>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "SampleGame/SampleShaderFiles.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
class SampleShadersD3D9 : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    ConsoleCapture console;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  }
};

// Every Direct3D 9 program of the sample's shaders (of every shader that has one)
// assembles and is made by the device, also the variants the courtyard's frame does not
// reach: on Direct3D 9 only the OpenGL subshader is dropped.
TEST_F(SampleShadersD3D9, TheSampleShadersDirect3D9SubshadersRunOnTheDevice)
{
  const std::vector<SampleShaderFile> files = SampleShadersWithProgramsFor("d3d9 ");
  ASSERT_GE(files.size(), 3u);
  for (const SampleShaderFile& file : files)
  {
    const char* name = file.name.c_str();
    const std::string& text = file.text;
    SCOPED_TRACE(name);
    LogCapture log;
    std::unique_ptr<ParsedShader> tree;
    ShaderErrors errors;
    std::unique_ptr<IntShader> shader;
    int kept = 0, programPasses = 0;
    std::string printed;
    {
      ConsoleCapture console;
      shader = ParseShaderText(text.data(), text.size(), tree, errors, kGfxRendererD3D9);
      if (shader != nullptr)
      {
        shader->ResolveDependencies(name);
        kept = shader->GetSubShaderCount();
        // The first subshader left is the Direct3D 9 one: every pass has both programs.
        const SubShader& first = shader->GetSubShader(0);
        for (int i = 0; i < first.GetTotalPassCount(); ++i)
          programPasses += first.GetPass(i)->GetState().programs[1] != nullptr && first.GetPass(i)->GetState().programs[2] != nullptr;
      }
      printed = console.Text();
    }
    ASSERT_NE(shader, nullptr);
    // The OpenGL subshader is gone, the fixed-function one stays behind it.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(programPasses, std::string(name) == "ShadowedDiffuse.shader" ? 4 : 1);
    EXPECT_EQ(log.Text().find("Shader error"), std::string::npos) << log.Text();
    EXPECT_EQ(printed.find("create error"), std::string::npos) << printed;
    EXPECT_FALSE(errors.HasErrors());
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}
}
