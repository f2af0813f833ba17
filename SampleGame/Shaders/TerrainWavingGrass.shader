Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
  Properties {
    _WavingTint ("Fade Color", Color) = (0.7, 0.6, 0.5, 0)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _Cutoff ("Cutoff", Float) = 0.5
  }
  // Grass quads of the detail renderer: the tops (vertex alpha 1) sway with the wave
  // phase, tinted towards the waving tint as they move; cut out by the texture's alpha.
  SubShader {
    Tags { "Queue" = "Geometry+200" "RenderType" = "Grass" }
    Cull Off
    Pass {
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "color" Color
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform vec4 _WaveAndDistance;
uniform vec4 _WavingTint;
uniform vec4 _CameraPosition;
uniform float _Cutoff;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec4 tint;
#ifdef VERTEX
void main() {
  vec4 v = gl_Vertex;
  float phase = _WaveAndDistance.x * 6.0 + v.x * 0.35 + v.z * 0.27;
  float sway = sin(phase) * 0.5 + sin(phase * 1.7) * 0.25;
  float amount = _WaveAndDistance.z * 0.04 * gl_Color.a;
  v.x += sway * amount;
  v.z += sway * amount * 0.6;
  gl_Position = gl_ModelViewProjectionMatrix * v;
  vec3 shade = mix(vec3(1.0), _WavingTint.rgb, abs(sway) * gl_Color.a * 0.5);
  tint = vec4(gl_Color.rgb * shade, 1.0);
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 tex = texture2D(_MainTex, uv);
  if (tex.a < _Cutoff)
    discard;
  gl_FragColor = vec4(tex.rgb * tint.rgb, 1.0);
}
#endif
"
        }
      }
    }
  }
  // Without programs: still grass, cut out by the texture.
  SubShader {
    Cull Off
    Pass {
      AlphaTest Greater [_Cutoff]
      SetTexture [_MainTex] { Combine texture * primary, texture }
    }
  }
}
