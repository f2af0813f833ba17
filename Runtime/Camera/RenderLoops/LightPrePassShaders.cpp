/*
 * Supplies the light pre-pass's two GLSL shaders as text and turns them into Shader objects on
 * request. The lights' shader is assembled once from a shared program body, six keyword variants
 * and two blend passes, while the shadow collector is a single literal. GetPrePassBuiltinShader
 * passes a name row, the text and an ID slot to FindOrMakeBuiltinShader;
 * GetPrePassBuiltinShaderText reaches the same text by resource name. The name rows, the ID slots
 * and TextOf all go by PrePassBuiltinShader, so a change to the enum's order must be made in them
 * too.
 */
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include <cstring>
#include <string>
#include "Runtime/Camera/ImageEffects/BuiltinShaderLookup.h"

namespace
{
// One light's diffuse term at a pixel of the normals and depth buffers. Quads bring the
// ray through the near plane as their normal; shapes make it from their vertices.
const char kLightingProgram[] = R"(uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
#ifdef SHADOWS_CUBE
uniform samplerCube _ShadowMapTexture;
#else
uniform sampler2D _ShadowMapTexture;
#endif
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform mat4 _World2Shadow;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  // The cone's projection has w = -z: points in front of the light have w below 0.
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w < 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
#if defined(SHADOWS_SCREEN)
  float shadow = texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH)
  vec4 coord = _World2Shadow * vec4(world, 1.0);
  coord.xyz /= coord.w;
  float shadow = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : _LightShadowData.x;
#elif defined(SHADOWS_CUBE)
  // The casters' distance over the range, packed in the cube map's four bytes; the
  // pixel's own comes from the light matrix (light space over the range).
  float stored = dot(textureCube(_ShadowMapTexture, world - _LightPos.xyz), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
  float reach = length((_LightMatrix0 * vec4(world, 1.0)).xyz);
  float shadow = reach * 0.94 <= stored ? 1.0 : _LightShadowData.x;
#endif
#if defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
  // Shadows fade out towards the shadow distance.
  atten *= clamp(shadow + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
)";

// The lights' shader: pass 0 keeps the buffer as exp2(-light) (cleared to white,
// multiplied in); pass 1 (HDR) adds light. A variant per light type, and per shadow kind
// the type has here: screen-space shadows for directional lights, the map itself for spots and
// point lights (a cube map).
std::string MakeLightingShaderText()
{
  // One keyword set and the macros that go with it. The keywords carry their own quotes because
  // they are pasted straight into the Keywords block; the macros choose the #ifdef branches of
  // kLightingProgram.
  struct Variant
  {
    const char* keywords;
    const char* defines;
  };
  // Keywords and macros must name the same things: a variant picked for SHADOWS_CUBE but compiled
  // without that macro would declare a 2D shadow sampler and leave the shadow term out. Each light
  // type also has a row without shadows, used when the light has no map.
  const Variant variants[] = {
    {"\"DIRECTIONAL\"", "#define DIRECTIONAL\n"},
    {"\"DIRECTIONAL\" \"SHADOWS_SCREEN\"", "#define DIRECTIONAL\n#define SHADOWS_SCREEN\n"},
    {"\"POINT\"", "#define POINT\n"},
    {"\"POINT\" \"SHADOWS_CUBE\"", "#define POINT\n#define SHADOWS_CUBE\n"},
    {"\"SPOT\"", "#define SPOT\n"},
    {"\"SPOT\" \"SHADOWS_DEPTH\"", "#define SPOT\n#define SHADOWS_DEPTH\n"},
  };
  // Multiplying the buffer by exp2(-light) adds up light in the exponent: starting from white,
  // lights of 1 and 2 leave 0.5 * 0.25 = 0.125, which is exp2(-3). The row's blend mode and its
  // ENCODE macro belong together, since an additive blend of exp2(-light) would brighten the
  // buffer where there is no light.
  const char* const passes[2][2] = {{"Blend DstColor Zero", "#define ENCODE vec4(exp2(-light), 1.0)\n"},
                                    {"Blend One One", "#define ENCODE vec4(light, 0.0)\n"}};
  std::string text = "Shader \"Hidden/Internal-PrePassLighting\" {\n"
                     "  Properties {\n    _LightTexture0 (\"\", any) = \"\" {}\n    _LightTextureB0 (\"\", 2D) = \"\" {}\n"
                     "    _ShadowMapTexture (\"\", any) = \"\" {}\n  }\n  SubShader {\n";
  for (const auto& pass : passes)
  {
    text += "    Pass {\n      ZWrite Off\n      Fog { Mode Off }\n      ";
    text += pass[0];
    text += "\n      Program \"vp\" {\n";
    for (const Variant& v : variants)
    {
      text += "      SubProgram \"opengl \" {\n        Keywords { ";
      text += v.keywords;
      // The quote opened here is closed after the body, so neither the macros nor the program may
      // contain a double quote. GLSL wants #version ahead of other directives, and the body tests
      // the macros, which fixes the order: version, macros, ENCODE, body.
      text += " }\n        \"!!GLSL\n#version 120\n";
      text += v.defines;
      text += pass[1];
      text += kLightingProgram;
      text += "\"\n      }\n";
    }
    text += "      }\n    }\n";
  }
  // Devices without programs have no deferred path: this one draws nothing, so the
  // shader still builds there.
  text += "  }\n  SubShader {\n    Pass { ZWrite Off ColorMask 0 }\n    Pass { ZWrite Off ColorMask 0 }\n  }\n  Fallback Off\n}\n";
  return text;
}

// The main directional light's shadow at each pixel of the depth buffer (1 lit, the
// strength's complement in shadow), from the cascade the pixel's view depth falls in.
// The quad brings the ray to the far plane in the camera's space as its normal.
const char kCollectShadowsShader[] = R"(Shader "Hidden/Internal-PrePassCollectShadows" {
  Properties {
    _ShadowMapTexture ("", any) = "" {}
  }
  SubShader {
    Pass {
      ZWrite Off ZTest Always Cull Off
      Fog { Mode Off }
      Program "vp" {
      SubProgram "opengl " {
        "!!GLSL
#version 120
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
varying vec2 uv;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  uv = gl_MultiTexCoord0.xy;
  ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
void main() {
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec4 world = _CameraToWorld * vec4(ray * (depth / ray.z), 1.0);
  vec4 inside = vec4(greaterThanEqual(vec4(depth), _LightSplitsNear)) * vec4(lessThan(vec4(depth), _LightSplitsFar));
  vec4 coord = (_World2Shadow * world) * inside.x + (_World2Shadow1 * world) * inside.y +
               (_World2Shadow2 * world) * inside.z + (_World2Shadow3 * world) * inside.w;
  float stored = texture2D(_ShadowMapTexture, coord.xy).r;
  float lit = coord.z <= stored ? 1.0 : _LightShadowData.x;
  float fade = clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
"
      }
      }
    }
  }
  SubShader {
    Pass { ZWrite Off ColorMask 0 }
  }
  Fallback Off
})";

