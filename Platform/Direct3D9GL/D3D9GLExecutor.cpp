/*
 * Carries out Direct3D 9 drawing with OpenGL 4.5 calls on a context of its own. Create starts an
 * Executor; the operations that issue GL calls then enter the context on the calling thread, and
 * Leave gives it up. A draw finds or builds a program for its state, binds a cached framebuffer,
 * then sets render states, uniforms, samplers and vertex attributes before the GL draw call.
 * Without shader tokens the vertex or pixel side is generated as GLSL text from the fixed-function
 * states. Present copies an image to a window and returns to the hidden surface.
 */
#include "Platform/Direct3D9GL/D3D9GLExecutor.h"

// Must stand before the GL headers: it makes them declare the functions whose types the table
// below takes with decltype.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include "Platform/Direct3D9GL/D3D9ShaderGLSL.h"
#include "Platform/EGL/EGLContextSystem.h"
#include "Platform/GLContext/GLContextSystem.h"

namespace
{
// The list is expanded twice, once to declare the pointers and once to load them, so a new GL
// function needs a single entry here or in the shorter list below.
#define D3D9GL_FUNCTIONS(X)                                                                                          \
  X(glGetString) X(glGetError) X(glEnable) X(glDisable) X(glClear) X(glClearColor) X(glClearDepth) X(glClearStencil) \
  X(glViewport) X(glScissor) X(glDepthRange) X(glDepthFunc) X(glDepthMask) X(glColorMask) X(glBlendFuncSeparate)    \
  X(glBlendEquationSeparate) X(glCullFace) X(glFrontFace) X(glPolygonMode) X(glStencilFuncSeparate)                 \
  X(glStencilOpSeparate) X(glStencilMask) X(glPolygonOffset) X(glPixelStorei) X(glClipControl) X(glCreateTextures)  \
  X(glDeleteTextures) X(glTextureStorage2D) X(glTextureSubImage2D) X(glCompressedTextureSubImage2D)                 \
  X(glGetTextureImage) X(glGetCompressedTextureImage) X(glTextureParameteri) X(glBindTextureUnit)                   \
  X(glCreateBuffers) X(glDeleteBuffers) X(glNamedBufferData) X(glNamedBufferSubData) X(glBindBuffer)               \
  X(glCreateFramebuffers) X(glDeleteFramebuffers) X(glNamedFramebufferTexture) X(glNamedFramebufferTextureLayer) X(glGetTextureSubImage) X(glNamedFramebufferDrawBuffers)     \
  X(glCheckNamedFramebufferStatus) X(glBindFramebuffer) X(glGenVertexArrays) X(glBindVertexArray)                    \
  X(glEnableVertexAttribArray) X(glDisableVertexAttribArray) X(glVertexAttribPointer) X(glVertexAttrib4f)           \
  X(glCreateShader) X(glShaderSource) X(glCompileShader) X(glGetShaderiv) X(glGetShaderInfoLog) X(glCreateProgram)   \
  X(glAttachShader) X(glBindAttribLocation) X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog)               \
  X(glDeleteShader) X(glDeleteProgram) X(glUseProgram) X(glGetUniformLocation) X(glUniform4fv) X(glUniform1i)       \
  X(glUniformMatrix4fv) X(glDrawArrays) X(glDrawElementsBaseVertex) X(glFinish) X(glCreateSamplers)                 \
  X(glDeleteSamplers) X(glSamplerParameteri) X(glSamplerParameterf) X(glBindSampler) X(glBlendColor)                \
  X(glTextureStorage3D) X(glTextureSubImage3D) X(glCompressedTextureSubImage3D)

// Integer registers, lighting's normal matrix, ranged draws, Present's copy and the
// viewport's half-pixel origin.
#define D3D9GL_MORE_FUNCTIONS(X) \
  X(glUniform4iv) X(glUniform1iv) X(glUniformMatrix3fv) X(glDrawRangeElementsBaseVertex) X(glBlitNamedFramebuffer) X(glViewportIndexedf)

struct GLFunctions
{
#define D3D9GL_DECLARE(name) decltype(&::name) name = nullptr;
  D3D9GL_FUNCTIONS(D3D9GL_DECLARE)
  D3D9GL_MORE_FUNCTIONS(D3D9GL_DECLARE)
#undef D3D9GL_DECLARE
};

// Anything that is neither cube nor volume is declared as a 2D sampler, including a unit with no
// texture.
const char* SamplerTypeOf(uint8_t kind)
{
  return kind == kD3D9GLTextureCube ? "samplerCube" : kind == kD3D9GLTextureVolume ? "sampler3D" : "sampler2D";
}

struct FormatGL
{
  GLenum internal, format, type;
  bool compressed, depth;
  GLint swizzle[4];
  uint32_t bytesPerPixel;   // 0 for block formats
};

// Starts from the A8R8G8B8 layout, which is also what a format without a case keeps. That layout
// reads a pixel as one 32-bit word with blue in the low byte: 0xFF336699 has blue 0x99, green
// 0x66, red 0x33 and alpha 0xFF.
FormatGL FormatOf(D3DFORMAT format)
{
  const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  FormatGL f{GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 4};
  auto swizzle = [&f](GLint r, GLint g, GLint b, GLint a) {
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
  };
  switch (format)
  {
  case D3DFMT_A8R8G8B8: break;
  // No alpha channel: sampling and reading back both give 1.
  case D3DFMT_X8R8G8B8: f.internal = GL_RGB8; break;
  case D3DFMT_A8B8G8R8: f.format = GL_RGBA; f.type = GL_UNSIGNED_BYTE; break;
  case D3DFMT_R8G8B8: f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 3}; break;
  case D3DFMT_R5G6B5: f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_X1R5G5B5: f = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_A1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_A4R4G4B4: f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_X4R4G4B4: f = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_A2R10G10B10: f = {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 4}; break;
  case D3DFMT_A2B10G10R10: f = {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 4}; break;
  // The single byte is stored in red, and the swizzle moves it to alpha as a shader samples it,
  // with the colour reading as 0.
  case D3DFMT_A8: f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, {}, 1}; swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED); break;
  case D3DFMT_L8: f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, {}, 1}; swizzle(GL_RED, GL_RED, GL_RED, GL_ONE); break;
  // The low byte is luminance and lands in red, the high byte is alpha and lands in green; the
  // swizzle spreads them back to colour and alpha.
  case D3DFMT_A8L8: f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false, false, {}, 2}; swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN); break;
  case D3DFMT_L16: f = {GL_R16, GL_RED, GL_UNSIGNED_SHORT, false, false, {}, 2}; swizzle(GL_RED, GL_RED, GL_RED, GL_ONE); break;
  // Direct3D reads the missing channels of one-channel float formats as 1.
  case D3DFMT_R16F: f = {GL_R16F, GL_RED, GL_HALF_FLOAT, false, false, {}, 2}; swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE); break;
  case D3DFMT_R32F: f = {GL_R32F, GL_RED, GL_FLOAT, false, false, {}, 4}; swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE); break;
  case D3DFMT_A16B16G16R16F: f = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 8}; break;
  case D3DFMT_A32B32G32R32F: f = {GL_RGBA32F, GL_RGBA, GL_FLOAT, false, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 16}; break;
  // Block formats carry no pixel format or type because their uploads pass the internal format
  // instead. bytesPerPixel is 0, so the block paths must return before the code that divides by
  // it.
  case D3DFMT_DXT1: f = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0}; break;
  case D3DFMT_DXT3: f = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0}; break;
  case D3DFMT_DXT5: f = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true, false, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0}; break;
  case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_DF16:
    f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, true, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2}; break;
  case D3DFMT_D32:
    f = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, true, {rgba[0], rgba[1], rgba[2], rgba[3]}, 4}; break;
  // These share one packed depth-stencil storage, so HasStencil is true for D24X8, INTZ and DF24
  // as well.
  case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D15S1: case D3DFMT_INTZ: case D3DFMT_DF24:
    f = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, true, {rgba[0], rgba[1], rgba[2], rgba[3]}, 4}; break;
  default: break;
  }
  return f;
}
// Tells BindTargets which attachment point to use and Clear whether a stencil clear can apply.
bool HasStencil(D3DFORMAT format) { return FormatOf(format).format == GL_DEPTH_STENCIL; }
// Depth formats Direct3D compares with the coordinate's z as a shader samples them
// (hardware shadow maps); INTZ, DF16 and DF24 give the depth itself.
bool ComparesWhenSampled(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D15S1: case D3DFMT_D32:
    return true;
  default:
    return false;
  }
}
// The pixel samplers of a draw whose 2D texture compares (only shaders sample that way).
uint32_t CompareSamplersOf(const D3D9GLDrawState& state)
{
  // Bit n stands for unit n: comparing textures on units 0 and 2 give 5. The mask is 0 for the
  // fixed-function pixel side. It takes part in the program lookup, so changing a bound format
  // from colour to depth selects another program.
  uint32_t mask = 0;
  if (state.pixelTokens != nullptr)
    for (uint32_t unit = 0; unit < 16; ++unit)
      if (state.textures[unit] != 0 && state.textureKinds[unit] == kD3D9GLTexture2D && ComparesWhenSampled(state.textureFormats[unit]))
        mask |= 1u << unit;
  return mask;
}

GLenum CompareGL(uint32_t func)
{
  // Indexed by the Direct3D comparison number, 1 to 8; 4 gives GL_LEQUAL. Entry 0 is no Direct3D
  // value and passes everything, as do numbers above 8.
  static const GLenum kFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return func <= 8 ? kFuncs[func] : GL_ALWAYS;
}
GLenum BlendGL(uint32_t factor)
{
  switch (factor)
  {
  case 1: return GL_ZERO;
  case 2: return GL_ONE;
  case 3: return GL_SRC_COLOR;
  case 4: return GL_ONE_MINUS_SRC_COLOR;
  case 5: return GL_SRC_ALPHA;
  case 6: return GL_ONE_MINUS_SRC_ALPHA;
  case 7: return GL_DST_ALPHA;
  case 8: return GL_ONE_MINUS_DST_ALPHA;
  case 9: return GL_DST_COLOR;
  case 10: return GL_ONE_MINUS_DST_COLOR;
  case 11: return GL_SRC_ALPHA_SATURATE;
  case 14: return GL_CONSTANT_COLOR;
  case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
  default: return GL_ONE;
  }
}
GLenum BlendOpGL(uint32_t op)
{
  switch (op)
  {
  case 2: return GL_FUNC_SUBTRACT;
  case 3: return GL_FUNC_REVERSE_SUBTRACT;
  case 4: return GL_MIN;
  case 5: return GL_MAX;
  default: return GL_FUNC_ADD;
  }
}
GLenum StencilOpGL(uint32_t op)
{
  // Direct3D's 4 and 5 stop at the ends of the range, as GL_INCR and GL_DECR do, while 7 and 8
  // wrap round. Swapping the pairs would change counts that pass 0 or 255.
  static const GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return op <= 8 ? kOps[op] : GL_KEEP;
}
GLenum AddressGL(uint32_t mode)
{
  // Mode 1, plain wrapping, takes the default together with numbers that have no case.
  switch (mode)
  {
  case 2: return GL_MIRRORED_REPEAT;
  case 3: return GL_CLAMP_TO_EDGE;
  case 4: return GL_CLAMP_TO_BORDER;
  case 5: return GL_MIRROR_CLAMP_TO_EDGE;
  default: return GL_REPEAT;
  }
}
GLenum PrimitiveGL(uint32_t type)
{
  switch (type)
  {
  case D3DPT_POINTLIST: return GL_POINTS;
  case D3DPT_LINELIST: return GL_LINES;
  case D3DPT_LINESTRIP: return GL_LINE_STRIP;
  case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
  case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  default: return GL_TRIANGLES;
  }
}

