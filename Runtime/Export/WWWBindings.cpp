// Script access to downloads (ZentuEngine.WWW): plain and cached downloads, their
// state, text, bytes, asset bundle and movie.
#include <cstring>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Graphics/Texture2D.h"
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
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
  // The managed WWW keeps the native download in its first field.
  WWW*& NativeOf(MonoObject* self)
  {
    return *static_cast<WWW**>(BoxedValueAddress(self));
  }

  // Gives the native download or raises, for a null self as well as for an object whose field has
  // been cleared by DestroyWWWCall. Most of the bindings below start with it and can then use the
  // pointer without a test.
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
      // The strings and the header map live only in this block and are gone before the result is
      // stored in the managed object.
      EngineString text = MonoStringToEngineString(url);
      WWWHeaders pairs;
      const int count = GetMonoArrayLengthOrZero(headers);
      // Testing i + 1 keeps the value's index inside the array: five elements are read as pairs
      // (0, 1) and (2, 3), and the fifth is left out.
      for (int i = 0; i + 1 < count; i += 2)
      {
        EngineString key = MonoStringToEngineString(GetMonoArrayElements<MonoString*>(headers)[i]);
        EngineString value = MonoStringToEngineString(GetMonoArrayElements<MonoString*>(headers)[i + 1]);
        if (HoldsLineBreak(key) || HoldsLineBreak(value))
        {
          // Only the key is logged, and the loop goes on, so one bad header does not stop the
          // request or the other headers.
          ErrorString(FormatToString("WWW header \"%s\" holds a line break and is not sent", key.c_str()));
          continue;
        }
        pairs[key] = value;
      }
      const UInt8* body = postData != nullptr ? GetMonoArrayElements<UInt8>(postData) : nullptr;
      // The length -1 stands for no body at all. An empty array gives 0 instead, so the two cases
      // stay distinct for NewWWW.
      const int length = postData != nullptr ? GetMonoArrayLength(postData) : -1;
      download = NewWWW(text.c_str(), body, length, pairs, false, 0);
    }
    // The field stays as it was, null on a new object, so later calls raise and GetErrorCall
    // reports a cancelled request.
    if (download == nullptr)
      return;
    // This is the managed object's own reference, given back by the Release in DestroyWWWCall.
    download->AddRef();
    NativeOf(self) = download;
  }

  void InitCachedWWWCall(MonoObject* self, MonoString* url, int version)
  {
    WWWCached* download;
    {
      EngineString text = MonoStringToEngineString(url);
      // The cached download is made directly and stored in the same field as a plain one, so the
      // other bindings tell them apart by GetKind.
      download = new WWWCached(text.c_str(), version);
    }
    download->AddRef();
    NativeOf(self) = download;
  }

  // From Dispose (cancel true) on the main thread or the finaliser (false): the
  // download's reference count has its own lock, and the last release never waits
  // for the transfer thread.
  void DestroyWWWCall(MonoObject* self, bool cancel)
  {
    WWW* download = NativeOf(self);
    // The field is cleared before the release, so a finaliser running after Dispose finds null and
    // does not release twice.
    NativeOf(self) = nullptr;
    if (download == nullptr)
      return;
    // Cancelling has to come before Release, which may end the download's life. Without cancel,
    // only the reference is dropped.
    if (cancel)
      download->Cancel();
    download->Release();
  }

  // The GetKind value of a cached request, whose data scripts may reach only through its asset
  // bundle. GetBytesCall and GetMovieCall compare with the literal 2, so a change here has to be
  // made there too.
  const int kCachedKind = 2;
  // The line is whatever number the caller passes, and it goes into the log entry as given; it
  // does not follow the position of the call in the source.
  void LogCachedDataError(int line)
  {
    WriteLogEntry("WWWCached data can only be accessed using the assetBundle property!", 0, "Runtime/Export/WWWBindings", line, kLogModeError);
  }

  // The data is there to read: a finished download, or a local file (read at once).
  // Otherwise the request logs why the script got nothing.
  bool HasDownloadedOrMayBlock(WWW& download) { return download.CheckDataReady(); }

  int GetSizeCall(MonoObject* self)
  {
    WWW* download = DownloadOrRaise(self);
    // The size is asked for only once the data is ready; until then the script reads 0.
    return HasDownloadedOrMayBlock(*download) ? int(download->GetSize()) : 0;
  }

  float GetUploadProgressCall(MonoObject* self) { return DownloadOrRaise(self)->GetUploadProgress(); }

  MonoString* GetResponseHeadersStringCall(MonoObject* self)
  {
    return CreateMonoStringFromEngineString(DownloadOrRaise(self)->GetResponseHeaders());
  }

  // A download that is not ready still gives a texture, loaded from null data of size 0. Null
  // comes back only for a cached request or when no texture could be created.
  MonoObject* GetTextureCall(MonoObject* self, bool markNonReadable)
  {
    WWW* download = DownloadOrRaise(self);
    if (download->GetKind() == kCachedKind)
    {
      LogCachedDataError(143);
      return nullptr;
    }
    Texture2D* texture = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
    if (texture == nullptr)
      return nullptr;
    if (HasDownloadedOrMayBlock(*download))
      texture->LoadImage(download->GetData(), std::size_t(download->GetSize()), 0, markNonReadable);
    else
      texture->LoadImage(nullptr, 0, 0, markNonReadable);
    return GetOrCreateScriptWrapper(texture);
  }

  void LoadImageIntoTextureCall(MonoObject* self, MonoObject* target)
  {
    WWW* download = DownloadOrRaise(self);
    if (download->GetKind() == kCachedKind)
    {
      LogCachedDataError(227);
      return;
    }
    // An unready download leaves the target untouched, and this test comes before the target is
    // checked, so a bad target raises only when there is data to load.
    if (!HasDownloadedOrMayBlock(*download))
      return;
    Object* object = GetNativeObjectOfWrapper(target);
    // The target must be a Texture2D or derive from it; the cast below relies on this test.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), Texture2D::kClassID))
    {
      RaiseNullReferenceException();
    }
    Texture2D* texture = static_cast<Texture2D*>(object);
    int format = texture->GetTextureFormat();
    // The whole chain of comparisons is the condition: formats 10, 11 and 12 give mode 2, and
    // another format, say 5, gives 0.
    int mode = format == 10 || format == 11 || format == 12 ? 2 : 0;
    texture->LoadImage(download->GetData(), std::size_t(download->GetSize()), mode, false);
  }

  MonoObject* GetAudioClipCall(MonoObject* self, bool threeD, bool stream, int audioType)
  {
    WWW* download = DownloadOrRaise(self);
    if (download->GetKind() == kCachedKind)
    {
      LogCachedDataError(170);
      return nullptr;
    }
    Object* object = CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      return nullptr;
    AudioClip* clip = static_cast<AudioClip*>(object);
    // Reset comes first so that the 3D setting made after it stands.
    clip->Reset();
    clip->Set3D(threeD);
    // The clip is given the download itself and not its bytes, so there is no readiness test here,
    // unlike in GetOggVorbisCall.
    if (!clip->InitStream(download, nullptr, stream, audioType))
    {
      // No wrapper has been made for the failed clip yet, so it is deleted here; otherwise nothing
      // would hold it or clean it up.
      DeleteObject(clip);
      return nullptr;
    }
    return GetOrCreateScriptWrapper(clip);
  }

  MonoObject* GetOggVorbisCall(MonoObject* self)
  {
    WWW* download = DownloadOrRaise(self);
    if (download->GetKind() == kCachedKind)
    {
      LogCachedDataError(315);
      return nullptr;
    }
    // This clip is built from the complete bytes in memory, so an unfinished download gives null.
    if (!HasDownloadedOrMayBlock(*download))
      return nullptr;
    Object* object = CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
      return nullptr;
    AudioClip* clip = static_cast<AudioClip*>(object);
    clip->Reset();
    clip->SetName(PathLeafName(EngineString(download->GetUrl())).c_str());
    // Keeps the clip over level loads; GetAudioClipCall does not do this for its clips.
    MarkDontDestroyOnLoad(clip);
    const int kOggVorbis = 14;
    if (!clip->InitFromMemory(download->GetData(), std::size_t(download->GetSize()), clip->Is3D(), false, 0, false, kOggVorbis, 0))
    {
      DeleteObject(clip);
      return nullptr;
    }
    return GetOrCreateScriptWrapper(clip);
  }

  // A plain request made and read at once; a network download is not waited for.
  MonoString* GetURLCall(MonoString* url)
  {
    WWW* download;
    {
      EngineString text = MonoStringToEngineString(url);
      download = NewWWW(text.c_str(), nullptr, -1, WWWHeaders(), false, 0);
    }
    if (download == nullptr)
      return CreateMonoString("");
    // The reference is held only for this call and matches the Release below; no managed object
    // takes over the download.
    download->AddRef();
    MonoString* result = nullptr;
    if (HasDownloadedOrMayBlock(*download))
    {
      const UInt8* data = download->GetData();
      // The bytes are turned into a managed string before the Release, since the data pointer
      // belongs to the download and may not outlive it.
      result = data != nullptr ? CreateMonoStringFromBytes(reinterpret_cast<const char*>(data), std::size_t(download->GetSize())) : nullptr;
    }
    download->Release();
    // The script gets an empty string, not null, when there is no download, the data is not ready,
    // or the data pointer is null.
    return result != nullptr ? result : CreateMonoString("");
  }

  void LoadZentuWebCall(MonoObject* self)
  {
    WWW* download = DownloadOrRaise(self);
    if (!HasDownloadedOrMayBlock(*download))
      return;
    // Nothing is loaded here: a ready download only leads to this log entry with its address.
    WriteLogEntry(FormatToString("Requested loading zentu web file %s. This will only be loaded in the pel lux.", download->GetUrl()).c_str(), 0,
                  "Runtime/Export/WWWBindings", 297, 4);
  }

  bool GetIsDoneCall(MonoObject* self) { return DownloadOrRaise(self)->IsDone(); }
  float GetProgressCall(MonoObject* self) { return DownloadOrRaise(self)->GetProgress(); }

  MonoString* GetErrorCall(MonoObject* self)
  {
    // Reading the error of a disposed request gives this message and does not raise, unlike the
    // calls that use DownloadOrRaise.
    if (self == nullptr || NativeOf(self) == nullptr)
      return CreateMonoString("WWW request was cancelled");
    EngineString error = NativeOf(self)->GetError();
    // No error is reported as null and not as an empty string, so scripts can test against null.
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
    // GetData first: a local file is read there, and only then is the size known.
    const UInt8* data = HasDownloadedOrMayBlock(*download) ? download->GetData() : nullptr;
    // Without data the size is 0, so the script receives an empty array and not null, and the copy
    // below is skipped.
    std::size_t size = data != nullptr ? std::size_t(download->GetSize()) : 0;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), byteClass, size);
    if (array != nullptr && size != 0)
      std::memcpy(GetMonoArrayElements<char>(array), data, size);
    return array;
  }

  MonoString* GetUrlCall(MonoObject* self) { return CreateMonoString(DownloadOrRaise(self)->GetUrl()); }

  MonoObject* GetAssetBundleCall(MonoObject* self)
  {
    // There is no test for a cached request here, because the bundle is the one thing it does
    // serve.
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
    // The movie takes the download itself, so it can be made before all the data has arrived.
    movie->SetMovieStream(download);
    MarkDontDestroyOnLoad(movie);
    return GetOrCreateScriptWrapper(movie);
  }

  int GetThreadPriorityCall(MonoObject* self) { return DownloadOrRaise(self)->GetThreadPriority(); }
  void SetThreadPriorityCall(MonoObject* self, int priority) { DownloadOrRaise(self)->SetThreadPriority(priority); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.WWW::DestroyWWW", &DestroyWWWCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::InitWWW", &InitWWWCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_responseHeadersString", &GetResponseHeadersStringCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_bytes", &GetBytesCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_size", &GetSizeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_error", &GetErrorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::GetTexture", &GetTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::GetAudioClip", &GetAudioClipCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_movie", &GetMovieCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::LoadImageIntoTexture", &LoadImageIntoTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_isDone", &GetIsDoneCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::GetURL", &GetURLCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_progress", &GetProgressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_uploadProgress", &GetUploadProgressCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::LoadZentuWeb", &LoadZentuWebCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_oggVorbis", &GetOggVorbisCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_url", &GetUrlCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_assetBundle", &GetAssetBundleCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::get_threadPriority", &GetThreadPriorityCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::set_threadPriority", &SetThreadPriorityCall);
// The managed constructor that takes a version binds straight to the cached form; a plain request
// is started through InitWWW.
REGISTER_INTERNAL_CALL("ZentuEngine.WWW::.ctor", &InitCachedWWWCall);
