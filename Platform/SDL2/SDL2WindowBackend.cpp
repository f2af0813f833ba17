#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Platform/SDL2/SDL2GLContextSystem.h"
#include "Platform/SDL2/SDL2KeyTable.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
// Our X windows, and those another client destroyed under us. Requests about a dead
// one still go out (SDL's own clean-up among them) and fail: those errors are
// expected, not fatal. A window found dead by such an error before its DestroyNotify
// was seen is handed out as destroyed too.
std::mutex g_DestroyedLock;
std::set<unsigned long> g_OurXWindows;
std::set<unsigned long> g_DestroyedXWindows;
std::set<unsigned long> g_FoundDeadXWindows;   // not yet handed out
// Set with an insertion into g_FoundDeadXWindows, so that the poll of every event
// need not take the lock to see that there is none.
std::atomic<bool> g_AnyFoundDead{false};
int (*g_PreviousXErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool g_GoneWindowKept = false;
bool g_XErrorHandlerInstalled = false;
// The back end's translation of what SDL has queued (main thread only; null while
// there is no back end).
void (*g_TranslateQueuedEvents)(void*) = nullptr;
void* g_QueuedEventsOwner = nullptr;
// SDL's input method is one switch for the process. What this layer last set it to (-1:
// not known, so SDL is asked): the front sets it on every message, and SDL's own check
// costs more than the rest of the switch. Forgotten whenever SDL's video starts or stops,
// as SDL turns text input on at its start.
int g_TextInputOn = -1;

int IgnoreErrorsOfDestroyedWindows(Display* display, XErrorEvent* error)
{
  {
    std::lock_guard<std::mutex> lock(g_DestroyedLock);
    if (g_DestroyedXWindows.count(error->resourceid) != 0)
      return 0;
    if (error->error_code == BadWindow && g_OurXWindows.count(error->resourceid) != 0)
    {
      g_DestroyedXWindows.insert(error->resourceid);
      g_FoundDeadXWindows.insert(error->resourceid);
      g_AnyFoundDead.store(true, std::memory_order_release);
      return 0;
    }
  }
  return g_PreviousXErrorHandler != nullptr ? g_PreviousXErrorHandler(display, error) : 0;
}

// A window manager says it runs by this root property. Without one nobody acts on
// SDL's full-screen request, and the window keeps its size while SDL reports the mode's.
bool HasWindowManager(Display* display)
{
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None)
    return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  const bool found = status == Success && data != nullptr && count == 1;
  if (data != nullptr)
    XFree(data);
  return found;
}

unsigned long XWindowOf(SDL_Window* window)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

class SDL2WindowBackend;

class SDL2Window : public PlatformWindow
{
public:
  SDL2Window(SDL_Window* window, bool popup) : m_Window(window), m_Popup(popup) {}
  ~SDL2Window() override
  {
    // SDL hides a window before destroying it and waits for the display to confirm,
    // which it never does for a window another client destroyed: such a window is
    // left to the end of the process, and so is the video subsystem holding it.
    if (IsGone())
    {
      g_GoneWindowKept = true;
      return;
    }
    if (unsigned long xWindow = XWindowOf(m_Window))
    {
      std::lock_guard<std::mutex> lock(g_DestroyedLock);
      g_OurXWindows.erase(xWindow);
    }
    SDL_DestroyWindow(m_Window);
  }

  uint32_t GetId() const override { return SDL_GetWindowID(m_Window); }

