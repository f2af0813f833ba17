/*
 * Turns a fixed-function state into GLSL ES source by streaming pieces of text, and orders such
 * states so that they can serve as keys. The vertex generator handles transforms, lighting and the
 * fog factor and passes its results on in varyings; the fragment generator runs the texture stages
 * in order, each starting from the colour left by the one before, then applies fog and the alpha
 * test. Both pick varying names and types from the same stage fields, so the two texts link. Each
 * ordering must cover every field its generator reads, or states needing different text would
 * share a shader.
 */
#include "Runtime/GfxDevice/gles20/ShaderGeneratorGLES20.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstdio>
#include <sstream>
#include <string>

// Both combiner words of each stage start at -1, all bits set. WriteCombiner would decode that as
// a three-operand word with scale 255, so raising textureCount means filling in both words of the
// new stages.
FixedFunctionStateGLES20::FixedFunctionStateGLES20()
  : textureCount(0), lightingEnabled(0), specularEnabled(1), onlyDirectionalLights(0), lightCount(0),
    fogMode(0), alphaTestFunction(0), useUniformColor(0), colorMaterialAmbientDiffuse(0), colorMaterialEmission(0)
{
  for (int i = 0; i < kMaxFixedFunctionStagesGLES20; ++i)
  {
    colorCombiners[i] = -1;
    alphaCombiners[i] = -1;
    texCoordIsCube[i] = 0;
    texGenModes[i] = 0;
  }
}

