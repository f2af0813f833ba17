#pragma once
// Every OpenGL function the OpenGL back end calls, core 1.1 included, as one
// process-wide table of pointers named after the functions they hold, looked up
// through the GL context system once a context is current (LoadGLExtensionEntryPoints).
// Nothing links the system OpenGL library: the 1.1 library has none of the extension
// names, and looking everything up the same way keeps one path for every call. The
// window-system functions of the original interface are the context system's own.
// A name may resolve to a non-null stub on any driver; presence is decided from the
// version and extension strings (GLCaps).

#include "Runtime/GfxDevice/opengl/GLIncludes.h"

#define GL_CORE_ENTRY_POINTS(X) \
  X(glGetString) X(glGetIntegerv) X(glGetFloatv) X(glGetBooleanv) X(glGetError) X(glEnable) X(glDisable) \
  X(glIsEnabled) X(glHint) X(glFinish) X(glFlush) X(glBlendFunc) X(glColorMask) X(glAlphaFunc) X(glDepthFunc) \
  X(glDepthMask) X(glStencilFunc) X(glStencilOp) X(glStencilMask) X(glCullFace) X(glFrontFace) X(glPolygonOffset) \
  X(glClearColor) X(glClearDepth) X(glClearStencil) X(glClear) X(glViewport) X(glScissor) X(glMatrixMode) \
  X(glLoadMatrixf) X(glMultMatrixf) X(glLoadIdentity) X(glLightfv) X(glLightf) X(glLightModelfv) X(glLightModelf) \
  X(glLightModeli) X(glMaterialfv) X(glMaterialf) X(glColorMaterial) X(glColor4fv) X(glColor4f) X(glNormal3f) \
  X(glVertex3f) X(glTexCoord3f) X(glFogf) X(glFogi) X(glFogfv) X(glTexGenfv) X(glBegin) X(glEnd) X(glReadPixels) \
  X(glPixelStorei) X(glGenTextures) X(glBindTexture) X(glTexImage2D) X(glTexParameteri) X(glDeleteTextures) \
  X(glTexEnvi) X(glGetLightfv) X(glGetMaterialfv) X(glDisableClientState) X(glShadeModel) \
  X(glEnableClientState) X(glVertexPointer) X(glColorPointer) X(glNormalPointer) X(glTexCoordPointer) \
  X(glDrawElements) X(glDrawArrays) X(glIsTexture) X(glTexSubImage2D) X(glTexEnvf) X(glTexEnvfv) X(glTexGeni) \
  X(glTexParameterf) X(glGetTexImage) X(glGetTexLevelParameteriv) X(glCopyTexSubImage2D) \
  X(glDrawBuffer) X(glReadBuffer) X(glGetTexEnviv) X(glGetTexEnvfv) X(glGetTexParameteriv)

// The extension functions, in the order they are looked up (two have a second name).
#define GL_EXTENSION_ENTRY_POINTS(X) \
  X(glActiveTextureARB) X(glClientActiveTextureARB) X(glMultiTexCoord3fARB) X(glMultiTexCoord4fARB) \
  X(glMultiTexCoord3fvARB) X(glMultiTexCoord4fvARB) X(glBlendColor) X(glBlendFuncSeparateEXT) X(glBlendEquation) \
  X(glBlendEquationSeparateEXT) X(glDeleteProgramsARB) X(glGenProgramsARB) X(glBindProgramARB) \
  X(glProgramLocalParameter4fvARB) X(glProgramEnvParameter4fvARB) X(glProgramLocalParameter4fARB) \
  X(glProgramEnvParameter4fARB) X(glProgramStringARB) X(glGetProgramEnvParameterfvARB) X(glCompressedTexImage2DARB) \
  X(glCompressedTexSubImage2DARB) X(glTexImage3D) X(glGenBuffersARB) X(glDeleteBuffersARB) X(glBufferDataARB) \
  X(glBindBufferARB) X(glMapBufferARB) X(glUnmapBufferARB) X(glBufferSubDataARB) X(glGetProgramivARB) \
  X(glVertexAttribPointerARB) X(glEnableVertexAttribArrayARB) X(glDisableVertexAttribArrayARB) X(glGenQueriesARB) \
  X(glBeginQueryARB) X(glEndQueryARB) X(glGetQueryObjectivARB) X(glGetQueryObjectuivARB) X(glDeleteQueriesARB) \
  X(glGetQueryObjecti64vEXT) X(glGetQueryObjectui64vEXT) X(glFenceSync) X(glDeleteSync) X(glClientWaitSync) \
  X(glCreateProgramObjectARB) X(glCreateShaderObjectARB) X(glShaderSourceARB) X(glCompileShaderARB) \
  X(glAttachObjectARB) X(glLinkProgramARB) X(glUseProgramObjectARB) X(glDeleteObjectARB) X(glGetHandleARB) \
  X(glGetInfoLogARB) X(glGetActiveAttribARB) X(glGetActiveUniformARB) X(glGetUniformLocationARB) \
  X(glGetAttribLocationARB) X(glGetObjectParameterivARB) X(glUniform1fvARB) X(glUniform2fvARB) X(glUniform3fvARB) \
  X(glUniform4fvARB) X(glUniformMatrix4fvARB) X(glUniform1ivARB) X(glGenFramebuffersEXT) X(glBindFramebufferEXT) \
  X(glGenRenderbuffersEXT) X(glBindRenderbufferEXT) X(glRenderbufferStorageEXT) X(glFramebufferRenderbufferEXT) \
  X(glFramebufferTexture2DEXT) X(glCheckFramebufferStatusEXT) X(glDeleteFramebuffersEXT) X(glDeleteRenderbuffersEXT) \
  X(glGenerateMipmapEXT) X(glDrawBuffersARB) X(glBlitFramebufferEXT) X(glStencilFuncSeparate) X(glStencilOpSeparate) \
  X(glBindAttribLocationARB) X(glUniform2ivARB) X(glGetUniformfvARB)

#define GL_ALL_ENTRY_POINTS(X) GL_CORE_ENTRY_POINTS(X) GL_EXTENSION_ENTRY_POINTS(X)

struct GLExtensionEntryPoints
{
#define GL_ENTRY_POINT_MEMBER(name) decltype(&::name) name = nullptr;
  GL_ALL_ENTRY_POINTS(GL_ENTRY_POINT_MEMBER)
#undef GL_ENTRY_POINT_MEMBER
};

// The table; null pointers before loading.
extern GLExtensionEntryPoints gGL;

// Indices of the entries in table order (the call recorder of the tests uses them).
enum GLEntryPointIndex
{
#define GL_ENTRY_POINT_INDEX(name) kGLEntry_##name,
  GL_ALL_ENTRY_POINTS(GL_ENTRY_POINT_INDEX)
#undef GL_ENTRY_POINT_INDEX
  kGLEntryPointCount
};
extern const char* const kGLEntryPointNames[kGLEntryPointCount];

// Looks every name up through the current GL context system (a context must be
// current), with glBlendColorEXT and glTexImage3DEXT as second names. Without a
// context system nothing changes.
void LoadGLExtensionEntryPoints();
