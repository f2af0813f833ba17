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
    // Depth from the light, pushed away from it by the light's bias (zentu_LightShadowBias
    // holds it in clip units) and by the slope offset, so lit surfaces do not shadow themselves.
    Pass {
      Name "SHADOWCASTER"
      Tags { "LightMode" = "ShadowCaster" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual Cull Off
      Offset 1, 1
      ColorMask 0
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform vec4 zentu_LightShadowBias;
#ifdef VERTEX
void main() {
  vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex;
  p.z += zentu_LightShadowBias.x * p.w;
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
      }
    }
    // The main light's shadow at each pixel of the view (1 lit, the shadow strength's
    // complement in shadow), picked from the cascade the pixel's view depth falls in.
    Pass {
      Name "SHADOWCOLLECTOR"
      Tags { "LightMode" = "ShadowCollector" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual
      Program "vp" {
        SubProgram "opengl " {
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