  // Asks the display (a round trip): a destroyed window fails the question, which the
  // error handler notes.
  bool IsDestroyed() const override
  {
    if (IsGone())
      return true;
    std::lock_guard<std::mutex> lock(g_DestroyedLock);
    const unsigned long xWindow = XWindowOf(m_Window);
    return g_DestroyedXWindows.count(xWindow) != 0 || g_FoundDeadXWindows.count(xWindow) != 0;
  }
  bool IsGone() const
  {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_Window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
      return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0)
      return false;
    std::lock_guard<std::mutex> lock(g_DestroyedLock);
    return g_DestroyedXWindows.count(static_cast<unsigned long>(info.info.x11.window)) != 0;
  }
  void SetTitle(const std::string& utf8) override { SDL_SetWindowTitle(m_Window, utf8.c_str()); }
  // Under X11 SDL sets _NET_WM_ICON from it; the surface is only borrowed for the call.
  void SetIcon(const uint8_t* rgba, int width, int height) override
  {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
      return;
    SDL_SetWindowIcon(m_Window, icon);
    SDL_FreeSurface(icon);
  }
  // SDL waits for the display to confirm a show or hide, which never comes for a window
  // another client destroyed: such a window is neither shown nor hidden.
  void Show() override
  {
    if (IsGone())
      return;
    // Mapped here first, waiting a bounded time: SDL's own show then finds the window
    // mapped and does not wait, so a window destroyed meanwhile cannot hang it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if ((SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) == 0 && SDL_GetWindowWMInfo(m_Window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11)
    {
      Display* display = info.info.x11.display;
      ::Window xWindow = info.info.x11.window;
      XMapRaised(display, xWindow);
      XSync(display, False);
      for (int waited = 0; waited < 200; ++waited)
      {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xWindow, &attributes) == 0)
          return;   // destroyed meanwhile
        if (attributes.map_state != IsUnmapped)
          break;
        SDL_Delay(5);
      }
      if (IsGone())
        return;
    }
    SDL_ShowWindow(m_Window);
  }
  // The picture becomes the window's background, which the server paints as it maps
  // the window: it is on screen from the first moment the window is. The background
  // goes back to none once mapped, so later exposures leave the frames drawn alone.
  void ShowWithPicture(const uint8_t* rgba, int width, int height) override
  {
    Display* display = nullptr;
    ::Window xWindow = 0;
    const bool hidden = (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) == 0;
    const bool background = hidden && rgba != nullptr && width > 0 && height > 0 && XHandles(display, xWindow) &&
                            SetBackgroundPicture(display, xWindow, rgba, width, height);
    Show();
    if (background && !IsGone())
    {
      // Under a window manager the window is painted when its frame maps, a little later.
      for (int waited = 0; waited < 200; ++waited)
      {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xWindow, &attributes) == 0)
          return;   // destroyed meanwhile
        if (attributes.map_state == IsViewable)
          break;
        SDL_Delay(5);
      }
      XSetWindowBackgroundPixmap(display, xWindow, None);
      XFlush(display);
    }
  }
  void Hide() override
  {
    if (!IsGone())
      SDL_HideWindow(m_Window);
  }
  bool IsVisible() const override { return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) != 0; }
  void SetClientSize(int width, int height) override { SDL_SetWindowSize(m_Window, width, height); }
  void GetClientSize(int& width, int& height) const override { SDL_GetWindowSize(m_Window, &width, &height); }
  void SetPosition(int x, int y) override
  {
    SDL_SetWindowPosition(m_Window, x, y);
    // SDL writes the placement hint only with a size change, so it would still name where
    // the window was before the move; a window manager that maps by it would undo the move.
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!XHandles(display, xWindow))
      return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
      return;
    long supplied = 0;
    if (XGetWMNormalHints(display, xWindow, hints, &supplied) != 0 && (hints->flags & USPosition) != 0)
    {
      hints->x = x;
      hints->y = y;
      XSetWMNormalHints(display, xWindow, hints);
      XFlush(display);
    }
    XFree(hints);
  }
  void GetPosition(int& x, int& y) const override { SDL_GetWindowPosition(m_Window, &x, &y); }

  void GetFrameSize(int clientWidth, int clientHeight, int& outerWidth, int& outerHeight) const override
  {
    int top = 0, left = 0, bottom = 0, right = 0;
    // Without a window manager there is no frame and SDL says so with an error.
    if (m_Popup || SDL_GetWindowBordersSize(m_Window, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
    outerWidth = clientWidth + left + right;
    outerHeight = clientHeight + top + bottom;
  }

  void SetPopupStyle(bool popup) override
  {
    m_Popup = popup;
    SDL_SetWindowBordered(m_Window, popup ? SDL_FALSE : SDL_TRUE);
  }
  bool IsPopupStyle() const override { return m_Popup; }
  void SetTopmost(bool topmost) override { SDL_SetWindowAlwaysOnTop(m_Window, topmost ? SDL_TRUE : SDL_FALSE); }

  bool EnterFullscreen(const WindowDisplayMode& mode) override
  {
    int display = SDL_GetWindowDisplayIndex(m_Window);
    if (display < 0)
      display = 0;
    SDL_DisplayMode wanted = {};
    wanted.w = mode.width;
    wanted.h = mode.height;
    wanted.refresh_rate = mode.refreshRate;
    SDL_DisplayMode closest = {};
    // SDL would take the closest mode of another size too; the caller asked for this one.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr || closest.w != mode.width ||
        closest.h != mode.height)
      return false;
    if (SDL_SetWindowDisplayMode(m_Window, &closest) != 0)
      return false;
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    SDL_GetWindowPosition(m_Window, &windowedX, &windowedY);
    SDL_GetWindowSize(m_Window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) != 0)
    {
      SDL_SetWindowFullscreen(m_Window, 0);
      return false;
    }
    m_Fullscreen = true;
    Display* xDisplay = nullptr;
    ::Window xWindow = 0;
    m_SizedByUs = XHandles(xDisplay, xWindow) && !HasWindowManager(xDisplay);
    if (m_SizedByUs)
    {
      // What a window manager would do: cover the display, and remember the window.
      m_WindowedRect = {windowedX, windowedY, windowedWidth, windowedHeight};
      int left = 0, top = 0;
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(display, &bounds) == 0)
      {
        left = bounds.x;
        top = bounds.y;
      }
      XMoveResizeWindow(xDisplay, xWindow, left, top, static_cast<unsigned>(mode.width), static_cast<unsigned>(mode.height));
      XRaiseWindow(xDisplay, xWindow);
      XSync(xDisplay, False);
    }
    return true;
  }

  void LeaveFullscreen() override
  {
    if (!m_Fullscreen)
      return;
    SDL_SetWindowFullscreen(m_Window, 0);
    m_Fullscreen = false;
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (m_SizedByUs && XHandles(display, xWindow))
    {
      // SDL believes the window already has its old size back; both are told it.
      const SDL_Rect& r = m_WindowedRect;
      XMoveResizeWindow(display, xWindow, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
      XSync(display, False);
      SDL_SetWindowSize(m_Window, r.w, r.h);
    }
    m_SizedByUs = false;
  }
  bool IsFullscreen() const override { return m_Fullscreen; }

  void Raise() override { SDL_RaiseWindow(m_Window); }
  void TakeFocus() override { SDL_SetWindowInputFocus(m_Window); }
  bool HasFocus() const override { return SDL_GetKeyboardFocus() == m_Window; }
  void ConfineCursor(bool confine) override { SDL_SetWindowMouseGrab(m_Window, confine ? SDL_TRUE : SDL_FALSE); }
  void WarpCursor(int x, int y) override { SDL_WarpMouseInWindow(m_Window, x, y); }

  bool GetCursorPosition(int& x, int& y) const override
  {
    // Over the window, the position its own events last gave: SDL's global state is
    // refreshed only by raw button events and would put a click where the last one was.
    if (SDL_GetMouseFocus() == m_Window)
    {
      SDL_GetMouseState(&x, &y);
      return true;
    }
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(m_Window, &windowX, &windowY);
    x = globalX - windowX;
    y = globalY - windowY;
    return true;
  }

  void SetRelativeMouse(bool relative) override { SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE); }

  // The input method on or off; asked on every message, so only a change reaches SDL
  // (a start resets a composition). Typed text goes on without it: see WatchKeyPresses.
  void SetTextInput(bool enabled) override
  {
    if (g_TextInputOn < 0)
      g_TextInputOn = SDL_IsTextInputActive() == SDL_TRUE ? 1 : 0;
    if ((g_TextInputOn != 0) == enabled)
      return;
    if (enabled)
      SDL_StartTextInput();
    else
    {
      // Stopping drops the text events SDL has queued: they are taken first.
      if (g_TranslateQueuedEvents != nullptr)
        g_TranslateQueuedEvents(g_QueuedEventsOwner);
      SDL_StopTextInput();
    }
    g_TextInputOn = enabled ? 1 : 0;
  }

  void SetTextInputRect(int x, int y, int width, int height) override
  {
    SDL_Rect rect = {x, y, width, height};
    SDL_SetTextInputRect(&rect);
  }

  // The SDL window itself: what a graphics context over SDL needs.
  uintptr_t GetNativeHandle() const override { return reinterpret_cast<uintptr_t>(m_Window); }
  bool GetX11Handles(void*& display, unsigned long& window) const override
  {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_Window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
      return false;
    display = info.info.x11.display;
    window = static_cast<unsigned long>(info.info.x11.window);
    return true;
  }

