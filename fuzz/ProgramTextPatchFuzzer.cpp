// The fog patchers of the OpenGL programs on any text: [mode][text]. The GLSL forms,
// both ARB forms, the #version insertion point, the compile-log line reader, and the
// ES programs' sections, stage sources and attribute collection.
#include <string>
#include "FuzzSupport.h"
#include "Runtime/GfxDevice/opengl/GlslFogPatcher.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/gles20/GlslSourceGLES20.h"

namespace
{
// Ten texts are paired with each of the four mode bytes, giving 40 seeds.
void WriteSeeds(FuzzSeeds& seeds)
{
  const char* const texts[] = {
    "#ifdef VERTEX\nvoid main() {\n  gl_Position = ftransform();\n}\n#endif\n#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n#endif\n",
    "#version 120\n#ifdef VERTEX\n gl_Position = x;\n#ifdef FRAGMENT\n gl_FragData[0] = y; gl_FragColor = z;\n",
    "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n",
    "!!ARBvp1.0\nDP4 result.position.z, m[2], v;\nEND\n",
    "!!ARBvp1.0\nMOV result.position, r0;",
    "0:4(2): error: x",
    "#version 100\n#ifdef VERTEX\n#if A\n_glesVertex TANGENT TANGENT\n#endif\n#endif\n#ifdef FRAGMENT\nx\n#endif",
    "gl_FragColor",
    ";{",
    "",
  };
  // The count-and-character constructor is needed for mode 0: its zero byte would end a C string,
  // but here it is kept as the first byte.
  for (int mode = 0; mode < 4; ++mode)
    for (const char* text : texts)
      seeds.Add(std::string(1, char(mode)) + text);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // An empty input has no mode byte, and size - 1 below would wrap around.
  if (size == 0)
    return 0;
  const int mode = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Patching works on copies, so text stays unpatched for the later calls.
  std::string glsl = text;
  (void)PatchGlslFogGL(glsl, mode);
  // The cut ignores tokens and lines: five characters split into two for vertex and three for
  // fragment.
  const size_t half = text.size() / 2;
  std::string vertex = text.substr(0, half), fragment = text.substr(half);
  (void)PatchGlslFogGLES(vertex, fragment, mode);
  std::string arbFragment = text, arbVertex = text;
  (void)PatchArbFragmentFog(arbFragment, mode);
  (void)PatchArbVertexFog(arbVertex);
  (void)GlslPrologueInsertPoint(text);
  (void)GlslErrorLine(text.c_str());
  std::string esVertex, esFragment;
  // This has to run first, because the two calls below take the stage sources it fills in.
  SplitGlslProgramGLES20(text, esVertex, esFragment);
  (void)WithFragmentPrecisionGLES20(esFragment);
  // The second argument runs through 8, 12, 16 and 20 with the mode, and the third is the input
  // size times 32.
  std::vector<GlslAttributeBindingGLES20> bindings;
  (void)CollectGlslAttributesGLES20(esVertex, 8 + mode * 4, uint32_t(size) << 5, bindings);
  return 0;
}
