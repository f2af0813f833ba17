#pragma once
// The build tool's check of the game's shader texts: every one must parse without an
// error, for OpenGL programs and for the fixed-function path alike, before a build
// may go on.

#include <string>

// Parses each "*.shader" in the folder (in name order) on the OpenGL renderer and on
// the null device, then builds its runtime shader on the null device (fallbacks and
// UsePass find the folder's other shaders by name). On the first text with an error,
// or one with no subshader that runs: false and "<file>:<line>: <message>".
bool CheckShaderTexts(const std::string& folder, std::string& error);

// The same for one text; file names it in the message.
bool CheckShaderText(const std::string& file, const std::string& text, std::string& error);