// Attribute size, type and normalisation of a declaration type.
bool AttributeGL(uint8_t type, GLint& size, GLenum& glType, GLboolean& normalized)
{
  // A false result makes BindAttributes leave the element out. Types marked as normalised arrive
  // scaled to 0-1 or -1 to 1, and the other integer types arrive as whole numbers in float form.
  normalized = GL_FALSE;
  switch (type)
  {
  // The first four types are one to four floats, so type 2 gives a size of 3.
  case 0: case 1: case 2: case 3: size = type + 1; glType = GL_FLOAT; return true;
  // A D3DCOLOR lies in memory as blue, green, red, alpha. Passing GL_BGRA as the size makes GL
  // reorder the bytes, and GL accepts that size only with normalised values.
  case 4: size = GL_BGRA; glType = GL_UNSIGNED_BYTE; normalized = GL_TRUE; return true;
  case 5: size = 4; glType = GL_UNSIGNED_BYTE; return true;
  case 6: size = 2; glType = GL_SHORT; return true;
  case 7: size = 4; glType = GL_SHORT; return true;
  case 8: size = 4; glType = GL_UNSIGNED_BYTE; normalized = GL_TRUE; return true;
  case 9: size = 2; glType = GL_SHORT; normalized = GL_TRUE; return true;
  case 10: size = 4; glType = GL_SHORT; normalized = GL_TRUE; return true;
  case 11: size = 2; glType = GL_UNSIGNED_SHORT; normalized = GL_TRUE; return true;
  case 12: size = 4; glType = GL_UNSIGNED_SHORT; normalized = GL_TRUE; return true;
  case 15: size = 2; glType = GL_HALF_FLOAT; return true;
  case 16: size = 4; glType = GL_HALF_FLOAT; return true;
  default: return false;
  }
}

// Fixed-function attribute locations by declaration usage.
int FixedLocation(uint8_t usage, uint8_t index)
{
  // These numbers must agree with the names bound in MakeProgramFor: texture coordinate 3 is
  // location 7 here and dx_texcoord3 is bound to 7 there. -1 means that the generated program has
  // no input for the element.
  switch (usage)
  {
  case 0: case 9: return index == 0 ? 0 : -1;   // position, pre-transformed position
  case 3: return index == 0 ? 1 : -1;           // normal
  case 10: return index < 2 ? 2 + index : -1;   // colours
  case 5: return index < 8 ? 4 + index : -1;    // texture coordinates
  default: return -1;
  }
}

std::string StageArgument(uint32_t arg, int stage, const std::string& texture)
{
  std::string value;
  // The low four bits choose the source and the two flags above them wrap it. The result is a
  // name, a call or a parenthesised term, so StageOperation can join arguments with operators
  // without adding parentheses.
  switch (arg & 0xF)
  {
  case 0: value = "dx_c0"; break;                         // diffuse
  case 1: value = "cur"; break;                           // current
  case 2: value = texture; break;                         // texture
  case 3: value = "dx_tfactor"; break;                    // texture factor
  case 4: value = "dx_c1"; break;                         // specular
  case 5: value = "tmp"; break;                           // temporary
  case 6: value = "dx_tfactor"; break;                    // per-stage constant (not kept)
  default: value = "cur"; break;
  }
  // Alpha replication is applied before the complement: argument 0x32 becomes (1.0 -
  // vec4((tex).a)).
  if (arg & 0x20)
    value = "vec4((" + value + ").a)";
  if (arg & 0x10)
    value = "(1.0 - " + value + ")";
  (void)stage;
  return value;
}

std::string StageOperation(uint32_t op, const std::string& a1, const std::string& a2, const std::string& a0)
{
  // Builds a vec4 expression from which the caller takes rgb or a and clamps it. In the mix forms
  // the first argument is what a factor of 1 gives, so it is passed second to mix.
  switch (op)
  {
  case 2: return a1;
  case 3: return a2;
  case 4: return a1 + " * " + a2;
  case 5: return a1 + " * " + a2 + " * 2.0";
  case 6: return a1 + " * " + a2 + " * 4.0";
  case 7: return a1 + " + " + a2;
  case 8: return a1 + " + " + a2 + " - 0.5";
  case 9: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
  case 10: return a1 + " - " + a2;
  case 11: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
  case 12: return "mix(" + a2 + ", " + a1 + ", dx_c0.a)";
  case 13: return "mix(" + a2 + ", " + a1 + ", tex.a)";
  case 14: return "mix(" + a2 + ", " + a1 + ", dx_tfactor.a)";
  case 15: return a1 + " + " + a2 + " * (1.0 - tex.a)";
  case 16: return "mix(" + a2 + ", " + a1 + ", cur.a)";
  // Subtracting 0.5 twice and multiplying by 4 equals a dot product of vectors stretched to -1 to
  // 1: two inputs of (1, 0.5, 0.5) give 4 * 0.25 = 1.
  case 24: return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0))";
  case 25: return a0 + " + " + a1 + " * " + a2;
  case 26: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
  default: return a1 + " * " + a2;
  }
}

// A framebuffer's attachments: colour targets 0-3 (texture, level, cube face), then depth.
struct FramebufferKey
{
  // Target i fills the words from i * 3 and the depth image is word 12. The array has no padding,
  // so comparing raw bytes is exact.
  uint32_t words[13] = {};
  bool operator==(const FramebufferKey& other) const { return memcmp(words, other.words, sizeof(words)) == 0; }
  // The byte order means nothing as a number, but it is consistent, which is what std::map needs.
  bool operator<(const FramebufferKey& other) const { return memcmp(words, other.words, sizeof(words)) < 0; }
  // Looks at the image words alone; a level or face that happens to equal the image's number must
  // not match.
  bool Names(uint32_t image) const { return image == words[0] || image == words[3] || image == words[6] || image == words[9] || image == words[12]; }
};

// A program of 0 records a build that failed, so it is not tried again for the same key. A
// location of -1 is a uniform that the linked program lacks, and LoadUniforms tests for it before
// most loads.
struct Program
{
  GLuint program = 0;
  GLint vc = -1, pc = -1, fogColor = -1, fogParams = -1, alphaTest = -1, bump = -1, bumpl = -1;
  GLint world = -1, view = -1, projection = -1, textureMatrices = -1, tfactor = -1, pretransformed = -1, targetSize = -1;
  GLint vi = -1, vb = -1, pi = -1, pb = -1, fixedFog = -1, lights = -1, material = -1, ambient = -1, normalMatrix = -1;
  // The usage word has the usage in its low 16 bits and the usage index above them: texture
  // coordinate 1 is 0x10005.
  std::vector<std::pair<uint32_t, uint32_t>> attributes;   // shader programs: register -> usage
  std::vector<std::pair<uint32_t, std::array<float, 4>>> vsDefined, psDefined;
  uint32_t vsConstants = 0, psConstants = 0;
  bool fixedVertex = false, vertexFog = false, pixelSM3 = false;
};

// There is one context and no lock here, so calls must not overlap, though they may come from
// different threads in turn. Image and buffer names are GL names handed out as numbers, with 0 for
// none.
class Executor final : public D3D9GLExecutor
{
public:
  ~Executor() override
  {
    if (m_System == nullptr || m_Context == nullptr)
      return;
    // The deletions below act on whichever context is current, so this one has to be made current
    // first.
    Enter();
    for (auto& [key, program] : m_Programs)
      if (program.program != 0)
        gl.glDeleteProgram(program.program);
    for (auto& [key, framebuffer] : m_Framebuffers)
      gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteSamplers(20, m_Samplers);
    if (m_PresentFramebuffer != 0)
      gl.glDeleteFramebuffers(1, &m_PresentFramebuffer);
    for (auto& [window, drawable] : m_WindowDrawables)
      m_System->ReleaseDrawable(drawable);
    // The context is let go before it is deleted, and the hidden surface goes after the context
    // that was made with it. m_OwnSystem is a member and outlives this body, so m_System is still
    // usable here.
    m_System->MakeCurrent(nullptr, nullptr);
    m_System->DeleteContext(m_Context);
    m_System->ReleaseDrawable(m_Drawable);
  }

