/*
 * Turns shader source text into OpenGL program objects, ARB assembly or GLSL, and sends them their
 * parameter values. The constructors build the unfogged program into slot 0 and keep the source
 * text only if that build succeeds. GetFogVariant later patches a copy of the kept text for fog
 * mode 1 to 3 and builds it into that mode's slot, and a failed attempt is remembered and answered
 * with slot 0. ApplyGpuProgram binds no program itself, so the right one must be current when it
 * reads the packed buffer: the written values first, then one texture record per texture
 * parameter.
 */
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslFogPatcher.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t npos = std::string::npos;

// A text shorter than the prefix compares unequal, so it gives false without a separate length
// check.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

void ForgetStage(int stage)
{
  if (GfxDeviceGL* device = GetGfxDeviceGL())
    device->ForgetProgramStage(stage);
}

void UploadMatrixAsLocals(GLenum target, int index, const float* m)
{
  // The matrix is stored by columns while a program local holds one row, so each step gathers
  // every fourth float. For r = 1 it sends m[1], m[5], m[9] and m[13] to index + 1.
  for (int r = 0; r < 4; ++r)
    gGL.glProgramLocalParameter4fARB(target, GLuint(index + r), m[r], m[4 + r], m[8 + r], m[12 + r]);
}

// The vertex channel a name stands for (upper-cased, whole); -1 for any other.
int ChannelFromAttributeName(const std::string& name)
{
  std::string upper = name;
  // The cast matters because toupper is undefined for a negative char.
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
  // The position in the table is the channel number, so the order of the names must not change.
  // "TexCoord1" gives 4, while "TexCoord2" is not listed and gives -1.
  for (int i = 0; i < 6; ++i)
    if (upper == kNames[i])
      return i;
  return -1;
}

std::string WithDefine(const std::string& source, const char* define)
{
  // Works on a copy, so the same source can be given VERTEX for one stage and FRAGMENT for the
  // other.
  std::string text = source;
  text.insert(GlslPrologueInsertPoint(text), define);
  return text;
}

GLhandleARB CompileStage(GLenum type, const std::string& text, int kind, ShaderErrors& errors)
{
  // Gives a shader object the caller must delete, or 0 after the log has gone to errors and the
  // object has been deleted here.
  GLhandleARB shader = gGL.glCreateShaderObjectARB(type);
  const GLcharARB* source = text.c_str();
  // With no length array GL reads the text up to its first zero byte.
  gGL.glShaderSourceARB(shader, 1, &source, nullptr);
  gGL.glCompileShaderARB(shader);
  GLint ok = 0;
  gGL.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
  if (ok)
    return shader;
  // Zero filled and offered with one byte less than its size, so the log is terminated even when
  // it is cut off.
  char log[4096] = {};
  GLsizei length = 0;
  gGL.glGetInfoLogARB(shader, sizeof(log) - 1, &length, log);
  ReportGlslError(log, kind, errors);
  gGL.glDeleteObjectARB(shader);
  return 0;
}
}

void ApplyTexEnvDeviceDataGL(int unit, const TexEnvDeviceData& record)
{
  GfxDeviceGL* gl = GetGfxDeviceGL();
  if (gl == nullptr)
    return;
  GfxDevice& device = *gl;
  device.SetTexture(unit, record.textureID, record.GetDimension());
  // Units from 8 up get only their texture and bias; the texture matrix and coordinate generation
  // are set for the first eight.
  if (unit < 8)
    device.SetTextureTransform(unit, record.GetDimension(), record.GetTexGen(), record.IsIdentityMatrix(), record.matrix.GetPtr());
  device.SetTextureBias(unit, record.mipBias);
}

// ---------------------------------------------------------------- ARB programs

