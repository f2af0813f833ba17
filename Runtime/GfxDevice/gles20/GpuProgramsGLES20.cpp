/*
 * Compiles and links GLSL ES programs and feeds their uniforms. A GlslProgramGLES20 builds program
 * 0 from its text at construction and keeps both sources, from which GetFogVariant makes programs
 * 1 to 3 when a fog mode first asks for one. FillGlslParamsGLES20 lists a linked program's
 * uniforms as parameters; on each draw Apply has a property sheet write their values into a
 * buffer, uploads them and sets the textures. FixedFunctionProgramGLES20 does the same linking and
 * uploading for two ready-made shaders, without variants. Shader objects must be compiled and
 * attribute locations bound before the link, and a program must be current before its uniforms are
 * set.
 */
#include "Runtime/GfxDevice/gles20/GpuProgramsGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/opengl/GlslFogPatcher.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstring>

namespace
{
// The built-in uniforms of the ES texts: GLSL name -> the engine's parameter name.
struct BuiltinUniform
{
  const char* glslName;
  const char* engineName;
};
// A name in either column resolves to the right-hand one, so rows with the same text twice keep
// their name. The "gl_" rows matter only for texts that use the engine name, since
// FillGlslParamsGLES20 drops uniforms reported with that prefix.
const BuiltinUniform kBuiltinUniforms[] = {
  {"gl_ProjectionMatrix", "glstate_matrix_projection"},
  {"_glesNormalMatrix", "_glesNormalMatrix"},
  {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
  {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
  {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
  {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
  {"gl_TextureMatrix0", "glstate_matrix_texture0"}, {"gl_TextureMatrix1", "glstate_matrix_texture1"},
  {"gl_TextureMatrix2", "glstate_matrix_texture2"}, {"gl_TextureMatrix3", "glstate_matrix_texture3"},
  {"gl_TextureMatrix4", "glstate_matrix_texture4"}, {"gl_TextureMatrix5", "glstate_matrix_texture5"},
  {"gl_TextureMatrix6", "glstate_matrix_texture6"}, {"gl_TextureMatrix7", "glstate_matrix_texture7"},
  {"_glesAlphaTestReference", "_glesAlphaTestReference"},
  {"_glesLightSource[0].diffuse", "zentu_LightColor0"}, {"_glesLightSource[1].diffuse", "zentu_LightColor1"},
  {"_glesLightSource[2].diffuse", "zentu_LightColor2"}, {"_glesLightSource[3].diffuse", "zentu_LightColor3"},
  {"_glesLightSource[0].position", "zentu_LightPosition0"}, {"_glesLightSource[1].position", "zentu_LightPosition1"},
  {"_glesLightSource[2].position", "zentu_LightPosition2"}, {"_glesLightSource[3].position", "zentu_LightPosition3"},
  {"_glesLightSource[0].spotDirection", "glstate_light0_spotDirection"},
  {"_glesLightSource[1].spotDirection", "glstate_light1_spotDirection"},
  {"_glesLightSource[2].spotDirection", "glstate_light2_spotDirection"},
  {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection"},
  {"_glesLightSource[0].atten", "zentu_LightAtten0"}, {"_glesLightSource[1].atten", "zentu_LightAtten1"},
  {"_glesLightSource[2].atten", "zentu_LightAtten2"}, {"_glesLightSource[3].atten", "zentu_LightAtten3"},
  {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
  {"_glesFrontMaterial.emission", "_glesFrontMaterial.emission"},
  {"_glesFrontMaterial.ambient", "_glesFrontMaterial.ambient"},
  {"_glesFrontMaterial.diffuse", "_glesFrontMaterial.diffuse"},
  {"_glesFrontMaterial.specular", "_glesFrontMaterial.specular"},
  {"_glesFrontMaterial.shininess", "_glesFrontMaterial.shininess"},
  {"_glesFogColor", "_glesFogColor"},
  {"_glesFogParams", "_glesFogParams"},
  {"_glesFFColor", "_glesFFColor"},
  {"_glesTextureEnvColor0", "_glesTextureEnvColor0"}, {"_glesTextureEnvColor1", "_glesTextureEnvColor1"},
  {"_glesTextureEnvColor2", "_glesTextureEnvColor2"}, {"_glesTextureEnvColor3", "_glesTextureEnvColor3"},
  {"_glesTextureEnvColor4", "_glesTextureEnvColor4"}, {"_glesTextureEnvColor5", "_glesTextureEnvColor5"},
  {"_glesTextureEnvColor6", "_glesTextureEnvColor6"}, {"_glesTextureEnvColor7", "_glesTextureEnvColor7"},
};
// Adding or removing a row needs this count changed too.
static_assert(sizeof(kBuiltinUniforms) / sizeof(kBuiltinUniforms[0]) == 48);

const char* EngineNameOf(const char* name)
{
  // Without a match the caller's own pointer comes back, so the result lives only as long as the
  // argument; FillGlslParamsGLES20 copies it into a string at once.
  for (const BuiltinUniform& row : kBuiltinUniforms)
    if (std::strcmp(row.glslName, name) == 0 || std::strcmp(row.engineName, name) == 0)
      return row.engineName;
  return name;
}

bool EndsWith(const std::string& text, const char* tail)
{
  const size_t n = std::strlen(tail);
  // The size test comes first, because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

void PrintSourceLines(const std::string& text)
{
  size_t at = 0;
  while (at < text.size())
  {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    // Empty lines are not printed, so line numbers in the info log can differ from the printed
    // position.
    if (end > at)
      ConsolePrintf("%s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

void AddParams(GpuProgramParamList& params, GLenum type, int location, const char* name)
{
  switch (type)
  {
  case GL_FLOAT: params.AddVectorParam(location, 1, name); break;
  case GL_FLOAT_VEC2: params.AddVectorParam(location, 2, name); break;
  case GL_FLOAT_VEC3: params.AddVectorParam(location, 3, name); break;
  case GL_FLOAT_VEC4: params.AddVectorParam(location, 4, name); break;
  case GL_FLOAT_MAT3: params.AddMatrixParam(location, name, 3, 3); break;
  case GL_FLOAT_MAT4: params.AddMatrixParam(location, name, 4, 4); break;
  // Other types, such as integers, booleans and 2x2 matrices, get no parameter, so nothing uploads
  // them.
  default: break;
  }
}

bool LinkStatus(GLuint program)
{
  // Starts at 0, so a query that writes nothing counts as a failed link.
  GLint linked = 0;
  gGLES20.glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked != 0;
}

void ReportLinkFailure(GLuint program, GLuint vertex, GLuint fragment)
{
  char log[4096] = {};
  // One byte less than the array is offered, which together with the zero fill keeps the log
  // terminated.
  gGLES20.glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
  if (log[0] != '\0')
    ConsolePrintf("-------- GLSL error: %s\n\n", log);
  const GLuint shaders[2] = {vertex, fragment};
  const char* const labels[2] = {"Vertex Shader:\n%s\n", "Fragment Shader:\n%s\n"};
  for (int i = 0; i < 2; ++i)
  {
    GLint length = 0;
    gGLES20.glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
    // GL's source length includes the terminating zero. At least one byte is kept, so the buffer
    // passed to GL is never empty and a shader without source prints as an empty text.
    std::string source(size_t(length > 0 ? length : 1), '\0');
    gGLES20.glGetShaderSource(shaders[i], GLsizei(source.size()), nullptr, source.data());
    // The debugger output of the original is the console here.
    ConsolePrintf(labels[i], source.c_str());
  }
}
} // namespace

bool CompileGlslShader(unsigned shader, const std::string& text)
{
  const char* source = text.c_str();
  // A null length array tells GL that the string ends at its zero byte.
  gGLES20.glShaderSource(shader, 1, &source, nullptr);
  gGLES20.glCompileShader(shader);
  GLint compiled = 0;
  gGLES20.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled)
    return true;
  char log[4096] = {};
  gGLES20.glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
  if (log[0] == '\0')
    return false;
  ConsolePrintf("-------- GLSL source: \n");
  PrintSourceLines(text);
  ConsolePrintf("-------- GLSL error: %s\n\n", log);
  return false;
}

void FillGlslParamsGLES20(unsigned program, GpuProgramParamList& params)
{
  // glUniform1i below writes to the current program, so this one has to be made current first. It
  // stays current after the return.
  UseProgramGLES20(program);
  GLint count = 0;
  gGLES20.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i)
  {
    char buffer[1024] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gGLES20.glGetActiveUniform(program, GLuint(i), sizeof(buffer) - 1, &length, &size, &type, buffer);
    const std::string reported(buffer);
    // Apply uploads these two itself through locations stored per variant; as ordinary parameters
    // they would be overwritten with values from the sheet.
    if (reported == "_zentu_FogParams" || reported == "_zentu_FogColor")
      continue;
    std::string name = EngineNameOf(buffer);
    if (reported.compare(0, 3, "gl_") == 0)
      continue;
    const GLint location = gGLES20.glGetUniformLocation(program, buffer);
    // An array of one element can only be told by its "[0]" ending, as its size is 1 like a plain
    // uniform's. "_glesLightSource[0].diffuse" does not end that way and is handled as a single
    // value.
    const bool indexed = EndsWith(name, "[0]");
    const bool isArray = indexed || size > 1;
    if (size > 99)
    {
      ErrorString("GLSL: array sizes larger than 99 not supported");
      size = 99;
    }
    if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE)
    {
      // The unit is the number of textures listed so far, so samplers get 0, 1, 2 and so on in the
      // order GL reports them. Setting it once is enough, because a program keeps its uniform
      // values until it is linked again.
      gGLES20.glUniform1i(location, GLint(params.GetTextureParams().size()));
      params.AddTextureParam(location, name.c_str(), type == GL_SAMPLER_CUBE ? kTexDimCUBE : kTexDim2D);
      continue;
    }
    if (!isArray)
    {
      AddParams(params, type, location, name.c_str());
      continue;
    }
    // Each element gets its own location and its own parameter: base0, base1, ...
    const std::string base = indexed ? name.substr(0, name.size() - 3) : name;
    // Two base names are needed: GL finds an element by its name in the shader, while the
    // parameter carries the engine's name. An array "_Offsets[0]" of size 3 looks up "_Offsets[0]"
    // to "_Offsets[2]" and adds "_Offsets0" to "_Offsets2".
    const std::string glslBase = EndsWith(reported, "[0]") ? reported.substr(0, reported.size() - 3) : reported;
    for (int k = 0; k < (size > 0 ? size : 1); ++k)
    {
      const std::string element = glslBase + "[" + std::to_string(k) + "]";
      const GLint elementLocation = gGLES20.glGetUniformLocation(program, element.c_str());
      AddParams(params, type, elementLocation, (base + std::to_string(k)).c_str());
    }
  }
}

const uint8_t* UploadGlslValuesGLES20(const GpuProgramParamList& params, const uint8_t* values)
{
  // The two callbacks receive vectors and matrices in turn, p.index being the uniform location
  // stored by AddParams. The upload goes to the current program, so the caller has to select it
  // first.
  return ForEachWrittenValue(
    params, values,
    [](const GpuProgramParamList::ValueParameter& p, const float* v) {
      switch (p.colCount)
      {
      case 1: gGLES20.glUniform1fv(p.index, 1, v); break;
      case 2: gGLES20.glUniform2fv(p.index, 1, v); break;
      case 3: gGLES20.glUniform3fv(p.index, 1, v); break;
      case 4: gGLES20.glUniform4fv(p.index, 1, v); break;
      default: break;
      }
    },
    [](const GpuProgramParamList::ValueParameter& p, const float* m) {
      if (p.rowCount == 3)
      {
        // The values hold four floats per column even for a 3x3 matrix. Skipping elements 3, 7 and
        // 11 and the last column gives the nine packed floats GL expects.
        const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        // ES 2.0 accepts only GL_FALSE for the transpose argument.
        gGLES20.glUniformMatrix3fv(p.index, 1, GL_FALSE, m3);
      }
      else
        gGLES20.glUniformMatrix4fv(p.index, 1, GL_FALSE, m);
    });
}

// ---------------------------------------------------------------- "!!GLES" programs

GlslProgramGLES20::GlslProgramGLES20(SubProgram& owner, const EngineString& source)
  : SourceGpuProgram(EngineString()), m_Owner(owner)
{
  m_Kind = kGpuProgramKindGLSLES;
  // An empty text leaves an object without programs that is not marked unsupported; its
  // m_SourceText stays empty, which makes GetFogVariant return 0.
  if (source.empty())
    return;
  if (!Build(std::string(source.c_str(), source.size())))
  {
    // Objects created before the failure stay in their arrays and are released by the destructor.
    m_NotSupported = true;
    return;
  }
  // Program 0 puts its parameters into the owner's list, whereas fog variants use m_VariantParams.
  // GetParamsForIndex makes the same distinction.
  FillGlslParamsGLES20(m_Program[0], owner.GetParams());
  // Each texture parameter takes one unit, so the length of the list is the number of units
  // needed.
  if (int(owner.GetParams().GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
    m_NotSupported = true;
}

GlslProgramGLES20::~GlslProgramGLES20()
{
  for (int i = 0; i < 4; ++i)
    DeleteVariant(i);
}

void GlslProgramGLES20::DeleteVariant(int index)
{
  // The destructor may run when the GL entry points are not loaded; the names are then just left
  // alone.
  if (gGLES20.glDeleteShader == nullptr)
    return;
  if (m_Vertex[index] != 0)
    gGLES20.glDeleteShader(m_Vertex[index]);
  if (m_Fragment[index] != 0)
    gGLES20.glDeleteShader(m_Fragment[index]);
  if (m_Program[index] != 0)
    gGLES20.glDeleteProgram(m_Program[index]);
  // Zeroing makes a second call harmless and lets GetFogVariant and GetParamsForIndex see that the
  // variant does not exist.
  m_Vertex[index] = m_Fragment[index] = m_Program[index] = 0;
}

bool GlslProgramGLES20::CompileVertex(int index, const std::string& text)
{
  m_Vertex[index] = gGLES20.glCreateShader(GL_VERTEX_SHADER);
  std::vector<GlslAttributeBindingGLES20> bindings;
  if (!CollectGlslAttributesGLES20(text, gGraphicsCaps.gles20.maxAttributes, 0, bindings))
    return false;
  // Binding needs the program to exist already, though not the shader to be attached, and takes
  // effect at the next link. This is why callers create the program before compiling.
  for (const GlslAttributeBindingGLES20& b : bindings)
    gGLES20.glBindAttribLocation(m_Program[index], GLuint(b.location), b.name.c_str());
  // The attribute list describes program 0 only; variants take over its locations, so it holds for
  // them as well.
  if (index == 0)
    m_Attributes = bindings;
  if (!CompileGlslShader(m_Vertex[index], text))
  {
    ConsolePrintf("GLES20: failed to compile vertex shader:\n%s\n", text.c_str());
    return false;
  }
  return true;
}

bool GlslProgramGLES20::CompileFragment(int index, const std::string& text)
{
  m_Fragment[index] = gGLES20.glCreateShader(GL_FRAGMENT_SHADER);
  // The precision line is added to a local copy. Build stores the text without it, so a variant
  // made from that text gets the line once and not twice.
  const std::string source = WithFragmentPrecisionGLES20(text);
  if (!CompileGlslShader(m_Fragment[index], source))
  {
    ConsolePrintf("GLES20: failed to compile fragment shader:\n%s\n", source.c_str());
    return false;
  }
  return true;
}

bool GlslProgramGLES20::Build(const std::string& text)
{
  if (!gGraphicsCaps.gles20.hasShaders || gGLES20.glCreateProgram == nullptr)
    return false;
  m_Program[0] = gGLES20.glCreateProgram();
  std::string vertex, fragment;
  SplitGlslProgramGLES20(text, vertex, fragment);
  // Compiles the vertex stage first and stops there on an error, so a broken vertex shader hides
  // errors in the fragment shader.
  if (!CompileVertex(0, vertex) || !CompileFragment(0, fragment))
    return false;
  gGLES20.glAttachShader(m_Program[0], m_Vertex[0]);
  gGLES20.glAttachShader(m_Program[0], m_Fragment[0]);
  gGLES20.glLinkProgram(m_Program[0]);
  if (!LinkStatus(m_Program[0]))
  {
    ReportLinkFailure(m_Program[0], m_Vertex[0], m_Fragment[0]);
    return false;
  }
  // The sources are kept only after a successful link, so a non-empty text also means that program
  // 0 is usable as the base for variants.
  m_VertexText = vertex;
  m_SourceText.assign(fragment.c_str(), fragment.size());
  return true;
}

GpuProgramParamList& GlslProgramGLES20::GetParamsForIndex(int index)
{
  // Index 0, an index out of range and a variant that was not made all fall back to the owner's
  // list.
  if (index > 0 && index <= 3 && m_Program[index] != 0)
    return m_VariantParams[index];
  return m_Owner.GetParams();
}

int GlslProgramGLES20::GetFogVariant(int fogMode)
{
  if (fogMode <= 0 || fogMode > 3)
    return 0;
  // Failed modes are remembered, so a bad variant costs one attempt and not a compile on every
  // draw.
  if (m_Failed[fogMode] || m_SourceText.empty())
    return 0;
  if (m_Program[fogMode] != 0)
    return fogMode;
  // The patcher changes the texts in place, so it works on copies and the stored sources stay
  // clean for the other modes.
  std::string vertex = m_VertexText, fragment(m_SourceText.c_str(), m_SourceText.size());
  if (!PatchGlslFogGLES(vertex, fragment, fogMode))
  {
    m_Failed[fogMode] = true;
    return 0;
  }
  m_Program[fogMode] = gGLES20.glCreateProgram();
  if (!CompileVertex(fogMode, vertex) || !CompileFragment(fogMode, fragment))
  {
    DeleteVariant(fogMode);
    m_Failed[fogMode] = true;
    return 0;
  }
  // Gives the variant the attribute locations program 0 really has, including those the linker
  // chose for names outside the fixed table. The same vertex setup then works for both. This must
  // stay between CompileVertex, whose bindings it overrides for equal names, and the link.
  GLint attributes = 0;
  gGLES20.glGetProgramiv(m_Program[0], GL_ACTIVE_ATTRIBUTES, &attributes);
  for (GLint i = 0; i < attributes; ++i)
  {
    char name[256] = {};
    GLint size = 0;
    GLenum type = 0;
    gGLES20.glGetActiveAttrib(m_Program[0], GLuint(i), sizeof(name) - 1, nullptr, &size, &type, name);
    const GLint location = gGLES20.glGetAttribLocation(m_Program[0], name);
    // Built-in attributes report -1 and cannot be bound.
    if (location != -1)
      gGLES20.glBindAttribLocation(m_Program[fogMode], GLuint(location), name);
  }
  gGLES20.glAttachShader(m_Program[fogMode], m_Vertex[fogMode]);
  gGLES20.glAttachShader(m_Program[fogMode], m_Fragment[fogMode]);
  gGLES20.glLinkProgram(m_Program[fogMode]);
  if (!LinkStatus(m_Program[fogMode]))
  {
    DeleteVariant(fogMode);
    m_Failed[fogMode] = true;
    return 0;
  }
  m_VariantParams[fogMode] = GpuProgramParamList();
  FillGlslParamsGLES20(m_Program[fogMode], m_VariantParams[fogMode]);
  // A uniform the linker removed gives -1, and GL ignores uploads to that location.
  m_FogParamsLocation[fogMode] = gGLES20.glGetUniformLocation(m_Program[fogMode], "_zentu_FogParams");
  m_FogColorLocation[fogMode] = gGLES20.glGetUniformLocation(m_Program[fogMode], "_zentu_FogColor");
  return fogMode;
}

int GlslProgramGLES20::Apply(int fogMode, float fogDensity, float fogStart, float fogEnd, const float fogColor[4],
                             const PropertySheet* sheet)
{
  // A variant that could not be made draws with the program as written, without fog.
  const int index = GetFogVariant(fogMode);
  // Comes after GetFogVariant, because making a variant leaves that variant's program current.
  UseProgramGLES20(m_Program[index]);
  if (index > 0)
  {
    float params[4];
    GetFogParamsGLES20(index, fogDensity, fogStart, fogEnd, params);
    gGLES20.glUniform4fv(m_FogParamsLocation[index], 1, params);
    gGLES20.glUniform4fv(m_FogColorLocation[index], 1, fogColor);
  }
  // Chosen by the index actually used, so a failed variant draws with the owner's list, which
  // matches program 0.
  GpuProgramParamList& params = GetParamsForIndex(index);
  // The order has to be settled before the buffer size is read and the values are written.
  params.EnsureSorted();
  const int size = params.GetValueBufferSize();
  if (size > 0)
  {
    std::vector<uint8_t> values(static_cast<size_t>(size));
    params.WriteValues(sheet, values.data(), values.data(), nullptr, nullptr);
    // The buffer holds the uniform values first and one TexEnvDeviceData per texture parameter
    // behind them; the returned pointer marks that border.
    const uint8_t* at = UploadGlslValuesGLES20(params, values.data());
    // Texture parameter j samples unit j (its sampler was set so when the list was filled).
    GfxDeviceGLES20* device = GetGfxDeviceGLES20();
    int unit = 0;
    for (size_t j = 0; j < params.GetTextureParams().size(); ++j, ++unit, at += sizeof(TexEnvDeviceData))
    {
      TexEnvDeviceData record;
      // Copied out because the byte buffer gives no promise that a record is aligned for its type.
      std::memcpy(&record, at, sizeof(record));
      // Without a device the records are stepped over and no texture is set; the uniforms have
      // been uploaded by then.
      if (device == nullptr)
        continue;
      GfxDevice& gfx = *device;
      gfx.SetTexture(unit, record.textureID, record.GetDimension());
      gfx.SetTextureTransform(unit, record.GetDimension(), record.GetTexGen(), record.IsIdentityMatrix(), record.matrix.GetPtr());
      gfx.SetTextureBias(unit, record.mipBias);
    }
  }
  return index;
}

// ---------------------------------------------------------------- generated programs

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(unsigned vertexShader, unsigned fragmentShader)
{
  if (!gGraphicsCaps.gles20.hasShaders || gGLES20.glCreateProgram == nullptr)
    return;
  m_Program = gGLES20.glCreateProgram();
  for (int row = 0; row < kGlslAttributeCountGLES20; ++row)
  {
    const GlslAttributeGLES20& attribute = GetGlslAttributeGLES20(row);
    // Binds every fixed name that has a location, used or not; GL ignores bindings for names the
    // shaders do not declare.
    if (attribute.location >= 0)
      gGLES20.glBindAttribLocation(m_Program, GLuint(attribute.location), attribute.name);
  }
  gGLES20.glAttachShader(m_Program, vertexShader);
  gGLES20.glAttachShader(m_Program, fragmentShader);
  gGLES20.glLinkProgram(m_Program);
  if (!LinkStatus(m_Program))
  {
    ReportLinkFailure(m_Program, vertexShader, fragmentShader);
    // Deleting the program also detaches the two shaders, which belong to the caller and stay
    // alive for other programs.
    gGLES20.glDeleteProgram(m_Program);
    m_Program = 0;
    return;
  }
  FillGlslParamsGLES20(m_Program, m_Params);
  m_Params.EnsureSorted();
  // The parameters do not change after the link, so one buffer is sized here and reused by each
  // ApplyParams call.
  m_Values.resize(size_t(m_Params.GetValueBufferSize()));
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
  // A program that failed to link was already deleted and set to 0 in the constructor.
  if (m_Program != 0 && gGLES20.glDeleteProgram != nullptr)
    gGLES20.glDeleteProgram(m_Program);
}

void FixedFunctionProgramGLES20::ApplyParams(const PropertySheet* sheet)
{
  // Runs even for program 0, so after a failed link no earlier program stays current by mistake.
  UseProgramGLES20(m_Program);
  if (m_Program == 0 || m_Values.empty())
    return;
  m_Params.WriteValues(sheet, m_Values.data(), m_Values.data(), nullptr, nullptr);
  // Only uniform values are uploaded; the returned position of the texture records is not used, so
  // setting textures is left to the caller.
  UploadGlslValuesGLES20(m_Params, m_Values.data());
}

GpuProgram* CreateGlslProgramGLES20(SubProgram& owner, const EngineString& body, ShaderErrors&)
{
  // The caller receives a new object even when the build fails. Failures show in m_NotSupported
  // and on the console, not in the ShaderErrors argument.
  return new GlslProgramGLES20(owner, body);
}
