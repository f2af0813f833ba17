// Script access to the application (ZentuEngine.Application): quitting, level
// loads and level queries, folders, versions, frame rate and background settings,
// user authorisation, and the answers that are fixed in this player. No binding
// here raises; a failure gives null, false or the empty string.
#include <csignal>
#include <cstdlib>
#include "PlatformDependent/Win/ApplicationFolders.h"
#include "PlatformDependent/Win/SystemInfo.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/DataFolder.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Application/FrameRateLimiter.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
  // Serves the static calls of the managed application class, mostly by converting strings and
  // forwarding to the engine's application state, settings and managers. Settings and managers
  // that are fetched as pointers are looked up on each call and tested, with a fixed fallback when
  // missing. Level loads and authorisation requests hand back a native operation through
  // WrapAsyncOperation, which passes its reference to a managed object. Log entries travel the
  // other way: SetLogCallbackDefined installs CallScriptLogCallback, which calls into managed
  // code. Several queries have constant answers, and some of those functions serve more than one
  // managed name.
  constexpr LogSite kExternalCallSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineApplication", 318};

  // A managed ZentuEngine.AsyncOperation holding the operation and the caller's
  // reference, which its finaliser gives back.
  MonoObject* WrapAsyncOperation(AsyncOperation* operation)
  {
    if (operation == nullptr)
      return nullptr;
    MonoClass* klass = GetCommonScriptingClasses().asyncOperation;
    if (klass == nullptr)
    {
      // With no managed class there is no finaliser to give the reference back, so it is released
      // here; otherwise the operation would never be freed.
      operation->RemoveReference();
      return nullptr;
    }
    // Mono allocates the object without running a constructor, so the pointer written into its
    // first field is its whole setup. From then on the reference belongs to the managed object and
    // must not be released here.
    MonoObject* managed = gMono.mono_object_new(gMono.mono_domain_get(), klass);
    *static_cast<AsyncOperation**>(BoxedValueAddress(managed)) = operation;
    return managed;
  }

  // Only a flag is set, so the script carries on after the call, and CancelQuit can withdraw the
  // request as long as the flag has not been acted on.
  void Quit() { SetShouldQuit(true); }
  void CancelQuit() { SetShouldQuit(false); }

  // The Call ending keeps this name apart from the engine function it calls. With the same name,
  // the function in this namespace would hide the engine's and call itself.
  int GetLoadedLevelCall() { return GetLoadedLevel(); }
  MonoString* GetLoadedLevelNameCall() { return CreateMonoStringFromEngineString(GetLoadedLevelName()); }
  int GetLevelCountCall() { return GetLevelCount(); }
  bool IsLoadingLevelCall() { return IsLoadingLevel(); }

  MonoObject* LoadLevelAsync(MonoString* name, int index, bool additive, bool mustCompleteNextFrame)
  {
    // The pointer is declared outside the block so that the three strings inside are destroyed
    // before WrapAsyncOperation allocates a managed object.
    LoadLevelOperation* operation = nullptr;
    {
      EngineString levelName = MonoStringToEngineString(name);
      EngineString levelPath, sharedAssetsPath;
      int resolvedIndex = -1;
      // Name and index both go to ResolveLevel, which fills in the two paths and the final index.
      // If it finds no level, nothing is queued and the script gets null.
      if (!ResolveLevel(levelName, index, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
      // The load is queued and the call returns; the script follows its progress through the
      // returned operation.
      operation = QueueLevelLoadOperation(levelPath, sharedAssetsPath, resolvedIndex,
        additive ? kLoadLevelAdditive : kLoadLevelSingle, mustCompleteNextFrame);
    }
    return WrapAsyncOperation(operation);
  }

  // With 3 levels, 0 to 2 are in the build while -1 and 3 are not. Both the progress and the
  // can-be-loaded query by index rest on this test.
  bool IsLevelIndexInBuild(int index) { return index >= 0 && index < GetLevelCount(); }

  // The name is not looked at: every name answers 1, whereas the index form below answers 0 for an
  // index outside the build.
  float GetStreamProgressForLevelByName(MonoString*) { return 1.0f; }
  float GetStreamProgressForLevel(int index) { return IsLevelIndexInBuild(index) ? 1.0f : 0.0f; }
  int GetStreamedBytes() { return 0; }
  bool CanStreamedLevelBeLoaded(int index) { return IsLevelIndexInBuild(index); }

  bool CanStreamedLevelBeLoadedByName(MonoString* name)
  {
    EngineString levelName = MonoStringToEngineString(name);
    const BuildSettings* build = GetBuildSettings();
    // The build's own list is asked first, where -1 means the name is not in it; streamed levels
    // are asked only if that fails. Without build settings the streamed levels alone decide.
    return (build != nullptr && build->GetLevelIndexByName(levelName) != -1) || HasStreamedLevel(levelName);
  }

  bool IsPlaying() { return IsApplicationPlaying(); }
  // Shared by get_isEditor, get_isPellux and get_webSecurityEnabled, so a property that needs a
  // different answer has to get its own function.
  bool AnswerFalse() { return false; }
  // Also registered for get_internetReachability, so changing this number changes the answer of
  // both properties.
  int GetPlatform() { return 2; }

  void CaptureScreenshotCall(MonoString* fileName, int superSize)
  {
    EngineString path = MonoStringToEngineString(fileName);
    RequestScreenshot(path, superSize);
  }

  bool GetRunInBackgroundCall() { return GetRunInBackground(); }
  void SetRunInBackgroundCall(bool run) { SetRunInBackground(run); }

  MonoString* GetDataPath() { return CreateMonoStringFromEngineString(GetDataFolderPath()); }
  MonoString* GetStreamingAssetsPathCall() { return CreateMonoStringFromEngineString(GetStreamingAssetsPath()); }
  MonoString* GetPersistentDataPathCall() { return CreateMonoStringFromEngineString(GetPersistentDataPath()); }
  MonoString* GetTemporaryCachePathCall() { return CreateMonoStringFromEngineString(GetTemporaryCachePath()); }
  MonoString* EmptyText() { return CreateMonoString(""); }

  void ExternalCall(MonoString* script)
  {
    EngineString text = MonoStringToEngineString(script);
    // The text is logged and not run, and the script gets no result. A call with "foo()" leaves
    // the entry "External Call: foo()".
    WriteLogEntryString("External Call: " + text, 0, kExternalCallSite.file, kExternalCallSite.line, kLogModeLog);
  }

  MonoString* GetSrcValue()
  {
    const PlayerSettings* settings = GetPlayerSettings();
    // Without player settings the script gets an empty string instead of null, so it can use the
    // result without a null test. GetAbsoluteURL does the same.
    return settings != nullptr ? CreateMonoStringFromEngineString(settings->GetSrcValue()) : CreateMonoString("");
  }

  MonoString* GetAbsoluteURL()
  {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? CreateMonoStringFromEngineString(settings->GetAbsoluteURL()) : CreateMonoString("");
  }

  void OpenURLCall(MonoString* url)
  {
    EngineString text = MonoStringToEngineString(url);
    // If no hook is installed the request is dropped silently. The pointer passed is valid only
    // while text lives, so a hook that works later must copy it.
    if (void (*open)(const char*) = GetApplicationHooks().openURL)
      open(text.c_str());
  }

  MonoString* GetEngineVersion() { return CreateMonoString(kEngineVersionText); }

  int GetBuildEngineVersion()
  {
    const BuildSettings* build = GetBuildSettings();
    // 0 means that no build settings are loaded.
    return build != nullptr ? build->GetVersionNumber() : 0;
  }

  int GetNumericEngineVersion(MonoString* version)
  {
    EngineString text = MonoStringToEngineString(version);
    return VersionTextToNumber(text);
  }

  // Each log entry handed to the script's handler (Application.CallLogCallback).
  void CallScriptLogCallback(const EngineString& message, const EngineString& stackTrace, int logType)
  {
    MonoMethod* method = GetCommonScriptingClasses().callLogCallback;
    // Entries can be logged while scripting is not available; those do not reach the script and
    // are dropped here without an error.
    if (method == nullptr || GetMonoManagerPtr() == nullptr)
      return;
    // A log entry can come from a thread Mono does not know. The thread must be attached before
    // the managed strings below are created, and stay so until the call returns, hence the scoped
    // object.
    ScopedScriptingThreadAttach attach;
    if (!attach.IsUsable())
      return;
    // Mono's invoke convention takes reference types as the object pointer itself but value types
    // by address, hence the & on logType alone. The order must match the parameters of the managed
    // method.
    void* arguments[] = {CreateMonoStringFromEngineString(message), CreateMonoStringFromEngineString(stackTrace), &logType};
    InvokeStaticMonoMethod(method, arguments);
  }

  void SetLogCallbackDefined(bool defined, bool threaded)
  {
    // Passing null removes the callback. The native function is the same for every script handler;
    // choosing the handler to run is left to the managed side.
    SetLogCallback(defined ? &CallScriptLogCallback : nullptr, threaded);
  }

  int GetTargetFrameRateCall() { return GetTargetFrameRateSetting(); }
  void SetTargetFrameRateCall(int rate) { SetTargetFrameRateSetting(rate); }

  int GetBackgroundLoadingPriority()
  {
    PreloadManager* preload = GetPreloadManager();
    // 0 is also the answer when there is no preload manager, so a script cannot tell that case
    // from a priority of 0.
    return preload != nullptr ? preload->GetThreadPriority() : 0;
  }

  void SetBackgroundLoadingPriority(int priority)
  {
    // Without a preload manager the value is dropped, not kept for later, and a following read
    // gives 0.
    if (PreloadManager* preload = GetPreloadManager())
      preload->SetThreadPriority(priority);
  }

  // WrapAsyncOperation takes over one reference, so the manager has to return an operation with a
  // reference held for the caller, just as the level queue does.
  MonoObject* RequestUserAuthorization(int mode) { return WrapAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode)); }
  bool HasUserAuthorization(int mode) { return GetUserAuthorizationManager().HasUserAuthorization(mode); }
  // The second flag is accepted only because the managed declaration passes it; it has no effect
  // on the reply.
  void ReplyToUserAuthorizationRequest(bool reply, bool) { GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply); }
  int GetUserAuthorizationRequestMode() { return GetUserAuthorizationManager().GetRequestMode(); }
}