ArbGpuProgramGL::ArbGpuProgramGL(const EngineString& source, int kind) : SourceGpuProgram(EngineString())
{
  // m_SourceText is assigned only on the last line, so each early return leaves it empty, and that
  // is what keeps GetFogVariant and NeedsFogVariant from trying a variant of a program that never
  // loaded.
  m_Kind = kind;
  std::string text(source.c_str(), source.size());
  if (StartsWith(text, "3.0-!!"))
  {
    if (gGraphicsCaps.shaderLevel < 30)
    {
      m_NotSupported = true;
      return;
    }
    // Drops just the marker, since GL wants the text to begin with its "!!" header:
    // "3.0-!!ARBfp1.0" becomes "!!ARBfp1.0".
    text.erase(0, 4);
  }
  const bool available = kind == kProgramKindARBVertex ? gGraphicsCaps.hasVertexPrograms : gGraphicsCaps.hasFragmentPrograms;
  if (!available)
  {
    m_NotSupported = true;
    return;
  }
  m_Names[0] = Build(text);
  if (m_Names[0] == 0)
  {
    // The driver's own message is the useful part.
    const GLubyte* message = gGL.glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    ConsolePrintf("ARB shader compile error: %s for %s\n", message != nullptr ? reinterpret_cast<const char*>(message) : "",
                  source.c_str());
    // Empties the GL error queue so that a later check is not blamed for this program; ten reads
    // at most, so the loop ends even if errors keep coming.
    for (int i = 0; i < 10 && gGL.glGetError() != GL_NO_ERROR; ++i)
    {
    }
    m_NotSupported = true;
    return;
  }
  m_SourceText.assign(text.c_str(), text.size());
}

ArbGpuProgramGL::~ArbGpuProgramGL()
{
  for (GLuint& name : m_Names)
    if (name != 0)
    {
      gGL.glDeleteProgramsARB(1, &name);
      name = 0;
    }
}

// Loads the text into a new program object and gives its name, or 0 if GL rejects it. The program
// stays bound on success, so the caller must bind again whatever it wants to draw with.
GLuint ArbGpuProgramGL::Build(const std::string& text)
{
  const GLenum target = GetTarget();
  GLuint name = 0;
  gGL.glGenProgramsARB(1, &name);
  gGL.glBindProgramARB(target, name);
  // The bind above went straight to GL and not through the device, so the device is told that this
  // stage no longer holds what it set.
  ForgetStage(m_Kind == kProgramKindARBVertex ? 1 : 2);
  gGL.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
  GLint position = -1;
  gGL.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  // GL sets the position to -1 for a text that loaded; another value is the offset of the error.
  // The error string outlives the deletion below, and the constructor still reads it.
  if (position == -1)
    return name;
  gGL.glDeleteProgramsARB(1, &name);
  return 0;
}

// Each mode is built at most once: later calls find either its name or its failure flag. A mode
// outside 1 to 3, a missing source and a failed variant all give the base name, which is 0 if the
// base itself did not load.
GLuint ArbGpuProgramGL::GetFogVariant(int fogMode)
{
  if (fogMode <= 0 || fogMode > 3 || m_SourceText.empty())
    return m_Names[0];
  if (m_Failed[fogMode])
    return m_Names[0];
  if (m_Names[fogMode] != 0)
    return m_Names[fogMode];
  std::string text(m_SourceText.c_str(), m_SourceText.size());
  // Only the fragment text depends on the mode. The vertex patch just outputs a fog coordinate, so
  // its three variants have the same text.
  const bool patched = m_Kind == kProgramKindARBFragment ? PatchArbFragmentFog(text, fogMode) : PatchArbVertexFog(text);
  const GLuint name = patched ? Build(text) : 0;
  if (name == 0)
  {
    while (gGL.glGetError() != GL_NO_ERROR)
    {
    }
    m_Failed[fogMode] = true;
    return m_Names[0];
  }
  m_Names[fogMode] = name;
  return name;
}

