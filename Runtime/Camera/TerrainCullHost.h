#pragma once
// How a camera's culling reaches native terrain drawing while no managed terrain code
// is loaded: the terrain code installs the host at its class start-up and removes it at
// cleanup. The host queues the terrains' patches as the camera's one-frame renderers.
// Main thread only.

class Camera;

struct TerrainCullHost
{
  void (*cullTerrains)(Camera& camera, int cullingMask);
};

// Returns the host installed before.
const TerrainCullHost* SetTerrainCullHost(const TerrainCullHost* host);
const TerrainCullHost* GetTerrainCullHost();