private:
  static int MaskShift(unsigned long mask)
  {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
      mask >>= 1;
      ++shift;
    }
    return shift;
  }
  // A pixmap of the window's depth holding the picture (turned top-down), set as the
  // window's background; false for visuals other than 24- or 32-bit true or direct
  // colour (GL windows get direct colour with a linear ramp).
  static bool SetBackgroundPicture(Display* display, ::Window xWindow, const uint8_t* rgba, int width, int height)
  {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xWindow, &attributes) == 0 || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
        (attributes.depth != 24 && attributes.depth != 32))
      return false;
    const Visual* visual = attributes.visual;
    const int shifts[3] = {MaskShift(visual->red_mask), MaskShift(visual->green_mask), MaskShift(visual->blue_mask)};
    // XDestroyImage frees the pixels with free().
    uint32_t* pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (pixels == nullptr)
      return false;
    for (int y = 0; y < height; ++y)
    {
      const uint8_t* source = rgba + size_t(height - 1 - y) * size_t(width) * 4;
      uint32_t* row = pixels + size_t(y) * size_t(width);
      for (int x = 0; x < width; ++x, source += 4)
        row[x] = (uint32_t(source[0]) << shifts[0]) | (uint32_t(source[1]) << shifts[1]) | (uint32_t(source[2]) << shifts[2]);
    }
    XImage* image = XCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0, reinterpret_cast<char*>(pixels),
                                 unsigned(width), unsigned(height), 32, 0);
    if (image == nullptr)
    {
      std::free(pixels);
      return false;
    }
    const Pixmap pixmap = XCreatePixmap(display, xWindow, unsigned(width), unsigned(height), unsigned(attributes.depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, xWindow, pixmap);
    XFreePixmap(display, pixmap);   // the window holds it while it is its background
    XSync(display, False);
    return true;
  }
  bool XHandles(Display*& display, ::Window& xWindow) const
  {
    void* handle = nullptr;
    unsigned long window = 0;
    if (!GetX11Handles(handle, window))
      return false;
    display = static_cast<Display*>(handle);
    xWindow = static_cast<::Window>(window);
    return true;
  }

  SDL_Window* m_Window;
  bool m_Popup;
  bool m_Fullscreen = false;
  // Full screen made by this layer, there being no window manager, and the window it left.
  bool m_SizedByUs = false;
  SDL_Rect m_WindowedRect = {};
};

