/*
 * Turns the resource name of a built-in shader into ShaderLab source and reads the declared name
 * back out of such a text. BuiltinShaderText tries the particle table, the fixed texts and the
 * skybox by exact name, then splits what is left into a family and a lighting model. The lit texts
 * are put together from those two table rows: properties first, then one subshader per kind of
 * program, then the fixed-function subshader and a fallback. The writers append to one string
 * stream in turn, so the order of calls is the order of the text, and a brace opened by one call
 * must be closed before the next block starts. The tables are constant and nothing is kept between
 * calls.
 */
#include "SampleGame/Builder/BuiltinShaderTexts.h"
#include <cstring>
#include <sstream>

namespace
{
// ---------------------------------------------------------------- the lit families
// A family ("Alpha", "Reflect", ...) and a lighting model ("Diffuse", "BumpSpec", ...)
// together make one shader: the model says how a surface is lit, the family what it
// adds on top (blending, cut-out, a cube map reflection, self-illumination).

enum class Family { kNormal, kIllumin, kReflect, kAlpha, kCutout };

// One row per family. A new family needs a row here, and also a case in WriteSubShader if it needs
// its own tags, blending or alpha test, as the default there is plain opaque.
struct FamilyLook
{
  // Compared whole with the text before the first dash of the resource name, so a prefix that
  // itself holds a dash could not be matched.
  const char* filePrefix;   // "Alpha" of "Alpha-Diffuse.shader"
  Family family;
  // Put straight in front of the model's name, so it carries its own trailing slash; the normal
  // family leaves it empty.
  const char* namePrefix;   // "Transparent/"
  // Shown for specular models and for families other than the normal one. A normal model without
  // specular has no use for the alpha and gets "Base (RGB)" instead.
  const char* baseLabel;    // what _MainTex holds
};

// "Alpha" and "AlphaTest" share a beginning, which does no harm because the prefix is compared as
// a whole. The label tells the user what the alpha does: gloss, reflection strength or
// transparency.
const FamilyLook kFamilies[] = {
    {"Normal", Family::kNormal, "", "Base (RGB) Gloss (A)"},
    {"Illumin", Family::kIllumin, "Self-Illumin/", "Base (RGB) Gloss (A)"},
    {"Reflect", Family::kReflect, "Reflective/", "Base (RGB) RefStrength (A)"},
    {"Alpha", Family::kAlpha, "Transparent/", "Base (RGB) Trans (A)"},
    {"AlphaTest", Family::kCutout, "Transparent/Cutout/", "Base (RGB) Trans (A)"},
};

// One row per way of lighting. The flags drive both the property list and the passes, so a
// property is declared under the same flag that makes a pass read it.
struct LightingModel
{
  // The key FindModel searches by; it also serves as the target of the fallback column, so
  // renaming one means changing the rows that fall back to it.
  const char* fileSuffix;   // "BumpSpec" of "Alpha-BumpSpec.shader"
  const char* name;         // "Bumped Specular"
  // Must be a file suffix such as "Glossy", not the display name "Specular". A suffix FindModel
  // does not know is treated like null.
  const char* fallback;     // the model a device falls back to, by file suffix (null: none)
  // The value for the normal and cut-out families; WriteSubShader adds 50 for the others.
  int lod;
  // The rows below fill these by position, so a flag added or moved here shifts the meaning of
  // every row. With unlit set, the base pass skips the material, specular, emission and detail
  // parts altogether.
  bool specular, emission, bump, parallax, detail, unlit;
};

// The fallbacks form chains that end at VertexLit, with a lower LOD at each step: ParallaxSpec
// (600), BumpSpec (400), Glossy (300), VertexLit (100). Keep new rows going downwards, since a row
// that led back to an earlier one would make the shaders fall back in a circle.
const LightingModel kModels[] = {
    {"VertexLit", "VertexLit", nullptr, 100, true, true, false, false, false, false},
    {"DiffuseFast", "Diffuse Fast", "VertexLit", 150, false, false, false, false, false, false},
    {"Diffuse", "Diffuse", "VertexLit", 200, false, false, false, false, false, false},
    {"DiffuseDetail", "Diffuse Detail", "Diffuse", 250, false, false, false, false, true, false},
    {"Bumped", "Bumped Diffuse", "Diffuse", 300, false, false, true, false, false, false},
    {"Glossy", "Specular", "VertexLit", 300, true, false, false, false, false, false},
    {"BumpSpec", "Bumped Specular", "Glossy", 400, true, false, true, false, false, false},
    {"Parallax", "Parallax Diffuse", "Bumped", 500, false, false, true, true, false, false},
    {"ParallaxSpec", "Parallax Specular", "BumpSpec", 600, true, false, true, true, false, false},
    {"BumpNolight", "Bumped Unlit", "VertexLit", 250, false, false, true, false, false, true},
    {"BumpVertexLit", "Bumped VertexLit", "VertexLit", 250, true, true, true, false, false, false},
};

// Used for the shader's own name and for the name in another shader's Fallback line, so the two
// cannot drift apart. The Alpha family with BumpSpec gives "Transparent/Bumped Specular";
// DiffuseFast gives one fixed name whatever the family.
std::string LitShaderName(const FamilyLook& family, const LightingModel& model)
{
  // The fast diffuse survives only under its old folder.
  if (std::strcmp(model.fileSuffix, "DiffuseFast") == 0)
    return "Legacy Shaders/Diffuse Fast";
  return std::string(family.namePrefix) + model.name;
}

// Exact, case-sensitive search. Null means no such model, which LitFamilyText takes as "not a lit
// shader" and LitShaderText as "no fallback". The pointer leads into the constant table, so it
// stays valid and nobody frees it.
const LightingModel* FindModel(const char* suffix)
{
  for (const LightingModel& model : kModels)
    if (std::strcmp(model.fileSuffix, suffix) == 0)
      return &model;
  return nullptr;
}

// The vertex-lit pass every model draws: lit by the vertex lights (or unlit), the base
// texture doubled against the light, alpha from the texture and the main colour.
void WriteBasePass(std::ostringstream& out, const FamilyLook& family, const LightingModel& model)
{
  // Opens the pass that the last line of this function closes; the branches between may add state
  // and texture stages but must keep their own braces balanced.
  out << "    Pass {\n      Name \"BASE\"\n      Tags { \"LightMode\" = \"Vertex\" }\n";
  // With no light to multiply by, the texture times the colour is the final value, so this combine
  // has no DOUBLE; doubling here would make an unlit surface twice too bright.
  if (model.unlit)
    out << "      Lighting Off\n"
           "      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }\n";
  else
  {
    // The colour goes into the material, so the light result (primary) already holds its red,
    // green and blue. The stages below therefore take just the alpha from the constant;
    // multiplying the rgb by it again would apply the colour twice.
    out << "      Material {\n        Diffuse [_Color]\n        Ambient [_Color]\n";
    if (model.specular)
      out << "        Shininess [_Shininess]\n        Specular [_SpecColor]\n";
    if (model.emission)
      out << "        Emission [_Emission]\n";
    out << "      }\n      Lighting On\n";
    // Keeps the highlight out of the primary colour and adds it after the texture stages. Without
    // it a highlight on a dark texture would be darkened along with the texture.
    if (model.specular)
      out << "      SeparateSpecular On\n";
    // The lerp gives the constant where the map's alpha is 1 and the light where it is 0. With
    // alpha 0.25 and light 0.2 the first stage yields 0.25 * 0.5 + 0.75 * 0.2 = 0.275, which the
    // second doubles to 0.55 times the texture.
    if (family.family == Family::kIllumin)
      // Where the illumination map is opaque the surface is lit fully: half white
      // doubled by the next stage.
      out << "      SetTexture [_Illum] { constantColor (0.5, 0.5, 0.5, 1) combine constant lerp(texture) primary }\n"
             "      SetTexture [_MainTex] { constantColor [_Color] combine texture * previous DOUBLE, texture * constant }\n";
    else
      out << "      SetTexture [_MainTex] { constantColor [_Color] combine texture * primary DOUBLE, texture * constant }\n";
    // Has to follow the base stage, since it works on the previous result. Doubling makes mid grey
    // neutral (0.5 * 2 = 1), which is why the property's default texture is "gray"; the alpha
    // passes through unchanged.
    if (model.detail)
      out << "      SetTexture [_Detail] { combine previous * texture DOUBLE, previous }\n";
  }
  out << "    }\n";
}

// ---------------------------------------------------------------- per-pixel programs
// Bumped models light each pixel through their normal map: the vertex lights (the
// fixed-function light state, in eye space) applied to the normal map's normal, lit as
// the vertex-lit pass is: ambient plus the lights, times the main colour, times the
// texture doubled. The same steps are written as GLSL, as ARB programs and as Direct3D 9
// shader model 3 assembly, one subshader each. The surface's frame is the gradient of
// its texture coordinates where the program has screen derivatives (GLSL, Direct3D 9;
// no tangents needed), the mesh's tangents in ARB programs.

enum class Programs { kFixed, kGLSL, kARB, kD3D9 };

// The vertex lights a pixel is lit by: the eight of the fixed-function state in GLSL
// and ARB programs, the first four (all the device hands programs) on Direct3D 9.
constexpr int kPixelLights = 8, kD3D9PixelLights = 4;

// What the three program writers need to know about a shader, boiled down from family and model so
// that none of them looks at the tables.
struct PixelLook
{
  bool specular, parallax, illumin;
  // Stays -1 when the map is not used; the writers print a unit only under the matching flag.
  int parallaxUnit, illumUnit;   // texture units after _MainTex (0) and _BumpMap (1)
};

// Packs the extra maps without gaps. An Illumin Parallax shader has the height map on unit 2 and
// the illumination map on 3, while an Illumin Bumped one has the illumination map on 2. The ARB
// and Direct3D 9 writers use these numbers both for the SetTexture line and in the program code,
// so the two must come from the same PixelLook.
PixelLook LookOf(const FamilyLook& family, const LightingModel& model)
{
  PixelLook look{model.specular, model.parallax, family.family == Family::kIllumin, -1, -1};
  // Units 0 and 1 are written as fixed numbers in the shared program texts, so the optional maps
  // start after them.
  int unit = 2;
  if (look.parallax)
    look.parallaxUnit = unit++;
  if (look.illumin)
    look.illumUnit = unit++;
  return look;
}

// The vertex stage every GLSL program shares, and the frame its fragment stage builds:
// the texture coordinates' gradients across the screen, turned over where the screen's
// rows run the other way (a target drawn upside down), each side of unit length.
const char* const kGlslVertexAndFrame =
    "varying vec2 uv;\nvarying vec3 eyePosition;\nvarying vec3 eyeNormal;\n"
    "#ifdef VERTEX\nvoid main() {\n  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;\n  eyeNormal = gl_NormalMatrix * gl_Normal;\n"
    "  uv = gl_MultiTexCoord0.xy;\n}\n#endif\n"
    "#ifdef FRAGMENT\n"
    "mat3 SurfaceFrame(vec3 n, vec3 p, vec2 t) {\n"
    "  vec3 dp1 = dFdx(p), dp2 = dFdy(p);\n  vec2 dt1 = dFdx(t), dt2 = dFdy(t);\n"
    "  vec3 across2 = cross(dp2, n), across1 = cross(n, dp1);\n"
    "  float side = dot(n, cross(dp1, dp2)) < 0.0 ? -1.0 : 1.0;\n"
    "  vec3 tangent = (across2 * dt1.x + across1 * dt2.x) * side;\n  vec3 binormal = (across2 * dt1.y + across1 * dt2.y) * side;\n"
    "  return mat3(tangent * inversesqrt(max(dot(tangent, tangent), 1e-12)), binormal * inversesqrt(max(dot(binormal, binormal), 1e-12)), n);\n}\n";

// Both GLSL stages go into one quoted text under "vp", told apart by the VERTEX and FRAGMENT
// defines; there is no "fp" block as in the other two kinds. Samplers are found by name here, so
// the texture units in the look are not needed.
void WriteGlslLitProgram(std::ostringstream& out, const PixelLook& look)
{
  out << "      Program \"vp\" {\n        SubProgram \"opengl \" {\n"
         "          Bind \"vertex\" Vertex\n          Bind \"normal\" Normal\n          Bind \"texcoord\" TexCoord0\n"
         "          \"!!GLSL\n#version 120\nuniform vec4 _Color;\nuniform sampler2D _MainTex;\nuniform sampler2D _BumpMap;\n";
  if (look.specular)
    out << "uniform vec4 _SpecColor;\nuniform float _Shininess;\n";
  if (look.parallax)
    out << "uniform float _Parallax;\nuniform sampler2D _ParallaxMap;\n";
  if (look.illumin)
    out << "uniform sampler2D _Illum;\n";
  // The shared text ends inside an open FRAGMENT block, after SurfaceFrame. What follows must
  // therefore be the fragment main, and the writer has to supply the closing #endif itself.
  out << kGlslVertexAndFrame
      << "void main() {\n  vec3 n = normalize(eyeNormal);\n  mat3 frame = SurfaceFrame(n, eyePosition, uv);\n"
         "  vec3 toEye = normalize(-eyePosition);\n  vec2 st = uv;\n";
  // A vector times the frame gives its dot products with the frame's columns, that is, the eye
  // direction along tangent, binormal and normal. With _Parallax 0.02 an alpha of 1 gives a height
  // of 0.01, 0.5 gives 0 and 0 gives -0.01. The 0.42 keeps the divisor away from zero at flat
  // viewing angles. This must come before the samples below, which read at the shifted st.
  if (look.parallax)
    out << "  vec3 view = toEye * frame;\n"
           "  float height = texture2D(_ParallaxMap, uv).a * _Parallax - _Parallax * 0.5;\n"
           "  st += height * view.xy / (view.z + 0.42);\n";
  // A directional light has w = 0, so its position is already the direction and it does not fade;
  // with w = 1 the eye position is subtracted and the fade is taken from the squared distance
  // before toLight is normalised. No slot is tested for being switched on: an unused light stays
  // out of the sum only if its diffuse colour is black.
  out << "  vec3 normal = normalize(frame * (texture2D(_BumpMap, st).xyz * 2.0 - 1.0));\n"
         "  vec4 tex = texture2D(_MainTex, st);\n"
         "  vec3 light = gl_LightModel.ambient.rgb;\n  vec3 shine = vec3(0.0);\n"
      << "  for (int i = 0; i < " << kPixelLights << "; ++i) {\n"
         "    vec4 position = gl_LightSource[i].position;\n"
         "    vec3 toLight = position.xyz - eyePosition * position.w;\n"
         "    float fade = position.w == 0.0 ? 1.0 : 1.0 / (gl_LightSource[i].constantAttenuation\n"
         "      + gl_LightSource[i].quadraticAttenuation * dot(toLight, toLight));\n"
         "    toLight = normalize(toLight);\n"
         "    float facing = max(0.0, dot(normal, toLight));\n"
         "    light += gl_LightSource[i].diffuse.rgb * facing * fade;\n";
  // The default _Shininess of 0.078125 gives an exponent of 10. The lit factor removes highlights
  // on surfaces turned away from the light, where the half vector can still lie close to the
  // normal.
  if (look.specular)
    out << "    float lit = facing > 0.0 ? 1.0 : 0.0;\n"
           "    shine += gl_LightSource[i].diffuse.rgb * pow(max(0.0, dot(normal, normalize(toLight + toEye))), _Shininess * 128.0) * fade * lit;\n";
  out << "  }\n";
  // The same mix as the vertex-lit pass makes with its first stage: where the map's alpha is 1,
  // 0.5 * 2.0 leaves the plain texture colour, whatever the light and the main colour are.
  if (look.illumin)
    out << "  vec3 color = tex.rgb * mix(light * _Color.rgb, vec3(0.5), texture2D(_Illum, st).a) * 2.0;\n";
  else
    out << "  vec3 color = tex.rgb * light * _Color.rgb * 2.0;\n";
  // Added after the texture has been multiplied in, so the highlight takes the colour of the light
  // and _SpecColor; the texture has a say through its alpha alone, as gloss.
  if (look.specular)
    out << "  color += shine * _SpecColor.rgb * tex.a * 2.0;\n";
  // Closes, in this order, main, the FRAGMENT block left open by the shared text, the quoted
  // program, the SubProgram and the Program.
  out << "  gl_FragColor = vec4(color, tex.a * _Color.a);\n}\n#endif\n\"\n        }\n      }\n";
}

// The reflection of the eye in the normal map's normal (eye space, as the fixed-function
// cube reflection makes it), in the reflection colour, weighted by the base's alpha.
void WriteGlslReflectProgram(std::ostringstream& out)
{
  // The output alpha is the strength of the reflection, because the pass around it blends with
  // SrcAlpha One. reflect() wants the direction from the eye to the surface, hence eyePosition
  // without a minus sign. The normal map is read at the plain uv, so the height offset of parallax
  // models does not move the reflection.
  out << "      Program \"vp\" {\n        SubProgram \"opengl \" {\n"
         "          Bind \"vertex\" Vertex\n          Bind \"normal\" Normal\n          Bind \"texcoord\" TexCoord0\n"
         "          \"!!GLSL\n#version 120\nuniform vec4 _ReflectColor;\nuniform sampler2D _MainTex;\nuniform sampler2D _BumpMap;\n"
         "uniform samplerCube _Cube;\n"
      << kGlslVertexAndFrame
      << "void main() {\n  vec3 n = normalize(eyeNormal);\n"
         "  vec3 normal = normalize(SurfaceFrame(n, eyePosition, uv) * (texture2D(_BumpMap, uv).xyz * 2.0 - 1.0));\n"
         "  vec3 mirrored = reflect(normalize(eyePosition), normal);\n"
         "  gl_FragColor = vec4(textureCube(_Cube, mirrored).rgb * _ReflectColor.rgb, _ReflectColor.a * texture2D(_MainTex, uv).a);\n"
         "}\n#endif\n\"\n        }\n      }\n";
}

// ARB programs: the vertex program hands on the eye-space position, normal, tangent and
// binormal (the tangent made square to the normal; a mesh without tangents gets one
// square to a fixed axis; the binormal made in object space, so a mirroring transform
// turns it with the mesh; the position as fixed-function passes place it, so a pass over
// them meets their depth, and the fog coordinate that fog variants would patch in); the
// fragment program lights the lights one after another.
void WriteArbVertexProgram(std::ostringstream& out)
{
  // SGE yields 1 when the tangent's squared length reaches 0.00000001, and the SUB and MAD then
  // keep the mesh's tangent; otherwise they pick the normal crossed with the slanted axis, which
  // is not parallel to any face of an upright box. The tangent's w gives the binormal's side: -1
  // becomes 1 * -2 + 1 = -1, and +1 becomes 0 * -2 + 1 = 1. Position and fog use different routes:
  // the position-invariant option forbids writing result.position, so mx serves the fog coordinate
  // alone.
  out << "      Program \"vp\" {\n        SubProgram \"opengl \" {\n"
         "          Bind \"vertex\" Vertex\n          Bind \"normal\" Normal\n          Bind \"texcoord\" TexCoord0\n"
         "          Bind \"tangent\" TexCoord2\n"
         "          \"!!ARBvp1.0\nOPTION ARB_position_invariant;\n"
         "PARAM mx[4] = { state.matrix.mvp };\nPARAM mw[4] = { state.matrix.modelview };\n"
         "PARAM mi[4] = { state.matrix.modelview.invtrans };\n"
         "PARAM axis = { 0.267261, 0.534522, 0.801784, 0.00000001 };\nPARAM c = { 0, 1, -2, 0 };\n"
         "TEMP n, t, f, g;\n"
         "DP4 result.fogcoord.x, mx[2], vertex.position;\nMOV result.texcoord[0], vertex.texcoord[0];\n"
         "DP4 result.texcoord[1].x, mw[0], vertex.position;\nDP4 result.texcoord[1].y, mw[1], vertex.position;\n"
         "DP4 result.texcoord[1].z, mw[2], vertex.position;\n"
         "DP3 n.x, mi[0], vertex.normal;\nDP3 n.y, mi[1], vertex.normal;\nDP3 n.z, mi[2], vertex.normal;\n"
         "DP3 n.w, n, n;\nRSQ n.w, n.w;\nMUL n.xyz, n, n.w;\nMOV result.texcoord[2].xyz, n;\n"
         // In object space, where the binormal's side is the mesh's own.
         "MOV t, vertex.texcoord[2];\nXPD f.xyz, vertex.normal, axis;\nDP3 g.x, t, t;\nSGE g.x, g.x, axis.w;\n"
         "SUB t.xyz, t, f;\nMAD t.xyz, t, g.x, f;\n"
         "XPD f.xyz, vertex.normal, t;\nSLT g.y, vertex.texcoord[2].w, c.x;\nMAD g.y, g.y, c.z, c.y;\nMUL f.xyz, f, g.y;\n"
         "DP3 g.x, mw[0], t;\nDP3 g.y, mw[1], t;\nDP3 g.z, mw[2], t;\n"
         "DP3 g.w, n, g;\nMAD result.texcoord[3].xyz, -n, g.w, g;\n"
         "DP3 result.texcoord[4].x, mw[0], f;\nDP3 result.texcoord[4].y, mw[1], f;\nDP3 result.texcoord[4].z, mw[2], f;\n"
         "END\n\"\n        }\n      }\n";
}

// The fragment program's frame from the interpolated vectors: n, t and b of unit length,
// e towards the eye.
const char* const kArbFrame =
    "PARAM c = { 0, 1, 2, 0.5 };\nPARAM k = { 128, 0.42, 0.000000000001, 0.001 };\n"
    "DP3 n.w, fragment.texcoord[2], fragment.texcoord[2];\nRSQ n.w, n.w;\nMUL n.xyz, fragment.texcoord[2], n.w;\n"
    "DP3 t.w, fragment.texcoord[3], fragment.texcoord[3];\nMAX t.w, t.w, k.z;\nRSQ t.w, t.w;\nMUL t.xyz, fragment.texcoord[3], t.w;\n"
    "DP3 b.w, fragment.texcoord[4], fragment.texcoord[4];\nMAX b.w, b.w, k.z;\nRSQ b.w, b.w;\nMUL b.xyz, fragment.texcoord[4], b.w;\n"
    "DP3 e.w, fragment.texcoord[1], fragment.texcoord[1];\nRSQ e.w, e.w;\nMUL e.xyz, fragment.texcoord[1], -e.w;\n";

// The normal map's normal at st in the frame, into n.
const char* const kArbNormal =
    "TEX nm, st, texture[1], 2D;\nMAD nm.xyz, nm, c.z, -c.y;\n"
    "MUL l.xyz, t, nm.x;\nMAD l.xyz, b, nm.y, l;\nMAD l.xyz, n, nm.z, l;\n"
    "DP3 l.w, l, l;\nRSQ l.w, l.w;\nMUL n.xyz, l, l.w;\n";

// The ARB counterpart of WriteGlslLitProgram; a change to the lighting in one has to be made in
// the GLSL and Direct3D 9 writers too, or the look will depend on the device. Here vertex and
// fragment stages are separate Program blocks.
void WriteArbLitProgram(std::ostringstream& out, const PixelLook& look)
{
  WriteArbVertexProgram(out);
  // The number after Vector or Float is the index of program.local in the code below: 0 colour, 1
  // specular colour, 2 shininess, 3 height. The numbers stay put when an optional one is left out,
  // so the instructions need no renumbering.
  out << "      Program \"fp\" {\n        SubProgram \"opengl \" {\n          Vector 0 [_Color]\n";
  if (look.specular)
    out << "          Vector 1 [_SpecColor]\n          Float 2 [_Shininess]\n";
  if (look.parallax)
    out << "          Float 3 [_Parallax]\n";
  out << "          SetTexture 0 [_MainTex] 2D\n          SetTexture 1 [_BumpMap] 2D\n";
  if (look.parallax)
    out << "          SetTexture " << look.parallaxUnit << " [_ParallaxMap] 2D\n";
  if (look.illumin)
    out << "          SetTexture " << look.illumUnit << " [_Illum] 2D\n";
  // The TEMP line must name every register the shared pieces use (n, t, b, e, nm, l and st) as
  // well as those of this function. st has to be set before kArbNormal reads it.
  out << "          \"!!ARBfp1.0\nTEMP n, t, b, e, v, st, nm, bs, sum, shn, l, f, h, s, o;\n" << kArbFrame
      << "MOV st, fragment.texcoord[0];\n";
  // v is the eye direction in the surface's frame, found with the unbent normal, so this has to
  // run before kArbNormal overwrites n. h.y is half the height scale and h.x the signed height, as
  // in the GLSL version; k.y is the 0.42 added to the divisor.
  if (look.parallax)
    out << "DP3 v.x, e, t;\nDP3 v.y, e, b;\nDP3 v.z, e, n;\n"
        << "TEX h, fragment.texcoord[0], texture[" << look.parallaxUnit << "], 2D;\n"
        << "MUL h.y, program.local[3].x, c.w;\nMAD h.x, h.w, program.local[3].x, -h.y;\n"
           "ADD v.z, v.z, k.y;\nRCP v.z, v.z;\nMUL h.x, h.x, v.z;\nMAD st.xy, v, h.x, st;\n";
  // From here on n is the normal map's normal. sum starts as the ambient light and gathers the
  // diffuse part, shn starts at zero and gathers the highlights; they stay apart because the
  // texture multiplies just the first.
  out << kArbNormal << "TEX bs, st, texture[0], 2D;\nMOV sum, state.lightmodel.ambient;\nMOV shn, c.x;\n";
  // The exponent is the same for every light, so it is worked out once ahead of them.
  if (look.specular)
    out << "MUL s.x, program.local[2].x, k.x;\n";
  // ARBfp1.0 has no loops, so the instructions are written out eight times with the light's index
  // in the state names. f.x holds the squared distance, kept above zero for RSQ; multiplied by
  // position.w it drops out for directional lights. attenuation.x is the constant and .z the
  // quadratic factor, and f.y ends as the fade. The divisor is held to at least 0.001 so that RCP
  // stays finite.
  for (int i = 0; i < kPixelLights; ++i)
  {
    const std::string light = "state.light[" + std::to_string(i) + "]";
    out << "MAD l.xyz, fragment.texcoord[1], -" << light << ".position.w, " << light << ".position;\n"
        << "DP3 f.x, l, l;\nMAX f.x, f.x, k.z;\nMUL f.y, f.x, " << light << ".position.w;\n"
        << "MAD f.y, f.y, " << light << ".attenuation.z, " << light << ".attenuation.x;\n"
        << "MAX f.y, f.y, k.w;\nRCP f.y, f.y;\nRSQ f.x, f.x;\nMUL l.xyz, l, f.x;\n"
        << "DP3 f.z, n, l;\nMAX f.z, f.z, c.x;\nMUL f.w, f.z, f.y;\nMAD sum.xyz, " << light << ".diffuse, f.w, sum;\n";
    // f.z changes its meaning here, from the cosine to a 0 or 1 switch made by SLT, so these lines
    // must stay after the diffuse MAD that uses the cosine. f.y is still this light's fade.
    if (look.specular)
      out << "ADD h.xyz, l, e;\nDP3 h.w, h, h;\nRSQ h.w, h.w;\nMUL h.xyz, h, h.w;\n"
          << "DP3 h.x, n, h;\nMAX h.x, h.x, c.x;\nPOW h.x, h.x, s.x;\nSLT f.z, c.x, f.z;\n"
          << "MUL h.x, h.x, f.z;\nMUL h.x, h.x, f.y;\nMAD shn.xyz, " << light << ".diffuse, h.x, shn;\n";
  }
  out << "MUL o.xyz, sum, program.local[0];\n";
  // LRP takes its second operand where the weight is 1, so an opaque illumination map replaces the
  // lit colour by 0.5. It must come before the texture is multiplied in and doubled.
  if (look.illumin)
    out << "TEX h, st, texture[" << look.illumUnit << "], 2D;\nLRP o.xyz, h.w, c.w, o;\n";
  out << "MUL o.xyz, o, bs;\nMUL o.xyz, o, c.z;\n";
  // shn is coloured by _SpecColor, scaled by the base texture's alpha and then doubled on its way
  // into o, which already holds the textured light.
  if (look.specular)
    out << "MUL shn.xyz, shn, program.local[1];\nMUL shn.xyz, shn, bs.w;\nMAD o.xyz, shn, c.z, o;\n";
  out << "MUL o.w, bs.w, program.local[0].w;\nMOV result.color, o;\nEND\n\"\n        }\n      }\n";
}

void WriteArbReflectProgram(std::ostringstream& out)
{
  WriteArbVertexProgram(out);
  // kArbFrame leaves e pointing towards the eye, but the mirror formula needs the way from the eye
  // to the surface, so e is made again without the minus sign. The reflection is then e - 2 *
  // (n.e) * n, with c.z as the 2. Index 4 is the one that both the Vector line and
  // program.local[4] use.
  out << "      Program \"fp\" {\n        SubProgram \"opengl \" {\n          Vector 4 [_ReflectColor]\n"
         "          SetTexture 0 [_MainTex] 2D\n          SetTexture 1 [_BumpMap] 2D\n          SetTexture 2 [_Cube] Cube\n"
         "          \"!!ARBfp1.0\nTEMP n, t, b, e, st, nm, bs, l, f, h, o;\n"
      << kArbFrame << "MOV st, fragment.texcoord[0];\n" << kArbNormal
      << "DP3 e.w, fragment.texcoord[1], fragment.texcoord[1];\nRSQ e.w, e.w;\nMUL e.xyz, fragment.texcoord[1], e.w;\n"
         "DP3 f.x, n, e;\nMUL f.xyz, n, f.x;\nMAD f.xyz, f, -c.z, e;\n"
         "TEX h, f, texture[2], CUBE;\nTEX bs, st, texture[0], 2D;\n"
         "MUL o.xyz, h, program.local[4];\nMUL o.w, program.local[4].w, bs.w;\nMOV result.color, o;\nEND\n\"\n        }\n      }\n";
}

// Direct3D 9: the eye-space position and normal from the vertex shader; the pixel shader
// builds the frame from its screen derivatives as the GLSL one does.
void WriteD3D9VertexProgram(std::ostringstream& out)
{
  // A matrix takes four registers, so the three lie at c0, c4 and c8 and the dp4 and dp3 lines
  // address their rows. The outputs o1, o2 and o3 are texcoord 0 to 2, which the pixel shaders
  // declare as v0 (texture coordinate), v1 (eye position) and v2 (normal). The normal leaves here
  // at whatever length it has; the pixel shader normalises it after interpolation.
  out << "      Program \"vp\" {\n        SubProgram \"d3d9 \" {\n"
         "          Bind \"vertex\" Vertex\n          Bind \"normal\" Normal\n          Bind \"texcoord\" TexCoord0\n"
         "          Matrix 0 [glstate_matrix_mvp]\n          Matrix 4 [glstate_matrix_modelview0]\n"
         "          Matrix 8 [glstate_matrix_invtrans_modelview0]\n"
         "          \"vs_3_0\ndcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\n"
         "dcl_position o0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\ndcl_texcoord2 o3\n"
         "dp4 o0.x, v0, c0\ndp4 o0.y, v0, c1\ndp4 o0.z, v0, c2\ndp4 o0.w, v0, c3\n"
         "dp4 o2.x, v0, c4\ndp4 o2.y, v0, c5\ndp4 o2.z, v0, c6\n"
         "dp3 o3.x, v1, c8\ndp3 o3.y, v1, c9\ndp3 o3.z, v1, c10\n"
         "mov o1.xy, v2\n\"\n        }\n      }\n";
}

// r0 the normal, r7 the tangent, r8 the binormal, r9 towards the eye.
const char* const kD3D9Frame =
    "def c30, 0, 1, 2, 0.5\ndef c31, 128, 0.42, 0.000000000001, -1\ndef c32, 0.001, 0, 0, 0\n"
    "nrm r0.xyz, v2\ndsx r1.xyz, v1\ndsy r2.xyz, v1\ndsx r3.xy, v0\ndsy r3.zw, v0.xyxy\n"
    "crs r4.xyz, r2, r0\ncrs r5.xyz, r0, r1\ncrs r6.xyz, r1, r2\ndp3 r6.w, r0, r6\ncmp r6.w, r6.w, c30.y, c31.w\n"
    "mul r7.xyz, r4, r3.x\nmad r7.xyz, r5, r3.z, r7\nmul r7.xyz, r7, r6.w\n"
    "dp3 r7.w, r7, r7\nmax r7.w, r7.w, c31.z\nrsq r7.w, r7.w\nmul r7.xyz, r7, r7.w\n"
    "mul r8.xyz, r4, r3.y\nmad r8.xyz, r5, r3.w, r8\nmul r8.xyz, r8, r6.w\n"
    "dp3 r8.w, r8, r8\nmax r8.w, r8.w, c31.z\nrsq r8.w, r8.w\nmul r8.xyz, r8, r8.w\n"
    "nrm r9.xyz, v1\nmov r9.xyz, -r9\n";

// The normal map's normal at r10 in the frame, into r0.
const char* const kD3D9Normal =
    "texld r11, r10, s1\nmad r11.xyz, r11, c30.z, -c30.y\n"
    "mul r12.xyz, r7, r11.x\nmad r12.xyz, r8, r11.y, r12\nmad r12.xyz, r0, r11.z, r12\nnrm r0.xyz, r12\n";

// Fixed register plan: c0 to c3 for the material, c8 to c20 for the light state, c30 to c32 for
// the constants of kD3D9Frame. r0 (normal) and r9 (towards the eye) must survive until the last
// light, and r13 to r15 hold the texture, the light sum and the highlights.
void WriteD3D9LitProgram(std::ostringstream& out, const PixelLook& look)
{
  WriteD3D9VertexProgram(out);
  out << "      Program \"fp\" {\n        SubProgram \"d3d9 \" {\n          Vector 0 [_Color]\n";
  if (look.specular)
    out << "          Vector 1 [_SpecColor]\n          Float 2 [_Shininess]\n";
  if (look.parallax)
    out << "          Float 3 [_Parallax]\n";
  // Three blocks of four registers: diffuse from c8, position from c12, attenuation from c16. A
  // fifth light would put its diffuse on c12, over the first light's position, so raising
  // kD3D9PixelLights means moving the blocks here, in the loop below and the ambient at c20.
  for (int i = 0; i < kD3D9PixelLights; ++i)
    out << "          Vector " << 8 + i << " [glstate_light" << i << "_diffuse]\n"
        << "          Vector " << 12 + i << " [glstate_light" << i << "_position]\n"
        << "          Vector " << 16 + i << " [glstate_light" << i << "_attenuation]\n";
  out << "          Vector 20 [glstate_lightmodel_ambient]\n"
         "          SetTexture 0 [_MainTex] 2D\n          SetTexture 1 [_BumpMap] 2D\n";
  if (look.parallax)
    out << "          SetTexture " << look.parallaxUnit << " [_ParallaxMap] 2D\n";
  if (look.illumin)
    out << "          SetTexture " << look.illumUnit << " [_Illum] 2D\n";
  // Shader model 3 needs each sampler declared before use, so the optional dcl_2d lines that
  // follow must carry the same units as the SetTexture lines above.
  out << "          \"ps_3_0\ndcl_texcoord0 v0.xy\ndcl_texcoord1 v1.xyz\ndcl_texcoord2 v2.xyz\ndcl_2d s0\ndcl_2d s1\n";
  if (look.parallax)
    out << "dcl_2d s" << look.parallaxUnit << "\n";
  if (look.illumin)
    out << "dcl_2d s" << look.illumUnit << "\n";
  out << kD3D9Frame << "mov r10.xy, v0\n";
  // r11 becomes the eye direction in the frame and r12.x the height over the divisor. r0 still has
  // to be the surface's own normal at this point, and r10 must be shifted before kD3D9Normal
  // samples with it.
  if (look.parallax)
    out << "dp3 r11.x, r9, r7\ndp3 r11.y, r9, r8\ndp3 r11.z, r9, r0\n"
        << "texld r12, v0, s" << look.parallaxUnit << "\n"
        << "mul r12.y, c3.x, c30.w\nmad r12.x, r12.w, c3.x, -r12.y\n"
           "add r11.z, r11.z, c31.y\nrcp r11.z, r11.z\nmul r12.x, r12.x, r11.z\nmad r10.xy, r11, r12.x, r10\n";
  // r14 starts as the ambient light and r15 as zero, matching sum and shn of the ARB program.
  out << kD3D9Normal << "texld r13, r10, s0\nmov r14, c20\nmov r15, c30.x\n";
  if (look.specular)
    out << "mul r16.x, c2.x, c31.x\n";
  // Written out once per light with its registers filled in. r1 to r4 are free for scratch use
  // here, because the frame that was computed in them is already finished in r0, r7 and r8. The
  // steps are those of the ARB lights, with the same lower bounds on squared distance and divisor.
  for (int i = 0; i < kD3D9PixelLights; ++i)
  {
    const std::string diffuse = "c" + std::to_string(8 + i), position = "c" + std::to_string(12 + i), fade = "c" + std::to_string(16 + i);
    out << "mad r1.xyz, v1, -" << position << ".w, " << position << "\n"
        << "dp3 r2.x, r1, r1\nmax r2.x, r2.x, c31.z\nmul r2.y, r2.x, " << position << ".w\n"
        << "mad r2.y, r2.y, " << fade << ".z, " << fade << ".x\nmax r2.y, r2.y, c32.x\nrcp r2.y, r2.y\n"
        << "rsq r2.x, r2.x\nmul r1.xyz, r1, r2.x\n"
        << "dp3 r2.z, r0, r1\nmax r2.z, r2.z, c30.x\nmul r2.w, r2.z, r2.y\nmad r14.xyz, " << diffuse << ", r2.w, r14\n";
    // cmp picks its second operand when the first is at least 0. With a cosine of 0.3 the test
    // value is -0.3, giving 1; with a cosine of 0 it is 0, giving 0, so a surface turned away
    // shows no highlight.
    if (look.specular)
      out << "add r3.xyz, r1, r9\nnrm r4.xyz, r3\ndp3 r3.x, r0, r4\nmax r3.x, r3.x, c30.x\npow r3.x, r3.x, r16.x\n"
          << "cmp r2.z, -r2.z, c30.x, c30.y\nmul r3.x, r3.x, r2.z\nmul r3.x, r3.x, r2.y\n"
          << "mad r15.xyz, " << diffuse << ", r3.x, r15\n";
  }
  // The ending of the ARB program in the same order: main colour, illumination, texture doubled,
  // highlights, then alpha. Moving the illumination step after the texture would turn glowing
  // parts flat grey.
  out << "mul r1.xyz, r14, c0\n";
  if (look.illumin)
    out << "texld r3, r10, s" << look.illumUnit << "\nlrp r1.xyz, r3.w, c30.w, r1\n";
  out << "mul r1.xyz, r1, r13\nmul r1.xyz, r1, c30.z\n";
  if (look.specular)
    out << "mul r2.xyz, r15, c1\nmul r2.xyz, r2, r13.w\nmad r1.xyz, r2, c30.z, r1\n";
  out << "mul r1.w, r13.w, c0.w\nmov oC0, r1\n\"\n        }\n      }\n";
}

void WriteD3D9ReflectProgram(std::ostringstream& out)
{
  // c4 holds the reflection colour in the pixel shader and a matrix row in the vertex shader; the
  // two stages have separate constant registers, so they do not collide.
  WriteD3D9VertexProgram(out);
  out << "      Program \"fp\" {\n        SubProgram \"d3d9 \" {\n          Vector 4 [_ReflectColor]\n"
         "          SetTexture 0 [_MainTex] 2D\n          SetTexture 1 [_BumpMap] 2D\n          SetTexture 2 [_Cube] Cube\n"
         "          \"ps_3_0\ndcl_texcoord0 v0.xy\ndcl_texcoord1 v1.xyz\ndcl_texcoord2 v2.xyz\ndcl_2d s0\ndcl_2d s1\ndcl_cube s2\n"
      << kD3D9Frame << "mov r10.xy, v0\n" << kD3D9Normal
      << "nrm r9.xyz, v1\ndp3 r1.x, r0, r9\nmul r1.xyz, r0, r1.x\nmad r1.xyz, r1, -c30.z, r9\n"
         "texld r2, r1, s2\ntexld r3, v0, s0\nmul r2.xyz, r2, c4\nmul r2.w, c4.w, r3.w\nmov oC0, r2\n\"\n        }\n      }\n";
}

// The lit pass of a bumped model in programs of that kind.
void WritePerPixelPass(std::ostringstream& out, const FamilyLook& family, const LightingModel& model, Programs programs)
{
  // The pass has the same name and light mode as the one WriteBasePass makes, so the subshaders
  // differ in how they light but present the same pass to the renderer.
  out << "    Pass {\n      Name \"BASE\"\n      Tags { \"LightMode\" = \"Vertex\" }\n"
         "      Material { Diffuse [_Color] Ambient [_Color] }\n      Lighting On\n";
  const PixelLook look = LookOf(family, model);
  // Whatever is neither GLSL nor ARB is written as Direct3D 9. WriteSubShader keeps kFixed away
  // from this function, and another caller would have to do the same.
  if (programs == Programs::kGLSL)
    WriteGlslLitProgram(out, look);
  else if (programs == Programs::kARB)
    WriteArbLitProgram(out, look);
  else
    WriteD3D9LitProgram(out, look);
  out << "    }\n";
}

// The cube map's reflection added over the base, weighted by the reflection colour's
// alpha and the base texture's; a bumped model's in programs that turn the reflection
// by the normal map.
void WriteReflectPass(std::ostringstream& out, Programs programs)
{
  // The base pass has already laid down colour, depth and fog. This one just adds light, so its
  // fog colour is black: in thick fog the addition fades to nothing instead of adding the fog's
  // colour a second time.
  out << "    Pass {\n      Name \"REFLECT\"\n      Tags { \"LightMode\" = \"Always\" }\n"
         "      Blend SrcAlpha One\n      ZWrite Off\n      Fog { Color (0, 0, 0, 0) }\n";
  // In the fixed-function version the first stage sets the alpha to the reflection colour's and
  // the second multiplies it by the base texture's. With the default 0.5 and a texture alpha of
  // 0.8, 0.4 of the coloured reflection is added.
  if (programs == Programs::kGLSL)
    WriteGlslReflectProgram(out);
  else if (programs == Programs::kARB)
    WriteArbReflectProgram(out);
  else if (programs == Programs::kD3D9)
    WriteD3D9ReflectProgram(out);
  else
    out << "      SetTexture [_Cube] { constantColor [_ReflectColor] combine texture * constant, constant }\n"
           "      SetTexture [_MainTex] { combine previous, previous * texture alpha }\n";
  out << "    }\n";
}

// Writes one complete subshader for the given kind of programs. Tags and blend state are set ahead
// of the passes so that they hold for them, unless a pass sets its own as the reflection does.
void WriteSubShader(std::ostringstream& out, const FamilyLook& family, const LightingModel& model, Programs programs)
{
  out << "  SubShader {\n";
  switch (family.family)
  {
    case Family::kAlpha:
      // Blended surfaces do not write depth, or they would hide other transparent things drawn
      // after them; the Transparent queue places them behind the opaque world in drawing order.
      out << "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
             "    ZWrite Off\n    Blend SrcAlpha OneMinusSrcAlpha\n    ColorMask RGB\n";
      break;
    case Family::kCutout:
      // The test drops a pixel whole or keeps it whole, so nothing is blended and depth can be
      // written as for an opaque surface. The alpha tested is that of the texture times the main
      // colour.
      out << "    Tags { \"Queue\" = \"AlphaTest\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"TransparentCutout\" }\n"
             "    AlphaTest Greater [_Cutoff]\n";
      break;
    default:
      out << "    Tags { \"RenderType\" = \"Opaque\" }\n";
  }
  // Normal-Diffuse and AlphaTest-Diffuse come out at 200, Alpha-Diffuse, Illumin-Diffuse and
  // Reflect-Diffuse at 250.
  out << "    LOD " << model.lod + (family.family == Family::kNormal || family.family == Family::kCutout ? 0 : 50) << "\n";
  // An unlit model has no light for the programs to compute, so its base stays fixed-function even
  // in a program subshader; that happens for the Reflect family, whose second pass still needs the
  // programs.
  if (programs != Programs::kFixed && !model.unlit)
    WritePerPixelPass(out, family, model, programs);
  else
    WriteBasePass(out, family, model);
  // Must follow the base pass, since it adds to the colour already drawn.
  if (family.family == Family::kReflect)
    WriteReflectPass(out, programs);
  out << "  }\n";
}

// Builds the whole text of one lit shader. The conditions on the properties mirror those in the
// pass writers; a name used in a pass but not listed here would have no value in a material.
std::string LitShaderText(const FamilyLook& family, const LightingModel& model)
{
  std::ostringstream out;
  out << "Shader \"" << LitShaderName(family, model) << "\" {\n  Properties {\n"
      << "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n";
  if (model.specular)
    out << "    _SpecColor (\"Specular Color\", Color) = (0.5, 0.5, 0.5, 1)\n"
           "    _Shininess (\"Shininess\", Range (0.01, 1)) = 0.078125\n";
  if (model.emission)
    out << "    _Emission (\"Emissive Color\", Color) = (0, 0, 0, 0)\n";
  if (family.family == Family::kReflect)
    out << "    _ReflectColor (\"Reflection Color\", Color) = (1, 1, 1, 0.5)\n";
  if (model.parallax)
    out << "    _Parallax (\"Height\", Range (0.005, 0.08)) = 0.02\n";
  // Every lit shader has a base texture; just the label changes. Alpha-Diffuse says "Base (RGB)
  // Trans (A)" although the model is not specular, because the family uses the alpha.
  out << "    _MainTex (\"" << (model.specular || family.family != Family::kNormal ? family.baseLabel : "Base (RGB)")
      << "\", 2D) = \"white\" {}\n";
  if (model.detail)
    out << "    _Detail (\"Detail (RGB)\", 2D) = \"gray\" {}\n";
  // TexGen CubeReflect supplies the reflection vector as texture coordinates to the fixed-function
  // pass; the program versions work it out for themselves from the normal map.
  if (family.family == Family::kReflect)
    out << "    _Cube (\"Reflection Cubemap\", Cube) = \"_Skybox\" { TexGen CubeReflect }\n";
  if (model.bump)
    out << "    _BumpMap (\"Normalmap\", 2D) = \"bump\" {}\n";
  if (model.parallax)
    out << "    _ParallaxMap (\"Heightmap (A)\", 2D) = \"black\" {}\n";
  if (family.family == Family::kIllumin)
    out << "    _Illum (\"Illumin (A)\", 2D) = \"white\" {}\n    _EmissionLM (\"Emission (Lightmapper)\", Float) = 0\n";
  if (family.family == Family::kCutout)
    out << "    _Cutoff (\"Alpha cutoff\", Range (0, 1)) = 0.5\n";
  out << "  }\n";
  // Bumped models light each pixel through their normal map (and reflect through it) in
  // GLSL, ARB or Direct3D 9 programs, whichever the device runs; every device has the
  // vertex-lit subshader after them.
  if (model.bump && (!model.unlit || family.family == Family::kReflect))
    for (Programs programs : {Programs::kGLSL, Programs::kARB, Programs::kD3D9})
      WriteSubShader(out, family, model, programs);
  // Comes last because subshaders are tried from the top: placed earlier, it would be chosen ahead
  // of the per-pixel ones. A lit bumped model has four subshaders in all, a model without a normal
  // map this one.
  WriteSubShader(out, family, model, Programs::kFixed);
  // The fallback stays within the family, so Alpha-BumpSpec falls back to "Transparent/Specular"
  // and remains transparent.
  const LightingModel* fallback = model.fallback != nullptr ? FindModel(model.fallback) : nullptr;
  // Models without a fallback end the chain. The normal family's is itself called "VertexLit", so
  // it must say Off rather than name itself; the other families end at that plain shader.
  if (fallback != nullptr)
    out << "  Fallback \"" << LitShaderName(family, *fallback) << "\"\n";
  else if (family.family == Family::kNormal)
    out << "  Fallback Off\n";
  else
    out << "  Fallback \"VertexLit\"\n";
  out << "}\n";
  return out.str();
}

// Splits at the first dash: "Alpha-BumpSpec.shader" has 21 characters and its dash at 5, so the
// suffix is 21 - 7 - 5 - 1 = 8 characters long, "BumpSpec". An empty result means the name is no
// family and model pair.
std::string LitFamilyText(const std::string& resourceName)
{
  const std::string extension = ".shader";
  const size_t dash = resourceName.find('-');
  // The length is checked before the compare so that the subtraction cannot wrap around. Since the
  // extension has no dash in it, the dash found lies before it, which also keeps the suffix length
  // below from going under zero.
  if (dash == std::string::npos || resourceName.size() <= extension.size() ||
      resourceName.compare(resourceName.size() - extension.size(), extension.size(), extension) != 0)
    return std::string();
  const std::string prefix = resourceName.substr(0, dash);
  const std::string suffix = resourceName.substr(dash + 1, resourceName.size() - extension.size() - dash - 1);
  // Both halves have to match a row; a known family with an unknown model falls through to the
  // empty string.
  for (const FamilyLook& family : kFamilies)
    if (prefix == family.filePrefix)
      if (const LightingModel* model = FindModel(suffix.c_str()))
        return LitShaderText(family, *model);
  return std::string();
}

// ---------------------------------------------------------------- particles
// Unlit, two-sided, drawn after the opaque world in the vertex colours; they differ in
// how they blend and what the texture's alpha does.

struct ParticleLook
{
  // Matched letter for letter by BuiltinShaderText, spaces and extension included.
  const char* resourceName;
  const char* name;
  const char* blend;
  bool tint;           // _TintColor, doubled with the texture
  // Pasted in just before the pass is closed, so it must be whole lines with balanced braces, or
  // empty.
  const char* stages;  // the texture stages after the first (texture * vertex colour)
  // Switches to vertex lighting with an emissive colour. It is tested before tint, so a row with
  // both set would declare the tint but not use it in its stages.
  bool lit;
};

// The three rows with a source factor of One multiply the colour by its own alpha in an extra
// stage, because the blend does not do it for them. "DstColor SrcColor" adds the product of source
// and screen twice, so the 0.5 grey of a clear texture gives 2 * 0.5 = 1 times the screen and
// leaves it unchanged.
const ParticleLook kParticles[] = {
    {"Particle Add.shader", "Particles/Additive", "SrcAlpha One", true, "", false},
    {"Particle AddMultiply.shader", "Particles/~Additive-Multiply", "One OneMinusSrcAlpha", true,
     "        SetTexture [_MainTex] { combine previous * previous alpha, previous }\n", false},
    {"Particle AddSmooth.shader", "Particles/Additive (Soft)", "One OneMinusSrcColor", false,
     "        SetTexture [_MainTex] { combine previous * previous alpha, previous }\n", false},
    {"Particle Alpha Blend.shader", "Particles/Alpha Blended", "SrcAlpha OneMinusSrcAlpha", true, "", false},
    // Towards white (multiply) or mid grey (doubled multiply) where the texture is clear.
    {"Particle Multiply.shader", "Particles/Multiply", "Zero SrcColor", false,
     "        SetTexture [_MainTex] { constantColor (1, 1, 1, 1) combine previous lerp(previous) constant }\n", false},
    {"Particle MultiplyDouble.shader", "Particles/Multiply (Double)", "DstColor SrcColor", false,
     "        SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 0.5) combine previous lerp(previous) constant }\n", false},
    {"Particle Premultiply Blend.shader", "Particles/Alpha Blended Premultiply", "One OneMinusSrcAlpha", false,
     "        SetTexture [_MainTex] { combine previous * previous alpha, previous }\n", false},
    {"Particle VertexLit Blended.shader", "Particles/VertexLit Blended", "SrcAlpha OneMinusSrcAlpha", false, "", true},
};

std::string ParticleText(const ParticleLook& look)
{
  std::ostringstream out;
  out << "Shader \"" << look.name << "\" {\n  Properties {\n";
  // The default 0.5 is neutral, since the tinted stages double their result: 0.5 * 2 = 1.
  if (look.tint)
    out << "    _TintColor (\"Tint Color\", Color) = (0.5, 0.5, 0.5, 0.5)\n";
  if (look.lit)
    out << "    _EmisColor (\"Emissive Color\", Color) = (0.2, 0.2, 0.2, 0)\n";
  out << "    _MainTex (\"Particle Texture\", 2D) = \"white\" {}\n"
         "    _InvFade (\"Soft Particles Factor\", Range (0.01, 3)) = 1\n  }\n"
         "  Category {\n"
         "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
      << "    Blend " << look.blend << "\n"
      << "    AlphaTest Greater .01\n    ColorMask RGB\n"
      << (look.lit ? "    Cull Off ZWrite Off\n" : "    Cull Off Lighting Off ZWrite Off Fog { Color (0, 0, 0, 0) }\n");
  // Without lighting the vertex colour has to be bound explicitly to arrive as primary. The lit
  // variant takes it through ColorMaterial below instead.
  if (!look.lit)
    out << "    BindChannels {\n      Bind \"Color\", color\n      Bind \"Vertex\", vertex\n      Bind \"TexCoord\", texcoord\n    }\n";
  out << "    SubShader {\n      Pass {\n";
  // The tint needs a stage of its own ahead of the texture: the colour and the vertex colour are
  // multiplied first, then the texture is applied and the result doubled.
  if (look.lit)
    out << "        Material { Emission [_EmisColor] }\n        ColorMaterial AmbientAndDiffuse\n        Lighting On\n"
           "        SetTexture [_MainTex] { combine texture * primary }\n";
  else if (look.tint)
    out << "        SetTexture [_MainTex] { constantColor [_TintColor] combine constant * primary }\n"
           "        SetTexture [_MainTex] { combine texture * previous DOUBLE }\n";
  else
    out << "        SetTexture [_MainTex] { combine texture * primary }\n";
  out << look.stages << "      }\n    }\n  }\n}\n";
  return out.str();
}

// ---------------------------------------------------------------- the others

// Six faces, front (+Z), back, left (+X), right, up and down, one pass each, in the
// order the sky draws its faces.
std::string SkyboxText()
{
  // Used for both the properties and the passes, so the order of these rows is the order of the
  // passes; swapping two rows would put pictures on the wrong sides of the sky.
  static const char* const kFaces[6][2] = {{"_FrontTex", "Front (+Z)"}, {"_BackTex", "Back (-Z)"}, {"_LeftTex", "Left (+X)"},
                                           {"_RightTex", "Right (-X)"}, {"_UpTex", "Up (+Y)"}, {"_DownTex", "Down (-Y)"}};
  std::ostringstream out;
  out << "Shader \"RenderFX/Skybox\" {\n  Properties {\n    _Tint (\"Tint Color\", Color) = (0.5, 0.5, 0.5, 0.5)\n";
  for (const auto& face : kFaces)
    out << "    " << face[0] << " (\"" << face[1] << "\", 2D) = \"white\" {}\n";
  out << "  }\n  SubShader {\n    Tags { \"Queue\" = \"Background\" \"RenderType\" = \"Background\" }\n"
         "    Cull Off ZWrite Off Fog { Mode Off }\n    Lighting Off\n";
  // The tint's default of 0.5 is doubled back to 1, so an untouched material shows the pictures as
  // they are.
  for (const auto& face : kFaces)
    out << "    Pass {\n      SetTexture [" << face[0]
        << "] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant }\n    }\n";
  out << "  }\n}\n";
  return out.str();
}

// The same tint and state as the six-sided sky, but with a single pass, since one cube map covers
// all directions.
const char* const kSkyboxCubedText = R"text(Shader "RenderFX/Skybox Cubed" {
  Properties {
    _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
    _Tex ("Cubemap", Cube) = "white" {}
  }
  // The sky's vertices carry their direction as the texture coordinate.
  SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Cull Off ZWrite Off Fog { Mode Off }
    Lighting Off
    Pass {
      SetTexture [_Tex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant }
    }
  }
}
)text";

