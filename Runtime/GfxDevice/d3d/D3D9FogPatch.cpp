/*
 * Edits shader assembly as plain text so that shader model 3 programs carry out fog themselves.
 * The vertex patch declares a fog output and duplicates the instruction that writes the position's
 * depth into it; the pixel patch reads that value, sends the colour through a temporary register
 * and appends the blend. The pixel patch expects the fog colour in one constant register and the
 * values of ComputeFogParamsD3D9 in the next. FindFirstFreeConstantRegisterD3D9 finds where a
 * program's own constants end.
 */
#include "Runtime/GfxDevice/d3d/D3D9FogPatch.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
bool StartsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// One above the highest register of `letter` named by a dcl_ line (0 when none).
int NextDeclaredRegister(const std::string& text, char letter)
{
  // Starting at -1 makes the result 0 when nothing matches. For "dcl_texcoord1 v3.xy" the scan
  // skips the rest of the first word, finds v3 and yields 4.
  int highest = -1;
  for (size_t at = text.find("dcl_"); at != std::string::npos; at = text.find("dcl_", at + 4))
  {
    size_t scan = at + 4;
    while (scan < text.size() && !isspace(uint8_t(text[scan])))
      ++scan;
    while (scan < text.size() && (text[scan] == ' ' || text[scan] == '\t'))
      ++scan;
    if (scan < text.size() && text[scan] == letter && scan + 1 < text.size() && isdigit(uint8_t(text[scan + 1])))
    {
      int number = atoi(text.c_str() + scan + 1);
      if (number > highest && number < 1000)
        highest = number;
    }
  }
  return highest + 1;
}

// After the version line: the first line break from the seventh character on, and
// any further line breaks.
bool InsertAfterVersionLine(std::string& text, const std::string& line)
{
  if (text.size() <= 6)
    return false;
  size_t at = text.find_first_of("\r\n", 6);
  if (at == std::string::npos)
    return false;
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
    ++at;
  if (at >= text.size())
    return false;
  text.insert(at, line);
  return true;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}

bool PatchVertexShaderFogD3D9(std::string& text)
{
  if (!StartsWith(text, "vs_3_0"))
    return true;
  std::string fog = "o" + std::to_string(NextDeclaredRegister(text, 'o'));
  if (!InsertAfterVersionLine(text, "dcl_fog " + fog + "\n"))
    return false;
  // A separate write of z is preferred; otherwise a write of the whole position is taken. The
  // comma in the pattern keeps a declaration such as "dcl_position o0" from matching.
  size_t at = text.find("o0.z,");
  bool wholePosition = false;
  if (at == std::string::npos)
  {
    at = text.find("o0,");
    wholePosition = true;
  }
  if (at == std::string::npos)
    return false;
  size_t lineStart = text.rfind('\n', at);
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  size_t lineEnd = text.find_first_of("\r\n", at);
  if (lineEnd == std::string::npos)
    lineEnd = text.size();
  // With o3 as the fog register, "dp4 o0.z, r0, c2" is copied as "dp4 o3, r0, c2", and "mov o0,
  // r1" as "mov o3, r1.z".
  std::string copy = text.substr(lineStart, lineEnd - lineStart);
  size_t inCopy = at - lineStart;
  if (wholePosition)
  {
    copy.replace(inCopy, 2, fog);
    copy += ".z";
  }
  else
    copy.replace(inCopy, 4, fog);
  // The copy goes behind the line's own break, whether that is one character or two. If the text
  // ends without a line feed, the copy brings one in front.
  size_t insertAt = lineEnd;
  if (insertAt < text.size() && text[insertAt] == '\r')
    ++insertAt;
  if (insertAt < text.size() && text[insertAt] == '\n')
    ++insertAt;
  else
    copy = "\n" + copy;
  text.insert(insertAt, copy + "\n");
  return true;
}

