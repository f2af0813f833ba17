/*
 * Adds fog to GLSL source by text insertion: it declares fog uniforms and a varying, hooks in
 * after the first statement that mentions gl_Position, and blends the fragment output with the fog
 * colour. The desktop form edits one text holding both stages and computes the factor per
 * fragment; the ES form edits two texts and computes it per vertex. Both return false when an
 * anchor is not found, and the strings then keep the insertions already made, so a caller needing
 * the original must hold a copy.
 */
#include "Runtime/GfxDevice/opengl/GlslFogPatcher.h"

namespace
{
const size_t npos = std::string::npos;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// After the ';' that ends the statement starting at from, past the line ends.
size_t PointAfterStatement(const std::string& text, size_t from)
{
  size_t semicolon = text.find(';', from);
  if (semicolon == npos)
    return npos;
  size_t at = semicolon + 1;
  while (at < text.size() && IsLineEnd(text[at]))
    ++at;
  // Nothing left after the statement counts as failure, since at least the closing brace of the
  // function has to follow.
  return at < text.size() ? at : npos;
}

// Gives the start of the first non-empty line below the marker, so later searches begin inside
// that stage's section.
size_t LineAfterMarker(const std::string& text, const char* marker)
{
  size_t at = text.find(marker);
  if (at == npos)
    return npos;
  at = text.find_first_of("\n\r", at);
  if (at == npos)
    return npos;
  while (at < text.size() && IsLineEnd(text[at]))
    ++at;
  return at < text.size() ? at : npos;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
  // The search resumes behind the replacement, so inserted text is never matched again.
  for (size_t at = text.find(from); at != npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The factor is the weight of the shader's own colour: 1 leaves it unfogged, 0 gives pure fog
// colour. In mode 1, z = -0.01, w = 1 and a fog coordinate of 50 give 0.5, an even mix. Other
// modes yield null, and no blend is inserted.
const char* DesktopFogCode(int mode)
{
  switch (mode)
  {
  case 3:
    return "  float _patchFog = _zentu_FogParams.x * _zentu_FogVar;\n  _patchFog = _patchFog * _patchFog;\n"
           "  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ";
  case 2: return "  float _patchFog = _zentu_FogParams.y * _zentu_FogVar;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ";
  case 1: return "  float _patchFog = clamp (_zentu_FogParams.z * _zentu_FogVar + _zentu_FogParams.w, 0.0, 1.0);\n  ";
  default: return nullptr;
  }
}
}

// For "#version 120\n\nvoid" this is 14, the offset of "void"; without a leading #version it is 0.
size_t GlslPrologueInsertPoint(const std::string& text)
{
  size_t at = text.find_first_not_of(" \t\n\r");
  if (at == npos || text.compare(at, 8, "#version") != 0)
    return 0;
  at = text.find_first_of("\n\r", at);
  if (at == npos)
    return text.size();
  while (at < text.size() && IsLineEnd(text[at]))
    ++at;
  return at;
}

bool PatchGlslFogGL(std::string& text, int fogMode)
{
  // A leading #version line must stay the first line of the text.
  text.insert(GlslPrologueInsertPoint(text),
              "uniform vec4 _zentu_FogColor; uniform vec4 _zentu_FogParams;\nvarying float _zentu_FogVar;\n");
  size_t vertex = LineAfterMarker(text, "#ifdef VERTEX");
  if (vertex == npos)
    return false;
  size_t position = text.find("gl_Position", vertex);
  if (position == npos)
    return false;
  size_t after = PointAfterStatement(text, position);
  if (after == npos)
    return false;
  text.insert(after, "_zentu_FogVar = gl_Position.z;\n");

  // Searched only after the vertex insertion, which shifts every later offset.
  size_t fragment = LineAfterMarker(text, "#ifdef FRAGMENT");
  if (fragment == npos)
    return false;
  std::string target = "gl_FragData[0]";
  size_t output = text.find(target, fragment);
  if (output == npos)
  {
    target = "gl_FragColor";
    output = text.find(target, fragment);
  }
  if (output == npos)
    return false;
  after = PointAfterStatement(text, output);
  if (after == npos)
    return false;
  const char* code = DesktopFogCode(fogMode);
  if (code != nullptr)
    text.insert(after, std::string(code) + target + ".rgb = mix (_zentu_FogColor.rgb, " + target + ".rgb, _patchFog);\n");
  return true;
}

bool PatchGlslFogGLES(std::string& vertex, std::string& fragment, int fogMode)
{
  // Behind a leading "#version" line, which must stay first.
  vertex.insert(GlslPrologueInsertPoint(vertex), "uniform highp vec4 _zentu_FogParams;\nvarying lowp float _zentu_FogVar;\n");
  fragment.insert(GlslPrologueInsertPoint(fragment), "uniform lowp vec4 _zentu_FogColor;\nvarying lowp float _zentu_FogVar;\n");
  size_t position = vertex.find("gl_Position");
  if (position == npos)
    return false;
  size_t after = PointAfterStatement(vertex, position);
  if (after == npos)
    return false;
  const char* code = nullptr;
  switch (fogMode)
  {
  case 3:
    code = "  float _patchFog = _zentu_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
           "  _zentu_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    break;
  case 2: code = "  float _patchFog = _zentu_FogParams.y * gl_Position.z;\n  _zentu_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"; break;
  case 1: code = "  _zentu_FogVar = clamp (_zentu_FogParams.z * gl_Position.z + _zentu_FogParams.w, 0.0, 1.0);\n"; break;
  default: break;
  }
  if (code != nullptr)
    vertex.insert(after, code);

  std::string target = fragment.find("gl_FragData[0]") != npos ? "gl_FragData[0]" : "gl_FragColor";
  const size_t first = fragment.find(target);
  if (first == npos)
    return false;
  // Renaming every use lets the shader read and write an ordinary variable. It must precede the
  // final insertion, whose write to the real output would otherwise be renamed too. The offset in
  // first stays valid because nothing before it changes.
  ReplaceAll(fragment, target, "_patchFragColor");
  after = PointAfterStatement(fragment, first);
  if (after == npos)
    return false;
  // The declaration goes in front of the whole statement that first uses the variable, so back up
  // to the preceding ';' or '{'.
  size_t begin = fragment.find_last_of(";{", first);
  begin = begin == npos ? 0 : begin + 1;
  while (begin < fragment.size() && (fragment[begin] == ' ' || fragment[begin] == '\t' || fragment[begin] == '\n' || fragment[begin] == '\v' ||
                                     fragment[begin] == '\f' || fragment[begin] == '\r'))
    ++begin;
  const std::string declaration = "lowp vec4 _patchFragColor;\n";
  fragment.insert(begin, declaration);
  // The declaration went in ahead of this point, so the offset moves by its length.
  after += declaration.size();
  fragment.insert(after, "  _patchFragColor.rgb = mix (_zentu_FogColor.rgb, _patchFragColor.rgb, _zentu_FogVar); " + target + " = _patchFragColor;\n");
  return true;
}
