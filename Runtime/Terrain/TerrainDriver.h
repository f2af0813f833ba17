#pragma once
// Native stand-in for the managed terrain component while no terrain script is loaded:
// every active terrain collider with terrain data gets a patch renderer, and each
// camera's culling runs the renderers' three steps in order (step 1 for all, then
// step 2, then step 3), then its grass and trees (reloaded when the data's change counts
// move, as the script reloads them on "OnTerrainChanged"). Installed as the camera's terrain cull host at the terrain
// collider's class start-up. Main thread only.

class Camera;
class TerrainCollider;

void InstallTerrainDriver();
void UninstallTerrainDriver();
void RegisterDrivenTerrain(TerrainCollider& collider);
// Steps 1 to 3 of every driven terrain for the camera (the host's entry).
void CullDrivenTerrains(Camera& camera, int cullingMask);
int GetDrivenTerrainCount();
