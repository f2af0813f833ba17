#pragma once
// A headless OpenGL ES 2.0 context for tests: the surfaceless EGL display, a
// context current without a surface, the ES functions through eglGetProcAddress.

#include <string>

class TestGLES20Context
{
public:
  TestGLES20Context();
  ~TestGLES20Context();
  bool IsValid() const { return m_Context != nullptr; }
  const std::string& GetError() const { return m_Error; }

  // Compiles one shader (0x8B31 vertex, 0x8B30 fragment); false with the info log.
  bool Compile(unsigned type, const std::string& source, std::string* log, unsigned* shader = nullptr);
  // Compiles both and links with the fixed attribute locations bound.
  bool CompileAndLink(const std::string& vertex, const std::string& fragment, std::string* log);

private:
  void* m_Display = nullptr;
  void* m_Context = nullptr;
  std::string m_Error;
};