void ArbGpuProgramGL::ApplyGpuProgram(const GpuProgramParamList& constParams, const uint8_t* values)
{
  GpuProgramParamList& params = const_cast<GpuProgramParamList&>(constParams);
  // Sorts the caller's list in place despite the const, before its entries are paired by position
  // with the packed bytes.
  params.EnsureSorted();
  const GLenum target = GetTarget();
  // The returned pointer stands just behind the last value, where the texture records begin.
  const uint8_t* at = ForEachWrittenValue(
    params, values,
    [target](const GpuProgramParamList::ValueParameter& p, const float* v) { gGL.glProgramLocalParameter4fvARB(target, GLuint(p.index), v); },
    [target](const GpuProgramParamList::ValueParameter& p, const float* m) { UploadMatrixAsLocals(target, p.index, m); });
  // Texture records are applied for fragment programs only; a vertex program ends here.
  if (m_Kind != kProgramKindARBFragment)
    return;
  for (const GpuProgramParamList::TextureParameter& t : params.GetTextureParams())
  {
    TexEnvDeviceData record;
    // Copied out because a position in the byte buffer need not be aligned for the struct.
    std::memcpy(&record, at, sizeof(record));
    ApplyTexEnvDeviceDataGL(t.unit, record);
    at += sizeof(record);
  }
}

// Adds the fog option as a line of its own behind the header, where ARB programs take their
// options. GL then blends the fog itself, so no instruction is added. A text that already names a
// fog option is refused, and a refusal leaves the text unchanged.
bool PatchArbFragmentFog(std::string& text, int fogMode)
{
  if (text.find("OPTION ARB_fog_") != npos)
    return false;
  size_t at = text.find("!!ARBfp1.0");
  if (at == npos)
    return false;
  // The header is 10 characters long, so the search for the line end starts right behind it.
  at = text.find_first_of("\n\r", at + 10);
  if (at == npos)
    return false;
  // Passes over a carriage return and line feed pair, and over blank lines, so the option lands at
  // the start of the next line with content.
  while (at < text.size() && (text[at] == '\n' || text[at] == '\r'))
    ++at;
  if (at >= text.size())
    return false;
  static const char* const kOptions[4] = {"", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n"};
  text.insert(at, kOptions[fogMode & 3]);
  return true;
}

bool PatchArbVertexFog(std::string& text)
{
  if (text.find("result.fogcoord") != npos)
    return false;
  bool fullPosition = false;
  size_t at = text.find("result.position.z");
  if (at == npos)
  {
    // No write to z alone was found, so a write of the whole position is used and its z is picked
    // further down.
    at = text.find("result.position");
    fullPosition = true;
  }
  if (at == npos)
    return false;
  const size_t before = text.find_last_of("\n\r", at);
  const size_t lineStart = before == npos ? 0 : before + 1;
  size_t lineEnd = text.find_first_of("\n\r", at);
  if (lineEnd == npos)
    lineEnd = text.size();
  std::string line = text.substr(lineStart, lineEnd - lineStart);
  const std::string search = fullPosition ? "result.position" : "result.position.z";
  // The replacement is 15 characters long, so the search resumes behind it and cannot match its
  // own output.
  for (size_t p = line.find(search); p != npos; p = line.find(search, p + 15))
    line.replace(p, search.size(), "result.fogcoord");
  if (fullPosition)
  {
    // The last character, normally the semicolon, gives way to a z selector on the last operand:
    // "MOV result.position, R0;" yields "MOV result.fogcoord, R0.z;".
    if (!line.empty())
      line.pop_back();
    line += ".z;";
  }
  line += "\n";
  // Just after the line break that ends the line (a text ending there gets one).
  size_t insertAt = lineEnd;
  // A carriage return followed by a line feed counts as one break of two characters, so the copy
  // never splits the pair.
  if (insertAt < text.size())
    insertAt += (text[insertAt] == '\r' && insertAt + 1 < text.size() && text[insertAt + 1] == '\n') ? 2 : 1;
  else
    line.insert(0, "\n");
  text.insert(insertAt, line);
  return true;
}

// ---------------------------------------------------------------- GLSL programs

int GlslErrorLine(const char* message)
{
  if (message == nullptr)
    return 0;
  // "0:4(2): error: ..." is source 0, line 4, column 2.
  const char* p = message;
  while (*p == ' ' || *p == '\t')
    ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p)))
    ++p;
  // A digit is required on both sides of the colon. "0(12) : error" fails here because a bracket
  // follows the first number, and the bracket search below finds 12.
  if (p != digits && *p == ':' && std::isdigit(static_cast<unsigned char>(p[1])))
  {
    char* end = nullptr;
    const long line = std::strtol(p + 1, &end, 10);
    if (end != nullptr && (*end == '(' || *end == ':'))
      return int(line);
  }
  const char* open = std::strchr(message, '(');
  const char* close = std::strchr(message, ')');
  // No ordered pair of brackets means no known line, reported as 0; atoi also gives 0 when the
  // bracket holds no number.
  if (open == nullptr || close == nullptr || close < open)
    return 0;
  return std::atoi(open + 1);
}