// The lerp shows the decal where its alpha is 1 and the base where it is 0. The third stage names
// _MainTex again, but its combine reads just the previous result, the light and the colour; it is
// there to light base and decal together.
const char* const kDecalText = R"text(Shader "Decal" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _DecalTex ("Decal (RGBA)", 2D) = "black" {}
  }
  // The decal over the base by its own alpha, then lit.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 250
    Pass {
      Tags { "LightMode" = "Vertex" }
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
      SetTexture [_MainTex] { combine texture }
      SetTexture [_DecalTex] { combine texture lerp(texture) previous }
      SetTexture [_MainTex] { constantColor [_Color] combine previous * primary DOUBLE, previous * constant }
    }
  }
  Fallback "VertexLit"
}
)text";

// Flares add to the screen and ignore depth, so they show in front of any geometry; a black
// texture adds nothing. Fog is off, as it would otherwise tint the added light.
const char* const kFlareText = R"text(Shader "FX/Flare" {
  Properties {
    _MainTex ("Particle Texture", 2D) = "black" {}
  }
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
    Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
    Blend One One
    BindChannels {
      Bind "Color", color
      Bind "Vertex", vertex
      Bind "TexCoord", texcoord
    }
    Pass {
      SetTexture [_MainTex] { combine texture * primary, texture }
    }
  }
}
)text";

