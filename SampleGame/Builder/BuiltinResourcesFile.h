#pragma once
// The player's built-in resources file ("Resources/zentu default resources" in a
// data folder): the objects of the built-in resource table whose classes this
// player has, at the table's local IDs. The engine's classes must be registered.

#include <string>

// The script records, the font, the game's GUI skin ("GameSkin/GameSkin.guiskin", a
// GUISkin script object) with its "GameSkin/..." textures, shaders of the table whose text the shader folder has ("Normal-Diffuse.shader" from
// "Diffuse.shader") and the materials over them ("Default-Diffuse.mat"), the primitive meshes
// ("Cube.fbx", "New-Sphere.fbx", ...); without the folder no shaders or materials.
bool WriteBuiltinResourcesFile(const std::string& path, const std::string& shaderFolder, std::string& error);
