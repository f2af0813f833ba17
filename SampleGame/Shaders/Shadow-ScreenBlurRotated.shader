Shader "Hidden/Shadow-ScreenBlurRotated" {
  Properties {
    _MainTex ("Collected shadows", 2D) = "white" {}
  }
  // The same blur with its eight taps turned by an angle that changes from pixel to
  // pixel, so the taps leave noise rather than bands.
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform sampler2D _MainTex;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
varying vec2 uv;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
vec2 turn(vec2 v, vec2 cs) { return vec2(v.x * cs.x - v.y * cs.y, v.x * cs.y + v.y * cs.x); }
void main() {
  float angle = fract(sin(dot(floor(gl_FragCoord.xy), vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
  vec2 cs = vec2(cos(angle), sin(angle));
  float sum = texture2D(_MainTex, uv).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets0.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets1.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets2.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets3.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets4.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets5.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets6.xy, cs)).r;
  sum += texture2D(_MainTex, uv + turn(_BlurOffsets7.xy, cs)).r;
  gl_FragColor = vec4(sum / 9.0);
}
#endif
"
        }
      }
    }
  }
  // Without programs: the collected shadows copied as they are.
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
