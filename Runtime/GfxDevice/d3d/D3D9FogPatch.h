#pragma once
// Shader model 3 programs get no fixed-function fog: their fog variants are made
// by patching the assembly text. The vertex patch writes a fog coordinate (the
// clip-space depth the program already computes); the pixel patch computes the fog
// factor for a mode and blends the fog colour into the output.

#include <string>

class GpuProgramParamList;

// False when the text has no place for the patch; text not starting with
// "vs_3_0" / "ps_3_0" is left as it is and counts as patched.
bool PatchVertexShaderFogD3D9(std::string& text);
bool PatchPixelShaderFogD3D9(std::string& text, int fogMode, int colorRegister);
// One above every constant register the program uses (parameters, built-in
// matrices, "def c" lines); 0 when it uses none.
int FindFirstFreeConstantRegisterD3D9(GpuProgramParamList& params, const std::string& text);
// The fog parameter register's value for a mode: (density x 1.2011224,
// density x 1.442695, -1 / (end - start), end / (end - start)), the last two 0 when
// start and end are (almost) equal.
void ComputeFogParamsD3D9(float density, float start, float end, float out[4]);
