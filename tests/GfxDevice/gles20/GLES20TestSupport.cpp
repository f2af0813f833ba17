#include "GfxDevice/gles20/GLES20TestSupport.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstring>
#include <vector>

namespace
{
struct ESFunctions
{
  PFNGLCREATESHADERPROC createShader;
  PFNGLSHADERSOURCEPROC shaderSource;
  PFNGLCOMPILESHADERPROC compileShader;
  PFNGLGETSHADERIVPROC getShaderiv;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
  PFNGLDELETESHADERPROC deleteShader;
  PFNGLCREATEPROGRAMPROC createProgram;
  PFNGLATTACHSHADERPROC attachShader;
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation;
  PFNGLLINKPROGRAMPROC linkProgram;
  PFNGLGETPROGRAMIVPROC getProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
  PFNGLDELETEPROGRAMPROC deleteProgram;
};
ESFunctions gES;

template <typename T>
void Look(T& slot, const char* name) { slot = reinterpret_cast<T>(eglGetProcAddress(name)); }
} // namespace

TestGLES20Context::TestGLES20Context()
{
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
  {
    m_Error = "no surfaceless EGL display";
    return;
  }
  m_Display = display;
  if (!eglBindAPI(EGL_OPENGL_ES_API))
  {
    m_Error = "no OpenGL ES API";
    return;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
  {
    m_Error = "no ES 2.0 config";
    return;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
  {
    m_Error = "no ES 2.0 context";
    return;
  }
  m_Context = context;
  Look(gES.createShader, "glCreateShader");
  Look(gES.shaderSource, "glShaderSource");
  Look(gES.compileShader, "glCompileShader");
  Look(gES.getShaderiv, "glGetShaderiv");
  Look(gES.getShaderInfoLog, "glGetShaderInfoLog");
  Look(gES.deleteShader, "glDeleteShader");
  Look(gES.createProgram, "glCreateProgram");
  Look(gES.attachShader, "glAttachShader");
  Look(gES.bindAttribLocation, "glBindAttribLocation");
  Look(gES.linkProgram, "glLinkProgram");
  Look(gES.getProgramiv, "glGetProgramiv");
  Look(gES.getProgramInfoLog, "glGetProgramInfoLog");
  Look(gES.deleteProgram, "glDeleteProgram");
}

TestGLES20Context::~TestGLES20Context()
{
  if (m_Context != nullptr)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
  }
}

bool TestGLES20Context::Compile(unsigned type, const std::string& source, std::string* log, unsigned* shaderOut)
{
  GLuint shader = gES.createShader(type);
  const char* text = source.c_str();
  gES.shaderSource(shader, 1, &text, nullptr);
  gES.compileShader(shader);
  GLint ok = 0;
  gES.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
  {
    std::vector<char> buffer(4096);
    gES.getShaderInfoLog(shader, GLsizei(buffer.size()), nullptr, buffer.data());
    if (log != nullptr)
      *log = buffer.data();
    gES.deleteShader(shader);
    return false;
  }
  if (shaderOut != nullptr)
    *shaderOut = shader;
  else
    gES.deleteShader(shader);
  return true;
}

bool TestGLES20Context::CompileAndLink(const std::string& vertex, const std::string& fragment, std::string* log)
{
  GLuint vs = 0, fs = 0;
  if (!Compile(GL_VERTEX_SHADER, vertex, log, &vs))
    return false;
  if (!Compile(GL_FRAGMENT_SHADER, fragment, log, &fs))
  {
    gES.deleteShader(vs);
    return false;
  }
  GLuint program = gES.createProgram();
  static const char* const kAttributes[] = {"_glesVertex", "_glesColor", "_glesNormal", "_glesMultiTexCoord0",
                                            "_glesMultiTexCoord1", "_glesMultiTexCoord2", "_glesMultiTexCoord3",
                                            "_glesMultiTexCoord4", "_glesMultiTexCoord5", "_glesMultiTexCoord6",
                                            "_glesMultiTexCoord7"};
  for (GLuint i = 0; i < sizeof(kAttributes) / sizeof(kAttributes[0]); ++i)
    gES.bindAttribLocation(program, i, kAttributes[i]);
  gES.attachShader(program, vs);
  gES.attachShader(program, fs);
  gES.linkProgram(program);
  GLint ok = 0;
  gES.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok && log != nullptr)
  {
    std::vector<char> buffer(4096);
    gES.getProgramInfoLog(program, GLsizei(buffer.size()), nullptr, buffer.data());
    *log = buffer.data();
  }
  gES.deleteProgram(program);
  gES.deleteShader(vs);
  gES.deleteShader(fs);
  return ok != 0;
}
