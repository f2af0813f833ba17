#pragma once
// The player's built-in resources file ("Resources/zentu default resources" in a
// data folder): the objects of the built-in resource table whose classes this
// player has, at the table's local IDs. The engine's classes must be registered.

#include <functional>
#include <string>

class Object;
class ScriptMapper;
class SerializedFileWriter;

// Every row of the table: the script records, the font, the game's GUI skin
// ("GameSkin/GameSkin.guiskin", a GUISkin script object) with its "GameSkin/..." textures,
// the engine's own shaders and the standard families, the materials over them
// ("Default-Diffuse.mat", "Default-Particle.mat"), the painted pictures and the primitive
// meshes. A few shaders take their text from the shader folder ("Normal-Diffuse.shader"
// from "Diffuse.shader", the terrain's); without the folder, those and the materials
// over them are left out.
bool WriteBuiltinResourcesFile(const std::string& path, const std::string& shaderFolder, std::string& error);

// Shader.Find in the game finds the built-in shaders by the names their texts give
// them: the map gets each one (unless a shader of the game has that name already) as
// a reference into the resources file, through a stand-in object made by
// makePlaceholder that lives until the writer has written.
void AddBuiltinShadersToScriptMapper(ScriptMapper& mapper, const std::string& shaderFolder, SerializedFileWriter& writer,
                                     const std::function<Object*()>& makePlaceholder);
