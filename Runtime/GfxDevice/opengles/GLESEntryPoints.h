#pragma once
// Every EGL and OpenGL ES 1.x function the ES 1.x back end calls, as one process-wide
// table filled by LoadGLESLibrary from the ES library the player loads on demand
// (only when the ES device is forced). Names the library does not export (the OES
// extension functions never are) are asked of eglGetProcAddress. A missing function
// stays null.

#include "Runtime/GfxDevice/opengles/GLESIncludes.h"

#define GLES_EGL_ENTRY_POINTS(X) \
  X(eglGetProcAddress) X(eglGetDisplay) X(eglGetPlatformDisplay) X(eglInitialize) X(eglTerminate) X(eglBindAPI) \
  X(eglChooseConfig) X(eglCreateWindowSurface) X(eglCreatePbufferSurface) X(eglCreateContext) X(eglMakeCurrent) \
  X(eglDestroyContext) X(eglDestroySurface) X(eglSwapBuffers) X(eglQueryString) X(eglGetError)

#define GLES_CORE_ENTRY_POINTS(X) \
  X(glGetString) X(glGetIntegerv) X(glGetFloatv) X(glGetError) X(glEnable) X(glDisable) X(glHint) X(glFinish) \
  X(glBlendFunc) X(glColorMask) X(glAlphaFunc) X(glDepthFunc) X(glDepthMask) X(glStencilFunc) X(glStencilOp) \
  X(glStencilMask) X(glCullFace) X(glFrontFace) X(glPolygonOffset) X(glClearColor) X(glClearDepthf) X(glClearStencil) \
  X(glClear) X(glViewport) X(glScissor) X(glMatrixMode) X(glLoadMatrixf) X(glLoadIdentity) X(glLightfv) X(glLightf) \
  X(glLightModelfv) X(glLightModelf) X(glMaterialfv) X(glMaterialf) X(glColor4f) X(glFogf) X(glFogx) X(glFogfv) \
  X(glReadPixels) X(glPixelStorei) X(glGenTextures) X(glBindTexture) X(glTexImage2D) X(glTexSubImage2D) \
  X(glCompressedTexImage2D) X(glCopyTexSubImage2D) X(glTexParameteri) X(glDeleteTextures) X(glTexEnvi) X(glTexEnvf) \
  X(glTexEnvfv) X(glActiveTexture) X(glClientActiveTexture) X(glEnableClientState) X(glDisableClientState) \
  X(glVertexPointer) X(glColorPointer) X(glNormalPointer) X(glTexCoordPointer) X(glDrawElements) X(glDrawArrays) \
  X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer) X(glBufferData)

#define GLES_OES_ENTRY_POINTS(X) \
  X(glGenFramebuffersOES) X(glDeleteFramebuffersOES) X(glBindFramebufferOES) X(glFramebufferTexture2DOES) \
  X(glFramebufferRenderbufferOES) X(glCheckFramebufferStatusOES) X(glGenRenderbuffersOES) X(glDeleteRenderbuffersOES) \
  X(glBindRenderbufferOES) X(glRenderbufferStorageOES) X(glGetRenderbufferParameterivOES) X(glGenerateMipmapOES)

#define GLES_ALL_ENTRY_POINTS(X) GLES_EGL_ENTRY_POINTS(X) GLES_CORE_ENTRY_POINTS(X) GLES_OES_ENTRY_POINTS(X)

struct GLESEntryPoints
{
#define GLES_ENTRY_POINT_MEMBER(name) decltype(&::name) name = nullptr;
  GLES_ALL_ENTRY_POINTS(GLES_ENTRY_POINT_MEMBER)
#undef GLES_ENTRY_POINT_MEMBER
};

extern GLESEntryPoints gGLES;

// Loads "libGLES_CM.dll" (here the ES 1.x library and EGL) and fills the table once;
// prints "Can't find libGLES_CM.dll\n" and leaves every entry null when it cannot.
bool LoadGLESLibrary();
// True when the table holds every function the device cannot do without.
bool HasGLESEntryPoints();
// Looks the OES names up again (eglGetProcAddress answers once EGL is initialised).
void LoadGLESExtensionEntryPoints();