// The managed methods are static, so the first C++ parameter is the first managed argument and not
// an object, unlike in the bindings of clips, curves, events and states.
REGISTER_INTERNAL_CALL("ZentuEngine.Application::Quit", &Quit);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::CancelQuit", &CancelQuit);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_loadedLevel", &GetLoadedLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_loadedLevelName", &GetLoadedLevelNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::LoadLevelAsync", &LoadLevelAsync);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_isLoadingLevel", &IsLoadingLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_levelCount", &GetLevelCountCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::GetStreamProgressForLevelByName", &GetStreamProgressForLevelByName);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::GetStreamProgressForLevel", &GetStreamProgressForLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_streamedBytes", &GetStreamedBytes);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::CanStreamedLevelBeLoadedByName", &CanStreamedLevelBeLoadedByName);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::CanStreamedLevelBeLoaded", &CanStreamedLevelBeLoaded);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_isPlaying", &IsPlaying);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_isEditor", &AnswerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_isPellux", &AnswerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_platform", &GetPlatform);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::CaptureScreenshot", &CaptureScreenshotCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_runInBackground", &GetRunInBackgroundCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::set_runInBackground", &SetRunInBackgroundCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_dataPath", &GetDataPath);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_streamingAssetsPath", &GetStreamingAssetsPathCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_persistentDataPath", &GetPersistentDataPathCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_temporaryCachePath", &GetTemporaryCachePathCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_srcValue", &GetSrcValue);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_absoluteURL", &GetAbsoluteURL);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::OpenURL", &OpenURLCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::Internal_ExternalCall", &ExternalCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_zentuVersion", &GetEngineVersion);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::GetBuildZentuVersion", &GetBuildEngineVersion);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::GetNumericZentuVersion", &GetNumericEngineVersion);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_webSecurityEnabled", &AnswerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_webSecurityHostUrl", &EmptyText);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::SetLogCallbackDefined", &SetLogCallbackDefined);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_targetFrameRate", &GetTargetFrameRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::set_targetFrameRate", &SetTargetFrameRateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_backgroundLoadingPriority", &GetBackgroundLoadingPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::set_backgroundLoadingPriority", &SetBackgroundLoadingPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_internetReachability", &GetPlatform);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::RequestUserAuthorization", &RequestUserAuthorization);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::HasUserAuthorization", &HasUserAuthorization);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::ReplyToUserAuthorizationRequest", &ReplyToUserAuthorizationRequest);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::GetUserAuthorizationRequestMode_Internal", &GetUserAuthorizationRequestMode);

