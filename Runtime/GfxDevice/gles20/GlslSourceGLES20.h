#pragma once
// The text side of "!!GLES" programs: sections, the per-stage sources, and the fixed
// vertex attribute locations with the vertex channels they stand for.

#include <cstdint>
#include <string>
#include <vector>

// The text between "#ifdef <name>" and its matching "#endif" (nested #if blocks stay
// inside). Empty when the marker is absent or unbalanced; then rest, when given, is
// the text unchanged; else the text without the section and its two directives.
std::string ExtractGlslSection(const std::string& text, const char* name, std::string* rest);

// Splits a program text (its "!!GLES" header already taken off) into the two
// sources: the shared text followed by each stage's section. The fragment source
// starts with the default precision; a leading "#version" line stays first in both.
void SplitGlslProgramGLES20(const std::string& text, std::string& vertex, std::string& fragment);
// The fragment source as compiled: "precision mediump float;\n" in front, after a
// leading "#version" line.
std::string WithFragmentPrecisionGLES20(const std::string& text);

struct GlslAttributeGLES20
{
  const char* name;
  int location;      // -1: none
  int targetSlot;    // the pass's channel target it feeds
  const char* channelName;
};
enum { kGlslAttributeCountGLES20 = 12 };
const GlslAttributeGLES20& GetGlslAttributeGLES20(int row);

// One attribute of a vertex text: bind name to location; when channel is not -1
// the pass's channel assignments bind that vertex channel to targetSlot.
struct GlslAttributeBindingGLES20
{
  std::string name;
  int location;
  int channel;
  int targetSlot;
};

// The attributes a vertex text uses, in table order, then the tangent when "TANGENT"
// occurs twice or an attribute named TANGENT in any case is declared (the first of
// target slots 7-11 not in assignedTargets, bit s for slot s, and not taken by the
// table rows): "_glesTANGENT" and each such declared name at that slot's location. False, with "Shader uses too many vertex
// attributes for this platform" logged, when one needs a location at or above
// maxAttributes.
bool CollectGlslAttributesGLES20(const std::string& vertexText, int maxAttributes, uint32_t assignedTargets,
                                 std::vector<GlslAttributeBindingGLES20>& bindings);

// The fog parameter vector of programs and generated shaders: (density / sqrt(ln 2),
// density / ln 2, -1 / (end - start), end / (end - start)); the last two only for
// linear fog (mode 1) with end and start apart, else 0.
void GetFogParamsGLES20(int fogMode, float density, float start, float end, float params[4]);