void ReportGlslError(const char* log, int kind, ShaderErrors& errors)
{
  static const char* const kPrefixes[3] = {"GLSL Error in Vertex Shader: ", "GLSL Error in Fragment Shader: ", "GLSL Error while linking: "};
  // A kind outside 0 to 2 is reported as a link error, which also keeps the table index in range.
  const int k = kind >= 0 && kind <= 2 ? kind : 2;
  EngineString message(kPrefixes[k]);
  message += log != nullptr ? log : "";
  // A link log concerns the whole program, so numbers in it are not taken for a line.
  const int line = k == 2 ? 0 : GlslErrorLine(log);
  errors.Add(message, line, false, kGfxRendererOpenGL);
}

// Lists a linked program's active uniforms as parameters, using their locations as indices.
// Locations belong to one program, so a fog variant needs a list of its own.
void FillGlslParamsGL(GLhandleARB program, GpuProgramParamList& params)
{
  GLint count = 0;
  gGL.glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
  for (GLint i = 0; i < count; ++i)
  {
    char buffer[1024] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gGL.glGetActiveUniformARB(program, GLuint(i), sizeof(buffer) - 1, &length, &size, &type, buffer);
    std::string name(buffer);
    // GL supplies the built-in uniforms, and GlslProgramGL sets the two fog uniforms through
    // locations it keeps, so neither kind belongs in the list.
    if (StartsWith(name, "gl_") || name == "_zentu_FogParams" || name == "_zentu_FogColor")
      continue;
    // Looked up with the name as GL reported it, before the "[0]" is cut off below.
    const GLint location = gGL.glGetUniformLocationARB(program, buffer);
    const bool indexed = name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0;
    const bool isArray = size > 1 || indexed;
    if (size > 99)
    {
      ErrorString("GLSL: array sizes larger than 99 not supported");
      size = 99;
    }
    if (indexed)
      name.erase(name.size() - 3);
    const int elements = isArray ? std::max(size, 1) : 1;
    for (int e = 0; e < elements; ++e)
    {
      // Each array element becomes a parameter of its own, with locations counted up from the
      // first. A vec4 array "_Tint[0]" of size 3 at location 5 gives "_Tint0", "_Tint1" and
      // "_Tint2" at 5, 6 and 7.
      const std::string elementName = isArray ? name + std::to_string(e) : name;
      const int index = location + e;
      switch (type)
      {
      case GL_FLOAT: params.AddVectorParam(index, 1, elementName.c_str()); break;
      case GL_FLOAT_VEC2: params.AddVectorParam(index, 2, elementName.c_str()); break;
      case GL_FLOAT_VEC3: params.AddVectorParam(index, 3, elementName.c_str()); break;
      case GL_FLOAT_VEC4: params.AddVectorParam(index, 4, elementName.c_str()); break;
      case GL_FLOAT_MAT4: params.AddMatrixParam(index, elementName.c_str(), 4, 4); break;
      case GL_SAMPLER_2D:
      case GL_SAMPLER_2D_SHADOW:
      case GL_SAMPLER_2D_RECT_ARB: params.AddTextureParam(index, elementName.c_str(), kTexDim2D); break;
      case GL_SAMPLER_3D: params.AddTextureParam(index, elementName.c_str(), kTexDim3D); break;
      case GL_SAMPLER_CUBE: params.AddTextureParam(index, elementName.c_str(), kTexDimCUBE); break;
      // Uniforms of other types, such as int or mat3, get no parameter and are not set by
      // ApplyGpuProgram.
      default: break;
      }
    }
  }
}

