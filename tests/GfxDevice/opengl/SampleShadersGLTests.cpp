// The sample game's OpenGL programs built by the OpenGL device, as the player builds
// them: a program the driver refuses makes its pass fall back, so it fails here.
#include "GfxDevice/opengl/GLTestSupport.h"
#include "SampleGame/SampleShaderFiles.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/Shaders/SubProgramSet.h"
#include "Runtime/Shaders/SubShader.h"
#include "Support/LogCapture.h"

namespace
{
using SampleShadersGL = GLDeviceTest;

// The fogged variant of a program for a fog mode: made, and not the base program.
bool HasFogVariant(GpuProgram& program, int mode)
{
  if (program.m_Kind == kProgramKindGLSL)
  {
    GlslProgramGL& glsl = static_cast<GlslProgramGL&>(program);
    return glsl.GetFogVariant(mode) != 0 && glsl.GetFogVariant(mode) != glsl.GetProgramHandle(0);
  }
  ArbGpuProgramGL& arb = static_cast<ArbGpuProgramGL&>(program);
  return arb.GetFogVariant(mode) != 0 && arb.GetFogVariant(mode) != arb.GetProgramName(0);
}

// Every OpenGL program of the sample's shaders compiles, every keyword variant and
// every fog mode's variant of it: the subshader that holds them is the first one left.
TEST_F(SampleShadersGL, EveryOpenGLProgramOfTheSampleShadersCompilesWithItsFogVariants)
{
  ASSERT_NE(m_Device, nullptr);
  const std::vector<SampleShaderFile> files = SampleShadersWithProgramsFor("opengl ");
  ASSERT_FALSE(files.empty());
  for (const SampleShaderFile& file : files)
  {
    SCOPED_TRACE(file.name);
    LogCapture log;
    std::unique_ptr<ParsedShader> tree;
    ShaderErrors errors;
    std::unique_ptr<IntShader> shader;
    testing::internal::CaptureStdout();
    shader = ParseShaderText(file.text.data(), file.text.size(), tree, errors, kGfxRendererOpenGL);
    int programs = 0, fogged = 0;
    if (shader != nullptr && shader->GetSubShaderCount() > 0)
    {
      const SubShader& first = shader->GetSubShader(0);
      for (int i = 0; i < first.GetTotalPassCount(); ++i)
        for (SubProgramSet* set : first.GetPass(i)->GetState().programs)
          for (const SubProgramSet::Variant& variant : set != nullptr ? set->GetVariants() : std::vector<SubProgramSet::Variant>())
          {
            ++programs;
            for (int mode = 1; mode <= 3; ++mode)
              fogged += HasFogVariant(*variant.program->GetGpuProgram(), mode);
          }
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(printed.find("compile error"), std::string::npos) << printed;
    EXPECT_EQ(log.Text().find("Shader error"), std::string::npos) << log.Text();
    EXPECT_GT(programs, 0) << "the programs' subshader fell back";
    EXPECT_EQ(fogged, 3 * programs);
  }
}
}
