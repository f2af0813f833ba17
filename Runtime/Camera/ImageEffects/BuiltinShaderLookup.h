#pragma once
// Finds a hidden shader the renderer needs by name: through the shader name map,
// then in the built-in resources, and last one made once from the engine's own
// text, so the renderer works without either file.

class Shader;

struct BuiltinShaderSource
{
  const char* mappedName;     // by the shader name map; null when it has none
  const char* resourceName;   // in the built-in resources
};

// `madeID` keeps the instance ID of the shader made from `text` between calls.
// Null when nothing is found or the shader has no subshader this device runs.
Shader* FindOrMakeBuiltinShader(const BuiltinShaderSource& source, const char* text, int& madeID);
// Deletes the shader made from text, if it still lives, and forgets it.
void DeleteMadeBuiltinShader(int& madeID);
