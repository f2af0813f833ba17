#pragma once
// The texts of the built-in resources' standard shaders (the lit families, the
// particles, the skyboxes, decals and flares, the terrain's own), made from one
// description of each family rather than written out one by one.

#include <string>

// The text of the built-in shader of that table name ("Alpha-Diffuse.shader"), or an
// empty string when it is none of these.
std::string BuiltinShaderText(const std::string& resourceName);

// The name a text gives its shader ("Transparent/Diffuse"), empty when it has none.
std::string ShaderNameOfText(const std::string& text);