// Opaque where the alpha passes the cut-off, written to depth; the soft rim blended
// over it without depth.
const char* const kSoftEdgeUnlitText = R"text(Shader "Transparent/Cutout/Soft Edge Unlit" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Base Alpha cutoff", Range (0, 0.9)) = 0.5
  }
  SubShader {
    Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
    Lighting Off
    Cull Off
    Pass {
      AlphaTest Greater [_Cutoff]
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }
    }
    Pass {
      Tags { "RequireOption" = "SoftVegetation" }
      ZWrite Off
      AlphaTest LEqual [_Cutoff]
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }
    }
  }
}
)text";

// Detail meshes in their vertex colours, lit per vertex.
const char* const kDetailVertexLitText = R"text(Shader "Hidden/TerrainEngine/Details/Vertexlit" {
  Properties {
    _MainTex ("Main Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "Vertex" }
      ColorMaterial AmbientAndDiffuse
      Lighting On
      SetTexture [_MainTex] { combine texture * primary DOUBLE, texture * primary }
    }
  }
}
)text";

// Grass billboards: the renderer turns the quads; cut out by the texture's alpha, in
// the vertex colours.
const char* const kBillboardGrassText = R"text(Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
  Properties {
    _WavingTint ("Fade Color", Color) = (0.7, 0.6, 0.5, 0)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _Cutoff ("Cutoff", Float) = 0.5
  }
  SubShader {
    Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "GrassBillboard" }
    Cull Off
    Lighting Off
    AlphaTest Greater [_Cutoff]
    BindChannels {
      Bind "Color", color
      Bind "Vertex", vertex
      Bind "TexCoord", texcoord
    }
    Pass {
      SetTexture [_MainTex] { combine texture * primary DOUBLE, texture }
    }
  }
}
)text";