// A value other than kPrePassLightingShader yields the collector's text, so callers check the
// range first.
const char* TextOf(PrePassBuiltinShader which)
{
  if (which == kPrePassLightingShader)
  {
    // Built at the first request and kept in a static, which is what lets the returned pointer
    // outlive the call.
    static const std::string lighting = MakeLightingShaderText();
    return lighting.c_str();
  }
  return kCollectShadowsShader;
}

// The shader's name comes first in a row, then the resource name that GetPrePassBuiltinShaderText
// compares with.
const BuiltinShaderSource kSources[kPrePassBuiltinShaderCount] = {
  {"Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader"},
  {"Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader"},
};

// Instance IDs of the shaders made from the texts above.
int s_Made[kPrePassBuiltinShaderCount] = {};
}

Shader* GetPrePassBuiltinShader(PrePassBuiltinShader which)
{
  // The value indexes two arrays below, so a number cast to the enum from outside its range ends
  // here with null.
  if (which < 0 || which >= kPrePassBuiltinShaderCount)
    return nullptr;
  // The arguments are evaluated before the lookup begins, so the first request for the lights'
  // shader assembles its text even if the shader is then found elsewhere.
  return FindOrMakeBuiltinShader(kSources[which], TextOf(which), s_Made[which]);
}

const char* GetPrePassBuiltinShaderText(const char* resourceName)
{
  // The null test precedes strcmp, which must not get a null pointer; a null name therefore
  // matches no row and falls through to the null result.
  for (int i = 0; i < kPrePassBuiltinShaderCount; ++i)
    if (resourceName != nullptr && std::strcmp(kSources[i].resourceName, resourceName) == 0)
      return TextOf(PrePassBuiltinShader(i));
  return nullptr;
}

void CleanupPrePassBuiltinShaders()
{
  // Slots whose shader was never made still hold 0 and are passed along as well.
  for (int& id : s_Made)
    DeleteMadeBuiltinShader(id);
}