int MouseButtonFromSDL(int button)
{
  switch (button)
  {
  case SDL_BUTTON_LEFT: return kWindowMouseLeft;
  case SDL_BUTTON_RIGHT: return kWindowMouseRight;
  case SDL_BUTTON_MIDDLE: return kWindowMouseMiddle;
  case SDL_BUTTON_X1: return kWindowMouseX1;
  case SDL_BUTTON_X2: return kWindowMouseX2;
  }
  return -1;
}

__attribute__((always_inline)) inline uint32_t MouseButtonsFromSDL(uint32_t state)
{
  // SDL holds left, middle, right, X1, X2 in bits 0..4; ours swap middle and right.
  static_assert(SDL_BUTTON_LMASK == 1 && SDL_BUTTON_MMASK == 2 && SDL_BUTTON_RMASK == 4 && SDL_BUTTON_X1MASK == 8 && SDL_BUTTON_X2MASK == 16);
  static_assert(kWindowMouseLeft == 0 && kWindowMouseRight == 1 && kWindowMouseMiddle == 2 && kWindowMouseX1 == 3 && kWindowMouseX2 == 4);
  constexpr auto kButtons = [] {
    std::array<uint8_t, 32> table{};
    for (uint32_t bits = 0; bits < 32; ++bits)
      table[bits] = uint8_t((bits & 0x19u) | ((bits >> 1) & 0x2u) | ((bits << 1) & 0x4u));
    return table;
  }();
  return kButtons[state & 0x1Fu];
}

class SDL2WindowBackend : public WindowBackend
{
public:
  SDL2WindowBackend()
  {
    m_WakeEventType = SDL_RegisterEvents(1);
    // The display's own events reach us too: a window destroyed by another client
    // shows only there.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(WatchKeyPresses, this);
    g_TextInputOn = -1;
    g_TranslateQueuedEvents = TranslateQueuedEvents;
    g_QueuedEventsOwner = this;
    if (!g_XErrorHandlerInstalled)
    {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
      {
        g_PreviousXErrorHandler = XSetErrorHandler(IgnoreErrorsOfDestroyedWindows);
        g_XErrorHandlerInstalled = true;
      }
    }
  }

  ~SDL2WindowBackend() override
  {
    SDL_DelEventWatch(WatchKeyPresses, this);
    // Fetched and never translated: the extended compositions own their text.
    SDL_Event fetched;
    while (NextFetched(fetched))
      if (fetched.type == SDL_TEXTEDITING_EXT)
        SDL_free(fetched.editExt.text);
    if (g_QueuedEventsOwner == this)
    {
      g_TranslateQueuedEvents = nullptr;
      g_QueuedEventsOwner = nullptr;
    }
    if (!g_GoneWindowKept)
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_TextInputOn = -1;
  }

  const char* GetName() const override { return "SDL2"; }

