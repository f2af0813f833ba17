#pragma once
// The orange test surface drawn alike by the forward passes and the light pre-pass,
// shared by the deferred picture tests and the deferred benchmark; its pre-pass base
// pass is shared with the light-probe picture test too.
#include <string>

// The light pre-pass base pass: world normals out, packed into 0..1.
inline const char* const kNormalsPrePassBase = R"(    Pass { Tags { "LightMode" = "PrePassBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.0); }
#endif
" } } }
)";

// The forward base program of the surface, as one quoted program text: the main light
// and the harmonics' first band. A shadowed variant adds its declarations, the
// statements that compute the float "lit", and the factor "lit" on the main light.
inline std::string OrangeForwardBaseProgram(const char* declarations = "", const char* statements = "", const char* shadowFactor = "")
{
  return std::string(R"("!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
)") + declarations + R"(uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(zentu_SHAr, n1), dot(zentu_SHAg, n1), dot(zentu_SHAb, n1));
)" + statements + R"(  vec3 light = _LightColor0.rgb * (max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * 2.0)" + shadowFactor + R"() + sh;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * light * 0.5, 1.0);
}
#endif
")";
}
inline const std::string kOrangeForwardBaseProgram = OrangeForwardBaseProgram();

// The surfaces' two light pre-pass passes: normals out, then the light buffer plus SH.
inline const std::string kPrePassPasses = std::string(kNormalsPrePassBase) + R"(    Pass { Tags { "LightMode" = "PrePassFinal" } ZWrite Off BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform sampler2D _LightBuffer;
uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
varying vec3 normal;
varying vec4 screen;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; screen = gl_Position; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(zentu_SHAr, n1), dot(zentu_SHAg, n1), dot(zentu_SHAb, n1));
  vec3 light = -log2(texture2D(_LightBuffer, screen.xy / screen.w * 0.5 + 0.5).rgb) + sh;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * light * 0.5, 1.0);
}
#endif
" } } }
)";

// Diffuse light of the main light and the harmonics, forward and pre-pass alike (the
// forward passes double the light colour, the pre-pass has it doubled already).
inline const std::string kDeferredOrangeSurface = std::string(R"(Shader "Test/DeferredOrange" {
  SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" { SubProgram "opengl " { )" + kOrangeForwardBaseProgram + R"( } } }
    Pass { Tags { "LightMode" = "ForwardAdd" } ZWrite Off Blend One One BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform sampler2D _LightTexture0;
varying vec3 normal;
varying vec3 world;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; world = (_Object2World * gl_Vertex).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(normal);
  vec3 l = normalize(_WorldSpaceLightPos0.xyz - world);
  vec3 c = (_LightMatrix0 * vec4(world, 1.0)).xyz;
  float atten = texture2D(_LightTexture0, vec2(dot(c, c), 0.5)).a;
  gl_FragColor = vec4(vec3(1.0, 0.55, 0.2) * _LightColor0.rgb * (max(0.0, dot(n, l)) * atten), 1.0);
}
#endif
" } } }
)") + kPrePassPasses + "  }\n}";