namespace
{
  // This reopens the same unnamed namespace, so the functions below could use the helpers above. A
  // log site of its own keeps the test's entry apart from those of ExternalCall.
  constexpr LogSite kFatalTestSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineApplication", 397};

  // The same keeping as Object.DontDestroyOnLoad: nothing for a null or destroyed target.
  void ApplicationDontDestroyOnLoad(MonoObject* target)
  {
    // A null result is passed on without a test here. The Application prefix keeps this function
    // from hiding the engine function it calls.
    DontDestroyOnLoad(ResolveScriptObject<Object>(target));
  }

  // A crash-report test: 0 goes down as an access violation would, through the
  // crash handler; 1 logs a fatal error and carries on; 2 aborts.
  void ApplicationCommitSuicide(int mode)
  {
    // Any mode other than 0, 1 and 2 does nothing.
    if (mode == 0)
    {
      // Printed before the signal, since the process may not get any further afterwards.
      ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
      std::raise(SIGSEGV);
    }
    else if (mode == 1)
      ENGINE_LOG_AT(kFatalTestSite, "Intentionally caused fatal error", 0x8011, 0);
    else if (mode == 2)
      std::abort();
  }

  int ApplicationGetSystemLanguage() { return GetSystemLanguage(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Application::DontDestroyOnLoad", &ApplicationDontDestroyOnLoad);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::CommitSuicide", &ApplicationCommitSuicide);
REGISTER_INTERNAL_CALL("ZentuEngine.Application::get_systemLanguage", &ApplicationGetSystemLanguage);