namespace
{
typedef std::ostringstream Text;

// Index 0 takes a vertex to clip space, 1 to eye space, and 7 + i transforms the coordinate of
// stage i.
const char* M(int index) { return GetBuiltinStateMatrixName(index); }
// Light vectors are grouped by kind: k diffuse, 4 + k position, 8 + k spot direction, 12 + k
// attenuation. Light 2 reads 2, 6, 10 and 14.
const char* V(int index) { return GetBuiltinVectorParamName(index); }

// Clamped to 0..8 to keep loops inside the stage arrays: -1 gives 0 and 12 gives 8.
int StageCount(const FixedFunctionStateGLES20& state)
{
  if (state.textureCount < 0)
    return 0;
  return state.textureCount > kMaxFixedFunctionStagesGLES20 ? kMaxFixedFunctionStagesGLES20 : state.textureCount;
}

// Lexicographic comparison over a sequence of fields: the first that differs decides.
class Lexicographic
{
public:
  // Once a pair has differed, later pairs are ignored, so the order of calls is the order of
  // precedence. After (1, 1), (3, 2), (0, 5) the second pair has settled it and Less() is false.
  template <typename T>
  Lexicographic& Then(T a, T b)
  {
    if (m_Decided == 0 && a != b)
      m_Decided = a < b ? -1 : 1;
    return *this;
  }
  bool Less() const { return m_Decided < 0; }

private:
  int m_Decided = 0;
};

// Values are compared raw, not as the generators interpret them: lightCount 4 and 5 give the same
// text but are different keys, which costs a duplicate and not a wrong shader.
void CompareCommon(Lexicographic& order, const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b)
{
  order.Then(a.lightingEnabled, b.lightingEnabled)
    .Then(a.specularEnabled, b.specularEnabled)
    .Then(a.onlyDirectionalLights, b.onlyDirectionalLights)
    .Then(a.lightCount, b.lightCount)
    .Then(a.useUniformColor, b.useUniformColor)
    .Then(a.colorMaterialAmbientDiffuse, b.colorMaterialAmbientDiffuse)
    .Then(a.colorMaterialEmission, b.colorMaterialEmission)
    .Then(a.fogMode, b.fogMode)
    .Then(a.textureCount, b.textureCount);
}

// Call it after textureCount has been compared: if the counts differ, the result is already
// settled and the loop changes nothing. The vertex key passes withCombiners as false because the
// vertex text does not depend on the combiner words.
void CompareStages(Lexicographic& order, const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b, bool withCombiners)
{
  // Equal so far means equal texture counts.
  int count = StageCount(a);
  for (int i = 0; i < count; ++i)
  {
    order.Then(a.texCoordIsCube[i], b.texCoordIsCube[i]).Then(a.texGenModes[i], b.texGenModes[i]);
    if (withCombiners)
      order.Then(uint32_t(a.colorCombiners[i]), uint32_t(b.colorCombiners[i]))
        .Then(uint32_t(a.alphaCombiners[i]), uint32_t(b.alphaCombiners[i]));
  }
}

// ---- vertex shader

void WriteLightingFunctions(Text& out, const char* diffuseSource, bool specular)
{
  // diffuseSource is pasted in as an expression and may be "vertexColor", which is why the
  // functions below take a vertexColor parameter.
  out << "struct LightSourceParameters {\n"
      << "    vec4 diffuse;\n"
      << "    vec4 position;\n"
      << "    vec3 spotDirection;\n"
      << "    vec4 atten;\n"
      << "};\n";
  out << "uniform vec4 " << V(16) << ";\n";
  for (int k = 0; k < 4; ++k)
  {
    out << "uniform vec4 " << V(k) << ";\n";
    out << "uniform vec4 " << V(4 + k) << ";\n";
    out << "uniform vec4 " << V(8 + k) << ";\n";
    out << "uniform vec4 " << V(12 + k) << ";\n";
  }
  out << "uniform mat3 _glesNormalMatrix;\n";
  // Cross-multiplying by w avoids a division and covers lights at infinity: with from.w = 1 and
  // to.w = 0 the result is to.xyz itself.
  out << "\nvec3 direction (vec4 from, vec4 to)\n"
      << "{\n"
      << "    return (to.xyz * from.w - from.xyz * to.w);\n"
      << "}\n";
  out << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
      << "{\n"
      << "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
      << "    vec3 color = NdotL * " << diffuseSource << ".rgb * light.diffuse.rgb;\n";
  if (specular)
    out << "    if (NdotL > 0.0)\n"
        << "    {\n"
        << "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
        << "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
        << "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
        << "    }\n";
  out << "    return color;\n"
      << "}\n";
  out << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
      << "{\n"
      << "    vec3 dirToLight = light.position.xyz;\n"
      << "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
      << "}\n";
  // atten.x is the cosine at which the cone fades to zero, atten.y the slope above it, atten.z the
  // quadratic falloff. With 0.5, 4 and 0.25, a rho of 0.625 gives a cone factor of 0.5, and a
  // distance of 2 gives 1 / (1 + 0.25 * 4) = 0.5.
  out << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
      << "{\n"
      << "    vec3 dirToLight = direction(eyePosition, light.position);\n"
      << "    float distSqr = dot(dirToLight, dirToLight);\n"
      << "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
      << "    dirToLight *= inversesqrt(distSqr);\n"
      << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
      << "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
      << "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
      << "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
      << "}\n";
}

// ---- fragment shader combiners

enum CombinerTarget { kTargetRGBA, kTargetRGB, kTargetAlpha };

// A decoded combiner argument. Modifier 0 takes the colour, 1 the alpha, 2 one minus the colour, 3
// one minus the alpha.
struct Operand
{
  int source;
  int modifier;
};

// These names are put in scope by GenerateFragmentShaderGLES20, so a rename has to be made in both
// places. The stage matters for source 2 alone, whose uniform is per stage.
std::string SourceName(int source, int stage)
{
  switch (source)
  {
  case 0: return "prev";
  case 1: return "texture";
  case 2: return "_glesTextureEnvColor" + std::to_string(stage);
  case 3: return "v_color";
  }
  ConsolePrintf("Error: Unsupported combiner source %d\n", source);
  return "vec4(1.0)";
}

// "(" [one minus] name ")" without a swizzle.
std::string Bare(const Operand& operand, int stage)
{
  std::string text = "(";
  if (operand.modifier == 2 || operand.modifier == 3)
    text += "vec4(1.0) - ";
  return text + SourceName(operand.source, stage) + ")";
}

// Cuts the operand to the target's width: modifier 3 on the texture for an rgb target gives
// "(vec4(1.0) - texture).aaa". The swizzle tables are indexed by CombinerTarget and must keep its
// order.
std::string OperandText(const Operand& operand, CombinerTarget target, int stage)
{
  static const char* const kColorSwizzles[3] = {".rgba", ".rgb", ".a"};
  static const char* const kAlphaSwizzles[3] = {".aaaa", ".aaa", ".a"};
  std::string text = Bare(operand, stage);
  if (operand.modifier == 0 || operand.modifier == 2)
    text += kColorSwizzles[target];
  else if (operand.modifier == 1 || operand.modifier == 3)
    text += kAlphaSwizzles[target];
  return text;
}

// The swizzle of a dot3 operand.
const char* Dot3Swizzle(int modifier)
{
  if (modifier == 0 || modifier == 2)
    return ".rgb";
  if (modifier == 1 || modifier == 3)
    return ".aaa";
  return "";
}

// Source C with selector 2 or 3 is taken whole; a vec4 in an rgb or alpha statement
// does not compile, so those targets get their own components of it.
const char* WholeCSwizzle(CombinerTarget target)
{
  return target == kTargetRGB ? ".rgb" : target == kTargetAlpha ? ".a" : "";
}

// Decodes one packed word into one assignment to color. In 0x01010100 the scale is 1, the
// operation 1, A is source 1 and B source 0, both unmodified, so the full target gives "color =
// (texture).rgba * (prev).rgba;".
void WriteCombiner(Text& out, uint32_t word, CombinerTarget target, int stage)
{
  const Operand a = {int((word >> 16) & 3), int((word >> 18) & 0x3F)};
  const Operand b = {int(word & 3), int((word >> 2) & 0x3F)};
  const int operation = int((word >> 8) & 0xFF);
  const bool threeOperands = (operation & 0x80) != 0;
  const int scale = int(word >> 24);

  if (!threeOperands && (operation == 6 || operation == 7))
  {
    if (target == kTargetAlpha)
      return;   // dot3 already wrote the alpha
    target = kTargetRGBA;
  }
  static const char* const kTargetSuffixes[3] = {"", ".rgb", ".a"};
  static const char* const kTypes[3] = {"vec4", "vec3", "float"};
  out << "        color" << kTargetSuffixes[target] << " = ";

  const std::string textA = OperandText(a, target, stage);
  const std::string textB = OperandText(b, target, stage);
  if (threeOperands)
  {
    const int sourceC = int((word >> 8) & 3);
    const int selectorC = int((word >> 11) & 3);
    int function = int((word >> 13) & 3);
    if (function == 2)
    {
      ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
      function = 0;
    }
    if (function == 0)
    {
      // mix(B, A, C) returns B at C = 0 and A at C = 1, hence the swapped operands. Selectors 0
      // and 1 weight by C's alpha and by one minus it.
      out << "mix(" << textB << ", " << textA << ", " << "(" << (selectorC == 1 ? "vec4(1.0) - " : "")
          << SourceName(sourceC, stage) << ")" << (selectorC <= 1 ? ".a" : WholeCSwizzle(target)) << ")";
    }
    else
    {
      std::string textC = selectorC <= 1 ? OperandText(Operand{sourceC, selectorC == 0 ? 1 : 3}, target, stage)
                                         : "(" + SourceName(sourceC, stage) + ")" + WholeCSwizzle(target);
      out << "(" << textA << " * " << textC << (function == 1 ? " + " : " - ") << textB << ")";
    }
  }
  else
  {
    // Sums and differences carry their own parentheses so that the scale appended after the switch
    // multiplies the whole result, as in (a + b) * float(2.0).
    switch (operation)
    {
    case 0: out << textA; break;
    case 1: out << textA << " * " << textB; break;
    case 2: out << "(" << textA << " + " << textB << ")"; break;
    case 3: out << "(" << textA << " + " << textB << " - " << kTypes[target] << "(0.5)" << ")"; break;
    case 4: out << "(" << textA << " - " << textB << ")"; break;
    // Components move from 0..1 to -0.5..0.5 and the factor 4 restores the range: two operands of
    // (1.0, 0.5, 0.5) give 4 * 0.25 = 1. Operation 6 takes its alpha from A; 7 puts the dot
    // product in all four components.
    case 6:
      out << "vec4" << "(vec3(4.0 * dot(" << Bare(a, stage) << Dot3Swizzle(a.modifier) << " - vec3(0.5), "
          << Bare(b, stage) << Dot3Swizzle(b.modifier) << " - vec3(0.5))), " << Bare(a, stage)
          << (a.modifier <= 3 ? ".a" : "") << ")";
      break;
    case 7:
      out << "vec4" << "(4.0 * dot(" << Bare(a, stage) << Dot3Swizzle(a.modifier) << " - vec3(0.5), "
          << Bare(b, stage) << Dot3Swizzle(b.modifier) << " - vec3(0.5)))";
      break;
    default:
    {
      // The plain forms of lerp and multiply-add (5, 8, 9) carry no third operand.
      char message[64];
      std::snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", operation);
      ErrorString(message);
      out << kTypes[target] << "(1.0)";
      break;
    }
    }
  }
  if (scale != 1)
    out << " * float(" << scale << ".0)";
  out << ";\n";
}

// Gives the condition for discarding, the opposite of the pass test: 7 keeps alpha >= reference,
// so its operator is "<". Null means no comparison is written; the caller handles 0, 1 and 8
// itself.
const char* AlphaTestOperator(int function)
{
  switch (function)
  {
  case 2: return ">=";
  case 3: return "!=";
  case 4: return ">";
  case 5: return "<=";
  case 6: return "==";
  case 7: return "<";
  }
  return nullptr;
}
} // namespace

