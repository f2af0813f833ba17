#pragma once
// The OpenGL device's GPU programs: ARB assembly programs ("!!ARBvp1.0",
// "!!ARBfp1.0", optionally behind "3.0-") and GLSL programs (one text with VERTEX and
// FRAGMENT sections), each with fogged variants built on first use per fog mode.

#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

class ShaderErrors;
struct TexEnvDeviceData;

enum GpuProgramKindGL { kProgramKindARBVertex = 0, kProgramKindARBFragment = 1, kProgramKindGLSL = 2 };

class ArbGpuProgramGL : public SourceGpuProgram
{
public:
  // kind 0 vertex, 1 fragment; the text may begin with "3.0-".
  ArbGpuProgramGL(const EngineString& text, int kind);
  ~ArbGpuProgramGL() override;

  void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) override;
  // The program for a fog mode (0 the base one); a variant that cannot be made
  // gives 0 for good, and the caller uses the base program.
  GLuint GetFogVariant(int fogMode);
  GLuint GetProgramName(int fogMode) const { return m_Names[fogMode & 3]; }
  bool NeedsFogVariant(int fogMode) const override
  {
    return fogMode > 0 && fogMode <= 3 && !m_SourceText.empty() && m_Names[fogMode] == 0 && !m_Failed[fogMode];
  }
  GLenum GetTarget() const { return m_Kind == kProgramKindARBVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB; }

private:
  GLuint Build(const std::string& text);

  GLuint m_Names[4] = {};
  bool m_Failed[4] = {};
};

bool PatchArbFragmentFog(std::string& text, int fogMode);
bool PatchArbVertexFog(std::string& text);

class GlslProgramGL : public SourceGpuProgram
{
public:
  GlslProgramGL(SubProgram& owner, const EngineString& text, ShaderErrors& errors);
  ~GlslProgramGL() override;

  void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) override;
  // The program handle for a fog mode; the base one when the variant cannot be made.
  GLhandleARB GetFogVariant(int fogMode);
  GLhandleARB GetProgramHandle(int fogMode) const { return m_Program[fogMode & 3]; }
  // The parameters of a fog mode's program (the owner's list for the base program).
  GpuProgramParamList& GetParamsForFog(int fogMode);
  bool NeedsFogVariant(int fogMode) const override
  {
    return fogMode > 0 && fogMode <= 3 && !m_SourceText.empty() && m_Program[fogMode] == 0 && !m_Failed[fogMode];
  }
  GpuProgramParamList* GetFogVariantParams(int fogMode) override { return &GetParamsForFog(fogMode); }
  // What the attributes of the base program take from the vertex channels.
  const ChannelTargetsGL& GetAttributeTargets() const { return m_Attributes; }
  int GetAttributeChannel(int target) const override
  {
    return target > 0 && target < kClientTargetCount && (m_Attributes.mask & (1u << target)) != 0 ? m_Attributes.source[target] : -1;
  }

private:
  bool BuildProgram(int mode, const std::string& text, ShaderErrors& errors);
  void BindAttributes();

  SubProgram& m_Owner;
  GLhandleARB m_Program[4] = {};
  GLhandleARB m_Vertex[4] = {};
  GLhandleARB m_Fragment[4] = {};
  GLint m_FogColorLocation[4] = {-1, -1, -1, -1};
  GLint m_FogParamsLocation[4] = {-1, -1, -1, -1};
  bool m_Failed[4] = {};
  GpuProgramParamList m_VariantParams[4];
  ChannelTargetsGL m_Attributes;
  // The base program's generic attributes and their locations, bound so in every fog
  // variant before it links (the draws feed the base program's locations).
  std::vector<std::pair<std::string, GLint> > m_GenericAttributes;
};

// kind 0 vertex compile, 1 fragment compile, 2 link.
void ReportGlslError(const char* log, int kind, ShaderErrors& errors);
// The line of a compile log: "N:L(C):" gives L; else the number in the first "(...)".
int GlslErrorLine(const char* message);
void FillGlslParamsGL(GLhandleARB program, GpuProgramParamList& params);

// The texture record of one unit applied to the current device (bind, matrix, bias).
void ApplyTexEnvDeviceDataGL(int unit, const TexEnvDeviceData& record);

// The factories the device installs for the ARB and GLSL headers.
GpuProgram* CreateArbVertexProgramGL(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
GpuProgram* CreateArbFragmentProgramGL(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
GpuProgram* CreateGlslProgramGL(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
