#pragma once
// Fogged variants of GLSL program texts, made by editing the text: two uniforms
// (_zentu_FogParams, _zentu_FogColor), a varying (_zentu_FogVar) and a few lines of
// fog code after the first statement that writes the position or the colour.
// Failures are false results; the text may already hold earlier insertions.

#include <string>

// One text with "#ifdef VERTEX" and "#ifdef FRAGMENT" sections; fog modes 1-3.
bool PatchGlslFogGL(std::string& text, int fogMode);
// Separate vertex and fragment texts (the vertex stage computes the factor).
bool PatchGlslFogGLES(std::string& vertex, std::string& fragment, int fogMode);

// Where text may take lines in front of the program: after a leading "#version"
// line (which must stay first), else 0.
size_t GlslPrologueInsertPoint(const std::string& text);
