#pragma once
// The device engine code calls when rendering runs threaded: every operation becomes a
// command in an 8 MiB ring that the worker replays on the real device, at most one
// ring ahead. The state the main thread reads back (matrices, viewport, statistics) is
// mirrored here. While the calling thread owns the device (AcquireThreadOwnership) the
// client calls the real device itself and writes nothing.

#include <type_traits>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

class GfxDeviceClient : public GfxDevice
{
  // Defined before the operations that use it (its return type is deduced).
  // Runs f on the worker and waits for it (directly while this thread owns the device).
  template<class F> decltype(auto) CallOnWorker(F&& f)
  {
    using R = decltype(f());
    if (!WritesCommands())
      return f();
    if constexpr (std::is_void_v<R>)
    {
      RunSync(&Invoke<std::remove_reference_t<F> >, &f);
    }
    else if constexpr (std::is_reference_v<R>)
    {
      std::remove_reference_t<R>* result = nullptr;
      auto call = [&]() { result = &f(); };
      RunSync(&Invoke<decltype(call)>, &call);
      return static_cast<R>(*result);
    }
    else
    {
      R result{};
      auto call = [&]() { result = f(); };
      RunSync(&Invoke<decltype(call)>, &call);
      return result;
    }
  }
  template<class F> static void Invoke(void* f) { (*static_cast<F*>(f))(); }

public:
  // Takes the real device; the worker starts at once. Check IsValid afterwards.
  explicit GfxDeviceClient(GfxDevice* realDevice);
  ~GfxDeviceClient() override;
  bool IsValid() const { return m_Worker != nullptr; }
  GfxDevice& GetRealDevice() { return *m_Real; }

#define CLIENT_OVERRIDE_A(ret, name, params, args) ret name params override;
#define CLIENT_OVERRIDE_S(ret, name, params, args) \
  ret name params override { return CallOnWorker([&]() -> ret { return m_Real->name args; }); }
#define CLIENT_OVERRIDE_N(ret, name, params, args)
#define CLIENT_OVERRIDE(kind, ret, name, params, args, neutral, null, client) CLIENT_OVERRIDE_##client(ret, name, params, args)
  GFX_DEVICE_OPERATIONS(CLIENT_OVERRIDE)
  GFX_DEVICE_THREADED_EXTENSION(CLIENT_OVERRIDE)
#undef CLIENT_OVERRIDE
#undef CLIENT_OVERRIDE_A
#undef CLIENT_OVERRIDE_S
#undef CLIENT_OVERRIDE_N

private:
  void RunSync(void (*function)(void*), void* context);
  // False while this thread owns the device, and after the worker stopped on a fault.
  bool WritesCommands() const { return m_OwnershipDepth == 0 && m_Worker != nullptr && m_Worker->IsHealthy(); }
  void WriteMatrixCommand(uint32_t id, const Matrix4x4f& matrix);
  void WaitForReply();

  GfxDevice* m_Real;
  StreamRingBuffer m_Ring;
  GfxCommandWriter m_Writer;
  GfxDeviceWorker* m_Worker;
  int m_OwnershipDepth;
  uint32_t m_InsertedFences;

  // Mirrors of what the main thread reads back.
  Matrix4x4f m_World, m_View, m_Projection;
  int m_Viewport[4];
};

// The client over a back end of the kind (made here), or null when it cannot be made.
GfxDevice* CreateGfxDeviceClient(int kind, uint32_t flags);
