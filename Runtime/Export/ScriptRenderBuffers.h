#pragma once
// A render buffer as scripts hold it (RenderBuffer): the render texture's wrapper,
// null for the screen, then the device surface, null for none.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mono/Binding/MonoTypes.h"

struct ScriptRenderBuffer
{
  MonoObject* renderTexture;
  RenderSurfaceHandle surface;
};
static_assert(sizeof(ScriptRenderBuffer) == 16);
