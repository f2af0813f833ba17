#pragma once
// The EGL and OpenGL ES functions the ES 2.0 back end calls, as one process-wide table of
// pointers named after the functions they hold, filled by LoadGLES20Libraries from the
// two emulation libraries the player loads itself (nothing links them). A pointer whose
// name was not found stays null; the code that needs an optional one tests it or the
// matching capability. The ES 1.x groups have no typed pointers here (no ES 1.x headers
// are used): their slots hold what was found, untyped.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#define GLES20_EGL_ENTRY_POINTS(X) \
  X(eglGetError) X(eglGetDisplay) X(eglInitialize) X(eglTerminate) X(eglQueryString) X(eglGetConfigs) \
  X(eglChooseConfig) X(eglGetConfigAttrib) X(eglCreateWindowSurface) X(eglCreatePbufferSurface) \
  X(eglCreatePixmapSurface) X(eglDestroySurface) X(eglQuerySurface) X(eglBindAPI) X(eglQueryAPI) X(eglWaitClient) \
  X(eglReleaseThread) X(eglCreatePbufferFromClientBuffer) X(eglSurfaceAttrib) X(eglBindTexImage) \
  X(eglReleaseTexImage) X(eglSwapInterval) X(eglCreateContext) X(eglDestroyContext) X(eglMakeCurrent) \
  X(eglGetCurrentContext) X(eglGetCurrentSurface) X(eglGetCurrentDisplay) X(eglQueryContext) X(eglWaitGL) \
  X(eglWaitNative) X(eglSwapBuffers) X(eglCopyBuffers)

#define GLES20_COMMON_ENTRY_POINTS(X) \
  X(glActiveTexture) X(glBindBuffer) X(glBindTexture) X(glBlendFunc) X(glBufferData) X(glBufferSubData) \
  X(glClearColor) X(glClear) X(glClearDepthf) X(glClearStencil) X(glColorMask) X(glCompressedTexImage2D) \
  X(glCompressedTexSubImage2D) X(glCopyTexImage2D) X(glCopyTexSubImage2D) X(glCullFace) X(glDeleteBuffers) \
  X(glDeleteTextures) X(glDepthFunc) X(glDepthMask) X(glDepthRangef) X(glDisable) X(glDrawArrays) X(glDrawElements) \
  X(glEnable) X(glGenBuffers) X(glGenTextures) X(glGetBooleanv) X(glGetBufferParameteriv) X(glGetError) \
  X(glGetFloatv) X(glGetIntegerv) X(glGetString) X(glGetTexParameterfv) X(glGetTexParameteriv) X(glFinish) \
  X(glFlush) X(glFrontFace) X(glHint) X(glIsBuffer) X(glIsEnabled) X(glIsTexture) X(glLineWidth) X(glPixelStorei) \
  X(glPolygonOffset) X(glReadPixels) X(glSampleCoverage) X(glScissor) X(glStencilFunc) X(glStencilMask) \
  X(glStencilOp) X(glTexImage2D) X(glTexParameterf) X(glTexParameteri) X(glTexParameterfv) X(glTexParameteriv) \
  X(glTexSubImage2D) X(glViewport)

#define GLES20_ES1_FLOAT_ENTRY_POINTS(X) \
  X(glAlphaFunc) X(glClipPlanef) X(glColor4f) X(glFogf) X(glFogfv) X(glFrustumf) X(glGetClipPlanef) X(glGetLightfv) \
  X(glGetMaterialfv) X(glGetTexEnvfv) X(glLightModelf) X(glLightModelfv) X(glLightf) X(glLightfv) X(glLoadMatrixf) \
  X(glMaterialf) X(glMaterialfv) X(glMultMatrixf) X(glMultiTexCoord4f) X(glNormal3f) X(glOrthof) \
  X(glPointParameterf) X(glPointParameterfv) X(glPointSize) X(glRotatef) X(glScalef) X(glTexEnvf) X(glTexEnvfv) \
  X(glTranslatef)

#define GLES20_ES1_FIXED_ENTRY_POINTS(X) \
  X(glAlphaFuncx) X(glClearColorx) X(glClearDepthx) X(glClientActiveTexture) X(glClipPlanex) X(glColor4ub) \
  X(glColor4x) X(glColorPointer) X(glDepthRangex) X(glDisableClientState) X(glEnableClientState) X(glFogx) \
  X(glFogxv) X(glFrustumx) X(glGetClipPlanex) X(glGetFixedv) X(glGetLightxv) X(glGetMaterialxv) X(glGetPointerv) \
  X(glGetTexEnviv) X(glGetTexEnvxv) X(glGetTexParameterxv) X(glLightModelx) X(glLightModelxv) X(glLightx) \
  X(glLightxv) X(glLineWidthx) X(glLoadIdentity) X(glLoadMatrixx) X(glLogicOp) X(glMaterialx) X(glMaterialxv) \
  X(glMatrixMode) X(glMultMatrixx) X(glMultiTexCoord4x) X(glNormal3x) X(glNormalPointer) X(glOrthox) \
  X(glPointParameterx) X(glPointParameterxv) X(glPointSizex) X(glPolygonOffsetx) X(glPopMatrix) X(glPushMatrix) \
  X(glRotatex) X(glSampleCoveragex) X(glScalex) X(glShadeModel) X(glTexCoordPointer) X(glTexEnvi) X(glTexEnvx) \
  X(glTexEnviv) X(glTexEnvxv) X(glTexParameterx) X(glTexParameterxv) X(glTranslatex) X(glVertexPointer)