bool PatchPixelShaderFogD3D9(std::string& text, int fogMode, int colorRegister)
{
  if (!StartsWith(text, "ps_3_0"))
    return true;
  int input = NextDeclaredRegister(text, 'v');
  int params = colorRegister + 1;
  if (!InsertAfterVersionLine(text, "dcl_fog v" + std::to_string(input) + ".x\n"))
    return false;
  // Collects, as a bit mask, the temporary registers named after oC0 on its lines, so that neither
  // register chosen below overwrites an operand there.
  uint32_t used = 0;
  for (size_t at = text.find("oC0"); at != std::string::npos; at = text.find("oC0", at + 3))
  {
    size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos)
      lineEnd = text.size();
    for (size_t scan = at; scan + 1 < lineEnd; ++scan)
    {
      if (text[scan] != 'r' || !isdigit(uint8_t(text[scan + 1])))
        continue;
      // A letter in front means the r belongs to a longer word, as in "color0".
      if (scan > 0 && isalpha(uint8_t(text[scan - 1])))
        continue;
      int number = atoi(text.c_str() + scan + 1);
      if (number >= 0 && number < 32)
        used |= 1u << number;
    }
  }
  // "mov oC0, r0" marks r0, so the colour goes to r1 and the fog factor to r2. The patch fails if
  // two of the 32 registers are not free.
  int color = 0;
  while (color < 32 && (used & (1u << color)))
    ++color;
  int factor = 0;
  while (factor < 32 && ((used & (1u << factor)) || factor == color))
    ++factor;
  if (color >= 32 || factor >= 32)
    return false;
  const std::string colorName = "r" + std::to_string(color);
  ReplaceAll(text, "oC0", colorName);
  if (text.empty() || text.back() != '\n')
    text += '\n';
  char line[128];
  auto append = [&](const char* format, auto... values) {
    snprintf(line, sizeof(line), format, values...);
    text += line;
  };
  // The exp instruction works in base 2, and the scaled densities make up for it: mode 3 gives
  // e^-(density x depth)^2 and mode 2 gives e^-(density x depth). Mode 1 falls linearly from start
  // to end.
  if (fogMode == 3)
  {
    append("mul r%d.x, c%d.x, v%d.x\n", factor, params, input);
    append("mul r%d.x, r%d.x, r%d.x\n", factor, factor, factor);
    append("exp_sat r%d.x, -r%d.x\n", factor, factor);
  }
  else if (fogMode == 2)
  {
    append("mul r%d.x, c%d.y, v%d.x\n", factor, params, input);
    append("exp_sat r%d.x, -r%d.x\n", factor, factor);
  }
  else if (fogMode == 1)
    append("mad_sat r%d.x, c%d.z, v%d.x, c%d.w\n", factor, params, input, params);
  if (fogMode >= 1 && fogMode <= 3)
    append("lrp r%d.rgb, r%d.x, r%d, c%d\n", color, factor, color, colorRegister);
  // Any other mode adds no blend and just passes the colour on. In the blend, a factor of 1 keeps
  // the shader's colour, 0 gives the fog colour, and alpha is untouched.
  append("mov oC0, r%d\n", color);
  return true;
}

int FindFirstFreeConstantRegisterD3D9(GpuProgramParamList& params, const std::string& text)
{
  int highest = -1;
  params.EnsureSorted();
  for (const GpuProgramParamList::ValueParameter& param : params.GetValueParams())
  {
    // Two rows in an array of three at index 10 take six registers, so the highest is 15. A
    // built-in matrix below takes four.
    int registers = param.rowCount > 1 ? param.rowCount : 1;
    registers *= param.arraySize > 1 ? param.arraySize : 1;
    highest = std::max(highest, param.index + registers - 1);
  }
  for (const BuiltinStateMatrixTable::Entry& entry : params.GetBuiltinMatrixParams().entries)
    if (entry.gpuIndex >= 0)
      highest = std::max(highest, entry.gpuIndex + 3);
  for (size_t at = text.find("def c"); at != std::string::npos; at = text.find("def c", at + 5))
  {
    if (at + 5 < text.size() && isdigit(uint8_t(text[at + 5])))
    {
      int number = atoi(text.c_str() + at + 5);
      if (number < 100000)
        highest = std::max(highest, number);
    }
  }
  return highest + 1;
}

void ComputeFogParamsD3D9(float density, float start, float end, float out[4])
{
  out[0] = density * 1.2011224f;
  out[1] = density * 1.442695f;
  // Start 10 and end 110 give -0.01 and 1.1, so depth 60 yields a factor of 0.5. The range test
  // avoids dividing by zero.
  float range = end - start;
  if (std::fabs(range) > 0.0001f)
  {
    out[2] = -1.0f / range;
    out[3] = end / range;
  }
  else
    out[2] = out[3] = 0.0f;
}
