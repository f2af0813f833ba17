#pragma once
// The capability record from the OpenGL driver: identification, limits, one flag per
// extension, the render texture formats a framebuffer object takes, the table of
// driver workarounds and the shader level. Needs a current context and the loaded
// entry points.

#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/GraphicsCaps.h"

// What the caps ask of the player shell; a null entry answers "unknown".
struct GLCapsSources
{
  // The video memory of the primary monitor and the method's name (null: 64, "fallback").
  int (*detectVideoMemoryMB)(const char** method);
  // The display driver's name and file version (version[0] major << 16 | minor,
  // version[1] build << 16 | revision); false when not found. The shell has no
  // source on this system (not built).
  bool (*getDisplayDriverVersion)(std::string& name, uint32_t version[2]);
  // The system version as major * 10 + minor; null: 0 (not built).
  int (*getWindowsVersionNumber)();
  // PCI vendor and device of the primary display; null: 0 and 0 (not built).
  void (*getPrimaryDisplayIDs)(int& vendor, int& device);
};
// One table installed whole (the installer keeps it alive); null uninstalls. Returns
// the previous one.
const GLCapsSources* SetGLCapsSources(const GLCapsSources* sources);

// major * 10 + minor from the start of a GL_VERSION text: major the leading digits,
// minor the one digit after a '.', else 0.
int ParseGLVersion(const char* version, int& major, int& minor);

// The extension list read once by InitGLCaps; tests give their own (null: none).
const char* GetGLExtensionList();
void SetGLExtensionList(const char* list);
// Whole-word test in the extension list.
bool GLExtensionSupported(const char* name);
// Whole-word test in the context system's window-system extension words, read once
// and printed on the first test.
bool WglExtensionSupported(const char* name);
// Forgets the window-system words read (the next test reads and prints them again).
void ResetWglExtensionList();

bool IsOldNVIDIAWithoutTextureShader(const char* vendor, int version);
// True when every value before the -1 is among the driver's compressed formats.
bool HasCompressedFormats(const int* formats);

void InitGLCaps(GraphicsCaps& caps);
void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int version);
