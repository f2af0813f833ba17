#pragma once
// Counts the calls that go through the OpenGL entry-point table while it lives, so a
// benchmark can report how many GL calls a frame costs on each side of a pair. With
// a log set it also writes one line a call (name and numeric arguments).

#include <cstdio>
#include <type_traits>
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

class GLCallCount
{
public:
  explicit GLCallCount(std::FILE* log = nullptr)
  {
    s_Log = log;
    s_Calls = 0;
#define GL_CALL_COUNT_INSTALL(name)                                 \
  s_Real[kGLEntry_##name] = reinterpret_cast<void*>(gGL.name);      \
  if (gGL.name != nullptr)                                          \
    gGL.name = &Wrapper<kGLEntry_##name, decltype(gGL.name)>::Call;
    GL_ALL_ENTRY_POINTS(GL_CALL_COUNT_INSTALL)
#undef GL_CALL_COUNT_INSTALL
  }
  ~GLCallCount()
  {
#define GL_CALL_COUNT_RESTORE(name) gGL.name = reinterpret_cast<decltype(gGL.name)>(s_Real[kGLEntry_##name]);
    GL_ALL_ENTRY_POINTS(GL_CALL_COUNT_RESTORE)
#undef GL_CALL_COUNT_RESTORE
    s_Log = nullptr;
  }
  GLCallCount(const GLCallCount&) = delete;
  GLCallCount& operator=(const GLCallCount&) = delete;

  long Calls() const { return s_Calls; }

private:
  template<typename T>
  static void Print(T value)
  {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
      std::fprintf(s_Log, " 0x%llx", (unsigned long long)(value));
    else if constexpr (std::is_floating_point_v<T>)
      std::fprintf(s_Log, " %g", double(value));
  }
  template<int Index, typename F>
  struct Wrapper;
  template<int Index, typename R, typename... A>
  struct Wrapper<Index, R (*)(A...)>
  {
    static R Call(A... args)
    {
      ++s_Calls;
      if (s_Log != nullptr)
      {
        std::fputs(kGLEntryPointNames[Index], s_Log);
        (Print(args), ...);
        std::fputc('\n', s_Log);
      }
      return reinterpret_cast<R (*)(A...)>(s_Real[Index])(args...);
    }
  };

  static inline void* s_Real[kGLEntryPointCount] = {};
  static inline long s_Calls = 0;
  static inline std::FILE* s_Log = nullptr;
};
