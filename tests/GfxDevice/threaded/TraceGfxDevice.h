#pragma once
// A null device that records every operation it is asked for (name, a hash of its
// scalar and matrix arguments, the calling thread), generated from the device's
// operation table. It answers IsReadyToBeginFrame as a back end does (no frame open).

#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Threads/Thread.h"

class TraceGfxDevice : public NullGfxDevice
{
public:
  struct Entry
  {
    std::string name;
    uint64_t arguments;
    ThreadID thread;
  };
  std::vector<Entry> entries;

  // The operations the threaded client keeps from the base (they only call others)
  // are not recorded, so that a direct trace and a trace behind the client compare.
#define TRACE_OVERRIDE_A(ret, name, params, args)                                  \
  ret name params override                                                         \
  {                                                                                \
    Record(#name, std::forward_as_tuple args);                                     \
    return Answer<ret>(#name, [&]() -> ret { return NullGfxDevice::name args; });  \
  }
#define TRACE_OVERRIDE_S(ret, name, params, args) TRACE_OVERRIDE_A(ret, name, params, args)
#define TRACE_OVERRIDE_N(ret, name, params, args)
#define TRACE_OVERRIDE(kind, ret, name, params, args, neutral, null, client) TRACE_OVERRIDE_##client(ret, name, params, args)
  GFX_DEVICE_OPERATIONS(TRACE_OVERRIDE)
#undef TRACE_OVERRIDE
#undef TRACE_OVERRIDE_A
#undef TRACE_OVERRIDE_S
#undef TRACE_OVERRIDE_N

  void Clear() { entries.clear(); }

  // What differs by design between a direct device and one behind the worker: the
  // client caches state objects and asks validity itself; the worker asks whether a
  // frame may begin and keeps the statistics clock of the device itself.
  static bool IsBookkeeping(const std::string& name)
  {
    static const char* const kNames[] = {"CreateBlendState", "CreateDepthState", "CreateStencilState", "CreateRasterState", "EnsureFrameBegun",
                                         "IsReadyToBeginFrame", "BeginFrameStats", "EndFrameStats", "IsValidState"};
    for (const char* n : kNames)
      if (name == n)
        return true;
    return false;
  }

  // Names and a hash over names and arguments, bookkeeping left out.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const Entry& e : entries)
      if (!IsBookkeeping(e.name))
        names.push_back(e.name);
    return names;
  }
  uint64_t Hash() const
  {
    uint64_t hash = 14695981039346656037ull;
    for (const Entry& e : entries)
      if (!IsBookkeeping(e.name))
      {
        hash = Mix(hash, e.name.data(), e.name.size());
        hash = Mix(hash, &e.arguments, sizeof(e.arguments));
      }
    return hash;
  }

  static uint64_t Mix(uint64_t hash, const void* data, size_t n)
  {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
      hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
  }

private:
  template<class T> void Arg(uint64_t& hash, const T& value)
  {
    using U = std::decay_t<T>;
    if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>)
      hash = Mix(hash, &value, sizeof(U));
    else if constexpr (std::is_pointer_v<U>)
    {
      const bool present = value != nullptr;
      hash = Mix(hash, &present, 1);
    }
    else if constexpr (std::is_same_v<U, Matrix4x4f>)
      hash = Mix(hash, value.m_Data, sizeof(value.m_Data));
    else if constexpr (std::is_same_v<U, GfxFogParams>)
      hash = Mix(hash, &value, sizeof(U));
  }
  template<class Tuple> void Record(const char* name, const Tuple& args)
  {
    uint64_t hash = 14695981039346656037ull;
    std::apply([&](const auto&... a) { (Arg(hash, a), ...); }, args);
    // The client asks a few things (validity) from its own thread while the worker
    // records: the trace takes a lock.
    std::lock_guard<std::mutex> lock(m_Lock);
    entries.push_back(Entry{name, hash, Thread::GetCurrentThreadID()});
  }
  template<class R, class F> R Answer(const char* name, F&& call)
  {
    if constexpr (std::is_same_v<R, bool>)
      if (std::strcmp(name, "IsReadyToBeginFrame") == 0)
        return !m_FrameOpen;
    if (std::strcmp(name, "BeginFrame") == 0)
      m_FrameOpen = true;
    else if (std::strcmp(name, "EndFrame") == 0)
      m_FrameOpen = false;
    return call();
  }
  bool m_FrameOpen = false;
  std::mutex m_Lock;
};
