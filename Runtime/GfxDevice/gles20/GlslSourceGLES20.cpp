/*
 * Turns the text of a GLSL ES program into what the GL side compiles. SplitGlslProgramGLES20 cuts
 * out the vertex and fragment sections and puts the shared remainder in front of each, and
 * WithFragmentPrecisionGLES20 then adds the default precision to a fragment source.
 * CollectGlslAttributesGLES20 searches a vertex source for the names in kAttributes and reports
 * the locations to bind before linking. The functions keep no state, so they can be called in any
 * order.
 */
#include "Runtime/GfxDevice/gles20/GlslSourceGLES20.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cctype>

namespace
{
const size_t npos = std::string::npos;

// Texture coordinate n has location n + 3 and target slot n + 5; the tangent code relies on that
// fixed distance when it computes a location as slot - 2. The row at location -1 has no place to
// be bound.
const GlslAttributeGLES20 kAttributes[kGlslAttributeCountGLES20] = {
  {"_glesVertex", 0, 1, "Vertex"},
  {"_glesColor", 1, 2, "Color"},
  {"_glesNormal", 2, 3, "Normal"},
  {"_gles_unused__", -1, 4, ""},
  {"_glesMultiTexCoord0", 3, 5, "TexCoord"},
  {"_glesMultiTexCoord1", 4, 6, "TexCoord1"},
  {"_glesMultiTexCoord2", 5, 7, "TexCoord2"},
  {"_glesMultiTexCoord3", 6, 8, "TexCoord3"},
  {"_glesMultiTexCoord4", 7, 9, "TexCoord4"},
  {"_glesMultiTexCoord5", 8, 10, "TexCoord5"},
  {"_glesMultiTexCoord6", 9, 11, "TexCoord6"},
  {"_glesMultiTexCoord7", 10, 12, "TexCoord7"},
};

// The vertex channel a name stands for, whatever its case; -1 for any other.
int ChannelFromName(const char* name)
{
  // The position in this list is the channel number returned, so the order must follow the shader
  // channel numbering. TexCoord2 and higher are not in it and give -1.
  static const char* const kNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
  std::string upper = name;
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < kShaderChannelCount; ++i)
    if (upper == kNames[i])
      return i;
  return -1;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The names of the vertex text's attribute declarations that read TANGENT in any case
// (a program's own name for the tangents).
std::vector<std::string> DeclaredTangentAttributes(const std::string& text)
{
  std::vector<std::string> names;
  static const std::string kKeyword = "attribute";
  for (size_t at = text.find(kKeyword); at != npos; at = text.find(kKeyword, at + kKeyword.size()))
  {
    const size_t end = at + kKeyword.size();
    // Skips hits inside a longer identifier, such as "my_attribute" or "attributes".
    if ((at > 0 && IsIdentifierChar(text[at - 1])) || (end < text.size() && IsIdentifierChar(text[end])))
      continue;
    // A declaration without a semicolon is scanned to the end of the text.
    const size_t close = std::min(text.find(';', end), text.size());
    for (size_t word = end; word < close;)
    {
      while (word < close && !IsIdentifierChar(text[word]))
        ++word;
      size_t stop = word;
      while (stop < close && IsIdentifierChar(text[stop]))
        ++stop;
      // Whole words are compared, so "attribute vec4 Tangent;" yields "Tangent", spelled as in the
      // text because GL binds by exact name, while "myTangent" yields nothing.
      if (stop > word && ChannelFromName(text.substr(word, stop - word).c_str()) == kShaderChannelTangent)
        names.push_back(text.substr(word, stop - word));
      word = stop;
    }
  }
  return names;
}

// Past a leading "#version" line (and its line end); 0 without one.
size_t AfterVersionLine(const std::string& text)
{
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == npos || text.compare(at, 8, "#version") != 0)
    return 0;
  size_t end = text.find('\n', at);
  return end == npos ? text.size() : end + 1;
}
} // namespace

