#pragma once
// The built-in terrain script ("Terrain" of the engine's namespace) as the level
// loader meets it: an additive load shifts the lightmap indices of the terrains it
// brings. TerrainData's class start-up installs the question into the level loader.

class Object;

// Whether the object is a script behaviour running the built-in terrain script.
bool IsTerrainScript(Object* behaviour);

void InstallTerrainScriptQuery();
void UninstallTerrainScriptQuery();
