#include "Platform/SDL2/SDL2GLContextSystem.h"
#include "Platform/Window/WindowBackend.h"

#include <SDL2/SDL.h>
#include <map>
#include <mutex>

namespace
{
class SDLDrawable : public GLDrawable
{
public:
  SDLDrawable(SDL_Window* window, PlatformWindow* owner, bool ownsWindow, int samples)
    : m_Window(window), m_Owner(owner), m_OwnsWindow(ownsWindow), m_Samples(samples)
  {
  }
  ~SDLDrawable() override
  {
    if (m_OwnsWindow)
      SDL_DestroyWindow(m_Window);
  }
  void GetSize(int& width, int& height) const override { SDL_GL_GetDrawableSize(m_Window, &width, &height); }
  PlatformWindow* GetWindow() const override { return m_Owner; }

  SDL_Window* m_Window;
  PlatformWindow* m_Owner;
  bool m_OwnsWindow;
  int m_Samples;
};

thread_local SDLDrawable* t_Current = nullptr;

class SDL2GLContextSystem : public GLContextSystem
{
public:
  explicit SDL2GLContextSystem(SDLDrawable* hidden) : m_Hidden(hidden) {}
  ~SDL2GLContextSystem() override { delete m_Hidden; }

  const char* GetName() const override { return "SDL2"; }
  std::string GetExtensionsString() override { return "WGL_ARB_pixel_format WGL_ARB_multisample WGL_EXT_swap_control"; }

  GLDrawable* CreateHiddenDrawable(int, int) override
  {
    // The one made on the main thread, handed out once.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Hidden == nullptr)
    {
      m_LastError = "the hidden window is in use";
      return nullptr;
    }
    SDLDrawable* hidden = m_Hidden;
    m_Hidden = nullptr;
    m_HiddenTaken = hidden;
    return hidden;
  }

  GLDrawable* CreateWindowDrawable(PlatformWindow& window) override
  {
    SDL_Window* sdl = SDL_GetWindowFromID(window.GetId());
    if (sdl == nullptr || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0)
    {
      m_LastError = sdl == nullptr ? "not an SDL window" : "the window was not made for OpenGL";
      return nullptr;
    }
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    return new SDLDrawable(sdl, &window, false, samples);
  }

  void ReleaseDrawable(GLDrawable* drawable) override
  {
    SDLDrawable* sdl = static_cast<SDLDrawable*>(drawable);
    if (sdl == nullptr)
      return;
    if (t_Current == sdl)
      t_Current = nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (sdl == m_HiddenTaken)
    {
      // Kept for the next master: it can only be made on the main thread.
      m_HiddenTaken = nullptr;
      m_Hidden = sdl;
      return;
    }
    delete sdl;
  }

  std::vector<GLPixelFormat> ChoosePixelFormats(GLDrawable& drawable, bool) override
  {
    return {GLPixelFormat{1, static_cast<SDLDrawable&>(drawable).m_Samples}};
  }
  GLPixelFormat ChooseDefaultPixelFormat(GLDrawable& drawable, bool) override
  {
    return GLPixelFormat{1, static_cast<SDLDrawable&>(drawable).m_Samples};
  }
  bool SetPixelFormat(GLDrawable&, const GLPixelFormat& format) override { return format.id == 1; }

  GLNativeContext CreateContext(GLDrawable& drawable, GLNativeContext shareWith) override
  {
    SDLDrawable& sdl = static_cast<SDLDrawable&>(drawable);
    if (shareWith != nullptr)
    {
      SDL_Window* shareWindow = WindowOf(shareWith);
      if (shareWindow == nullptr || SDL_GL_MakeCurrent(shareWindow, SDL_GLContext(shareWith)) != 0)
      {
        m_LastError = SDL_GetError();
        return nullptr;
      }
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith != nullptr ? 1 : 0);
    SDL_GLContext context = SDL_GL_CreateContext(sdl.m_Window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (context == nullptr)
    {
      m_LastError = SDL_GetError();
      return nullptr;
    }
    t_Current = &sdl;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ContextWindows[context] = sdl.m_Window;
    return context;
  }

  void DeleteContext(GLNativeContext context) override
  {
    if (context == nullptr)
      return;
    if (SDL_GL_GetCurrentContext() == context)
    {
      SDL_GL_MakeCurrent(nullptr, nullptr);
      t_Current = nullptr;
    }
    SDL_GL_DeleteContext(SDL_GLContext(context));
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ContextWindows.erase(context);
  }

  bool MakeCurrent(GLDrawable* drawable, GLNativeContext context) override
  {
    SDLDrawable* sdl = static_cast<SDLDrawable*>(drawable);
    if (SDL_GL_MakeCurrent(sdl != nullptr ? sdl->m_Window : nullptr, SDL_GLContext(context)) != 0)
    {
      m_LastError = SDL_GetError();
      return false;
    }
    t_Current = context != nullptr ? sdl : nullptr;
    return true;
  }

  GLDrawable* GetCurrentDrawable() override { return t_Current; }
  GLNativeContext GetCurrentContext() override { return SDL_GL_GetCurrentContext(); }
  int GetCurrentSamples() override { return t_Current != nullptr ? t_Current->m_Samples : 0; }

  bool SwapBuffers(GLDrawable& drawable) override
  {
    SDL_GL_SwapWindow(static_cast<SDLDrawable&>(drawable).m_Window);
    return true;
  }

  bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
  GLProc GetProcAddress(const char* name) override { return reinterpret_cast<GLProc>(SDL_GL_GetProcAddress(name)); }
  std::string GetLastError() const override { return m_LastError; }

private:
  SDL_Window* WindowOf(GLNativeContext context)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_ContextWindows.find(context);
    return found != m_ContextWindows.end() ? found->second : nullptr;
  }

  std::mutex m_Mutex;
  SDLDrawable* m_Hidden;
  SDLDrawable* m_HiddenTaken = nullptr;
  std::map<GLNativeContext, SDL_Window*> m_ContextWindows;
  std::string m_LastError;
};
}

void SetGLFramebufferAttributes(int samples)
{
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

std::unique_ptr<GLContextSystem> CreateSDL2GLContextSystem(std::string& error)
{
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
  {
    error = "SDL video is not running";
    return nullptr;
  }
  SetGLFramebufferAttributes(0);
  SDL_Window* hidden =
    SDL_CreateWindow("ZentuHiddenWindow", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (hidden == nullptr)
  {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SDL2GLContextSystem>(new SDLDrawable(hidden, nullptr, true, 0));
}
