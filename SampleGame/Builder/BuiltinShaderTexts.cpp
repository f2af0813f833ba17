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

struct FamilyLook
{
  const char* filePrefix;   // "Alpha" of "Alpha-Diffuse.shader"
  Family family;
  const char* namePrefix;   // "Transparent/"
  const char* baseLabel;    // what _MainTex holds
};

const FamilyLook kFamilies[] = {
    {"Normal", Family::kNormal, "", "Base (RGB) Gloss (A)"},
    {"Illumin", Family::kIllumin, "Self-Illumin/", "Base (RGB) Gloss (A)"},
    {"Reflect", Family::kReflect, "Reflective/", "Base (RGB) RefStrength (A)"},
    {"Alpha", Family::kAlpha, "Transparent/", "Base (RGB) Trans (A)"},
    {"AlphaTest", Family::kCutout, "Transparent/Cutout/", "Base (RGB) Trans (A)"},
};

struct LightingModel
{
  const char* fileSuffix;   // "BumpSpec" of "Alpha-BumpSpec.shader"
  const char* name;         // "Bumped Specular"
  const char* fallback;     // the model a device falls back to, by file suffix (null: none)
  int lod;
  bool specular, emission, bump, parallax, detail, unlit;
};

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

std::string LitShaderName(const FamilyLook& family, const LightingModel& model)
{
  // The fast diffuse survives only under its old folder.
  if (std::strcmp(model.fileSuffix, "DiffuseFast") == 0)
    return "Legacy Shaders/Diffuse Fast";
  return std::string(family.namePrefix) + model.name;
}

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
  out << "    Pass {\n      Name \"BASE\"\n      Tags { \"LightMode\" = \"Vertex\" }\n";
  if (model.unlit)
    out << "      Lighting Off\n"
           "      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }\n";
  else
  {
    out << "      Material {\n        Diffuse [_Color]\n        Ambient [_Color]\n";
    if (model.specular)
      out << "        Shininess [_Shininess]\n        Specular [_SpecColor]\n";
    if (model.emission)
      out << "        Emission [_Emission]\n";
    out << "      }\n      Lighting On\n";
    if (model.specular)
      out << "      SeparateSpecular On\n";
    if (family.family == Family::kIllumin)
      // Where the illumination map is opaque the surface is lit fully: half white
      // doubled by the next stage.
      out << "      SetTexture [_Illum] { constantColor (0.5, 0.5, 0.5, 1) combine constant lerp(texture) primary }\n"
             "      SetTexture [_MainTex] { constantColor [_Color] combine texture * previous DOUBLE, texture * constant }\n";
    else
      out << "      SetTexture [_MainTex] { constantColor [_Color] combine texture * primary DOUBLE, texture * constant }\n";
    if (model.detail)
      out << "      SetTexture [_Detail] { combine previous * texture DOUBLE, previous }\n";
  }
  out << "    }\n";
}

