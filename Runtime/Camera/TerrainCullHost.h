#pragma once
// How a camera's culling reaches native terrain drawing while no managed terrain code
// is loaded: the terrain code installs the host at its class start-up and removes it at
// cleanup. The host queues the terrains' patches as the camera's one-frame renderers, and
// for each shadow-casting light the casters the camera's view leaves out (trees behind
// it). Main thread only.

class Camera;
class Light;

struct TerrainCullHost
{
  void (*cullTerrains)(Camera& camera, int cullingMask);
  // May be null.
  void (*cullTerrainShadowCasters)(Camera& camera, const Light& light, float shadowDistance);
};

// Returns the host installed before.
const TerrainCullHost* SetTerrainCullHost(const TerrainCullHost* host);
const TerrainCullHost* GetTerrainCullHost();