  WindowDesktopInfo GetDesktop() override
  {
    WindowDesktopInfo desktop;
    SDL_DisplayMode mode = {};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
      desktop.mode = FromSDL(mode);
    int count = SDL_GetNumVideoDisplays();
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int display = 0; display < count; ++display)
    {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(display, &bounds) != 0)
        continue;
      if (!any)
      {
        left = bounds.x;
        top = bounds.y;
        right = bounds.x + bounds.w;
        bottom = bounds.y + bounds.h;
        any = true;
        continue;
      }
      left = std::min(left, bounds.x);
      top = std::min(top, bounds.y);
      right = std::max(right, bounds.x + bounds.w);
      bottom = std::max(bottom, bounds.y + bounds.h);
    }
    if (!any)
    {
      right = desktop.mode.width;
      bottom = desktop.mode.height;
    }
    desktop.virtualX = left;
    desktop.virtualY = top;
    desktop.virtualWidth = right - left;
    desktop.virtualHeight = bottom - top;
    return desktop;
  }

  std::vector<WindowDisplayMode> GetDisplayModes() override
  {
    std::vector<WindowDisplayMode> modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int index = 0; index < count; ++index)
    {
      SDL_DisplayMode mode = {};
      if (SDL_GetDisplayMode(0, index, &mode) == 0)
        modes.push_back(FromSDL(mode));
    }
    return modes;
  }

  bool TestDisplayMode(const WindowDisplayMode& mode) override
  {
    // The listed modes are the ones the display offers; a switch to one of them is
    // what the system accepts.
    for (const WindowDisplayMode& listed : GetDisplayModes())
      if (listed.width == mode.width && listed.height == mode.height)
        return true;
    return false;
  }

  std::unique_ptr<PlatformWindow> CreateWindow(const WindowCreateParams& params) override
  {
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= params.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (params.popup)
      flags |= SDL_WINDOW_BORDERLESS;
    if (params.openGL)
    {
      SetGLFramebufferAttributes(params.samples);
      flags |= SDL_WINDOW_OPENGL;
    }
    SDL_Window* window = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          params.width, params.height, flags);
    if (window == nullptr)
    {
      m_LastError = SDL_GetError();
      return nullptr;
    }
    if (unsigned long xWindow = XWindowOf(window))
    {
      m_XWindows[xWindow] = SDL_GetWindowID(window);
      std::lock_guard<std::mutex> lock(g_DestroyedLock);
      g_OurXWindows.insert(xWindow);
    }
    return std::make_unique<SDL2Window>(window, params.popup);
  }

  std::string GetLastError() const override { return m_LastError; }

  bool PollEvent(WindowEvent& event) override
  {
    // Most of a stream: nothing translated waits and the next fetched event is a move,
    // or a key with no layout text to place around it; it is translated in place.
    if (m_FetchedNext != m_FetchedCount && m_Expanded.empty() && !g_AnyFoundDead.load(std::memory_order_acquire))
    {
      const SDL_Event& next = m_Fetched[m_FetchedNext];
      if (next.type == SDL_MOUSEMOTION)
      {
        ++m_FetchedNext;
        event.Reset();
        FillMotion(event, next.motion);
        return true;
      }
      if ((next.type == SDL_KEYDOWN || next.type == SDL_KEYUP) && m_PendingText.empty())
      {
        ++m_FetchedNext;
        event.Reset();
        FillKey(event, next.key);
        return true;
      }
    }
    return PollAny(event);
  }

  __attribute__((noinline)) bool PollAny(WindowEvent& event)
  {
    if (TakeExpanded(event))
      return true;
    // The first event a translation makes is written straight into the caller's.
    OutputInto output(*this, event);
    while (const SDL_Event* sdlEvent = NextQueued())
    {
      Translate(*sdlEvent);
      if (output.Filled() || TakeExpanded(event))
        return true;
    }
    output.Release();
    event.Reset();
    return false;
  }

  bool WaitEvent(WindowEvent& event, int timeoutMs) override
  {
    if (TakeExpanded(event))
      return true;
    OutputInto output(*this, event);
    SDL_Event sdlEvent;
    // What an earlier poll fetched comes first.
    while (NextFetched(sdlEvent))
    {
      Translate(sdlEvent);
      if (output.Filled() || TakeExpanded(event))
        return true;
    }
    Uint64 start = SDL_GetTicks64();
    for (;;)
    {
      int wait = -1;
      if (timeoutMs >= 0)
      {
        Uint64 elapsed = SDL_GetTicks64() - start;
        if (elapsed >= Uint64(timeoutMs))
          break;
        wait = int(Uint64(timeoutMs) - elapsed);
      }
      int got = wait < 0 ? SDL_WaitEvent(&sdlEvent) : SDL_WaitEventTimeout(&sdlEvent, wait);
      if (got == 0)
        break;   // timed out or failed: nothing to hand out
      Translate(sdlEvent);
      if (output.Filled() || TakeExpanded(event))
        return true;
    }
    output.Release();
    event.Reset();
    return false;
  }

  void PostEvent(const WindowEvent& event) override
  {
    {
      std::lock_guard<std::mutex> lock(m_PostedMutex);
      m_Posted.push_back(event);
    }
    // Our event rides in its own queue; the SDL event only keeps its place in order
    // and wakes a waiting loop.
    SDL_Event wake = {};
    wake.type = m_WakeEventType;
    if (SDL_PushEvent(&wake) < 0)
    {
      std::lock_guard<std::mutex> lock(m_PostedMutex);
      m_Posted.pop_back();
    }
  }

  void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
  bool IsCursorVisible() const override { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
  void SetMouseCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

  void SetScreenSaverAllowed(bool allowed) override
  {
    if (allowed)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }

private:
  static WindowDisplayMode FromSDL(const SDL_DisplayMode& mode)
  {
    WindowDisplayMode result;
    result.width = mode.w;
    result.height = mode.h;
    result.refreshRate = mode.refresh_rate == 1 ? 0 : mode.refresh_rate;
    result.bitsPerPixel = int(SDL_BITSPERPIXEL(mode.format));
    // SDL counts 24 for the 8-8-8 formats that sit in 32-bit pixels.
    if (result.bitsPerPixel == 24 && SDL_BYTESPERPIXEL(mode.format) == 4)
      result.bitsPerPixel = 32;
    return result;
  }

  // Called twice a poll: the common nothing-to-take case stays inline.
  __attribute__((always_inline)) bool TakeExpanded(WindowEvent& event)
  {
    if (g_AnyFoundDead.load(std::memory_order_acquire))
      TakeWindowsFoundDead();
    // Drained records are cleared at once, so empty means nothing left to take.
    if (m_Expanded.empty())
      return false;
    event = std::move(m_Expanded[m_ExpandedNext++]);
    // Drained: the storage is kept, so a steady stream of events allocates nothing.
    if (m_ExpandedNext == m_Expanded.size())
    {
      m_Expanded.clear();
      m_ExpandedNext = 0;
    }
    return true;
  }

  // While a poll waits for its event, the first one translated goes straight into
  // the caller's record (no copy through the queue); the rest queue behind it.
  class OutputInto
  {
  public:
    OutputInto(SDL2WindowBackend& backend, WindowEvent& event) : m_Backend(backend)
    {
      m_Backend.m_Output = &event;
      m_Backend.m_OutputFilled = false;
    }
    ~OutputInto() { Release(); }
    bool Filled() const { return m_Backend.m_OutputFilled; }
    void Release() { m_Backend.m_Output = nullptr; }

  private:
    SDL2WindowBackend& m_Backend;
  };

  // A blank record for the next translated event, in order behind those before it.
  WindowEvent& Emit()
  {
    if (m_Output != nullptr && !m_OutputFilled && m_Expanded.empty())
    {
      m_OutputFilled = true;
      m_Output->Reset();
      return *m_Output;
    }
    return m_Expanded.emplace_back();
  }

  void Add(WindowEventType type, uint32_t windowId, uint32_t time)
  {
    WindowEvent& event = Emit();
    event.type = type;
    event.windowId = windowId;
    event.timeMs = time;
  }

  // SDL's queue is taken up to 64 events a lock. A poll cycle, as SDL_PollEvent's:
  // the display is read once, and the events queued then are the cycle's; those
  // arriving meanwhile wait for the next cycle, so a drain ends under a flood too.
  // The event stays in m_Fetched, valid until the next fetch.
  const SDL_Event* NextQueued()
  {
    if (m_FetchedNext != m_FetchedCount)
      return &m_Fetched[m_FetchedNext++];
    if (!m_InCycle)
    {
      SDL_PumpEvents();
      int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      if (queued <= 0)
        return nullptr;
      m_InCycle = true;
      m_CycleLeft = queued;
    }
    int count = m_CycleLeft > 0 ? SDL_PeepEvents(m_Fetched, std::min(m_CycleLeft, kFetchBatch), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) : 0;
    if (count <= 0)
    {
      m_InCycle = false;
      m_CycleLeft = 0;
      return nullptr;
    }
    m_CycleLeft -= count;
    m_FetchedCount = count;
    m_FetchedNext = 1;
    return &m_Fetched[0];
  }

  // Fetched, not yet translated. A system event's message stays valid only until
  // the next SDL_PeepEvents: all are translated before SDL's queue is read again.
  bool NextFetched(SDL_Event& sdlEvent)
  {
    if (m_FetchedNext == m_FetchedCount)
      return false;
    sdlEvent = m_Fetched[m_FetchedNext++];
    return true;
  }

  __attribute__((noinline)) void TakeWindowsFoundDead()
  {
    std::set<unsigned long> dead;
    {
      std::lock_guard<std::mutex> lock(g_DestroyedLock);
      dead.swap(g_FoundDeadXWindows);
      g_AnyFoundDead.store(false, std::memory_order_relaxed);
    }
    for (unsigned long xWindow : dead)
    {
      auto found = m_XWindows.find(xWindow);
      if (found == m_XWindows.end())
        continue;
      Add(WindowEventType::kDestroyed, found->second, SDL_GetTicks());
      m_XWindows.erase(found);
    }
  }

  void TranslateSystemEvent(const SDL_SysWMEvent& system)
  {
    if (system.msg == nullptr || system.msg->subsystem != SDL_SYSWM_X11)
      return;
    const XEvent& xEvent = system.msg->msg.x11.event;
    if (xEvent.type == KeyPress && !m_LayoutText.empty())
    {
      FlushPendingText();
      m_PendingText = std::move(m_LayoutText.front());
      m_LayoutText.pop_front();
      auto window = m_XWindows.find(static_cast<unsigned long>(xEvent.xkey.window));
      m_PendingWindowId = window != m_XWindows.end() ? window->second : 0;
      return;
    }
    if (xEvent.type != DestroyNotify)
      return;
    auto found = m_XWindows.find(static_cast<unsigned long>(xEvent.xdestroywindow.window));
    if (found == m_XWindows.end())
      return;
    {
      std::lock_guard<std::mutex> lock(g_DestroyedLock);
      g_DestroyedXWindows.insert(found->first);
    }
    uint32_t id = found->second;
    m_XWindows.erase(found);
    Add(WindowEventType::kDestroyed, id, system.timestamp);
  }

  // Keys and motion, most of a stream, inline; the rest out of line.
  __attribute__((always_inline)) void Translate(const SDL_Event& sdlEvent)
  {
    if (sdlEvent.type == SDL_MOUSEMOTION)
      TranslateMotion(sdlEvent.motion);
    else if (sdlEvent.type == SDL_KEYDOWN || sdlEvent.type == SDL_KEYUP)
      TranslateKey(sdlEvent.key);
    else
      TranslateOther(sdlEvent);
  }

  __attribute__((always_inline)) void TranslateKey(const SDL_KeyboardEvent& key)
  {
    if (key.type == SDL_KEYUP && !m_PendingText.empty())
      FlushPendingText();
    FillKey(Emit(), key);
    // The key's character follows its press, as typed text does.
    if (key.type == SDL_KEYDOWN && !m_PendingText.empty())
    {
      m_PendingWindowId = key.windowID;
      FlushPendingText();
    }
  }

  // A blank record filled from SDL's.
  __attribute__((always_inline)) static void FillKey(WindowEvent& event, const SDL_KeyboardEvent& key)
  {
    SDL2WindowsKey windowsKey = SDL2KeyToWindowsKey(key.keysym.scancode, key.keysym.sym);
    event.type = key.type == SDL_KEYDOWN ? WindowEventType::kKeyDown : WindowEventType::kKeyUp;
    event.windowId = key.windowID;
    event.timeMs = key.timestamp;
    event.virtualKey = windowsKey.virtualKey;
    event.scanCode = windowsKey.scanCode;
    event.extended = windowsKey.extended;
    event.repeat = key.repeat != 0;
    event.modifiers = SDL2ModifiersToWindowModifiers(key.keysym.mod);
  }

  __attribute__((always_inline)) void TranslateMotion(const SDL_MouseMotionEvent& motion) { FillMotion(Emit(), motion); }

  __attribute__((always_inline)) static void FillMotion(WindowEvent& event, const SDL_MouseMotionEvent& motion)
  {
    event.type = WindowEventType::kMouseMove;
    event.windowId = motion.windowID;
    event.timeMs = motion.timestamp;
    event.x = motion.x;
    event.y = motion.y;
    event.deltaX = motion.xrel;
    event.deltaY = motion.yrel;
    event.buttons = MouseButtonsFromSDL(motion.state);
    event.modifiers = SDL2ModifiersToWindowModifiers(SDL_GetModState());
  }

  __attribute__((noinline)) void TranslateOther(const SDL_Event& sdlEvent)
  {
    if (sdlEvent.type == SDL_SYSWMEVENT)
    {
      TranslateSystemEvent(sdlEvent.syswm);
      return;
    }
    if (sdlEvent.type == m_WakeEventType)
    {
      std::lock_guard<std::mutex> lock(m_PostedMutex);
      if (!m_Posted.empty())
      {
        Emit() = std::move(m_Posted.front());
        m_Posted.pop_front();
      }
      return;
    }
    switch (sdlEvent.type)
    {
    case SDL_WINDOWEVENT: TranslateWindowEvent(sdlEvent.window); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
      const SDL_MouseButtonEvent& button = sdlEvent.button;
      int which = MouseButtonFromSDL(button.button);
      if (which < 0)
        break;
      WindowEvent& event = Emit();
      event.type = sdlEvent.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::kMouseButtonDown : WindowEventType::kMouseButtonUp;
      event.windowId = button.windowID;
      event.timeMs = button.timestamp;
      event.button = which;
      event.clickCount = button.clicks;
      event.x = button.x;
      event.y = button.y;
      event.buttons = MouseButtonsFromSDL(SDL_GetMouseState(nullptr, nullptr));
      event.modifiers = SDL2ModifiersToWindowModifiers(SDL_GetModState());
      break;
    }
    case SDL_MOUSEWHEEL:
    {
      const SDL_MouseWheelEvent& wheel = sdlEvent.wheel;
      float sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      WindowEvent& event = Emit();
      event.type = WindowEventType::kMouseWheel;
      event.windowId = wheel.windowID;
      event.timeMs = wheel.timestamp;
      event.wheelX = sign * wheel.preciseX;
      event.wheelY = sign * wheel.preciseY;
      event.x = wheel.mouseX;
      event.y = wheel.mouseY;
      event.modifiers = SDL2ModifiersToWindowModifiers(SDL_GetModState());
      break;
    }
    case SDL_TEXTEDITING:
    {
      const SDL_TextEditingEvent& editing = sdlEvent.edit;
      WindowEvent& event = Emit();
      event.type = WindowEventType::kImeComposition;
      event.windowId = editing.windowID;
      event.timeMs = editing.timestamp;
      event.text = editing.text;
      event.imeCursor = editing.start;
      event.imeSelectionLength = editing.length;
      m_Composing = !event.text.empty();
      break;
    }
    case SDL_TEXTEDITING_EXT:
    {
      const SDL_TextEditingExtEvent& editing = sdlEvent.editExt;
      WindowEvent& event = Emit();
      event.type = WindowEventType::kImeComposition;
      event.windowId = editing.windowID;
      event.timeMs = editing.timestamp;
      event.text = editing.text != nullptr ? editing.text : "";
      event.imeCursor = editing.start;
      event.imeSelectionLength = editing.length;
      SDL_free(editing.text);
      m_Composing = !event.text.empty();
      break;
    }
    case SDL_TEXTINPUT:
    {
      const SDL_TextInputEvent& input = sdlEvent.text;
      WindowEvent& event = Emit();
      event.type = m_Composing ? WindowEventType::kImeCommit : WindowEventType::kText;
      event.windowId = input.windowID;
      event.timeMs = input.timestamp;
      event.text = input.text;
      m_Composing = false;
      break;
    }
    case SDL_DISPLAYEVENT: Add(WindowEventType::kDisplayChange, 0, sdlEvent.display.timestamp); break;
    case SDL_QUIT: Add(WindowEventType::kQuit, 0, sdlEvent.quit.timestamp); break;
    default: break;
    }
  }

  void TranslateWindowEvent(const SDL_WindowEvent& window)
  {
    uint32_t id = window.windowID;
    uint32_t time = window.timestamp;
    switch (window.event)
    {
    // The focus change follows the activation, as key focus follows an activated window.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Add(WindowEventType::kActivate, id, time);
      Add(WindowEventType::kFocusGained, id, time);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Add(WindowEventType::kDeactivate, id, time);
      Add(WindowEventType::kFocusLost, id, time);
      break;
    case SDL_WINDOWEVENT_EXPOSED: Add(WindowEventType::kPaint, id, time); break;
    case SDL_WINDOWEVENT_CLOSE: Add(WindowEventType::kClose, id, time); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
      WindowEvent& event = Emit();
      event.type = WindowEventType::kResize;
      event.windowId = id;
      event.timeMs = time;
      event.width = window.data1;
      event.height = window.data2;
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
    {
      WindowEvent& event = Emit();
      event.type = WindowEventType::kMove;
      event.windowId = id;
      event.timeMs = time;
      event.x = window.data1;
      event.y = window.data2;
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: Add(WindowEventType::kMinimize, id, time); break;
    case SDL_WINDOWEVENT_RESTORED: Add(WindowEventType::kRestore, id, time); break;
    case SDL_WINDOWEVENT_ENTER: Add(WindowEventType::kMouseEnter, id, time); break;
    case SDL_WINDOWEVENT_LEAVE: Add(WindowEventType::kMouseLeave, id, time); break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: Add(WindowEventType::kDisplayChange, id, time); break;
    default: break;
    }
  }

  // SDL sends no typed text while its text input (the input method) is off; the
  // player still wants it. While it is off, the character of each key press comes
  // from the keyboard layout, without an input method, as SDL decides it: when the
  // press is dispatched, not when it is read from the queue. Main thread only.
  static int WatchKeyPresses(void* self, SDL_Event* event)
  {
    if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr || event->syswm.msg->subsystem != SDL_SYSWM_X11)
      return 0;
    const XEvent& xEvent = event->syswm.msg->msg.x11.event;
    if (xEvent.type != KeyPress)
      return 0;
    static_cast<SDL2WindowBackend*>(self)->m_LayoutText.push_back(
      SDL_IsTextInputActive() ? std::string() : LayoutTextOfKeyPress(xEvent.xkey));
    return 0;
  }

  static std::string LayoutTextOfKeyPress(XKeyEvent key)
  {
    char latin[32];
    KeySym symbol = NoSymbol;
    int length = XLookupString(&key, latin, sizeof(latin), &symbol, nullptr);
    if (symbol == NoSymbol)
      return std::string();
    // With Ctrl held the layout's text is a control character: none, as SDL gives.
    if (length > 0 && (static_cast<unsigned char>(latin[0]) < ' ' || latin[0] == 127))
      return std::string();
    char text[16] = {};
    if (xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(symbol), text, sizeof(text)) <= 0)
      return std::string();
    // Control characters come from the key presses themselves, as with SDL's text.
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (first < ' ' || first == 127)
      return std::string();
    return text;
  }

  // Everything SDL has queued, translated in order without pumping the display.
  static void TranslateQueuedEvents(void* self)
  {
    SDL2WindowBackend* backend = static_cast<SDL2WindowBackend*>(self);
    SDL_Event fetched;
    while (backend->NextFetched(fetched))
      backend->Translate(fetched);
    SDL_Event queued[64];
    int count = 0;
    while ((count = SDL_PeepEvents(queued, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
      for (int i = 0; i < count; ++i)
        backend->Translate(queued[i]);
  }

  __attribute__((noinline)) void FlushPendingText()
  {
    if (m_PendingText.empty())
      return;
    WindowEvent& event = Emit();
    event.type = WindowEventType::kText;
    event.windowId = m_PendingWindowId;
    event.timeMs = SDL_GetTicks();
    event.text = std::move(m_PendingText);
    m_PendingText.clear();
  }

  Uint32 m_WakeEventType = 0;
  std::deque<std::string> m_LayoutText;   // per queued key press: its text, "" for none
  std::string m_PendingText;              // the last press's text, until its key event
  uint32_t m_PendingWindowId = 0;
  std::map<unsigned long, uint32_t> m_XWindows;   // X window -> SDL window id, while alive
  std::string m_LastError;
  // Translated, not yet handed out (main thread): from m_ExpandedNext on.
  std::vector<WindowEvent> m_Expanded;
  size_t m_ExpandedNext = 0;
  WindowEvent* m_Output = nullptr;      // see OutputInto
  bool m_OutputFilled = false;
  static constexpr int kFetchBatch = 64;
  SDL_Event m_Fetched[kFetchBatch];
  int m_FetchedCount = 0;
  int m_FetchedNext = 0;
  bool m_InCycle = false;
  int m_CycleLeft = 0;                  // events of the poll cycle still in SDL's queue
  std::mutex m_PostedMutex;             // a leaf
  std::deque<WindowEvent> m_Posted;
  bool m_Composing = false;
};
}

std::unique_ptr<WindowBackend> CreateSDL2WindowBackend(std::string& error)
{
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
  {
    error = SDL_GetError();
    return nullptr;
  }
  if (SDL_GetNumVideoDisplays() < 1)
  {
    error = "no display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<SDL2WindowBackend> backend = std::make_unique<SDL2WindowBackend>();
  return backend;
}

bool GetX11HandlesOfSDL2Window(uintptr_t nativeHandle, void** display, unsigned long* window)
{
  SDL_Window* sdlWindow = reinterpret_cast<SDL_Window*>(nativeHandle);
  if (sdlWindow == nullptr)
    return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  *display = info.info.x11.display;
  *window = static_cast<unsigned long>(info.info.x11.window);
  return true;
}
