#pragma once
// Shader instructions of the layer's form (vs_1_1-3_0, ps_1_1-3_0) as GLSL 1.30 text
// for a desktop GL compatibility context. Registers become arrays and locals, the
// address and loop registers integers, subroutines functions; ps_1_x keeps its
// [-1, 1] register range and runs co-issued pairs on the values before either.
// Stages talk through varyings named by semantic (dx_c0, dx_t3, dx_fog, ...), so a
// vertex and a pixel text are joined by declaring the union of both sides' names.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct D3D9GLSLStage
{
  bool pixel = false;
  int major = 0, minor = 0;
  // Without main's head and tail: globals, functions and main's statements.
  std::string globals, functions, body;
  std::set<std::string> varyingsIn, varyingsOut;
  // Vertex shaders: input register -> declaration usage (usage | index << 16).
  std::vector<std::pair<uint32_t, uint32_t>> attributes;
  // def registers, loaded over the device's constants at draw time.
  std::vector<std::pair<uint32_t, std::array<float, 4>>> defined;
  uint8_t samplerKinds[20] = {};   // 0 unused, 2 2d, 3 cube, 4 volume
  uint32_t constantCount = 0;      // size of the c array
  bool writesFog = false;
};

// False with the reason for instruction words that cannot be read or hold an
// instruction without a GLSL form. compareSamplers: the pixel samplers (bits 0-15)
// whose 2D texture is a depth format Direct3D compares as it samples (D16, D24S8):
// their samples are the comparison of the coordinate's z (after the projection of
// texldp) with the stored depth, in every channel. boundKinds: the kinds (3 cube, 4
// volume, else 2D) of the textures bound to samplers 0-19, which ps_1_x shaders sample
// as they are, declaring none.
bool TranslateD3D9Shader(const uint32_t* tokens, D3D9GLSLStage& out, std::string& error, uint32_t compareSamplers = 0,
                         const uint8_t* boundKinds = nullptr);

// Which of Direct3D's steps after a pixel stage its text carries. A step left out is
// one its draw has switched off: llvmpipe runs both sides of a branch on a uniform,
// so a step present but off still costs every pixel its fog exponentials and the
// alpha comparisons.
enum : unsigned { kD3D9GLSLFog = 1, kD3D9GLSLAlphaTest = 2, kD3D9GLSLPixelTail = kD3D9GLSLFog | kD3D9GLSLAlphaTest };

// The complete text of one stage, declaring also the varyings the other stage names.
std::string D3D9GLSLSource(const D3D9GLSLStage& stage, const std::set<std::string>& otherVaryings, unsigned pixelTail = kD3D9GLSLPixelTail);

// The varying a vs_3_0 output or ps_3_0 input of a declaration usage carries.
std::string D3D9VaryingName(uint32_t usageWord);

// Direct3D's fog and alpha test after a pixel stage, as GLSL statements on dx_out
// (uniforms dx_fogParams, dx_fogColor, dx_alphaTest, varying dx_fog).
std::string D3D9GLSLFogAndAlphaTest(unsigned pixelTail = kD3D9GLSLPixelTail);