GlslProgramGL::GlslProgramGL(SubProgram& owner, const EngineString& source, ShaderErrors& errors)
  : SourceGpuProgram(EngineString()), m_Owner(owner)
{
  m_Kind = kProgramKindGLSL;
  // An empty source leaves slot 0 at zero without marking the program unsupported.
  if (source.empty())
    return;
  std::string text(source.c_str(), source.size());
  if (!gGraphicsCaps.gl.hasGLSL || !BuildProgram(0, text, errors))
  {
    m_NotSupported = true;
    return;
  }
  m_SourceText.assign(text.c_str(), text.size());
  FillGlslParamsGL(m_Program[0], owner.GetParams());
  // Has to run after the base program has linked, when its locations are known, and before the
  // first fog variant, whose build reads the list collected here.
  BindAttributes();
  if (int(owner.GetParams().GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
    m_NotSupported = true;
}

GlslProgramGL::~GlslProgramGL()
{
  // Slots are checked one by one because a failed base build can leave a program and a vertex
  // shader without a fragment shader.
  for (int mode = 0; mode < 4; ++mode)
    for (GLhandleARB* handle : {&m_Vertex[mode], &m_Fragment[mode], &m_Program[mode]})
      if (*handle != 0)
      {
        gGL.glDeleteObjectARB(*handle);
        *handle = 0;
      }
}

// Compiles the text once per stage and links both into the slots of the mode. On failure the
// objects made so far remain in those slots, for the destructor or GetFogVariant to delete.
bool GlslProgramGL::BuildProgram(int mode, const std::string& text, ShaderErrors& errors)
{
  m_Program[mode] = gGL.glCreateProgramObjectARB();
  m_Vertex[mode] = CompileStage(GL_VERTEX_SHADER_ARB, WithDefine(text, "#define VERTEX\n"), 0, errors);
  if (m_Vertex[mode] == 0)
    return false;
  m_Fragment[mode] = CompileStage(GL_FRAGMENT_SHADER_ARB, WithDefine(text, "#define FRAGMENT\n"), 1, errors);
  if (m_Fragment[mode] == 0)
    return false;
  gGL.glAttachObjectARB(m_Program[mode], m_Vertex[mode]);
  gGL.glAttachObjectARB(m_Program[mode], m_Fragment[mode]);
  // Bindings count only if made before the link. The base program, mode 0, takes the locations the
  // linker picks.
  if (mode != 0)
    for (const auto& attribute : m_GenericAttributes)
      gGL.glBindAttribLocationARB(m_Program[mode], GLuint(attribute.second), attribute.first.c_str());
  gGL.glLinkProgramARB(m_Program[mode]);
  GLint linked = 0;
  gGL.glGetObjectParameterivARB(m_Program[mode], GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (linked)
    return true;
  char log[4096] = {};
  GLsizei length = 0;
  gGL.glGetInfoLogARB(m_Program[mode], sizeof(log) - 1, &length, log);
  ReportGlslError(log, 2, errors);
  return false;
}

void GlslProgramGL::BindAttributes()
{
  struct BuiltinAttribute
  {
    const char* prefix;
    const char* channel;
    int target;
  };
  // Names are matched by prefix and the first hit wins. "gl_MultiTexCoord1" gives "TexCoord1",
  // which is channel 4, bound to target 6; "TexCoord2" and above match no channel, so they are
  // recognised but not bound.
  static const BuiltinAttribute kBuiltins[] = {
    {"gl_Vertex", "Vertex", 1}, {"gl_Color", "Color", 2}, {"gl_Normal", "Normal", 3}, {"gl__unused__", "", 4},
    {"gl_MultiTexCoord0", "TexCoord", 5}, {"gl_MultiTexCoord1", "TexCoord1", 6}, {"gl_MultiTexCoord2", "TexCoord2", 7},
    {"gl_MultiTexCoord3", "TexCoord3", 8}, {"gl_MultiTexCoord4", "TexCoord4", 9}, {"gl_MultiTexCoord5", "TexCoord5", 10},
    {"gl_MultiTexCoord6", "TexCoord6", 11}, {"gl_MultiTexCoord7", "TexCoord7", 12}};
  GLint count = 0;
  gGL.glGetObjectParameterivARB(m_Program[0], GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, &count);
  for (GLint i = 0; i < count; ++i)
  {
    char buffer[1024] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gGL.glGetActiveAttribARB(m_Program[0], GLuint(i), sizeof(buffer) - 1, &length, &size, &type, buffer);
    std::string name(buffer);
    std::string channelName = name;
    int target = 0;
    if (!StartsWith(name, "gl_"))
    {
      const GLint location = gGL.glGetAttribLocationARB(m_Program[0], buffer);
      if (location < 0)
        continue;
      target = kClientTargetAttrib0 + location;
      // Recorded even if the name matches no channel, so that the fog variants still place it at
      // the same location.
      m_GenericAttributes.emplace_back(name, location);
    }
    else
    {
      bool found = false;
      for (const BuiltinAttribute& b : kBuiltins)
        if (StartsWith(name, b.prefix))
        {
          channelName = b.channel;
          target = b.target;
          found = true;
          break;
        }
      // After the message channelName still holds the full "gl_" name, which matches no channel,
      // so nothing is bound.
      if (!found)
        ErrorString(("Unrecognized vertex attribute: " + name).c_str());
    }
    const int channel = ChannelFromAttributeName(channelName);
    if (channel >= 0)
      m_Attributes.Bind(channel, target);
  }
}

// Falls back to the owner's list in the cases where GetFogVariant gives the base program, so list
// and program agree once GetFogVariant has run for the mode.
GpuProgramParamList& GlslProgramGL::GetParamsForFog(int fogMode)
{
  const int mode = fogMode & 3;
  if (fogMode > 0 && fogMode <= 3 && m_Program[mode] != 0 && !m_Failed[mode])
    return m_VariantParams[mode];
  return m_Owner.GetParams();
}

GLhandleARB GlslProgramGL::GetFogVariant(int fogMode)
{
  if (fogMode <= 0 || fogMode > 3 || m_SourceText.empty() || m_Failed[fogMode])
    return m_Program[0];
  if (m_Program[fogMode] != 0)
    return m_Program[fogMode];
  std::string text(m_SourceText.c_str(), m_SourceText.size());
  if (!PatchGlslFogGL(text, fogMode))
  {
    m_Failed[fogMode] = true;
    return m_Program[0];
  }
  // Variant errors are dropped: the base program has already built and is used in its place.
  ShaderErrors ignored;
  if (!BuildProgram(fogMode, text, ignored))
  {
    // The slots must return to zero, because ApplyGpuProgram takes a nonzero program handle as
    // proof of a usable variant.
    for (GLhandleARB* handle : {&m_Vertex[fogMode], &m_Fragment[fogMode], &m_Program[fogMode]})
      if (*handle != 0)
      {
        gGL.glDeleteObjectARB(*handle);
        *handle = 0;
      }
    m_Failed[fogMode] = true;
    return m_Program[0];
  }
  m_VariantParams[fogMode] = GpuProgramParamList();
  FillGlslParamsGL(m_Program[fogMode], m_VariantParams[fogMode]);
  m_FogParamsLocation[fogMode] = gGL.glGetUniformLocationARB(m_Program[fogMode], "_zentu_FogParams");
  m_FogColorLocation[fogMode] = gGL.glGetUniformLocationARB(m_Program[fogMode], "_zentu_FogColor");
  return m_Program[fogMode];
}

// Parameter indices are uniform locations here, so the list must belong to the program that is
// current: the one GetParamsForFog gives for the fog mode in use.
void GlslProgramGL::ApplyGpuProgram(const GpuProgramParamList& constParams, const uint8_t* values)
{
  GpuProgramParamList& params = const_cast<GpuProgramParamList&>(constParams);
  GfxDeviceGL* device = GetGfxDeviceGL();
  if (device == nullptr)
    return;
  const GfxFogParams& fog = device->GetFogParams();
  const int mode = fog.mode;
  if (mode > 0 && mode <= 3 && m_Program[mode] != 0)
  {
    gGL.glUniform4fvARB(m_FogColorLocation[mode], 1, &fog.color.x);
    float z = 0.0f, w = 0.0f;
    const float d = fog.end - fog.start;
    // For linear fog, distance * z + w equals (end - distance) / (end - start). With start 10 and
    // end 110, z is -0.01 and w is 1.1, giving 1 at distance 10 and 0 at 110. An almost empty
    // range leaves both at 0 and avoids the division.
    if (mode == 1 && std::fabs(d) > 0.0001f)
    {
      z = -1.0f / d;
      w = fog.end / d;
    }
    const float fogParams[4] = {fog.density * 1.2011224f, fog.density * 1.4426950f, z, w};
    gGL.glUniform4fvARB(m_FogParamsLocation[mode], 1, fogParams);
  }
  params.EnsureSorted();
  const uint8_t* at = ForEachWrittenValue(
    params, values,
    [](const GpuProgramParamList::ValueParameter& p, const float* v) {
      switch (p.colCount)
      {
      case 1: gGL.glUniform1fvARB(p.index, 1, v); break;
      case 2: gGL.glUniform2fvARB(p.index, 1, v); break;
      case 3: gGL.glUniform3fvARB(p.index, 1, v); break;
      case 4: gGL.glUniform4fvARB(p.index, 1, v); break;
      default: break;
      }
    },
    [](const GpuProgramParamList::ValueParameter& p, const float* m) { gGL.glUniformMatrix4fvARB(p.index, 1, GL_FALSE, m); });
  // Units are dealt out in list order, and t.unit is the location of the sampler uniform, unlike
  // in the ARB path. Samplers at locations 7 and 3, listed in that order, get units 0 and 1.
  GLint unit = 0;
  for (const GpuProgramParamList::TextureParameter& t : params.GetTextureParams())
  {
    gGL.glUniform1ivARB(t.unit, 1, &unit);
    TexEnvDeviceData record;
    std::memcpy(&record, at, sizeof(record));
    ApplyTexEnvDeviceDataGL(unit, record);
    at += sizeof(record);
    ++unit;
  }
}

// ---------------------------------------------------------------- factories

GpuProgram* CreateArbVertexProgramGL(SubProgram&, const EngineString& body, ShaderErrors&)
{
  // Owner and error list go unused for ARB programs: a failed load is printed to the console and
  // marks the program as not supported. The caller owns the result.
  return new ArbGpuProgramGL(body, kProgramKindARBVertex);
}

GpuProgram* CreateArbFragmentProgramGL(SubProgram&, const EngineString& body, ShaderErrors&)
{
  return new ArbGpuProgramGL(body, kProgramKindARBFragment);
}

GpuProgram* CreateGlslProgramGL(SubProgram& owner, const EngineString& body, ShaderErrors& errors)
{
  // The program keeps a reference to owner and writes the base parameters into its list, so owner
  // must outlive it.
  return new GlslProgramGL(owner, body, errors);
}
