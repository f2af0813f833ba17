Shader "Shadowed Diffuse" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  // Per-pixel shadows of the main directional light, read from the screen-space
  // shadow texture; lit per vertex as the vertex-lit Diffuse is, so both look alike.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardBase" }
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec3 primary;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
  float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  primary = clamp(_Color.rgb * (gl_LightModel.ambient.rgb + _LightColor0.rgb * diffuse), 0.0, 1.0);
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 tex = texture2D(_MainTex, uv);
  gl_FragColor = vec4(min(tex.rgb * primary * 2.0, 1.0), tex.a * _Color.a);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 ambient;
varying vec3 direct;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
  float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  ambient = _Color.rgb * gl_LightModel.ambient.rgb;
  direct = _Color.rgb * _LightColor0.rgb * diffuse;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  float lit = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
  vec4 tex = texture2D(_MainTex, uv);
  vec3 primary = clamp(ambient + direct * lit, 0.0, 1.0);
  gl_FragColor = vec4(min(tex.rgb * primary * 2.0, 1.0), tex.a * _Color.a);
}
#endif
"
        }
      }
    }
    // Each further pixel light added on top, with its own shadow: a spot light's projected
    // depth map, a point light's cube map of distances, a directional light's screen texture.
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardAdd" }
      ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
