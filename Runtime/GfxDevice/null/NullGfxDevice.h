#pragma once
// The device of batch mode and tests: accepts every call, draws nothing and needs no
// graphics API, so rendering, batching and skinning code still runs.

#include "Runtime/GfxDevice/GfxDevice.h"

class NullDynamicVBO;

class NullGfxDevice : public GfxDevice
{
public:
  NullGfxDevice();
  ~NullGfxDevice() override;

#define NULL_DEVICE_OVERRIDE_N(ret, name, params, neutral) ret name params override { return neutral; }
#define NULL_DEVICE_OVERRIDE_S(ret, name, params, neutral) ret name params override;
#define NULL_DEVICE_OVERRIDE_B(ret, name, params, neutral)
#define NULL_DEVICE_OVERRIDE(kind, ret, name, params, args, neutral, null, client) NULL_DEVICE_OVERRIDE_##null(ret, name, params, neutral)
  GFX_DEVICE_OPERATIONS(NULL_DEVICE_OVERRIDE)
#undef NULL_DEVICE_OVERRIDE
#undef NULL_DEVICE_OVERRIDE_N
#undef NULL_DEVICE_OVERRIDE_S
#undef NULL_DEVICE_OVERRIDE_B

private:
  NullDynamicVBO* m_DynamicVBO;
  // The matrices it is given (identity at first), so that code inverting them in
  // batch mode finds sound values rather than zeros.
  Matrix4x4f m_World, m_View, m_Projection;
};

// Fills the capability record and makes the device; never fails.
GfxDevice* CreateNullGfxDevice();
// The capability record the null device reports.
void FillNullGraphicsCaps();
