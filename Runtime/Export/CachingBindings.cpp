// The script class Caching: the state of this game's download cache.
#include <cstdint>
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  bool CleanCacheCall() { return GetCachingManager().CleanCache(); }

  bool CleanNamedCacheCall(MonoString* name)
  {
    // An empty name would address the whole cache root, every game's caches.
    EngineString text = MonoStringToEngineString(name);
    return !text.empty() && CleanCacheFolder(text);
  }

  bool DeleteFromCacheCall(MonoString*) { return false; }
  int GetVersionFromCacheCall(MonoString*) { return -1; }

  bool IsVersionCachedCall(MonoString* url, int version)
  {
    return GetCachingManager().IsVersionCached(MonoStringToEngineString(url), version);
  }

  bool MarkAsUsedCall(MonoString* url, int version)
  {
    return GetCachingManager().MarkAsUsed(MonoStringToEngineString(url), version);
  }

  std::int64_t GetSpaceFreeCall() { return GetCachingManager().GetSpaceFree(); }
  std::int64_t GetSpaceOccupiedCall() { return GetCachingManager().GetSpaceOccupied(); }
  std::int64_t GetMaximumAvailableDiskSpaceCall() { return GetCachingManager().GetMaximumAvailableDiskSpace(); }
  void SetMaximumAvailableDiskSpaceCall(std::int64_t bytes) { GetCachingManager().SetMaximumAvailableDiskSpace(bytes); }
  int GetExpirationDelayCall() { return GetCachingManager().GetExpirationDelay(); }
  void SetExpirationDelayCall(int seconds) { GetCachingManager().SetExpirationDelay(seconds); }
  bool GetEnabledCall() { return GetCachingManager().GetEnabled(); }
  void SetEnabledCall(bool enabled) { GetCachingManager().SetEnabled(enabled); }
  bool GetReadyCall() { return GetCachingManager().GetReady(); }

  // The managed CacheIndex value: name, bytesUsed and expires as 32-bit numbers
  // (saturated rather than wrapped).
  struct ManagedCacheIndex
  {
    MonoString* name;
    std::int32_t bytesUsed;
    std::int32_t expires;
  };

  std::int32_t Saturated(std::int64_t value)
  {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : std::int32_t(value);
  }

  MonoArray* GetIndexCall()
  {
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetEngineMonoClass("CacheIndex") : nullptr;
    if (klass == nullptr)
      return nullptr;
    CacheIndex index;
    GetCacheIndex(index);
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, index.size());
    if (array == nullptr)
      return nullptr;
    ManagedCacheIndex* elements = reinterpret_cast<ManagedCacheIndex*>(array->vector);
    for (std::size_t i = 0; i < index.size(); ++i)
    {
      elements[i].name = CreateMonoStringFromEngineString(index[i].name);
      elements[i].bytesUsed = Saturated(index[i].bytesUsed);
      elements[i].expires = Saturated(index[i].expirationTime);
    }
    return array;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Caching::CleanCache", &CleanCacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::CleanNamedCache", &CleanNamedCacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::DeleteFromCache", &DeleteFromCacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::GetVersionFromCache", &GetVersionFromCacheCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::IsVersionCached", &IsVersionCachedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::MarkAsUsed", &MarkAsUsedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_spaceFree", &GetSpaceFreeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_spaceAvailable", &GetSpaceFreeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_spaceOccupied", &GetSpaceOccupiedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_spaceUsed", &GetSpaceOccupiedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_maximumAvailableDiskSpace", &GetMaximumAvailableDiskSpaceCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::set_maximumAvailableDiskSpace", &SetMaximumAvailableDiskSpaceCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_expirationDelay", &GetExpirationDelayCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::set_expirationDelay", &SetExpirationDelayCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_enabled", &GetEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::set_enabled", &SetEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_ready", &GetReadyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Caching::get_index", &GetIndexCall);
