/*
 * Keeps the installed terrain host in a constant-initialised slot, so no dynamic initialiser has
 * to run first.
 */
#include "Runtime/Camera/TerrainCullHost.h"

#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
constinit ServiceSlot<const TerrainCullHost> g_TerrainCullHost;
}

const TerrainCullHost* SetTerrainCullHost(const TerrainCullHost* host) { return g_TerrainCullHost.Install(host); }
const TerrainCullHost* GetTerrainCullHost() { return g_TerrainCullHost.Get(); }
