// Script access to the screen (ZentuEngine.Screen): resolution, full screen and the
// cursor through the screen manager; the mobile settings are kept without effect.
// Without a screen manager reads are neutral and writes are dropped.
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Resolution as scripts lay it out: width, height, refresh rate, and a 0.
  struct ScriptResolution
  {
    // Elements of the managed array and the out value of GetCurrentResolution are written through
    // this type, so the order and size of its four ints are a contract with the script struct:
    // adding or moving a field here alone would shift what scripts read.
    int width, height, refreshRate, reserved;
  };

  // Returns a new array on each call, one element per mode, in the order the screen manager lists
  // them. Without a manager modes stays empty and scripts get an array of length 0 rather than
  // null, so a loop over it needs no check.
  MonoArray* GetResolutions()
  {
    ScreenManager* screen = GetScreenManagerPtr();
    std::vector<Resolution> modes;
    if (screen != nullptr)
      modes = screen->GetResolutions();
    // The element class must be as large as ScriptResolution, because the loop below steps through
    // the array's memory in units of that struct.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().resolution, modes.size());
    ScriptResolution* out = GetMonoArrayElements<ScriptResolution>(array);
    // Copied field by field, so the native Resolution is free to have another layout. A mode of
    // 1920 by 1080 at 60 becomes {1920, 1080, 60, 0}.
    for (size_t i = 0; i < modes.size(); ++i)
      out[i] = ScriptResolution{modes[i].width, modes[i].height, modes[i].refreshRate, 0};
    return array;
  }
  // The struct comes back through a pointer to the caller's storage, which is written on both
  // paths; without a manager the caller gets zeros, not whatever it held before.
  void GetCurrentResolution(ScriptResolution* value)
  {
    ScriptResolution current{0, 0, 0, 0};
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
      const Resolution r = screen->GetCurrentResolution();
      current = ScriptResolution{r.width, r.height, r.refreshRate, 0};
    }
    *value = current;
  }
  // Passes the four values on as given, and as a request: code after this call should not count on
  // GetWidth or GetHeight giving the new size yet.
  void SetResolution(int width, int height, bool fullScreen, int refreshRate)
  {
    if (ScreenManager* screen = GetScreenManagerPtr())
      screen->RequestResolution(width, height, fullScreen, refreshRate);
  }
  // The neutral value differs from that of the other flags: without a manager the cursor counts as
  // shown, hence the == nullptr with ||, while GetLockCursor and GetFullScreen answer false.
  bool GetShowCursor() { ScreenManager* s = GetScreenManagerPtr(); return s == nullptr || s->GetShowCursor(); }
  void SetShowCursor(bool show) { if (ScreenManager* s = GetScreenManagerPtr()) s->SetShowCursor(show); }
  bool GetLockCursor() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr && s->GetLockCursor(); }
  void SetLockCursor(bool lock) { if (ScreenManager* s = GetScreenManagerPtr()) s->SetLockCursor(lock); }
  int GetWidth() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr ? s->GetWidth() : 0; }
  int GetHeight() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr ? s->GetHeight() : 0; }
  // A constant 0 that asks no manager, so a script dividing by it must test for 0 first.
  float GetDPI() { return 0.0f; }
  bool GetFullScreen() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr && s->IsFullScreen(); }
  // Only a change is requested; it is applied at the end of the frame.
  void SetFullScreen(bool fullScreen)
  {
    ScreenManager* screen = GetScreenManagerPtr();
    // The null test has to come first, as && stops there before IsFullScreen is called.
    if (screen != nullptr && screen->IsFullScreen() != fullScreen)
      screen->RequestFullScreen(fullScreen);
  }

  // The mask is a template argument so that each property gets a function of its own to register,
  // with no extra parameter that the script side would have to pass.
  template<int Mask>
  bool GetAutorotate() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr && s->GetStateFlag(Mask); }
  template<int Mask>
  void SetAutorotate(bool on) { if (ScreenManager* s = GetScreenManagerPtr()) s->SetStateFlags(Mask, on); }

  // Getter and setter use different members of the manager, the screen's orientation and the
  // requested one, so a value just set need not be the one read back.
  int GetOrientation() { ScreenManager* s = GetScreenManagerPtr(); return s != nullptr ? s->GetScreenOrientation() : 0; }
  void SetOrientation(int orientation) { if (ScreenManager* s = GetScreenManagerPtr()) s->SetRequestedOrientation(orientation); }
  // Fixed answer, paired with a setter that drops its argument: after setting 30 a script still
  // reads -1.
  int GetSleepTimeout() { return -1; }
  void SetSleepTimeout(int) {}
}

// Calls are bound by this text, so it must match the managed class and method exactly, and the
// function's parameters and return type must match the managed declaration.
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_resolutions", &GetResolutions);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::INTERNAL_get_currentResolution", &GetCurrentResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::SetResolution", &SetResolution);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_showCursor", &GetShowCursor);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_showCursor", &SetShowCursor);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_lockCursor", &GetLockCursor);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_lockCursor", &SetLockCursor);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_width", &GetWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_height", &GetHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_dpi", &GetDPI);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_fullScreen", &GetFullScreen);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_fullScreen", &SetFullScreen);
// Each getter and setter pair must share one mask, and each mask is a separate bit (1, 2, 4, 8);
// reusing one would tie two orientations together.
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_autorotateToPortrait", &GetAutorotate<1>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_autorotateToPortrait", &SetAutorotate<1>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_autorotateToPortraitUpsideDown", &GetAutorotate<2>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_autorotateToPortraitUpsideDown", &SetAutorotate<2>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_autorotateToLandscapeLeft", &GetAutorotate<4>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_autorotateToLandscapeLeft", &SetAutorotate<4>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_autorotateToLandscapeRight", &GetAutorotate<8>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_autorotateToLandscapeRight", &SetAutorotate<8>);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_orientation", &GetOrientation);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_orientation", &SetOrientation);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::get_sleepTimeout", &GetSleepTimeout);
REGISTER_INTERNAL_CALL("ZentuEngine.Screen::set_sleepTimeout", &SetSleepTimeout);