// The vertex lights (the fixed-function light state, in eye space) applied at each
// pixel to the normal map's normal, in the frame the surface's position and texture
// coordinates make (no tangents needed); lit as the vertex-lit pass is: ambient plus
// the lights, times the main colour, times the texture doubled.
void WritePerPixelPass(std::ostringstream& out, const FamilyLook& family, const LightingModel& model)
{
  const bool illumin = family.family == Family::kIllumin;
  out << "    Pass {\n      Name \"BASE\"\n      Tags { \"LightMode\" = \"Vertex\" }\n"
         "      Material { Diffuse [_Color] Ambient [_Color] }\n      Lighting On\n"
         "      Program \"vp\" {\n        SubProgram \"opengl \" {\n"
         "          Bind \"vertex\" Vertex\n          Bind \"normal\" Normal\n          Bind \"texcoord\" TexCoord0\n"
         "          \"!!GLSL\n#version 120\nuniform vec4 _Color;\nuniform sampler2D _MainTex;\nuniform sampler2D _BumpMap;\n";
  if (model.specular)
    out << "uniform vec4 _SpecColor;\nuniform float _Shininess;\n";
  if (model.parallax)
    out << "uniform float _Parallax;\nuniform sampler2D _ParallaxMap;\n";
  if (illumin)
    out << "uniform sampler2D _Illum;\n";
  out << "varying vec2 uv;\nvarying vec3 eyePosition;\nvarying vec3 eyeNormal;\n"
         "#ifdef VERTEX\nvoid main() {\n  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
         "  eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;\n  eyeNormal = gl_NormalMatrix * gl_Normal;\n"
         "  uv = gl_MultiTexCoord0.xy;\n}\n#endif\n"
         "#ifdef FRAGMENT\n"
         "mat3 SurfaceFrame(vec3 n, vec3 p, vec2 t) {\n"
         "  vec3 dp1 = dFdx(p), dp2 = dFdy(p);\n  vec2 dt1 = dFdx(t), dt2 = dFdy(t);\n"
         "  vec3 across2 = cross(dp2, n), across1 = cross(n, dp1);\n"
         "  vec3 tangent = across2 * dt1.x + across1 * dt2.x;\n  vec3 binormal = across2 * dt1.y + across1 * dt2.y;\n"
         "  float scale = inversesqrt(max(max(dot(tangent, tangent), dot(binormal, binormal)), 1e-12));\n"
         "  return mat3(tangent * scale, binormal * scale, n);\n}\n"
         "void main() {\n  vec3 n = normalize(eyeNormal);\n  mat3 frame = SurfaceFrame(n, eyePosition, uv);\n"
         "  vec3 toEye = normalize(-eyePosition);\n  vec2 st = uv;\n";
  if (model.parallax)
    out << "  vec3 view = toEye * frame;\n"
           "  float height = texture2D(_ParallaxMap, uv).a * _Parallax - _Parallax * 0.5;\n"
           "  st += height * view.xy / (view.z + 0.42);\n";
  out << "  vec3 normal = normalize(frame * (texture2D(_BumpMap, st).xyz * 2.0 - 1.0));\n"
         "  vec4 tex = texture2D(_MainTex, st);\n"
         "  vec3 light = gl_LightModel.ambient.rgb;\n  vec3 shine = vec3(0.0);\n"
         "  for (int i = 0; i < 8; ++i) {\n"
         "    vec4 position = gl_LightSource[i].position;\n"
         "    vec3 toLight = position.xyz - eyePosition * position.w;\n"
         "    float fade = position.w == 0.0 ? 1.0 : 1.0 / (gl_LightSource[i].constantAttenuation\n"
         "      + gl_LightSource[i].quadraticAttenuation * dot(toLight, toLight));\n"
         "    toLight = normalize(toLight);\n"
         "    float facing = max(0.0, dot(normal, toLight));\n"
         "    light += gl_LightSource[i].diffuse.rgb * facing * fade;\n";
  if (model.specular)
    out << "    float lit = facing > 0.0 ? 1.0 : 0.0;\n"
           "    shine += gl_LightSource[i].diffuse.rgb * pow(max(0.0, dot(normal, normalize(toLight + toEye))), _Shininess * 128.0) * fade * lit;\n";
  out << "  }\n";
  if (illumin)
    out << "  vec3 color = tex.rgb * mix(light * _Color.rgb, vec3(0.5), texture2D(_Illum, st).a) * 2.0;\n";
  else
    out << "  vec3 color = tex.rgb * light * _Color.rgb * 2.0;\n";
  if (model.specular)
    out << "  color += shine * _SpecColor.rgb * tex.a * 2.0;\n";
  out << "  gl_FragColor = vec4(color, tex.a * _Color.a);\n}\n#endif\n\"\n        }\n      }\n    }\n";
}

// The cube map's reflection added over the base, weighted by the reflection colour's
// alpha and the base texture's.
void WriteReflectPass(std::ostringstream& out)
{
  out << "    Pass {\n      Name \"REFLECT\"\n      Tags { \"LightMode\" = \"Always\" }\n"
         "      Blend SrcAlpha One\n      ZWrite Off\n      Fog { Color (0, 0, 0, 0) }\n"
         "      SetTexture [_Cube] { constantColor [_ReflectColor] combine texture * constant, constant }\n"
         "      SetTexture [_MainTex] { combine previous, previous * texture alpha }\n    }\n";
}