// Four more splat layers added over the first pass, weighted by the control map's
// channels; devices without programs add nothing.
const char* const kSplatAddPassText = R"text(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
  Properties {
    _Control ("Control (RGBA)", 2D) = "black" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
  }
  SubShader {
    Tags { "SplatCount" = "4" "Queue" = "Geometry-99" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "Vertex" }
      Blend One One
      ZWrite Off
      Fog { Color (0, 0, 0, 0) }
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
varying vec2 uv;
varying vec3 light;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  uv = gl_MultiTexCoord0.xy;
  vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
  vec3 toLight = normalize(gl_LightSource[0].position.xyz);
  light = gl_LightModel.ambient.rgb + gl_LightSource[0].diffuse.rgb * max(0.0, dot(normal, toLight));
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 control = texture2D(_Control, uv);
  vec3 color = control.r * texture2D(_Splat0, uv * 8.0).rgb + control.g * texture2D(_Splat1, uv * 8.0).rgb
             + control.b * texture2D(_Splat2, uv * 8.0).rgb + control.a * texture2D(_Splat3, uv * 8.0).rgb;
  gl_FragColor = vec4(color * light, 0.0);
}
#endif
"
        }
      }
    }
  }
  SubShader {
    Tags { "SplatCount" = "4" "Queue" = "Geometry-99" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
    Pass {
      ColorMask 0
      ZWrite Off
    }
  }
}
)text";

