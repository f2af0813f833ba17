/*
 * Keeps the renderer table in one slot for the whole program: the setter installs and returns the
 * slot's answer, the getter reads.
 */
#include "Runtime/Dynamics/SkinnedClothRendererFunctions.h"

#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
constinit ServiceSlot<const SkinnedClothRendererFunctions> g_Renderers;
}

const SkinnedClothRendererFunctions* SetSkinnedClothRendererFunctions(const SkinnedClothRendererFunctions* functions)
{
  return g_Renderers.Install(functions);
}

const SkinnedClothRendererFunctions* GetSkinnedClothRendererFunctions() { return g_Renderers.Get(); }