void WriteSubShader(std::ostringstream& out, const FamilyLook& family, const LightingModel& model, bool perPixel)
{
  out << "  SubShader {\n";
  switch (family.family)
  {
    case Family::kAlpha:
      out << "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
             "    ZWrite Off\n    Blend SrcAlpha OneMinusSrcAlpha\n    ColorMask RGB\n";
      break;
    case Family::kCutout:
      out << "    Tags { \"Queue\" = \"AlphaTest\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"TransparentCutout\" }\n"
             "    AlphaTest Greater [_Cutoff]\n";
      break;
    default:
      out << "    Tags { \"RenderType\" = \"Opaque\" }\n";
  }
  out << "    LOD " << model.lod + (family.family == Family::kNormal || family.family == Family::kCutout ? 0 : 50) << "\n";
  if (perPixel)
    WritePerPixelPass(out, family, model);
  else
    WriteBasePass(out, family, model);
  if (family.family == Family::kReflect)
    WriteReflectPass(out);
  out << "  }\n";
}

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
  out << "    _MainTex (\"" << (model.specular || family.family != Family::kNormal ? family.baseLabel : "Base (RGB)")
      << "\", 2D) = \"white\" {}\n";
  if (model.detail)
    out << "    _Detail (\"Detail (RGB)\", 2D) = \"gray\" {}\n";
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
  // Bumped models light each pixel through their normal map where GLSL runs; every
  // device has the vertex-lit subshader after it.
  if (model.bump && !model.unlit)
    WriteSubShader(out, family, model, true);
  WriteSubShader(out, family, model, false);
  const LightingModel* fallback = model.fallback != nullptr ? FindModel(model.fallback) : nullptr;
  if (fallback != nullptr)
    out << "  Fallback \"" << LitShaderName(family, *fallback) << "\"\n";
  else if (family.family == Family::kNormal)
    out << "  Fallback Off\n";
  else
    out << "  Fallback \"VertexLit\"\n";
  out << "}\n";
  return out.str();
}

std::string LitFamilyText(const std::string& resourceName)
{
  const std::string extension = ".shader";
  const size_t dash = resourceName.find('-');
  if (dash == std::string::npos || resourceName.size() <= extension.size() ||
      resourceName.compare(resourceName.size() - extension.size(), extension.size(), extension) != 0)
    return std::string();
  const std::string prefix = resourceName.substr(0, dash);
  const std::string suffix = resourceName.substr(dash + 1, resourceName.size() - extension.size() - dash - 1);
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
  const char* resourceName;
  const char* name;
  const char* blend;
  bool tint;           // _TintColor, doubled with the texture
  const char* stages;  // the texture stages after the first (texture * vertex colour)
  bool lit;
};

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
  if (!look.lit)
    out << "    BindChannels {\n      Bind \"Color\", color\n      Bind \"Vertex\", vertex\n      Bind \"TexCoord\", texcoord\n    }\n";
  out << "    SubShader {\n      Pass {\n";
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
  static const char* const kFaces[6][2] = {{"_FrontTex", "Front (+Z)"}, {"_BackTex", "Back (-Z)"}, {"_LeftTex", "Left (+X)"},
                                           {"_RightTex", "Right (-X)"}, {"_UpTex", "Up (+Y)"}, {"_DownTex", "Down (-Y)"}};
  std::ostringstream out;
  out << "Shader \"RenderFX/Skybox\" {\n  Properties {\n    _Tint (\"Tint Color\", Color) = (0.5, 0.5, 0.5, 0.5)\n";
  for (const auto& face : kFaces)
    out << "    " << face[0] << " (\"" << face[1] << "\", 2D) = \"white\" {}\n";
  out << "  }\n  SubShader {\n    Tags { \"Queue\" = \"Background\" \"RenderType\" = \"Background\" }\n"
         "    Cull Off ZWrite Off Fog { Mode Off }\n    Lighting Off\n";
  for (const auto& face : kFaces)
    out << "    Pass {\n      SetTexture [" << face[0]
        << "] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant }\n    }\n";
  out << "  }\n}\n";
  return out.str();
}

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

struct FixedText
{
  const char* resourceName;
  const char* text;
};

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

std::string ShaderNameOfText(const std::string& text)
{
  const size_t keyword = text.find("Shader");
  const size_t open = keyword == std::string::npos ? keyword : text.find('"', keyword);
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}