#define GLES20_ES2_ENTRY_POINTS(X) \
  X(glAttachShader) X(glBindAttribLocation) X(glBindFramebuffer) X(glBindRenderbuffer) X(glBlendColor) \
  X(glBlendEquation) X(glBlendEquationSeparate) X(glBlendFuncSeparate) X(glCheckFramebufferStatus) \
  X(glCompileShader) X(glCreateProgram) X(glCreateShader) X(glDeleteFramebuffers) X(glDeleteProgram) \
  X(glDeleteRenderbuffers) X(glDeleteShader) X(glDetachShader) X(glDisableVertexAttribArray) \
  X(glEnableVertexAttribArray) X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glGenerateMipmap) \
  X(glGenFramebuffers) X(glGenRenderbuffers) X(glGetActiveAttrib) X(glGetActiveUniform) X(glGetAttachedShaders) \
  X(glGetAttribLocation) X(glGetFramebufferAttachmentParameteriv) X(glGetProgramiv) X(glGetProgramInfoLog) \
  X(glGetRenderbufferParameteriv) X(glGetShaderiv) X(glGetShaderInfoLog) X(glGetShaderPrecisionFormat) \
  X(glGetShaderSource) X(glGetUniformfv) X(glGetUniformiv) X(glGetUniformLocation) X(glGetVertexAttribfv) \
  X(glGetVertexAttribiv) X(glGetVertexAttribPointerv) X(glIsFramebuffer) X(glIsProgram) X(glIsRenderbuffer) \
  X(glIsShader) X(glLinkProgram) X(glReleaseShaderCompiler) X(glRenderbufferStorage) X(glShaderBinary) \
  X(glShaderSource) X(glStencilFuncSeparate) X(glStencilMaskSeparate) X(glStencilOpSeparate) X(glUniform1f) \
  X(glUniform1fv) X(glUniform1i) X(glUniform1iv) X(glUniform2f) X(glUniform2fv) X(glUniform2i) X(glUniform2iv) \
  X(glUniform3f) X(glUniform3fv) X(glUniform3i) X(glUniform3iv) X(glUniform4f) X(glUniform4fv) X(glUniform4i) \
  X(glUniform4iv) X(glUniformMatrix2fv) X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glUseProgram) \
  X(glValidateProgram) X(glVertexAttrib1f) X(glVertexAttrib1fv) X(glVertexAttrib2f) X(glVertexAttrib2fv) \
  X(glVertexAttrib3f) X(glVertexAttrib3fv) X(glVertexAttrib4f) X(glVertexAttrib4fv) X(glVertexAttribPointer)

// The framebuffer names are the ES 1.x extension's (untyped); the buffer mapping is typed.
#define GLES20_OES_FRAMEBUFFER_ENTRY_POINTS(X) \
  X(glIsRenderbufferOES) X(glBindRenderbufferOES) X(glDeleteRenderbuffersOES) X(glGenRenderbuffersOES) \
  X(glRenderbufferStorageOES) X(glGetRenderbufferParameterivOES) X(glIsFramebufferOES) X(glBindFramebufferOES) \
  X(glDeleteFramebuffersOES) X(glGenFramebuffersOES) X(glCheckFramebufferStatusOES) X(glFramebufferRenderbufferOES) \
  X(glFramebufferTexture2DOES) X(glGetFramebufferAttachmentParameterivOES) X(glGenerateMipmapOES)
#define GLES20_OES_BUFFER_ENTRY_POINTS(X) X(glMapBufferOES) X(glUnmapBufferOES) X(glGetBufferPointervOES)

typedef void (*GLES20UntypedProc)();

struct GLES20EntryPoints
{
#define GLES20_TYPED_MEMBER(name) decltype(&::name) name = nullptr;
#define GLES20_UNTYPED_MEMBER(name) GLES20UntypedProc name = nullptr;
  GLES20_EGL_ENTRY_POINTS(GLES20_TYPED_MEMBER)
  GLES20_COMMON_ENTRY_POINTS(GLES20_TYPED_MEMBER)
  GLES20_ES1_FLOAT_ENTRY_POINTS(GLES20_UNTYPED_MEMBER)
  GLES20_ES1_FIXED_ENTRY_POINTS(GLES20_UNTYPED_MEMBER)
  GLES20_ES2_ENTRY_POINTS(GLES20_TYPED_MEMBER)
  GLES20_OES_FRAMEBUFFER_ENTRY_POINTS(GLES20_UNTYPED_MEMBER)
  GLES20_OES_BUFFER_ENTRY_POINTS(GLES20_TYPED_MEMBER)
#undef GLES20_TYPED_MEMBER
#undef GLES20_UNTYPED_MEMBER
};

// The table; null pointers before loading.
extern GLES20EntryPoints gGLES20;
enum { kGLES20EntryPointCount = 279 };
// Table order: the name of entry i.
const char* GetGLES20EntryPointName(int index);
// The loaded address of a table name; null when absent or not loaded.
GLES20UntypedProc GetGLES20EntryPoint(const char* name);

// "libEGL.dll" and "libGLESv2.dll" stand for libEGL.so.1 and libGLESv2.so.2 here.
// Tests may point at other files (a missing one gives the "Can't find" line).
void SetGLES20LibraryFiles(const char* eglFile, const char* glesFile);

// Loads the ES 2.0 library, then EGL ("Can't find libGLESv2.dll\n" / "Can't find
// libEGL.dll\n" and false when one is missing; the ES library then stays loaded);
// looks every name up in EGL ("  loaded EGL: name") and then in the ES library
// ("  loaded GLES2: name", replacing what EGL gave). The OES names neither exports
// come from eglGetProcAddress. Both libraries stay loaded for the process.
bool LoadGLES20Libraries();