float Attenuation() { return 1.0; }
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_DEPTH" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// The spot's projected depth map; the small offset keeps lit faces off their own depth.
float Shadow() {
  vec4 coord = _World2Shadow * world;
  vec3 p = coord.xyz / coord.w;
  float stored = texture2D(_ShadowMapTexture, p.xy).r;
  return Faded(p.z <= stored + 0.0005 ? 1.0 : _LightShadowData.x);
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_CUBE" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _LightShadowData;
uniform samplerCube _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// The cube map holds the casters' distance over the range, packed in four bytes; the
// receiver's own distance comes from the light matrix (light space over the range).
float Shadow() {
  vec3 toPixel = world.xyz - _WorldSpaceLightPos0.xyz;
  float stored = dot(textureCube(_ShadowMapTexture, toPixel), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
  float reach = length((_LightMatrix0 * world).xyz);
  return Faded(reach * 0.94 <= stored ? 1.0 : _LightShadowData.x);
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// Soft: the share of four taps half a texel around the point that see the light.
float Tap(vec3 p, vec2 offset) {
  return p.z <= texture2D(_ShadowMapTexture, p.xy + offset).r + 0.0005 ? 1.0 : 0.0;
}
float Shadow() {
  vec4 coord = _World2Shadow * world;
  vec3 p = coord.xyz / coord.w;
  float lit = 0.25 * (Tap(p, _ShadowOffsets0.xy) + Tap(p, _ShadowOffsets1.xy) + Tap(p, _ShadowOffsets2.xy) + Tap(p, _ShadowOffsets3.xy));
  return Faded(mix(_LightShadowData.x, 1.0, lit));
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _LightShadowData;
uniform samplerCube _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// Soft: the share of four taps around the direction (a tetrahedron's corners, one
// hundredth of the distance out) that see the light.
float Tap(vec3 direction, float reach) {
  float stored = dot(textureCube(_ShadowMapTexture, direction), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
  return reach * 0.94 <= stored ? 1.0 : 0.0;
}
float Shadow() {
  vec3 toPixel = world.xyz - _WorldSpaceLightPos0.xyz;
  float reach = length((_LightMatrix0 * world).xyz);
  float spread = length(toPixel) * 0.01;
  float lit = 0.25 * (Tap(toPixel + vec3(spread, spread, spread), reach) + Tap(toPixel + vec3(-spread, -spread, spread), reach) +
                      Tap(toPixel + vec3(-spread, spread, -spread), reach) + Tap(toPixel + vec3(spread, -spread, -spread), reach));
  return Faded(mix(_LightShadowData.x, 1.0, lit));
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _ScreenParams;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
float Attenuation() { return 1.0; }
float Shadow() { return texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
      }
    }
    // Depth from the light, pushed away from it by the light's bias (zentu_LightShadowBias
    // holds it in clip units for directional lights, whose y is 1) and by the slope offset,
    // so lit surfaces do not shadow themselves; for a point light the distance over the
    // range, packed into the cube map's four bytes.
    Pass {
      Name "SHADOWCASTER"
      Tags { "LightMode" = "ShadowCaster" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual Cull Off
      Offset 1, 1
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_DEPTH" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform vec4 zentu_LightShadowBias;
#ifdef VERTEX
void main() {
  vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex;
  p.z += zentu_LightShadowBias.x * zentu_LightShadowBias.y * p.w;
  gl_Position = p;
}
#endif
#ifdef FRAGMENT
void main() {
  gl_FragColor = vec4(0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SHADOWS_CUBE" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 fromLight;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  fromLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
void main() {
  float d = min(length(fromLight) * _LightPositionRange.w, 0.999);
  vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
  gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
        }
      }
    }
    // The main light's shadow at each pixel of the view (1 lit, the shadow strength's
    // complement in shadow), picked from the cascade the pixel's view depth falls in, or
    // with stable fit from the first cascade sphere that holds it.
    Pass {
      Name "SHADOWCOLLECTOR"
      Tags { "LightMode" = "ShadowCollector" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 zentu_ShadowSplitSpheres0;
uniform vec4 zentu_ShadowSplitSpheres1;
uniform vec4 zentu_ShadowSplitSpheres2;
uniform vec4 zentu_ShadowSplitSpheres3;
uniform vec4 zentu_ShadowSplitSqRadii;
uniform vec4 zentu_ShadowFadeCenterAndType;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
}
#endif
#ifdef FRAGMENT
void main() {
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
        SubProgram "opengl " {
          Keywords { "SHADOWS_SPLIT_SPHERES" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 zentu_ShadowSplitSpheres0;
uniform vec4 zentu_ShadowSplitSpheres1;
uniform vec4 zentu_ShadowSplitSpheres2;
uniform vec4 zentu_ShadowSplitSpheres3;
uniform vec4 zentu_ShadowSplitSqRadii;
uniform vec4 zentu_ShadowFadeCenterAndType;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
}
#endif
#ifdef FRAGMENT
// The first cascade whose sphere holds the pixel, faded by the distance from the fade centre.
void main() {
  vec3 p = world.xyz;
  vec4 d2 = vec4(dot(p - zentu_ShadowSplitSpheres0.xyz, p - zentu_ShadowSplitSpheres0.xyz),
                 dot(p - zentu_ShadowSplitSpheres1.xyz, p - zentu_ShadowSplitSpheres1.xyz),
                 dot(p - zentu_ShadowSplitSpheres2.xyz, p - zentu_ShadowSplitSpheres2.xyz),
                 dot(p - zentu_ShadowSplitSpheres3.xyz, p - zentu_ShadowSplitSpheres3.xyz));
  vec4 in_ = vec4(lessThan(d2, zentu_ShadowSplitSqRadii));
  vec4 first = vec4(in_.x, in_.y * (1.0 - in_.x), in_.z * (1.0 - in_.x) * (1.0 - in_.y),
                    in_.w * (1.0 - in_.x) * (1.0 - in_.y) * (1.0 - in_.z));
  vec4 coord = (_World2Shadow * world) * first.x + (_World2Shadow1 * world) * first.y +
               (_World2Shadow2 * world) * first.z + (_World2Shadow3 * world) * first.w;
  float stored = texture2D(_ShadowMapTexture, coord.xy).r;
  float lit = dot(first, vec4(1.0)) > 0.0 && coord.z > stored ? _LightShadowData.x : 1.0;
  float fade = clamp(distance(p, zentu_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
"
        }
      }
    }
  }
  // Devices without GLSL draw it as the vertex-lit Diffuse, without shadows.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
      Name "BASE"
      Tags { "LightMode" = "Vertex" }
      Material {
        Diffuse [_Color]
        Ambient [_Color]
      }
      Lighting On
      SetTexture [_MainTex] {
        constantColor [_Color]
        Combine texture * primary DOUBLE, texture * constant
      }
    }
  }
}