std::string ExtractGlslSection(const std::string& text, const char* name, std::string* rest)
{
  // Set before the search, so both failure returns leave the caller with the full text.
  if (rest != nullptr)
    *rest = text;
  const std::string marker = std::string("#ifdef ") + name;
  const size_t start = text.find(marker);
  if (start == npos)
    return std::string();
  const size_t body = start + marker.size();
  size_t at = body;
  int nesting = 1;
  for (;;)
  {
    const size_t endif = text.find("#endif", at);
    if (endif == npos)
      return std::string();
    const size_t nestedIf = text.find("#if", at);
    // "#if" also matches "#ifdef" and "#ifndef". With "#ifdef VERTEX A #if X B #endif C #endif",
    // nesting goes 1, 2, 1, 0 and the section runs through C.
    if (nestedIf != npos && nestedIf < endif)
    {
      ++nesting;
      at = nestedIf + 1;
      continue;
    }
    if (--nesting == 0)
    {
      // The 7 covers the six characters of "#endif" and the one after it, normally the line end.
      if (rest != nullptr)
        *rest = text.substr(0, start) + (endif + 7 < text.size() ? text.substr(endif + 7) : std::string());
      return text.substr(body, endif - body);
    }
    at = endif + 1;
  }
}

void SplitGlslProgramGLES20(const std::string& text, std::string& vertex, std::string& fragment)
{
  std::string afterVertex, shared;
  const std::string vertexSection = ExtractGlslSection(text, "VERTEX", &afterVertex);
  // Searches what the first call left over, so shared ends up without either section; a missing
  // section just adds nothing to its stage.
  const std::string fragmentSection = ExtractGlslSection(afterVertex, "FRAGMENT", &shared);
  vertex = shared + vertexSection;
  fragment = shared + fragmentSection;
}

std::string WithFragmentPrecisionGLES20(const std::string& text)
{
  std::string source = text;
  // "#version" must come before other statements: for "#version 100\n" the insertion point is 13,
  // otherwise it is 0.
  source.insert(AfterVersionLine(source), "precision mediump float;\n");
  return source;
}

const GlslAttributeGLES20& GetGlslAttributeGLES20(int row)
{
  return kAttributes[row];
}

bool CollectGlslAttributesGLES20(const std::string& vertexText, int maxAttributes, uint32_t assignedTargets,
                                 std::vector<GlslAttributeBindingGLES20>& bindings)
{
  bindings.clear();
  for (const GlslAttributeGLES20& row : kAttributes)
  {
    if (vertexText.find(row.name) == npos)
      continue;
    if (row.location < 0 || row.location >= maxAttributes)
    {
      ErrorString("Shader uses too many vertex attributes for this platform");
      bindings.clear();
      return false;
    }
    const int channel = ChannelFromName(row.channelName);
    // Only rows with a vertex channel reserve their slot; assignedTargets is a by-value copy, so
    // the caller's mask stays as it was.
    if (channel >= 0)
      assignedTargets |= 1u << row.targetSlot;
    bindings.push_back({row.name, row.location, channel, row.targetSlot});
  }
  // The tangents go to the first free coordinate slot, under the fixed name and under
  // every name in any case the text declares for them.
  const size_t first = vertexText.find("TANGENT");
  const std::vector<std::string> ownNames = DeclaredTangentAttributes(vertexText);
  if ((first != npos && vertexText.find("TANGENT", first + 1) != npos) || !ownNames.empty())
  {
    // With slots 7 and 8 taken, the tangents get slot 9 and location 7. When all five are taken no
    // tangent is bound, and the result is still true.
    for (int slot = 7; slot <= 11; ++slot)
      if ((assignedTargets & (1u << slot)) == 0)
      {
        bindings.push_back({"_glesTANGENT", slot - 2, kShaderChannelTangent, slot});
        for (const std::string& name : ownNames)
          bindings.push_back({name, slot - 2, kShaderChannelTangent, slot});
        break;
      }
  }
  return true;
}

void GetFogParamsGLES20(int fogMode, float density, float start, float end, float params[4])
{
  params[0] = density * 1.2011224f;
  params[1] = density * 1.442695f;
  params[2] = params[3] = 0.0f;
  const float range = end - start;
  // The guard keeps the division away from zero. With start 10 and end 110 the last two values are
  // -0.01 and 1.1, so distance * params[2] + params[3] is 1 at the start and 0 at the end.
  if (fogMode == 1 && (range > 0.0001f || range < -0.0001f))
  {
    const float d = 1.0f / range;
    params[2] = -d;
    params[3] = end * d;
  }
}