bool CompareFixedFunctionKey::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
  Lexicographic order;
  CompareCommon(order, a, b);
  CompareStages(order, a, b, true);
  order.Then(a.alphaTestFunction, b.alphaTestFunction);
  return order.Less();
}

// Leaves out the combiner words and the alpha test, which the vertex generator does not read, so
// draws differing in these alone can share a vertex shader.
bool CompareFixedFunctionVertexKey::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
  Lexicographic order;
  CompareCommon(order, a, b);
  CompareStages(order, a, b, false);
  return order.Less();
}

// Leaves out lighting, materials and the colour source, because the fragment text sees just their
// result in v_color. The texture count must still precede the stages.
bool CompareFixedFunctionFragmentKey::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
  Lexicographic order;
  order.Then(a.fogMode, b.fogMode).Then(a.textureCount, b.textureCount);
  CompareStages(order, a, b, true);
  order.Then(a.alphaTestFunction, b.alphaTestFunction);
  return order.Less();
}

// Writes declarations first, then main(). A name's declaration and its uses hang on matching
// conditions, so changing one without the other gives text that does not compile.
EngineString GenerateVertexShaderGLES20(const FixedFunctionStateGLES20& state)
{
  const int stages = StageCount(state);
  const bool lighting = state.lightingEnabled != 0;
  const bool lights = lighting && state.lightCount > 0;
  // The eye position costs a uniform and a matrix multiply per vertex, so it is written on demand:
  // for lights that are not all directional, fog distance or cube reflection.
  bool needsEyePosition = (lights && !state.onlyDirectionalLights) || state.fogMode > 0;
  for (int i = 0; i < stages; ++i)
    needsEyePosition = needsEyePosition || state.texGenModes[i] == 4;
  const char* diffuseSource = state.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
  const char* ambientSource = state.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
  const char* emissionSource = state.colorMaterialEmission ? "vertexColor" : "_glesFrontMaterial.emission";

  Text out;
  out << "uniform highp mat4 " << M(0) << ";\n";
  if (needsEyePosition)
    out << "uniform highp mat4 " << M(1) << ";\n";
  out << "attribute highp vec4 _glesVertex;\n"
      << "attribute mediump vec3 _glesNormal;\n";
  out << (state.useUniformColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n");
  out << "varying lowp vec4 v_color;\n";
  if (state.fogMode > 0)
    out << "uniform highp vec4 _glesFogParams;\n"
        << "varying lowp float _glesFogFactor;\n";
  for (int i = 0; i < stages; ++i)
  {
    // Mode 2 passes all four components so that the division by w happens per fragment; other 2D
    // coordinates are divided per vertex. The cube test comes first in both generators, which
    // keeps the varyings matched.
    out << "attribute highp vec4 _glesMultiTexCoord" << i << ";\n";
    if (state.texCoordIsCube[i])
      out << "varying highp vec3 v_texCoord" << i << ";\n";
    else if (state.texGenModes[i] == 2)
      out << "varying highp vec4 v_texGenObjCoord" << i << ";\n";
    else
      out << "varying highp vec2 v_texCoord" << i << ";\n";
    out << "uniform highp mat4 " << M(7 + i) << ";\n";
  }
  if (lighting)
  {
    out << "struct LightModelParameters {\n"
        << "    vec4 ambient;\n"
        << "};\n"
        << "struct MaterialParameters {\n"
        << "    vec4 emission;\n"
        << "    vec4 ambient;\n"
        << "    vec4 diffuse;\n"
        << "    vec4 specular;\n"
        << "    float shininess;\n"
        << "};\n"
        << "uniform LightModelParameters _glesLightModel;\n"
        << "uniform MaterialParameters _glesFrontMaterial;\n";
  }
  if (lights)
    WriteLightingFunctions(out, diffuseSource, state.specularEnabled != 0);

  out << "\nvoid main()\n"
      << "{\n"
      << "    gl_Position = " << M(0) << " * _glesVertex;\n";
  out << (state.useUniformColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n");
  if (needsEyePosition)
    out << "    highp vec4 eyePosition  = " << M(1) << " * _glesVertex;\n";
  for (int i = 0; i < stages; ++i)
  {
    if (state.texCoordIsCube[i])
    {
      out << "    v_texCoord" << i << " = " << "vec3(" << M(7 + i) << " * _glesMultiTexCoord" << i << ");\n";
      if (state.texGenModes[i] == 4)
        out << "    vec3 n = v_texCoord" << i << ".xyz;\n"
            << "    v_texCoord" << i << " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
    }
    else if (state.texGenModes[i] == 2)
      out << "    v_texGenObjCoord" << i << " = " << "(" << M(7 + i) << " * _glesMultiTexCoord" << i << ").xyzw;\n";
    else
      out << "    vec4 tmpTexCoord" << i << " = (" << M(7 + i) << " * _glesMultiTexCoord" << i << ").xyzw;\n"
          << "    v_texCoord" << i << " = tmpTexCoord" << i << ".xy / tmpTexCoord" << i << ".w;\n";
  }
  if (state.fogMode >= 1 && state.fogMode <= 3)
  {
    // Fog uses the distance from the eye, not the depth. Factor 1 means no fog: in linear mode z =
    // -0.1 and w = 1.5 give 0.5 at distance 10. The other modes raise 2, not e, to the power, so
    // an argument of 1 gives 0.5.
    out << "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
    if (state.fogMode == 1)
      out << "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, 1.0);\n";
    else if (state.fogMode == 2)
      out << "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n"
          << "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
    else
      out << "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n"
          << "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
  }
  if (lighting)
  {
    out << "    vec3 color        = " << emissionSource << ".rgb + " << ambientSource << ".rgb * _glesLightModel.ambient.rgb;\n";
    if (lights)
    {
      out << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
      // Stops at 4 even for a larger lightCount, since each kind has four vectors: V(4) as a fifth
      // diffuse colour would be light 0's position.
      for (int i = 0; i < state.lightCount && i < 4; ++i)
      {
        out << "    LightSourceParameters light" << i << ";\n"
            << "    light" << i << ".diffuse = " << V(i) << ";\n"
            << "    light" << i << ".position = " << V(4 + i) << ";\n"
            << "    light" << i << ".spotDirection = " << V(8 + i) << ".xyz;\n"
            << "    light" << i << ".atten = " << V(12 + i) << ";\n";
        if (state.onlyDirectionalLights)
          out << "    color += computeDirLight(light" << i << ", eyeNormal, vertexColor);\n";
        else
          out << "    color += computeSpotLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
      }
    }
    out << "    float alpha = " << diffuseSource << ".a;\n"
        << "    v_color = vec4(color, alpha);\n";
  }
  else
    out << "    v_color = vertexColor;\n";
  out << "}\n";
  return MakeEngineString(out.str());
}

// GLSL ES has no default float precision in fragment shaders, so each float variable declared here
// carries a qualifier; a new one needs it too.
EngineString GenerateFragmentShaderGLES20(const FixedFunctionStateGLES20& state)
{
  const int stages = StageCount(state);
  const bool alphaTested = state.alphaTestFunction != 0 && state.alphaTestFunction != 8;

  Text out;
  out << "varying lowp vec4 v_color;\n";
  if (alphaTested)
    out << "uniform lowp float _glesAlphaTestReference;\n";
  if (state.fogMode > 0)
    out << "uniform lowp vec4 _glesFogColor;\n"
        << "varying lowp float _glesFogFactor;\n";
  for (int i = 0; i < stages; ++i)
  {
    if (state.texCoordIsCube[i])
      out << "varying highp vec3 v_texCoord" << i << ";\n"
          << "uniform samplerCube u_sampler" << i << ";\n";
    else
      out << (state.texGenModes[i] == 2 ? "varying highp vec4 v_texGenObjCoord" : "varying highp vec2 v_texCoord") << i << ";\n"
          << "uniform sampler2D u_sampler" << i << ";\n";
    out << "uniform mediump vec4 _glesTextureEnvColor" << i << ";\n";
  }
  out << "\nvoid main()\n"
      << "{\n"
      << "    lowp vec4 color = v_color;\n";
  // Rebuilds v_texCoord as a local from the four-component varying, so that the combiner loop can
  // sample every stage by the same name.
  for (int i = 0; i < stages; ++i)
    if (!state.texCoordIsCube[i] && state.texGenModes[i] == 2)
      out << "\thighp vec2 v_texCoord" << i << " = v_texGenObjCoord" << i << ".xy / v_texGenObjCoord" << i << ".w;\n";
  for (int i = 0; i < stages; ++i)
  {
    // The braces give each stage its own texture and prev. prev is copied before the stage writes,
    // so the alpha statement still sees the incoming colour after the rgb statement has changed
    // color.
    out << "    {\n        /* Combiner " << i << " */\n"
        << "        lowp vec4 texture = " << (state.texCoordIsCube[i] ? "textureCube" : "texture2D")
        << "(u_sampler" << i << ", v_texCoord" << i << ");\n"
        << "        lowp vec4 prev = " << (i == 0 ? "v_color" : "color") << ";\n";
    const uint32_t color = uint32_t(state.colorCombiners[i]);
    const uint32_t alpha = uint32_t(state.alphaCombiners[i]);
    // Equal words need one vec4 statement. Otherwise rgb goes first: a dot3 colour word writes all
    // four components, and an alpha word written before it would lose its result.
    if (color != alpha)
    {
      WriteCombiner(out, color, kTargetRGB, i);
      WriteCombiner(out, alpha, kTargetAlpha, i);
    }
    else
      WriteCombiner(out, alpha, kTargetRGBA, i);
    out << "    }\n";
  }
  if (state.fogMode > 0)
    out << "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
  else
    out << "    gl_FragColor = color;\n";
  if (alphaTested)
  {
    if (state.alphaTestFunction == 1)
      out << "        discard;\n";
    else if (const char* op = AlphaTestOperator(state.alphaTestFunction))
      out << "    if (color.a " << op << "_glesAlphaTestReference)\n"
          << "        discard;\n";
  }
  out << "}\n";
  return MakeEngineString(out.str());
}
