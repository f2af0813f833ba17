#pragma once
// A null device that records every operation it is asked for (name, scalar and matrix
// arguments, the calling thread), generated from the device's operation table.

#include <cstring>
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
    ThreadID thread;
  };
  std::vector<Entry> entries;
  uint64_t hash = 14695981039346656037ull;

  // The operations the threaded client keeps from the base (they only call others)
  // are not recorded, so that a direct trace and a trace behind the client compare.
#define TRACE_OVERRIDE_A(ret, name, params, args) \
  ret name params override                         \
  {                                                \
    Record(#name, std::forward_as_tuple args);     \
    return NullGfxDevice::name args;               \
  }
#define TRACE_OVERRIDE_S(ret, name, params, args) TRACE_OVERRIDE_A(ret, name, params, args)
#define TRACE_OVERRIDE_N(ret, name, params, args)
#define TRACE_OVERRIDE(kind, ret, name, params, args, neutral, null, client) TRACE_OVERRIDE_##client(ret, name, params, args)
  GFX_DEVICE_OPERATIONS(TRACE_OVERRIDE)
#undef TRACE_OVERRIDE
#undef TRACE_OVERRIDE_A
#undef TRACE_OVERRIDE_S
#undef TRACE_OVERRIDE_N

  void Clear()
  {
    entries.clear();
    hash = 14695981039346656037ull;
  }

  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const Entry& e : entries)
      names.push_back(e.name);
    return names;
  }

private:
  void Mix(const void* data, size_t n)
  {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
      hash = (hash ^ p[i]) * 1099511628211ull;
  }
  template<class T> void Arg(const T& value)
  {
    using U = std::decay_t<T>;
    if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>)
      Mix(&value, sizeof(U));
    else if constexpr (std::is_pointer_v<U>)
    {
      const bool present = value != nullptr;
      Mix(&present, 1);
    }
    else if constexpr (std::is_same_v<U, Matrix4x4f>)
      Mix(value.m_Data, sizeof(value.m_Data));
    else if constexpr (std::is_same_v<U, GfxFogParams>)
      Mix(&value, sizeof(U));
  }
  template<class Tuple> void Record(const char* name, const Tuple& args)
  {
    entries.push_back(Entry{name, Thread::GetCurrentThreadID()});
    Mix(name, std::strlen(name));
    std::apply([this](const auto&... a) { (Arg(a), ...); }, args);
  }
};