// A shader whose whole text is written out above, with nothing to fill in.
struct FixedText
{
  const char* resourceName;
  const char* text;
};

// The names carry their folder where there is one, and case counts: "skybox cubed.shader" is all
// lower case. AlphaTest-SoftEdgeUnlit looks like a family and model pair but has no row in
// kModels, so it is found through this table.
const FixedText kFixedTexts[] = {
    {"skybox cubed.shader", kSkyboxCubedText},
    {"Decal.shader", kDecalText},
    {"Flare.shader", kFlareText},
    {"AlphaTest-SoftEdgeUnlit.shader", kSoftEdgeUnlitText},
    {"TerrainShaders/Details/VertexLit.shader", kDetailVertexLitText},
    {"TerrainShaders/Details/WavingGrassBillboard.shader", kBillboardGrassText},
    {"TerrainShaders/Splats/AddPass.shader", kSplatAddPassText},
};
}

// An empty string tells the caller that there is no text here for that name. The exact names are
// tried before the split into family and model, so a fixed text would win over a built one of the
// same name.
std::string BuiltinShaderText(const std::string& resourceName)
{
  for (const ParticleLook& look : kParticles)
    if (resourceName == look.resourceName)
      return ParticleText(look);
  for (const FixedText& fixed : kFixedTexts)
    if (resourceName == fixed.resourceName)
      return fixed.text;
  if (resourceName == "skybox.shader")
    return SkyboxText();
  return LitFamilyText(resourceName);
}

// Takes the first quoted string after the first "Shader" in the text, so the declaration has to
// come before any other use of that word. In a text starting with Shader "Decal" the quotes are at
// 7 and 13, and 13 - 7 - 1 = 5 characters are returned.
std::string ShaderNameOfText(const std::string& text)
{
  const size_t keyword = text.find("Shader");
  // A failed search is handed on as npos through each step, so a missing keyword or quote ends in
  // the empty string below instead of a search from a wrong position.
  const size_t open = keyword == std::string::npos ? keyword : text.find('"', keyword);
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}
