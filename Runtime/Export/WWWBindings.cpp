// Script access to downloads (ZentuEngine.WWW): plain and cached downloads, their
// state, text, bytes, asset bundle and movie.
#include <cstring>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Resources/WWWCached.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  // The managed WWW keeps the native download in its first field.
  WWW*& NativeOf(MonoObject* self)
  {
    return *static_cast<WWW**>(BoxedValueAddress(self));
  }

  WWW* DownloadOrRaise(MonoObject* self)
  {
    WWW* download = self != nullptr ? NativeOf(self) : nullptr;
    if (download == nullptr)
      RaiseNullReferenceExceptionFormat("WWW class has already been disposed.");
    return download;
  }

  bool HoldsLineBreak(const EngineString& text) { return text.find_first_of("\r\n") != EngineString::npos; }

  // Headers come in pairs (an odd last element is ignored); a pair holding CR or LF
  // could add lines of its own to the request and is dropped. A null body is a GET.
  void InitWWWCall(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
  {
    WWW* download;
    {
      EngineString text = MonoStringToEngineString(url);
      WWWHeaders pairs;
      const int count = GetMonoArrayLengthOrZero(headers);
      for (int i = 0; i + 1 < count; i += 2)
      {
        EngineString key = MonoStringToEngineString(GetMonoArrayElements<MonoString*>(headers)[i]);
        EngineString value = MonoStringToEngineString(GetMonoArrayElements<MonoString*>(headers)[i + 1]);
        if (HoldsLineBreak(key) || HoldsLineBreak(value))
        {
          ErrorString(FormatToString("WWW header \"%s\" holds a line break and is not sent", key.c_str()));
          continue;
        }
        pairs[key] = value;
      }
      const UInt8* body = postData != nullptr ? GetMonoArrayElements<UInt8>(postData) : nullptr;
      const int length = postData != nullptr ? GetMonoArrayLength(postData) : -1;
      download = NewWWW(text.c_str(), body, length, pairs, false, 0);
    }
    if (download == nullptr)
      return;
    download->AddRef();
    NativeOf(self) = download;
  }

  void InitCachedWWWCall(MonoObject* self, MonoString* url, int version)
  {
    WWWCached* download;
    {
      EngineString text = MonoStringToEngineString(url);
      download = new WWWCached(text.c_str(), version);
    }
    download->AddRef();
    NativeOf(self) = download;
  }

  // From Dispose on the main thread or the finaliser: the download's reference
  // count has its own lock.
  void DestroyWWWCall(MonoObject* self)
  {
    WWW* download = NativeOf(self);
    NativeOf(self) = nullptr;
    if (download != nullptr)
      download->Release();
  }

  bool GetIsDoneCall(MonoObject* self) { return DownloadOrRaise(self)->IsDone(); }
  float GetProgressCall(MonoObject* self) { return DownloadOrRaise(self)->GetProgress(); }

  MonoString* GetErrorCall(MonoObject* self)
  {
    if (self == nullptr || NativeOf(self) == nullptr)
      return CreateMonoString("WWW request was cancelled");
    EngineString error = NativeOf(self)->GetError();
    return error.empty() ? nullptr : CreateMonoStringFromEngineString(error);
  }

  MonoArray* GetBytesCall(MonoObject* self)
  {
    WWW* download = DownloadOrRaise(self);
    // A cached request serves its bundle only (GetData logs why).
    if (download->GetKind() == 2)
    {
      download->GetData();
      return nullptr;
    }
    MonoClass* byteClass = GetCommonScriptingClasses().byteClass;
    if (byteClass == nullptr)
      return nullptr;
    std::size_t size = download->IsDone() ? std::size_t(download->GetSize()) : 0;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), byteClass, size);
    if (array != nullptr && size != 0)
      std::memcpy(GetMonoArrayElements<char>(array), download->GetData(), size);
    return array;
  }

  MonoString* GetUrlCall(MonoObject* self) { return CreateMonoString(DownloadOrRaise(self)->GetUrl()); }

  MonoObject* GetAssetBundleCall(MonoObject* self)
  {
    AssetBundle* bundle = GetAssetBundleOfWWW(*DownloadOrRaise(self));
    return bundle != nullptr ? GetOrCreateScriptWrapper(bundle) : nullptr;
  }

  // A new movie texture playing from the download (once enough of it arrived), kept
  // over level loads; a cached request serves its bundle only (GetData logs why).
  MonoObject* GetMovieCall(MonoObject* self)
  {
    WWW* download = DownloadOrRaise(self);
    if (download->GetKind() == 2)
    {
      download->GetData();
      return nullptr;
    }
    Object* object = CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      return nullptr;
    MovieTexture* movie = static_cast<MovieTexture*>(object);
    movie->Reset();
    movie->SetMovieStream(download);
    MarkDontDestroyOnLoad(movie);
    return GetOrCreateScriptWrapper(movie);
  }

  int GetThreadPriorityCall(MonoObject* self) { return DownloadOrRaise(self)->GetThreadPriority(); }
  void SetThreadPriorityCall(MonoObject* self, int priority) { DownloadOrRaise(self)->SetThreadPriority(priority); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.WWW::InitWWW", &InitWWWCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::DestroyWWW", &DestroyWWWCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_isDone", &GetIsDoneCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_progress", &GetProgressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_error", &GetErrorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_bytes", &GetBytesCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_url", &GetUrlCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::.ctor", &InitCachedWWWCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_assetBundle", &GetAssetBundleCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_movie", &GetMovieCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_threadPriority", &GetThreadPriorityCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::set_threadPriority", &SetThreadPriorityCall);
