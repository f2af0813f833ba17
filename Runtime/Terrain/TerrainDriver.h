#pragma once
// Native stand-in for the managed terrain component while no terrain script is loaded:
// every terrain collider with terrain data on an active object gets a patch renderer,
// stitched to the terrains of its size that touch its sides, and each camera's culling
// draws its grass and trees (lit by the scene's directional lights), then runs the
// renderers' three steps in order (step 1 for all, then step 2, then step 3). Heights,
// details and trees are reloaded when the data's change counts move, as the script
// reloads them on "OnTerrainChanged"; each shadow-casting light adds the trees behind
// the camera as casters. Installed as the camera's terrain cull host at the terrain
// collider's class start-up. Main thread only.

class Camera;
class TerrainCollider;
class TerrainRenderer;
class TreeRenderer;

void InstallTerrainDriver();
void UninstallTerrainDriver();
void RegisterDrivenTerrain(TerrainCollider& collider);
// Steps 1 to 3 of every driven terrain for the camera (the host's entry).
void CullDrivenTerrains(Camera& camera, int cullingMask);
int GetDrivenTerrainCount();
// The renderers of the index-th driven terrain, in registration order; null before its
// first cull.
TerrainRenderer* GetDrivenTerrainRenderer(int index);
TreeRenderer* GetDrivenTreeRenderer(int index);