  // With no system given it creates and owns an EGL one. It makes a small hidden surface and a
  // context, loads the functions, checks the version and sets the state that the draws rely on. A
  // false result comes with the reason in error.
  bool Start(GLContextSystem* system, std::string& error)
  {
    if (system == nullptr)
    {
      m_OwnSystem = CreateEGLContextSystem(error);
      if (m_OwnSystem == nullptr)
        return false;
      system = m_OwnSystem.get();
    }
    m_System = system;
    m_Drawable = system->CreateHiddenDrawable(16, 16);
    if (m_Drawable == nullptr)
    {
      error = "no hidden surface: " + system->GetLastError();
      return false;
    }
    // Remembered so that the caller's own context can be put back at the end; otherwise starting
    // the executor would leave the caller's later GL calls in the wrong context.
    GLNativeContext previous = system->GetCurrentContext();
    GLDrawable* previousDrawable = system->GetCurrentDrawable();
    m_Context = system->CreateContext(*m_Drawable, nullptr);
    if (m_Context == nullptr || !system->MakeCurrent(m_Drawable, m_Context))
    {
      error = "no GL context: " + system->GetLastError();
      return false;
    }
    m_Thread = std::this_thread::get_id();
#define D3D9GL_LOAD(name) gl.name = reinterpret_cast<decltype(gl.name)>(system->GetProcAddress(#name));
    D3D9GL_FUNCTIONS(D3D9GL_LOAD)
    D3D9GL_MORE_FUNCTIONS(D3D9GL_LOAD)
#undef D3D9GL_LOAD
    const char* version = gl.glGetString != nullptr ? reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)) : nullptr;
    int major = 0, minor = 0;
    // The version string begins with major.minor: "4.5.0" gives 45 and passes, "3.3" gives 33 and
    // is refused. The direct state access calls used throughout belong to 4.5.
    if (version == nullptr || sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 45)
    {
      error = std::string("GL 4.5 is needed, the context has ") + (version != nullptr ? version : "none");
      return false;
    }
    // Puts row 0 of an image at the top and clip depth in 0 to 1, as Direct3D has them. Uploads,
    // downloads and projection matrices can then be used without turning anything over.
    gl.glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl.glGenVertexArrays(1, &m_VertexArray);
    // One vertex array stays bound for the life of the context. Attribute settings therefore carry
    // over from draw to draw, which is why BindAttributes switches the unused ones off.
    gl.glBindVertexArray(m_VertexArray);
    gl.glCreateSamplers(20, m_Samplers);
    // Rows are taken at their exact pitch. With GL's default alignment of 4, a 5-pixel row of
    // 16-bit colour, 10 bytes, would be read as 12.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glEnable(GL_PROGRAM_POINT_SIZE);
    gl.glFrontFace(GL_CCW);
    // Let go of the context: the first call may come from another thread.
    system->MakeCurrent(previous != nullptr ? previousDrawable : nullptr, previous);
    // A default id matches no running thread, so the next Enter binds the context again.
    m_Thread = std::thread::id();
    return true;
  }

  // Makes the context current on the calling thread when it is not.
  void Enter()
  {
    std::thread::id self = std::this_thread::get_id();
    // Both tests are needed: the thread may be new, or the same thread may have had another
    // context made current since the last call.
    if (self != m_Thread || m_System->GetCurrentContext() != m_Context)
    {
      m_System->MakeCurrent(m_Drawable, m_Context);
      m_Thread = self;
    }
  }

  uint32_t CreateImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels) override
  {
    return MakeTexture(GL_TEXTURE_2D, format, width, height, 1, levels);
  }
  uint32_t CreateCubeImage(D3DFORMAT format, uint32_t edge, uint32_t levels) override
  {
    return MakeTexture(GL_TEXTURE_CUBE_MAP, format, edge, edge, 1, levels);
  }
  uint32_t CreateVolumeImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels) override
  {
    return MakeTexture(GL_TEXTURE_3D, format, width, height, depth, levels);
  }
  // Allocates fixed storage for all levels at once; a level count of 0 is taken as 1. The contents
  // are undefined until an upload, a clear or a draw writes them.
  GLuint MakeTexture(GLenum target, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels)
  {
    Enter();
    FormatGL f = FormatOf(format);
    GLuint name = 0;
    gl.glCreateTextures(target, 1, &name);
    // A cube goes through the 2D call, which allocates its six faces from the one edge size.
    if (target == GL_TEXTURE_3D)
      gl.glTextureStorage3D(name, GLsizei(std::max(1u, levels)), f.internal, GLsizei(width), GLsizei(height), GLsizei(depth));
    else
      gl.glTextureStorage2D(name, GLsizei(std::max(1u, levels)), f.internal, GLsizei(width), GLsizei(height));
    // The highest level index is one less than the count, so a single-level texture gets 0 and
    // counts as complete for mipmapped sampling.
    gl.glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, GLint(std::max(1u, levels) - 1));
    // Depth textures keep GL's own channel order; their table entries are not applied.
    if (!f.depth)
    {
      gl.glTextureParameteri(name, GL_TEXTURE_SWIZZLE_R, f.swizzle[0]);
      gl.glTextureParameteri(name, GL_TEXTURE_SWIZZLE_G, f.swizzle[1]);
      gl.glTextureParameteri(name, GL_TEXTURE_SWIZZLE_B, f.swizzle[2]);
      gl.glTextureParameteri(name, GL_TEXTURE_SWIZZLE_A, f.swizzle[3]);
    }
    return name;
  }
  // Cube faces are the layers 0-5 of a cube texture; a volume's slices its layers.
  void UploadLayers(uint32_t image, uint32_t level, uint32_t firstLayer, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t layers,
                    const uint8_t* bytes, uint32_t pitch, uint32_t slicePitch)
  {
    Enter();
    FormatGL f = FormatOf(format);
    // Depth contents come from rendering and clears; an upload of them is ignored.
    if (f.depth)
      return;
    if (f.compressed)
    {
      // The size of one layer in whole 4x4 blocks: a 5x5 DXT1 layer is 2 * 2 blocks of 8 bytes, 32
      // in all. The row pitch is not used on this path, so the rows of blocks must lie tightly
      // together.
      uint32_t size = ((width + 3) / 4) * ((height + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
      for (uint32_t layer = 0; layer < layers; ++layer)
        gl.glCompressedTextureSubImage3D(image, GLint(level), 0, 0, GLint(firstLayer + layer), GLsizei(width), GLsizei(height), 1, f.internal,
                                         GLsizei(size), bytes + size_t(layer) * slicePitch);
      return;
    }
    // GL wants the row length in pixels, so a pitch of 1024 bytes at 4 bytes a pixel becomes 256.
    // The pitch must be a whole number of pixels.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / f.bytesPerPixel));
    for (uint32_t layer = 0; layer < layers; ++layer)
      gl.glTextureSubImage3D(image, GLint(level), 0, 0, GLint(firstLayer + layer), GLsizei(width), GLsizei(height), 1, f.format, f.type,
                             bytes + size_t(layer) * slicePitch);
    // The row length is context state shared by later uploads, so it is put back to 0, which means
    // the upload's own width.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  void UploadCubeFace(uint32_t image, uint32_t face, uint32_t level, D3DFORMAT format, uint32_t edge, const uint8_t* bytes, uint32_t pitch) override
  {
    // A face is one layer, so the slice pitch is multiplied by 0 and its value does not matter.
    UploadLayers(image, level, face, format, edge, edge, 1, bytes, pitch, 0);
  }
  void DownloadCubeFace(uint32_t image, uint32_t face, uint32_t level, D3DFORMAT format, uint32_t edge, uint8_t* bytes, uint32_t pitch) override
  {
    Enter();
    FormatGL f = FormatOf(format);
    // For these formats the caller's bytes are left as they were.
    if (f.depth || f.compressed)
      return;
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / f.bytesPerPixel));
    gl.glGetTextureSubImage(image, GLint(level), 0, 0, GLint(face), GLsizei(edge), GLsizei(edge), 1, f.format, f.type, GLsizei(pitch * edge), bytes);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  }
  void UploadVolume(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, const uint8_t* bytes,
                    uint32_t rowPitch, uint32_t slicePitch) override
  {
    UploadLayers(image, level, 0, format, width, height, depth, bytes, rowPitch, slicePitch);
  }
  // Does nothing for 0. Cached framebuffers that name the image go first, because GL may hand the
  // same name to a later texture and an old key would then match a framebuffer made for the
  // deleted one.
  void DestroyImage(uint32_t image) override
  {
    if (image == 0)
      return;
    Enter();
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
      if (it->first.Names(image))
      {
        gl.glDeleteFramebuffers(1, &it->second);
        it = m_Framebuffers.erase(it);
      }
      else
        ++it;
    }
    // The shortcut in BindTargets may point at a framebuffer just deleted; 0 forces a fresh
    // lookup.
    m_LastFramebuffer = 0;
    GLuint name = image;
    gl.glDeleteTextures(1, &name);
  }
  void UploadImage(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* bytes, uint32_t pitch) override
  {
    Enter();
    FormatGL f = FormatOf(format);
    if (f.depth)
      return;
    if (f.compressed)
    {
      // Partial blocks count as whole: a 6x6 DXT5 level has 2 * 2 blocks of 16 bytes, 64 in total.
      // The small levels of a mipmap chain still take one block.
      uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
      uint32_t size = blocks * (format == D3DFMT_DXT1 ? 8 : 16);
      gl.glCompressedTextureSubImage2D(image, GLint(level), 0, 0, GLsizei(width), GLsizei(height), f.internal, GLsizei(size), bytes);
      return;
    }
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / f.bytesPerPixel));
    gl.glTextureSubImage2D(image, GLint(level), 0, 0, GLsizei(width), GLsizei(height), f.format, f.type, bytes);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  void DownloadImage(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, uint8_t* bytes, uint32_t pitch) override
  {
    Enter();
    FormatGL f = FormatOf(format);
    // Depth images are not read back, and the caller's buffer stays untouched.
    if (f.depth)
      return;
    if (f.compressed)
    {
      // The buffer must hold this many bytes, with rows of blocks packed tightly; the pitch
      // applies to the uncompressed path alone.
      uint32_t size = ((width + 3) / 4) * ((height + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
      gl.glGetCompressedTextureImage(image, GLint(level), GLsizei(size), bytes);
      return;
    }
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / f.bytesPerPixel));
    // Swizzles apply to sampling only, so the stored channels come back as they are.
    gl.glGetTextureImage(image, GLint(level), f.format, f.type, GLsizei(pitch * height), bytes);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  }
  uint32_t CreateBuffer(uint32_t size) override
  {
    Enter();
    GLuint name = 0;
    gl.glCreateBuffers(1, &name);
    // Storage of the full size is made without contents. UploadBuffer fills parts of it, and
    // offset plus size has to stay within it.
    gl.glNamedBufferData(name, GLsizeiptr(size), nullptr, GL_DYNAMIC_DRAW);
    return name;
  }
  void DestroyBuffer(uint32_t buffer) override
  {
    if (buffer == 0)
      return;
    Enter();
    GLuint name = buffer;
    gl.glDeleteBuffers(1, &name);
  }
  void UploadBuffer(uint32_t buffer, uint32_t offset, uint32_t size, const uint8_t* bytes) override
  {
    // Returns before entering the context, so an empty upload costs no context switch.
    if (size == 0)
      return;
    Enter();
    gl.glNamedBufferSubData(buffer, GLintptr(offset), GLsizeiptr(size), bytes);
  }

  // Builds a GL clear from the flags and limits it with the scissor test. It changes write masks
  // and the scissor on the way, which ApplyRenderStates sets again for the next draw as that draw
  // needs them.
  void Clear(const D3D9GLDrawState& state, uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override
  {
    Enter();
    BindTargets(state);
    const uint32_t* rs = state.renderStates;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
      mask |= GL_COLOR_BUFFER_BIT;
      // Bits 0 to 3 allow red, green, blue and alpha: a value of 7 clears the colour and keeps the
      // alpha.
      uint32_t write = rs[D3DRS_COLORWRITEENABLE];
      gl.glColorMask(write & 1, write >> 1 & 1, write >> 2 & 1, write >> 3 & 1);
      // The colour is packed as alpha, red, green, blue from the top byte: 0x80FF0000 gives red
      // 1.0 and alpha 128/255, about 0.5.
      gl.glClearColor(float(color >> 16 & 0xFF) / 255.0f, float(color >> 8 & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    }
    if ((flags & D3DCLEAR_ZBUFFER) && state.depth != 0)
    {
      mask |= GL_DEPTH_BUFFER_BIT;
      // A GL clear obeys the depth write mask, which an earlier draw may have left off.
      gl.glDepthMask(GL_TRUE);
      gl.glClearDepth(z);
    }
    // A stencil request is dropped for a depth image without stencil bits; if nothing else was
    // asked for, the mask stays 0 and the clear ends below.
    if ((flags & D3DCLEAR_STENCIL) && state.depth != 0 && HasStencil(state.depthFormat))
    {
      mask |= GL_STENCIL_BUFFER_BIT;
      gl.glStencilMask(0xFF);
      gl.glClearStencil(GLint(stencil));
    }
    if (mask == 0)
      return;
    // Direct3D clears inside the viewport, and the scissor rectangle when it is on.
    D3DRECT area{int32_t(state.viewport.X), int32_t(state.viewport.Y), int32_t(state.viewport.X + state.viewport.Width),
                 int32_t(state.viewport.Y + state.viewport.Height)};
    if (rs[D3DRS_SCISSORTESTENABLE])
      area = Intersect(area, state.scissor);
    // GL's clear ignores the viewport but obeys the scissor, so the scissor is what holds it
    // inside the area.
    gl.glEnable(GL_SCISSOR_TEST);
    // No rectangles means the whole area. Given rectangles are cut to the area first, and those
    // lying outside become empty and are skipped.
    if (rectCount == 0)
      ClearRect(area, mask);
    for (uint32_t i = 0; i < rectCount; ++i)
      ClearRect(Intersect(area, rects[i]), mask);
    gl.glDisable(GL_SCISSOR_TEST);
  }

  // The program comes first, so a draw whose shaders cannot be built returns false with the reason
  // before targets or render states are touched.
  bool Draw(const D3D9GLDrawState& state, uint32_t primitive, uint32_t startVertex, uint32_t vertexCount, int32_t baseVertex,
            uint32_t startIndex, uint32_t indexCount, std::string& error) override
  {
    Enter();
    Program* program = ProgramFor(state, error);
    if (program == nullptr)
      return false;
    BindTargets(state);
    ApplyRenderStates(state);
    // Must come before LoadUniforms, because the uniform calls write to the program in use.
    gl.glUseProgram(program->program);
    LoadUniforms(state, *program);
    BindSamplers(state);
    BindAttributes(state, *program);
    // With an index buffer, startVertex and vertexCount describe the range of vertices that the
    // indices refer to, and indexCount says how much to draw. Without one, vertexCount is itself
    // the number of vertices drawn.
    if (state.indexBuffer != 0)
    {
      gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
      size_t indexSize = state.indices32 ? 4 : 2;
      // With an element buffer bound, GL takes this pointer as a byte offset: start index 6 gives
      // 12 with 16-bit indices and 24 with 32-bit ones. A vertexCount of 0 means the range is
      // unknown; it takes the other call, since the range's end would fall below its start.
      const void* first = reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize);
      const GLenum type = state.indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
      // With the range of indices known GL transforms only the vertices in it.
      if (vertexCount > 0)
        gl.glDrawRangeElementsBaseVertex(PrimitiveGL(primitive), startVertex, startVertex + vertexCount - 1, GLsizei(indexCount), type, first, baseVertex);
      else
        gl.glDrawElementsBaseVertex(PrimitiveGL(primitive), GLsizei(indexCount), type, first, baseVertex);
    }
    else
      gl.glDrawArrays(PrimitiveGL(primitive), GLint(startVertex), GLsizei(vertexCount));
    return true;
  }

  bool Present(uint32_t image, uint32_t width, uint32_t height, PlatformWindow& window, std::string& error) override
  {
    Enter();
    // A reference into the map, so a drawable created below is stored by the assignment. A null
    // slot marks a window that has not been presented to yet.
    GLDrawable*& drawable = m_WindowDrawables[&window];
    if (drawable == nullptr)
      drawable = m_System->CreateWindowDrawable(window);
    if (drawable == nullptr)
    {
      // The empty slot is removed, so the next Present tries to create the drawable again.
      m_WindowDrawables.erase(&window);
      error = "no drawable for the window: " + m_System->GetLastError();
      return false;
    }
    if (m_PresentFramebuffer == 0)
      gl.glCreateFramebuffers(1, &m_PresentFramebuffer);
    gl.glNamedFramebufferTexture(m_PresentFramebuffer, GL_COLOR_ATTACHMENT0, image, 0);
    // The same context moves to the window's surface, so the image is visible there without
    // sharing between contexts.
    if (!m_System->MakeCurrent(drawable, m_Context))
    {
      error = "the context cannot draw on the window: " + m_System->GetLastError();
      m_System->MakeCurrent(m_Drawable, m_Context);
      return false;
    }
    // The copy is stretched to the window's present size. Equal sizes use nearest sampling and
    // stay exact; other sizes use linear filtering.
    int windowWidth = 0, windowHeight = 0;
    drawable->GetSize(windowWidth, windowHeight);
    // The scissor and the colour mask left by the last draw would otherwise cut into the copy.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The image's first row is the top one; the window's framebuffer counts rows
    // from the bottom, so the copy turns it over.
    gl.glBlitNamedFramebuffer(m_PresentFramebuffer, 0, 0, 0, GLint(width), GLint(height), 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                              width == uint32_t(windowWidth) && height == uint32_t(windowHeight) ? GL_NEAREST : GL_LINEAR);
    // The result is kept while the hidden surface is made current again, so later work does not
    // depend on the window whether or not the swap succeeded.
    bool swapped = m_System->SwapBuffers(*drawable);
    if (!swapped)
      error = "the window's buffers did not swap: " + m_System->GetLastError();
    m_System->MakeCurrent(m_Drawable, m_Context);
    return swapped;
  }

  void Leave() override
  {
    // Gives the context up only if this thread is the one holding it. A GL context can be current
    // on one thread at a time, so another thread needs this before its own Enter can succeed.
    if (m_Thread != std::this_thread::get_id() || m_System->GetCurrentContext() != m_Context)
      return;
    m_System->MakeCurrent(nullptr, nullptr);
    m_Thread = std::thread::id();
  }
  size_t GetProgramCount() const override { return m_Programs.size(); }
  void ForgetShader(const void* shader) override
  {
    if (shader == nullptr)
      return;
    // These entries point into m_Programs, so they are dropped before anything there is erased.
    // The next draws fill the map again from the programs that remain.
    m_ProgramsByInputs.clear();
    char tag[32];
    snprintf(tag, sizeof(tag), "%p", shader);
    for (auto it = m_Programs.begin(); it != m_Programs.end();)
    {
      if (it->first.vertex == tag || it->first.pixel == tag)
      {
        Enter();
        if (it->second.program != 0)
          gl.glDeleteProgram(it->second.program);
        it = m_Programs.erase(it);
      }
      else
        ++it;
    }
  }

private:
  // Areas that do not overlap become empty at the larger start: 0-10 with 20-30 gives x1 = 20 and
  // an x2 of 10 raised to 20, a width of 0 rather than a negative one.
  static D3DRECT Intersect(const D3DRECT& a, const D3DRECT& b)
  {
    D3DRECT r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    if (r.x2 < r.x1)
      r.x2 = r.x1;
    if (r.y2 < r.y1)
      r.y2 = r.y1;
    return r;
  }
  void ClearRect(const D3DRECT& r, GLbitfield mask)
  {
    if (r.x2 <= r.x1 || r.y2 <= r.y1)
      return;
    gl.glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
    gl.glClear(mask);
  }

  // Finds or makes the framebuffer for the state's targets, then sets the viewport and depth
  // range. Clear and Draw both begin their GL work here, so the two agree on targets and on image
  // rows.
  void BindTargets(const D3D9GLDrawState& state)
  {
    FramebufferKey key;
    for (int i = 0; i < 4; ++i)
    {
      key.words[i * 3] = state.targets[i];
      key.words[i * 3 + 1] = state.targetLevels[i];
      // A target that is no cube face has a negative face number, which is kept in the key as a
      // large unsigned value.
      key.words[i * 3 + 2] = uint32_t(state.targetFaces[i]);
    }
    key.words[12] = state.depth;
    // Most draws keep the targets of the one before.
    GLuint framebuffer;
    // A last framebuffer of 0 means that there is none to reuse, as at the start and after an
    // image was destroyed. This test spares the map search when the targets repeat.
    if (m_LastFramebuffer != 0 && key == m_LastFramebufferKey)
      framebuffer = m_LastFramebuffer;
    else if (auto found = m_Framebuffers.find(key); found != m_Framebuffers.end())
      framebuffer = found->second;
    else
    {
      gl.glCreateFramebuffers(1, &framebuffer);
      GLenum buffers[4];
      int count = 0;
      for (int i = 0; i < 4; ++i)
      {
        if (state.targets[i] == 0)
          continue;
        if (state.targetFaces[i] >= 0)   // a cube map's faces are its layers 0-5
          gl.glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0 + i, state.targets[i], GLint(state.targetLevels[i]), state.targetFaces[i]);
        else
          gl.glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0 + i, state.targets[i], GLint(state.targetLevels[i]));
        buffers[count++] = GL_COLOR_ATTACHMENT0 + GLenum(i);
      }
      // The depth image is attached at level 0, which is why the key holds no level for it. A
      // packed depth-stencil format needs the combined attachment point, or the stencil test would
      // have no bits to work on.
      if (state.depth != 0)
        gl.glNamedFramebufferTexture(framebuffer, HasStencil(state.depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, state.depth, 0);
      gl.glNamedFramebufferDrawBuffers(framebuffer, count, buffers);
      m_Framebuffers[key] = framebuffer;
    }
    m_LastFramebufferKey = key;
    m_LastFramebuffer = framebuffer;
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Direct3D samples pixels at whole coordinates, GL at half ones: the viewport moves
    // half a pixel right and down. An edge through a pixel's centre is Direct3D's
    // when it is a top edge and not when a bottom one; Mesa's rule under the
    // upper-left origin decides the other way on rows, so rows move 1/64 pixel less,
    // leaving such edges just above the centre. Moved here rather than on the
    // position, geometry reaching the viewport's edge stays inside GL's clip volume
    // and skips the clipper.
    const D3DVIEWPORT9& v = state.viewport;
    // A viewport at 0, 0 therefore starts at x = 0.5 and y = 0.5 - 0.015625 = 0.484375.
    gl.glViewportIndexedf(0, float(v.X) + 0.5f, float(v.Y) + 0.5f - 1.0f / 64.0f, float(v.Width), float(v.Height));
    gl.glDepthRange(v.MinZ, v.MaxZ);
  }

  // Each feature is either switched on with its settings or switched off, so nothing leaks in from
  // the previous draw or from Clear.
  void ApplyRenderStates(const D3D9GLDrawState& state)
  {
    const uint32_t* rs = state.renderStates;
    // Without a depth image the test is off whatever the render state says, and the depth writes
    // go off with it.
    bool depth = state.depth != 0 && rs[D3DRS_ZENABLE] != 0;
    if (depth)
    {
      gl.glEnable(GL_DEPTH_TEST);
      gl.glDepthFunc(CompareGL(rs[D3DRS_ZFUNC]));
    }
    else
      gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(depth && rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    uint32_t write = rs[D3DRS_COLORWRITEENABLE];
    gl.glColorMask(write & 1, write >> 1 & 1, write >> 2 & 1, write >> 3 & 1);
    if (rs[D3DRS_ALPHABLENDENABLE])
    {
      gl.glEnable(GL_BLEND);
      // When separate alpha blending is off, alpha takes the colour's factors and operation.
      bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
      gl.glBlendFuncSeparate(BlendGL(rs[D3DRS_SRCBLEND]), BlendGL(rs[D3DRS_DESTBLEND]), BlendGL(separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND]),
                             BlendGL(separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND]));
      gl.glBlendEquationSeparate(BlendOpGL(rs[D3DRS_BLENDOP]), BlendOpGL(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
    }
    else
      gl.glDisable(GL_BLEND);
    // Direct3D's front faces wind clockwise on screen; with the upper-left origin GL
    // sees them as counter-clockwise ones turned over, so its back faces are
    // Direct3D's clockwise ones.
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_CW: gl.glEnable(GL_CULL_FACE); gl.glCullFace(GL_BACK); break;
    case D3DCULL_CCW: gl.glEnable(GL_CULL_FACE); gl.glCullFace(GL_FRONT); break;
    default: gl.glDisable(GL_CULL_FACE); break;
    }
    // Fill mode 1 draws points and 2 draws lines; other values fill.
    gl.glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == 1 ? GL_POINT : rs[D3DRS_FILLMODE] == 2 ? GL_LINE : GL_FILL);
    if (rs[D3DRS_SCISSORTESTENABLE])
    {
      gl.glEnable(GL_SCISSOR_TEST);
      const D3DRECT& s = state.scissor;
      // GL reports an error for a negative width or height, so a reversed rectangle becomes an
      // empty one.
      gl.glScissor(s.x1, s.y1, std::max(0, s.x2 - s.x1), std::max(0, s.y2 - s.y1));
    }
    else
      gl.glDisable(GL_SCISSOR_TEST);
    if (rs[D3DRS_STENCILENABLE] && state.depth != 0)
    {
      gl.glEnable(GL_STENCIL_TEST);
      GLint ref = GLint(rs[D3DRS_STENCILREF]);
      GLuint readMask = rs[D3DRS_STENCILMASK];
      gl.glStencilFuncSeparate(GL_FRONT, CompareGL(rs[D3DRS_STENCILFUNC]), ref, readMask);
      gl.glStencilOpSeparate(GL_FRONT, StencilOpGL(rs[D3DRS_STENCILFAIL]), StencilOpGL(rs[D3DRS_STENCILZFAIL]), StencilOpGL(rs[D3DRS_STENCILPASS]));
      bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
      gl.glStencilFuncSeparate(GL_BACK, CompareGL(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, readMask);
      gl.glStencilOpSeparate(GL_BACK, StencilOpGL(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                             StencilOpGL(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                             StencilOpGL(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
      gl.glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    else
      gl.glDisable(GL_STENCIL_TEST);
    float slope, bias;
    // Render states are 32-bit words and these two hold the bits of a float, so they are copied
    // rather than converted: 0x3F800000 is 1.0, not 1065353216.
    memcpy(&slope, &rs[D3DRS_SLOPESCALEDEPTHBIAS], 4);
    memcpy(&bias, &rs[D3DRS_DEPTHBIAS], 4);
    if (slope != 0.0f || bias != 0.0f)
    {
      gl.glEnable(GL_POLYGON_OFFSET_FILL);
      // Direct3D's bias is in depth units; 24-bit depth has 2^24 of them.
      gl.glPolygonOffset(slope, bias * 16777215.0f);
    }
    else
      gl.glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Units 0 to 15 belong to the pixel side and 16 to 19 to the vertex side, matching the sampler
  // uniforms set in MakeProgramFor.
  void BindSamplers(const D3D9GLDrawState& state)
  {
    const uint32_t compareSamplers = CompareSamplersOf(state);
    for (uint32_t unit = 0; unit < 20; ++unit)
    {
      uint32_t texture = state.textures[unit];
      // A unit that was empty and stays empty needs no call. One that just became empty is still
      // unbound, so an old texture does not linger there.
      if (texture == 0 && m_Bound[unit] == 0)
        continue;
      gl.glBindTextureUnit(unit, texture);
      m_Bound[unit] = texture;
      if (texture == 0)
        continue;
      const uint32_t* s = state.samplerStates[unit];
      GLuint sampler = m_Samplers[unit];
      gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressGL(s[D3DSAMP_ADDRESSU])));
      gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressGL(s[D3DSAMP_ADDRESSV])));
      gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressGL(s[D3DSAMP_ADDRESSW])));
      // Filter 2 is linear and 3 anisotropic; both use GL's linear filters, and the anisotropy is
      // set separately below.
      bool linearMin = s[D3DSAMP_MINFILTER] >= 2, linearMag = s[D3DSAMP_MAGFILTER] >= 2;
      uint32_t mip = s[D3DSAMP_MIPFILTER];
      // Mip filter 0 keeps to the base level, 1 takes the nearest level and 2 blends two. A linear
      // minifier with mip filter 1 gives GL_LINEAR_MIPMAP_NEAREST.
      GLenum minFilter = mip == 0 ? (linearMin ? GL_LINEAR : GL_NEAREST)
                         : mip == 1 ? (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                    : (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
      gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
      gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
      float lodBias;
      memcpy(&lodBias, &s[D3DSAMP_MIPMAPLODBIAS], 4);
      gl.glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, lodBias);
      // An anisotropy of 1 switches it off. A maximum of 0 is raised to 1 because GL rejects
      // smaller values.
      gl.glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, s[D3DSAMP_MINFILTER] == 3 ? float(std::max(1u, s[D3DSAMP_MAXANISOTROPY])) : 1.0f);
      const bool compare = (compareSamplers >> unit & 1) != 0;
      // With comparison on, sampling gives 1 where the coordinate's reference is at or below the
      // stored depth and 0 where it is above. The mode is written for each bound unit, since the
      // sampler objects keep what the last draw set.
      gl.glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
      gl.glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      gl.glBindSampler(unit, sampler);
    }
  }

  // Connects each vertex element to the attribute location that the program reads it from.
  // Elements that the program does not use, or whose type GL cannot take, are left out; locations
  // that end up unused get a constant value.
  void BindAttributes(const D3D9GLDrawState& state, const Program& program)
  {
    bool used[16] = {};
    for (size_t i = 0; i < state.elementCount; ++i)
    {
      const D3DVERTEXELEMENT9& e = state.elements[i];
      int location = -1;
      if (program.fixedVertex)
        location = FixedLocation(e.Usage, e.UsageIndex);
      else
        for (auto& [reg, usage] : program.attributes)
          if ((usage & 0xFFFF) == e.Usage && (usage >> 16) == e.UsageIndex)
            location = int(reg);
      GLint size;
      GLenum type;
      GLboolean normalized;
      if (location < 0 || location >= 16 || !AttributeGL(e.Type, size, type, normalized))
        continue;
      // The pointer call below records whichever buffer is bound here, so each element binds its
      // own stream first.
      gl.glBindBuffer(GL_ARRAY_BUFFER, state.streamBuffers[e.Stream]);
      gl.glVertexAttribPointer(GLuint(location), size, type, normalized, GLsizei(state.streamStrides[e.Stream]),
                               reinterpret_cast<const void*>(uintptr_t(state.streamOffsets[e.Stream]) + e.Offset));
      gl.glEnableVertexAttribArray(GLuint(location));
      used[location] = true;
    }
    // An array left on from an earlier draw would still read that draw's buffer, so the unused
    // ones are switched off. They then give 0, 0, 0, 1 to a shader that reads them.
    for (GLuint location = 0; location < 16; ++location)
    {
      if (used[location])
        continue;
      gl.glDisableVertexAttribArray(location);
      // Missing colours read as white in the fixed-function pipeline.
      bool white = program.fixedVertex && location == 2;
      gl.glVertexAttrib4f(location, white ? 1.0f : 0.0f, white ? 1.0f : 0.0f, white ? 1.0f : 0.0f, 1.0f);
    }
  }

  // Writes the draw's values into the current program. Uniforms belong to a program object, and a
  // program may have been used with other states since, so they are loaded again for each draw.
  void LoadUniforms(const D3D9GLDrawState& state, const Program& program)
  {
    const uint32_t* rs = state.renderStates;
    if (program.vc >= 0)
      LoadConstants(program.vc, state.vertexConstants, state.vertexConstantCount, program.vsConstants, program.vsDefined);
    if (program.pc >= 0)
      LoadConstants(program.pc, state.pixelConstants, state.pixelConstantCount, program.psConstants, program.psDefined);
    // Integer constants are 16 registers of four values, boolean ones 16 single values; a null
    // pointer leaves what the program had.
    if (program.vi >= 0 && state.vertexIntConstants != nullptr)
      gl.glUniform4iv(program.vi, 16, state.vertexIntConstants);
    if (program.vb >= 0 && state.vertexBoolConstants != nullptr)
      gl.glUniform1iv(program.vb, 16, state.vertexBoolConstants);
    if (program.pi >= 0 && state.pixelIntConstants != nullptr)
      gl.glUniform4iv(program.pi, 16, state.pixelIntConstants);
    if (program.pb >= 0 && state.pixelBoolConstants != nullptr)
      gl.glUniform1iv(program.pb, 16, state.pixelBoolConstants);
    // The first parameter tells the pixel side which fog to run: 0 none, 1 the factor from the
    // vertex side, 2 to 4 the table modes 1 to 3. Shader model 3 pixel shaders keep 0.
    if (program.fogParams >= 0)
    {
      float params[4] = {0, 0, 0, 0};
      if (rs[D3DRS_FOGENABLE] && !program.pixelSM3)
      {
        uint32_t table = rs[D3DRS_FOGTABLEMODE];
        // Without a table mode the vertex's fog value: a shader's oFog, or the
        // fixed-function vertex fog (none for pre-transformed vertices).
        const bool fixedFog = program.fixedVertex && rs[D3DRS_FOGVERTEXMODE] != 0;
        params[0] = table == 1 ? 2.0f : table == 2 ? 3.0f : table == 3 ? 4.0f : program.vertexFog || fixedFog ? 1.0f : 0.0f;
        // Table fog runs on the eye distance (w), but on depth (z in 0-1) where the
        // projection leaves w at 1 for every vertex (orthographic). Range fog is a
        // per-vertex choice and plays no part here.
        const float* projection = state.transforms != nullptr ? state.transforms + 32 : nullptr;
        // Entries 3, 7, 11 and 15 decide w; when they are 0, 0, 0 and 1, w stays 1 for every
        // vertex. The sign then selects depth instead: linear table fog is 4 with a perspective
        // projection and -4 with an orthographic one.
        if (table != 0 && (projection == nullptr || (projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f && projection[15] == 1.0f)))
          params[0] = -params[0];
        // Start, end and density are floats stored as words, so their bits are copied.
        memcpy(&params[1], &rs[D3DRS_FOGSTART], 4);
        memcpy(&params[2], &rs[D3DRS_FOGEND], 4);
        memcpy(&params[3], &rs[D3DRS_FOGDENSITY], 4);
      }
      gl.glUniform4fv(program.fogParams, 1, params);
      float color[4];
      Color(rs[D3DRS_FOGCOLOR], color);
      gl.glUniform4fv(program.fogColor, 1, color);
    }
    if (program.fixedFog >= 0)
    {
      // Vertex fog: mode (D3DFOG_EXP 1, EXP2 2, LINEAR 3), start, end, density, and
      // whether it runs on the range (distance from the eye) rather than camera-space depth.
      float fog[8] = {float(rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == 0 ? rs[D3DRS_FOGVERTEXMODE] : 0), 0, 0, 0,
                      rs[D3DRS_RANGEFOGENABLE] ? 1.0f : 0.0f, 0, 0, 0};
      memcpy(&fog[1], &rs[D3DRS_FOGSTART], 4);
      memcpy(&fog[2], &rs[D3DRS_FOGEND], 4);
      memcpy(&fog[3], &rs[D3DRS_FOGDENSITY], 4);
      gl.glUniform4fv(program.fixedFog, 2, fog);
    }
    if (program.alphaTest >= 0)
    {
      // The comparison number 1 to 8 goes over as a float, and 0 means that the test is off. The
      // reference stays on the 0-255 scale.
      float alpha[4] = {rs[D3DRS_ALPHATESTENABLE] ? float(rs[D3DRS_ALPHAFUNC]) : 0.0f, float(rs[D3DRS_ALPHAREF] & 0xFF), 0, 0};
      gl.glUniform4fv(program.alphaTest, 1, alpha);
    }
    if (program.bump >= 0 && state.stageStates != nullptr)
    {
      // Packs one vec4 per stage from state entries 7 to 10, so stage 2 fills floats 8 to 11.
      // Entries 22 and 23 go to the first two places of the second array. All of these are float
      // bits.
      float bump[32], luminance[32] = {};
      for (int stage = 0; stage < 8; ++stage)
      {
        for (int i = 0; i < 4; ++i)
          memcpy(&bump[stage * 4 + i], &state.stageStates[stage][7 + i], 4);
        memcpy(&luminance[stage * 4], &state.stageStates[stage][22], 4);
        memcpy(&luminance[stage * 4 + 1], &state.stageStates[stage][23], 4);
      }
      gl.glUniform4fv(program.bump, 8, bump);
      if (program.bumpl >= 0)
        gl.glUniform4fv(program.bumpl, 8, luminance);
    }
    // The transforms lie one after another, 16 floats each: world at 0, view at 16, projection at
    // 32 and eight texture matrices from 48. Direct3D's rows are read by GL as columns, which is
    // the transpose that matrix-times-column needs, so no transposing is asked for.
    if (program.fixedVertex && state.transforms != nullptr)
    {
      gl.glUniformMatrix4fv(program.world, 1, GL_FALSE, state.transforms);
      gl.glUniformMatrix4fv(program.view, 1, GL_FALSE, state.transforms + 16);
      gl.glUniformMatrix4fv(program.projection, 1, GL_FALSE, state.transforms + 32);
      if (program.textureMatrices >= 0)
        gl.glUniformMatrix4fv(program.textureMatrices, 8, GL_FALSE, state.transforms + 48);
      if (program.targetSize >= 0)
      {
        // The size is kept at 1 or more because the text for pre-transformed vertices divides by
        // it.
        float size[4] = {float(state.viewport.X), float(state.viewport.Y), float(std::max(1u, state.viewport.Width)), float(std::max(1u, state.viewport.Height))};
        gl.glUniform4fv(program.targetSize, 1, size);
      }
    }
    if (program.fixedVertex)
      LoadLighting(state, program);
    if (program.tfactor >= 0)
    {
      float factor[4];
      Color(rs[D3DRS_TEXTUREFACTOR], factor);
      gl.glUniform4fv(program.tfactor, 1, factor);
    }
  }
  static void Color(uint32_t argb, float* out)
  {
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
  }
  void LoadConstants(GLint location, const float* values, uint32_t count, uint32_t size, const std::vector<std::pair<uint32_t, std::array<float, 4>>>& defined)
  {
    // The order matters: registers start at 0, the application's values come next, and constants
    // defined inside the shader overwrite them last. The smaller of the two counts limits the
    // copy, at 16 bytes a register.
    m_Constants.assign(size_t(size) * 4, 0.0f);
    if (values != nullptr)
      memcpy(m_Constants.data(), values, size_t(std::min(count, size)) * 16);
    for (auto& [reg, value] : defined)
      if (reg < size)
        memcpy(&m_Constants[reg * 4], value.data(), 16);
    gl.glUniform4fv(location, GLsizei(size), m_Constants.data());
  }

  // Fixed-function stages: the vertex side transforms and passes colours and
  // coordinates; the pixel side runs the texture stage states.
  std::string FixedVertexText(const D3D9GLDrawState& state, std::string& key)
  {
    // Next to the text this builds a key for it. Whatever changes the text must also change the
    // key, or two different states would share one program.
    bool pretransformed = false;
    bool hasColor[2] = {}, hasTexcoord[8] = {};
    for (size_t i = 0; i < state.elementCount; ++i)
    {
      const D3DVERTEXELEMENT9& e = state.elements[i];
      if (e.Usage == 9)
        pretransformed = true;
      if (e.Usage == 10 && e.UsageIndex < 2)
        hasColor[e.UsageIndex] = true;
      if (e.Usage == 5 && e.UsageIndex < 8)
        hasTexcoord[e.UsageIndex] = true;
    }
    std::string text = "#version 130\nin vec4 dx_position;\nin vec4 dx_normal;\nin vec4 dx_color0;\nin vec4 dx_color1;\n";
    for (int i = 0; i < 8; ++i)
      text += "in vec4 dx_texcoord" + std::to_string(i) + ";\n";
    text += "out vec4 dx_c0, dx_c1, dx_fog;\n";
    for (int i = 0; i < 8; ++i)
      text += "out vec4 dx_t" + std::to_string(i) + ";\n";
    text += "uniform mat4 dx_world, dx_view, dx_projection;\nuniform mat4 dx_textureMatrix[8];\nuniform vec4 dx_viewport;\n"
            "uniform mat3 dx_normalMatrix;\nuniform vec4 dx_lights[56];\nuniform vec4 dx_material[5];\nuniform vec4 dx_ambient;\n"
            "uniform vec4 dx_vertexFog[2];\n"
            "void main() {\n";
    // Turns pixel positions into clip space: in a 640x480 viewport at 0, 0 the point 320, 120
    // gives x = 0 and y = 0.5. The fourth component is the reciprocal of w, so dividing the whole
    // vector by it restores w and keeps interpolation correct in perspective.
    if (pretransformed)
      text += "  vec4 p = vec4((dx_position.x - dx_viewport.x) / dx_viewport.z * 2.0 - 1.0, 1.0 - (dx_position.y - dx_viewport.y) / dx_viewport.w * 2.0,"
              " dx_position.z, 1.0) / dx_position.w;\n  gl_Position = p;\n";
    else
      text += "  gl_Position = dx_projection * (dx_view * (dx_world * vec4(dx_position.xyz, 1.0)));\n";
    // Pre-transformed vertices are not lit. Without lighting a missing diffuse colour is white and
    // a missing specular colour is 0.
    if (!pretransformed && state.renderStates[D3DRS_LIGHTING] && state.lights != nullptr && state.material != nullptr)
      text += FixedLightingText(state, hasColor, key);
    else
    {
      text += hasColor[0] ? "  dx_c0 = dx_color0;\n" : "  dx_c0 = vec4(1.0);\n";
      text += hasColor[1] ? "  dx_c1 = dx_color1;\n" : "  dx_c1 = vec4(0.0);\n";
    }
    // Without vertex fog the factor is 1: the program leaves out the eye distance and
    // both exponentials, which the rasteriser would otherwise run for every vertex.
    const bool vertexFog = !pretransformed && FixedVertexFogs(state.renderStates);
    text += vertexFog ? VertexFogText() : "  dx_fog = vec4(1.0);\n";
    key += vertexFog ? "F" : "-";
    for (int stage = 0; stage < 8; ++stage)
    {
      // The low 16 bits choose the coordinate set. A stage that names a set the vertices lack gets
      // 0, 0, 0, 1.
      uint32_t index = state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
      uint32_t flags = state.stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS];
      std::string source = index < 8 && hasTexcoord[index] ? "dx_texcoord" + std::to_string(index) : "vec4(0.0, 0.0, 0.0, 1.0)";
      std::string s = std::to_string(stage);
      if ((flags & 0xFF) != 0)
        text += "  dx_t" + s + " = dx_textureMatrix[" + s + "] * " + source + ";\n";
      else
        text += "  dx_t" + s + " = " + source + ";\n";
      // The set number and flags of each stage enter the key because they decide which line was
      // written above.
      key += std::to_string(index) + "/" + std::to_string(flags) + ",";
    }
    text += "}\n";
    key += pretransformed ? "T" : "W";
    key += hasColor[0] ? "C" : "-";
    key += hasColor[1] ? "S" : "-";
    for (bool has : hasTexcoord)
      key += has ? "1" : "0";
    return text;
  }

  static bool FixedVertexFogs(const uint32_t* rs)
  {
    // Table fog takes precedence, so vertex fog runs only when the table mode is 0.
    // FixedVertexText and ProgramInputs both ask this function, which keeps the generated text and
    // the lookup words in step.
    const uint32_t mode = rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == 0 ? rs[D3DRS_FOGVERTEXMODE] : 0;
    return mode >= 1 && mode <= 3;
  }

  // Direct3D's vertex fog: on camera-space depth, or with range fog on the distance
  // from the eye; the factor goes to the pixel side as dx_fog.
  static const char* VertexFogText()
  {
    // dx_fp holds start in y, end in z and density in w. With start 10 and end 110, a distance of
    // 60 gives (110 - 60) / 100 = 0.5. Equal start and end would divide by 0 and give 1 instead.
    return "  vec3 dx_eye = (dx_view * (dx_world * vec4(dx_position.xyz, 1.0))).xyz;\n"
           "  float dx_d = dx_vertexFog[1].x > 0.0 ? length(dx_eye) : dx_eye.z;\n"
           "  int dx_fogMode = int(dx_vertexFog[0].x);\n"
           "  vec4 dx_fp = dx_vertexFog[0];\n"
           "  float dx_f = dx_fogMode == 1 ? exp(-dx_fp.w * dx_d) : dx_fogMode == 2 ? exp(-(dx_fp.w * dx_d) * (dx_fp.w * dx_d))\n"
           "             : dx_fogMode == 3 && dx_fp.z != dx_fp.y ? (dx_fp.z - dx_d) / (dx_fp.z - dx_fp.y) : 1.0;\n"
           "  dx_fog = vec4(clamp(dx_f, 0.0, 1.0));\n";
  }

  // Direct3D's own lighting, in camera space: per enabled light its kind's term
  // (range cut, 1 / (a0 + a1 d + a2 d^2), the spot's falloff between the inner cone's
  // half angle and the outer one's), the colours from the material or, with
  // D3DRS_COLORVERTEX, from the vertex colours the sources name.
  std::string FixedLightingText(const D3D9GLDrawState& state, const bool hasColor[2], std::string& key)
  {
    const uint32_t* rs = state.renderStates;
    // Names the expression for one colour. With vertex colours off, or when the vertex lacks the
    // colour asked for, it is the material's entry: 0 diffuse, 1 ambient, 2 specular, 3 emissive,
    // in the order LoadLighting uploads them.
    auto source = [&](uint32_t renderState, int material) {
      uint32_t from = rs[D3DRS_COLORVERTEX] ? rs[renderState] : D3DMCS_MATERIAL;
      if (from == D3DMCS_COLOR1 && hasColor[0])
        return std::string("dx_color0");
      if (from == D3DMCS_COLOR2 && hasColor[1])
        return std::string("dx_color1");
      return "dx_material[" + std::to_string(material) + "]";
    };
    const std::string diffuse = source(D3DRS_DIFFUSEMATERIALSOURCE, 0), ambient = source(D3DRS_AMBIENTMATERIALSOURCE, 1),
                      specular = source(D3DRS_SPECULARMATERIALSOURCE, 2), emissive = source(D3DRS_EMISSIVEMATERIALSOURCE, 3);
    const bool withSpecular = rs[D3DRS_SPECULARENABLE] != 0;
    std::string text = "  vec3 dx_P = (dx_view * (dx_world * vec4(dx_position.xyz, 1.0))).xyz;\n";
    text += rs[D3DRS_NORMALIZENORMALS] ? "  vec3 dx_N = normalize(dx_normalMatrix * dx_normal.xyz);\n" : "  vec3 dx_N = dx_normalMatrix * dx_normal.xyz;\n";
    // Without a local viewer one fixed direction towards the eye is used, down the negative z
    // axis, since camera space looks along positive z.
    text += rs[D3DRS_LOCALVIEWER] ? "  vec3 dx_V = normalize(-dx_P);\n" : "  vec3 dx_V = vec3(0.0, 0.0, -1.0);\n";
    text += "  vec3 dx_amb = vec3(0.0), dx_diff = vec3(0.0), dx_spec = vec3(0.0);\n";
    key += "|L";
    for (uint32_t k = 0; k < kD3DMaxLights; ++k)
    {
      // A disabled light adds no code. The set of enabled lights and their types is therefore part
      // of the key, while their positions and colours stay uniforms and can change without a new
      // program.
      if (state.lightEnabled == nullptr || !state.lightEnabled[k])
        continue;
      const uint32_t type = state.lights[k].Type;
      key += std::to_string(k) + ":" + std::to_string(type) + ",";
      // Each light takes seven vec4 entries, so light 2 starts at dx_lights[14] and eight lights
      // fill the 56 declared. The bracket is left open for an offset to be added.
      const std::string at = "dx_lights[" + std::to_string(k * 7), end = "]";
      text += "  { vec3 L; float att = 1.0;\n";
      if (type == D3DLIGHT_DIRECTIONAL)
        text += "    L = -" + at + " + 1" + end + ".xyz;\n";
      else
      {
        // The distance is kept above 0 in the division so that a vertex at the light's own
        // position gives no undefined direction. Past the light's range the attenuation is 0.
        text += "    vec3 d = " + at + end + ".xyz - dx_P; float dist = length(d); L = d / max(dist, 1e-20);\n"
                "    vec4 a = " + at + " + 5" + end + ";\n"
                "    att = dist > " + at + " + 1" + end + ".w ? 0.0 : 1.0 / (a.x + a.y * dist + a.z * dist * dist);\n";
        // The cones are compared as cosines, where larger means nearer to the axis. Above the
        // inner cosine the light is full, at or below the outer one it is 0, and between them it
        // follows the falloff power.
        if (type == D3DLIGHT_SPOT)
          text += "    float rho = dot(" + at + " + 1" + end + ".xyz, -L); vec4 c = " + at + " + 6" + end + ";\n"
                  "    att *= rho > c.x ? 1.0 : rho <= c.y ? 0.0 : pow((rho - c.y) / (c.x - c.y), a.w);\n";
      }
      // The ambient part is added even where the surface faces away; diffuse and specular need a
      // positive angle term.
      text += "    float nl = dot(dx_N, L);\n    dx_amb += " + at + " + 4" + end + ".rgb * att;\n"
              "    if (nl > 0.0) {\n      dx_diff += " + at + " + 2" + end + ".rgb * nl * att;\n";
      if (withSpecular)
        text += "      dx_spec += " + at + " + 3" + end + ".rgb * pow(max(dot(dx_N, normalize(L + dx_V)), 0.0), dx_material[4].x) * att;\n";
      text += "    }\n  }\n";
    }
    text += "  dx_c0 = clamp(vec4(" + emissive + ".rgb + " + ambient + ".rgb * (dx_ambient.rgb + dx_amb) + " + diffuse + ".rgb * dx_diff, " + diffuse +
            ".a), 0.0, 1.0);\n";
    text += withSpecular ? "  dx_c1 = clamp(vec4(" + specular + ".rgb * dx_spec, " + specular + ".a), 0.0, 1.0);\n" : "  dx_c1 = vec4(0.0);\n";
    key += rs[D3DRS_NORMALIZENORMALS] ? "n" : "-";
    key += rs[D3DRS_LOCALVIEWER] ? "l" : "-";
    key += withSpecular ? "s" : "-";
    // The names of the chosen sources go into the key, as the text above contains them.
    key += diffuse + ambient + specular + emissive;
    return text;
  }

  // The lights moved into camera space by the view matrix, the material, the
  // ambient colour and the normal matrix (inverse transpose of world x view).
  void LoadLighting(const D3D9GLDrawState& state, const Program& program)
  {
    // A program generated without lighting has no dx_material, so its location is -1 and there is
    // nothing to load.
    if (program.material < 0 || state.lights == nullptr || state.material == nullptr || state.transforms == nullptr)
      return;
    const float* world = state.transforms;
    const float* view = state.transforms + 16;
    float wv[16];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
      {
        // Row vectors multiply from the left, so world comes before view; the reverse order would
        // give another matrix.
        float sum = 0;
        for (int k = 0; k < 4; ++k)
          sum += world[i * 4 + k] * view[k * 4 + j];
        wv[i * 4 + j] = sum;
      }
    // Rows of the 3x3 part (row vectors times the matrix), inverted.
    const float a = wv[0], b = wv[1], c = wv[2], d = wv[4], e = wv[5], f = wv[6], g = wv[8], h = wv[9], i = wv[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A singular matrix, such as one that scales an axis to 0, gives zero normals instead of
    // infinities.
    const float s = det != 0.0f ? 1.0f / det : 0.0f;
    // The cofactors over the determinant. The inverse keeps normals upright under uneven scaling:
    // a world matrix that doubles x halves a normal's x.
    const float inverse[9] = {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s, (f * g - d * i) * s, (a * i - c * g) * s,
                              (c * d - a * f) * s, (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s};
    // n' = n x inverse^T: GL's matrix times the column n is the inverse read row by row.
    gl.glUniformMatrix3fv(program.normalMatrix, 1, GL_TRUE, inverse);
    // Seven vec4 per light, in the order that FixedLightingText reads: position and type,
    // direction and range, diffuse, specular, ambient, attenuation with falloff, and the cone
    // cosines.
    float lights[56 * 4] = {};
    for (uint32_t k = 0; k < kD3DMaxLights; ++k)
    {
      const D3DLIGHT9& l = state.lights[k];
      float* out = &lights[k * 28];
      const float p[3] = {l.Position.x, l.Position.y, l.Position.z}, dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
      float length = 0;
      for (int j = 0; j < 3; ++j)
      {
        // A position takes the view's translation from entries 12 to 14; a direction is only
        // rotated, so it leaves them out.
        out[j] = p[0] * view[j] + p[1] * view[4 + j] + p[2] * view[8 + j] + view[12 + j];
        out[4 + j] = dir[0] * view[j] + dir[1] * view[4 + j] + dir[2] * view[8 + j];
        length += out[4 + j] * out[4 + j];
      }
      // The direction is brought to length 1 because the spot test compares a dot product with
      // cosines. A zero direction stays zero.
      length = length > 0 ? 1.0f / std::sqrt(length) : 0.0f;
      for (int j = 0; j < 3; ++j)
        out[4 + j] *= length;
      out[3] = float(l.Type);
      out[7] = l.Range;
      const D3DCOLORVALUE* colours[3] = {&l.Diffuse, &l.Specular, &l.Ambient};
      for (int j = 0; j < 3; ++j)
      {
        out[8 + j * 4] = colours[j]->r;
        out[9 + j * 4] = colours[j]->g;
        out[10 + j * 4] = colours[j]->b;
        out[11 + j * 4] = colours[j]->a;
      }
      out[20] = l.Attenuation0;
      out[21] = l.Attenuation1;
      out[22] = l.Attenuation2;
      out[23] = l.Falloff;
      // Theta and Phi are whole cone angles, so half of each is measured from the axis: 60 degrees
      // gives the cosine of 30, about 0.866.
      out[24] = std::cos(l.Theta * 0.5f);
      out[25] = std::cos(l.Phi * 0.5f);
    }
    if (program.lights >= 0)
      gl.glUniform4fv(program.lights, 56, lights);
    const D3DMATERIAL9& m = *state.material;
    // Five vec4 entries in the order that the lighting text indexes, with the specular power in
    // the first place of the last one.
    const float material[20] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a, m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a,
                                m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a, m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a,
                                m.Power, 0, 0, 0};
    gl.glUniform4fv(program.material, 5, material);
    float ambient[4];
    Color(state.renderStates[D3DRS_AMBIENT], ambient);
    gl.glUniform4fv(program.ambient, 1, ambient);
  }

  std::string FixedPixelText(const D3D9GLDrawState& state, std::string& key)
  {
    // Writes the texture stages out as straight GLSL: cur carries the result from stage to stage,
    // tmp is the second register, and tex is the stage's sample. The key grows along with the
    // text.
    std::string text = "#version 130\nin vec4 dx_c0, dx_c1, dx_fog;\n";
    // Each stage's sampler takes the kind of texture bound to it.
    for (int i = 0; i < 8; ++i)
      text += "in vec4 dx_t" + std::to_string(i) + ";\nuniform " + SamplerTypeOf(state.textureKinds[i]) + " s" + std::to_string(i) + ";\n";
    text += "uniform vec4 dx_tfactor;\nuniform vec4 dx_fogColor;\nuniform vec4 dx_fogParams;\nuniform vec4 dx_alphaTest;\n"
            "void main() {\n  vec4 cur = dx_c0, tmp = vec4(0.0), tex;\n";
    for (int stage = 0; stage < 8; ++stage)
    {
      const uint32_t* ss = state.stageStates[stage];
      uint32_t colorOp = ss[D3DTSS_COLOROP];
      // Operation 1 disables a stage and ends the chain. Later stages enter neither the text nor
      // the key.
      if (colorOp == 1)
        break;
      std::string s = std::to_string(stage);
      std::string texture = "tex";
      // A stage without a texture reads its texture argument as white.
      bool textured = state.textures[stage] != 0;
      const uint8_t kind = state.textureKinds[stage];
      // Cube and volume textures need three coordinates and 2D ones two. The key letter records
      // the choice.
      text += textured ? "  tex = texture(s" + s + ", dx_t" + s + (kind == kD3D9GLTextureCube || kind == kD3D9GLTextureVolume ? ".xyz);\n" : ".xy);\n")
                       : "  tex = vec4(1.0);\n";
      key += !textured ? "-" : kind == kD3D9GLTextureCube ? "C" : kind == kD3D9GLTextureVolume ? "V" : "T";
      std::string c1 = StageArgument(ss[D3DTSS_COLORARG1], stage, texture), c2 = StageArgument(ss[D3DTSS_COLORARG2], stage, texture),
                  c0 = StageArgument(ss[D3DTSS_COLORARG0], stage, texture);
      std::string a1 = StageArgument(ss[D3DTSS_ALPHAARG1], stage, texture), a2 = StageArgument(ss[D3DTSS_ALPHAARG2], stage, texture),
                  a0 = StageArgument(ss[D3DTSS_ALPHAARG0], stage, texture);
      uint32_t alphaOp = ss[D3DTSS_ALPHAOP];
      // Colour and alpha are both worked out before the result is stored, so the alpha operation
      // still sees the previous stage's cur. The braces let the next stage use the same names
      // again.
      text += "  { vec3 rgb = clamp((" + StageOperation(colorOp, c1, c2, c0) + ").rgb, 0.0, 1.0);\n";
      // A disabled alpha operation passes the current alpha on.
      text += alphaOp == 1 ? "    float a = cur.a;\n" : "    float a = clamp((" + StageOperation(alphaOp, a1, a2, a0) + ").a, 0.0, 1.0);\n";
      // Result argument: temporary when asked for, else current.
      text += (ss[28] & 0xF) == 5 ? "    tmp = vec4(rgb, a); }\n" : "    cur = vec4(rgb, a); }\n";
      for (uint32_t value : {colorOp, ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2], ss[D3DTSS_COLORARG0], alphaOp, ss[D3DTSS_ALPHAARG1],
                             ss[D3DTSS_ALPHAARG2], ss[D3DTSS_ALPHAARG0], ss[28]})
        key += std::to_string(value) + ",";
      key += ";";
    }
    text += "  vec4 dx_out = cur;\n";
    // Direct3D adds the specular colour after the stages.
    if (state.renderStates[D3DRS_SPECULARENABLE])
      text += "  dx_out.rgb = clamp(dx_out.rgb + dx_c1.rgb, 0.0, 1.0);\n";
    key += state.renderStates[D3DRS_SPECULARENABLE] ? "+s" : "";
    // The fog and alpha test steps are not added to the key text, because ProgramKey keeps them in
    // a field of its own.
    text += D3D9GLSLFogAndAlphaTest(PixelTailOf(state.renderStates));
    text += "  gl_FragData[0] = dx_out;\n}\n";
    return text;
  }

  // Returns 0 with the GL log in error when the text does not compile, and deletes the shader
  // object. On success the caller has to delete it.
  GLuint Compile(GLenum kind, const std::string& text, std::string& error)
  {
    GLuint shader = gl.glCreateShader(kind);
    const char* source = text.c_str();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
      char log[2048] = {};
      gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
      error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "pixel") + " shader does not compile: " + log;
      gl.glDeleteShader(shader);
      return 0;
    }
    return shader;
  }

  // Everything the program of a draw depends on, as words: the shader objects, and
  // for the fixed-function sides the states their generated text reads. Looked up
  // before any text is made, so a draw with a known program builds no strings.
  void ProgramInputs(const D3D9GLDrawState& state, std::vector<uint32_t>& inputs)
  {
    // A state that the generated text reads must have its word here. If one were missing, a draw
    // could be given the program made for another state.
    inputs.clear();
    // Without tokens a side counts as fixed-function and its identity is 0, whatever shader object
    // is set.
    const uintptr_t shaders[2] = {uintptr_t(state.vertexTokens != nullptr ? state.vertexShader : nullptr),
                                  uintptr_t(state.pixelTokens != nullptr ? state.pixelShader : nullptr)};
    for (uintptr_t shader : shaders)
    {
      inputs.push_back(uint32_t(shader));
      // Widened to 64 bits first, since shifting a 32-bit pointer value by 32 would be undefined.
      inputs.push_back(uint32_t(uint64_t(shader) >> 32));
    }
    const uint32_t* rs = state.renderStates;
    if (state.vertexTokens == nullptr)
    {
      for (size_t i = 0; i < state.elementCount; ++i)
        inputs.push_back(uint32_t(state.elements[i].Usage) | uint32_t(state.elements[i].UsageIndex) << 8 | 1u << 16);
      for (int stage = 0; stage < 8; ++stage)
      {
        inputs.push_back(state.stageStates[stage][D3DTSS_TEXCOORDINDEX]);
        inputs.push_back(state.stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS]);
      }
      const bool lit = rs[D3DRS_LIGHTING] != 0 && state.lights != nullptr && state.material != nullptr;
      // Bit 0 says lit and bit 1 says vertex fog, so a lit draw with fog gives 3. The lighting
      // states follow only when lit, and unlit draws that differ in them share a program.
      inputs.push_back((lit ? 1u : 0u) | (FixedVertexFogs(rs) ? 2u : 0u));
      if (lit)
      {
        for (uint32_t r : {D3DRS_NORMALIZENORMALS, D3DRS_LOCALVIEWER, D3DRS_SPECULARENABLE, D3DRS_COLORVERTEX, D3DRS_DIFFUSEMATERIALSOURCE,
                           D3DRS_AMBIENTMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE})
          inputs.push_back(rs[r]);
        for (uint32_t k = 0; k < kD3DMaxLights; ++k)
          inputs.push_back(state.lightEnabled != nullptr && state.lightEnabled[k] ? state.lights[k].Type : 0u);
      }
    }
    if (state.pixelTokens == nullptr)
    {
      // Covers what FixedPixelText reads from the stages: operations, arguments, the result
      // register, whether a texture is bound and of which kind.
      for (int stage = 0; stage < 8; ++stage)
      {
        const uint32_t* ss = state.stageStates[stage];
        for (uint32_t value : {ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2], ss[D3DTSS_COLORARG0], ss[D3DTSS_ALPHAOP],
                               ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2], ss[D3DTSS_ALPHAARG0], ss[28], state.textures[stage] != 0 ? 1u : 0u,
                               uint32_t(state.textureKinds[stage])})
          inputs.push_back(value);
      }
      inputs.push_back(rs[D3DRS_SPECULARENABLE]);
    }
    else if ((state.pixelTokens[0] >> 8 & 0xFF) < 2)
      for (int unit = 0; unit < 16; ++unit)
        inputs.push_back(state.textures[unit] != 0 ? uint32_t(state.textureKinds[unit]) : 0u);
    // Added for each draw, as fog, the alpha test and shadow comparison can change the pixel
    // side's text even while the shader stays the same.
    inputs.push_back(PixelTailOf(rs));
    inputs.push_back(CompareSamplersOf(state));
  }

  // The steps after the pixel stage a draw's program carries (see kD3D9GLSLPixelTail).
  static unsigned PixelTailOf(const uint32_t* rs)
  {
    return (rs[D3DRS_FOGENABLE] ? kD3D9GLSLFog : 0u) | (rs[D3DRS_ALPHATESTENABLE] ? kD3D9GLSLAlphaTest : 0u);
  }

  Program* ProgramFor(const D3D9GLDrawState& state, std::string& error)
  {
    // The first of two lookups. It goes by plain state words and needs no text; when it misses,
    // MakeProgramFor searches by text keys and builds a program if that misses as well.
    ProgramInputs(state, m_Inputs);
    auto known = m_ProgramsByInputs.find(m_Inputs);
    // A stored program of 0 failed to compile or link earlier, so the draw fails at once instead
    // of compiling again.
    if (known != m_ProgramsByInputs.end())
      return known->second->program != 0 ? known->second : (error = "the program did not link before", nullptr);
    // A shader without a GLSL form leaves no key behind, and is tried again next time.
    m_LastKey = {};
    Program* program = MakeProgramFor(state, error);
    // A failed compile or link is stored under the key too, so it is remembered here along with
    // the good ones. Pointers to entries stay valid because std::map does not move its nodes as it
    // grows.
    auto stored = m_Programs.find(m_LastKey);
    if (stored != m_Programs.end())
      m_ProgramsByInputs[m_Inputs] = &stored->second;
    return program;
  }

  // The second lookup and the builder. Different state words can lead to one key, for instance
  // when they differ only in stages after a disabled one, and then share the program. A null
  // result comes with the reason in error.
  Program* MakeProgramFor(const D3D9GLDrawState& state, std::string& error)
  {
    char vsTag[32], psTag[32];
    snprintf(vsTag, sizeof(vsTag), "%p", state.vertexShader);
    snprintf(psTag, sizeof(psTag), "%p", state.pixelShader);
    std::string vsKey = state.vertexTokens != nullptr ? std::string(vsTag) : std::string();
    const uint32_t compareSamplers = CompareSamplersOf(state);
    // The mask of comparing samplers belongs to the key because the translation depends on it: one
    // shader drawn with a shadow map and with a colour texture needs two programs.
    std::string psKey = state.pixelTokens != nullptr ? std::string(psTag) + ":" + std::to_string(compareSamplers) : std::string();
    // A ps_1_x shader declares no samplers: it samples each texture as the kind bound.
    const bool ps1 = state.pixelTokens != nullptr && (state.pixelTokens[0] >> 8 & 0xFF) < 2;
    // One character per unit, with '0' where no texture is bound.
    if (ps1)
      for (uint32_t unit = 0; unit < 16; ++unit)
        psKey += char('0' + (state.textures[unit] != 0 ? state.textureKinds[unit] : 0));
    std::string vsText, psText;
    D3D9GLSLStage vs, ps;
    if (state.vertexTokens == nullptr)
    {
      std::string key = "ff:";
      vsText = FixedVertexText(state, key);
      vsKey = key;
    }
    if (state.pixelTokens == nullptr)
    {
      std::string key = "ff:";
      psText = FixedPixelText(state, key);
      psKey = key;
    }
    const unsigned tail = PixelTailOf(state.renderStates);
    m_LastKey = {vsKey, psKey, tail};
    auto found = m_Programs.find(m_LastKey);
    if (found != m_Programs.end())
      return found->second.program != 0 ? &found->second : (error = "the program did not link before", nullptr);

    Program program;
    // The names that pass between two generated sides. A translated shader replaces the set on its
    // own side with the names it really writes or reads.
    std::set<std::string> vsOut = {"dx_c0", "dx_c1", "dx_fog", "dx_t0", "dx_t1", "dx_t2", "dx_t3", "dx_t4", "dx_t5", "dx_t6", "dx_t7"};
    std::set<std::string> psIn = vsOut;
    if (state.vertexTokens != nullptr)
    {
      // Both shaders are translated before either source is written, since each source needs to
      // know the other side's varyings. A failure here stores nothing under the key.
      if (!TranslateD3D9Shader(state.vertexTokens, vs, error))
        return nullptr;
      vsOut = vs.varyingsOut;
      program.attributes = vs.attributes;
      program.vsDefined = vs.defined;
      program.vsConstants = vs.constantCount;
      program.vertexFog = vs.writesFog;
    }
    else
      program.fixedVertex = true;
    if (state.pixelTokens != nullptr)
    {
      if (!TranslateD3D9Shader(state.pixelTokens, ps, error, compareSamplers, ps1 ? state.textureKinds : nullptr))
        return nullptr;
      psIn = ps.varyingsIn;
      program.psDefined = ps.defined;
      program.psConstants = ps.constantCount;
      program.pixelSM3 = ps.major >= 3;
    }
    if (state.vertexTokens != nullptr)
      vsText = D3D9GLSLSource(vs, psIn);
    if (state.pixelTokens != nullptr)
      psText = D3D9GLSLSource(ps, vsOut, tail);
    else if (state.vertexTokens != nullptr)
    {
      // The fixed-function pixel side reads the generic set; declare any the shader lacks.
      std::set<std::string> all = vsOut;
      all.insert(psIn.begin(), psIn.end());
      vsText = D3D9GLSLSource(vs, all);
    }
    GLuint vertex = Compile(GL_VERTEX_SHADER, vsText, error);
    GLuint pixel = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, psText, error) : 0;
    if (vertex == 0 || pixel == 0)
    {
      if (vertex != 0)
        gl.glDeleteShader(vertex);
      // An empty entry stands for the failure, so the same pair is not compiled on each draw.
      m_Programs[m_LastKey] = Program();
      return nullptr;
    }
    GLuint linked = gl.glCreateProgram();
    gl.glAttachShader(linked, vertex);
    gl.glAttachShader(linked, pixel);
    // Attribute locations take effect at linking, so they are bound before it. The fixed-function
    // numbers repeat those in FixedLocation.
    if (program.fixedVertex)
    {
      gl.glBindAttribLocation(linked, 0, "dx_position");
      gl.glBindAttribLocation(linked, 1, "dx_normal");
      gl.glBindAttribLocation(linked, 2, "dx_color0");
      gl.glBindAttribLocation(linked, 3, "dx_color1");
      for (int i = 0; i < 8; ++i)
        gl.glBindAttribLocation(linked, GLuint(4 + i), ("dx_texcoord" + std::to_string(i)).c_str());
    }
    else
      for (auto& [reg, usage] : program.attributes)
        gl.glBindAttribLocation(linked, reg, ("v" + std::to_string(reg)).c_str());
    gl.glLinkProgram(linked);
    // Attached shaders are only marked for deletion and go away together with the program.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(pixel);
    GLint ok = 0;
    gl.glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok)
    {
      char log[2048] = {};
      gl.glGetProgramInfoLog(linked, sizeof(log), nullptr, log);
      error = std::string("the program does not link: ") + log;
      gl.glDeleteProgram(linked);
      m_Programs[m_LastKey] = Program();
      return nullptr;
    }
    program.program = linked;
    // The sampler uniforms below are written to the program in use. Uniforms that the linker
    // removed give -1 and are skipped later on.
    gl.glUseProgram(linked);
    program.vc = gl.glGetUniformLocation(linked, "vc");
    program.pc = gl.glGetUniformLocation(linked, "pc");
    program.fogColor = gl.glGetUniformLocation(linked, "dx_fogColor");
    program.fogParams = gl.glGetUniformLocation(linked, "dx_fogParams");
    program.alphaTest = gl.glGetUniformLocation(linked, "dx_alphaTest");
    program.bump = gl.glGetUniformLocation(linked, "dx_bump");
    program.bumpl = gl.glGetUniformLocation(linked, "dx_bumpl");
    program.world = gl.glGetUniformLocation(linked, "dx_world");
    program.view = gl.glGetUniformLocation(linked, "dx_view");
    program.projection = gl.glGetUniformLocation(linked, "dx_projection");
    program.textureMatrices = gl.glGetUniformLocation(linked, "dx_textureMatrix");
    program.tfactor = gl.glGetUniformLocation(linked, "dx_tfactor");
    program.targetSize = gl.glGetUniformLocation(linked, "dx_viewport");
    program.vi = gl.glGetUniformLocation(linked, "dx_vi");
    program.vb = gl.glGetUniformLocation(linked, "dx_vb");
    program.pi = gl.glGetUniformLocation(linked, "dx_pi");
    program.fixedFog = gl.glGetUniformLocation(linked, "dx_vertexFog");
    program.pb = gl.glGetUniformLocation(linked, "dx_pb");
    program.lights = gl.glGetUniformLocation(linked, "dx_lights");
    program.material = gl.glGetUniformLocation(linked, "dx_material");
    program.ambient = gl.glGetUniformLocation(linked, "dx_ambient");
    program.normalMatrix = gl.glGetUniformLocation(linked, "dx_normalMatrix");
    for (int unit = 0; unit < 16; ++unit)
    {
      GLint location = gl.glGetUniformLocation(linked, ("s" + std::to_string(unit)).c_str());
      if (location >= 0)
        gl.glUniform1i(location, unit);
    }
    // The vertex side's samplers follow the pixel side's sixteen, so vs0 reads unit 16, the same
    // split BindSamplers uses.
    for (int unit = 0; unit < 4; ++unit)
    {
      GLint location = gl.glGetUniformLocation(linked, ("vs" + std::to_string(unit)).c_str());
      if (location >= 0)
        gl.glUniform1i(location, 16 + unit);
    }
    auto& stored = m_Programs[m_LastKey];
    stored = program;
    return &stored;
  }

  GLFunctions gl;
  // Set only when the caller passed no system; m_System then points at it. Otherwise m_System is
  // the caller's and must outlive the executor.
  std::unique_ptr<GLContextSystem> m_OwnSystem;
  GLContextSystem* m_System = nullptr;
  GLDrawable* m_Drawable = nullptr;
  GLNativeContext m_Context = nullptr;
  // The thread that last made the context current, or a default id when none holds it.
  std::thread::id m_Thread;
  GLuint m_VertexArray = 0;
  GLuint m_Samplers[20] = {};
  // The texture name last bound to each unit, read by BindSamplers to skip units that stay empty.
  uint32_t m_Bound[20] = {};
  std::map<FramebufferKey, GLuint> m_Framebuffers;
  FramebufferKey m_LastFramebufferKey;
  GLuint m_LastFramebuffer = 0;
  // The text-level key: a side is named by its shader's address or by the key string of its
  // generated text. The tail flags are a separate field because the same pixel side exists with
  // and without fog and the alpha test.
  struct ProgramKey
  {
    std::string vertex, pixel;
    unsigned pixelTail = 0;
    bool operator<(const ProgramKey& other) const
    {
      return std::tie(vertex, pixel, pixelTail) < std::tie(other.vertex, other.pixel, other.pixelTail);
    }
  };
  std::map<ProgramKey, Program> m_Programs;
  // A shortcut whose pointers lead into m_Programs, so it must be cleared before entries there are
  // erased.
  std::map<std::vector<uint32_t>, Program*> m_ProgramsByInputs;
  // Present's window drawables, made on first use, and its read framebuffer.
  std::map<PlatformWindow*, GLDrawable*> m_WindowDrawables;
  GLuint m_PresentFramebuffer = 0;
  // Kept between draws so that building the words, like filling m_Constants, reuses the memory
  // already allocated.
  std::vector<uint32_t> m_Inputs;
  ProgramKey m_LastKey;
  std::vector<float> m_Constants;
};
}

// The caller owns the result. A null result means that Start failed, and error then holds the
// reason.
std::unique_ptr<D3D9GLExecutor> D3D9GLExecutor::Create(GLContextSystem* system, std::string& error)
{
  auto executor = std::make_unique<Executor>();
  if (!executor->Start(system, error))
    return nullptr;
  return executor;
}
