Shader "Hidden/Shadow-ScreenBlurRotated" {
  Properties {
    _MainTex ("Collected shadows", 2D) = "white" {}
  }
  // The same blur with its eight taps turned by an angle that changes from pixel to
  // pixel, so the taps leave noise rather than bands.
  // Direct3D 9: the same taps as shader model 3 assembly.
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "d3d9 " {
          Bind "vertex" Vertex
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          "vs_3_0
dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mov o1.xy, v1
"
        }
      }
      Program "fp" {
        SubProgram "d3d9 " {
          Vector 0 [_BlurOffsets0]
          Vector 1 [_BlurOffsets1]
          Vector 2 [_BlurOffsets2]
          Vector 3 [_BlurOffsets3]
          Vector 4 [_BlurOffsets4]
          Vector 5 [_BlurOffsets5]
          Vector 6 [_BlurOffsets6]
          Vector 7 [_BlurOffsets7]
          SetTexture 0 [_MainTex] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl vPos.xy
dcl_2d s0
def c8, 0.111111112, 12.9898005, 78.2330017, 43758.5469
def c9, 0.159154937, 0.5, 6.28318548, -3.14159274
// The angle from a hash of the pixel, turned into (cos, sin) in r2.
frc r4.xy, vPos
add r4.xy, vPos, -r4
mul r4.x, r4.x, c8.y
mad r4.x, r4.y, c8.z, r4.x
mad r4.x, r4.x, c9.x, c9.y
frc r4.x, r4.x
mad r4.x, r4.x, c9.z, c9.w
sincos r5.y, r4.x
mul r4.x, r5.y, c8.w
frc r4.x, r4.x
mul r4.x, r4.x, c9.z
mad r4.x, r4.x, c9.x, c9.y
frc r4.x, r4.x
mad r4.x, r4.x, c9.z, c9.w
sincos r2.xy, r4.x
texld r0, v0, s0
mul r3.x, c0.x, r2.x
mad r3.x, -c0.y, r2.y, r3.x
mul r3.y, c0.x, r2.y
mad r3.y, c0.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c1.x, r2.x
mad r3.x, -c1.y, r2.y, r3.x
mul r3.y, c1.x, r2.y
mad r3.y, c1.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c2.x, r2.x
mad r3.x, -c2.y, r2.y, r3.x
mul r3.y, c2.x, r2.y
mad r3.y, c2.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c3.x, r2.x
mad r3.x, -c3.y, r2.y, r3.x
mul r3.y, c3.x, r2.y
mad r3.y, c3.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c4.x, r2.x
mad r3.x, -c4.y, r2.y, r3.x
mul r3.y, c4.x, r2.y
mad r3.y, c4.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c5.x, r2.x
mad r3.x, -c5.y, r2.y, r3.x
mul r3.y, c5.x, r2.y
mad r3.y, c5.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c6.x, r2.x
mad r3.x, -c6.y, r2.y, r3.x
mul r3.y, c6.x, r2.y
mad r3.y, c6.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r3.x, c7.x, r2.x
mad r3.x, -c7.y, r2.y, r3.x
mul r3.y, c7.x, r2.y
mad r3.y, c7.y, r2.x, r3.y
add r1.xy, v0, r3
texld r1, r1, s0
add r0.x, r0.x, r1.x
mul r0, r0.x, c8.x
mov oC0, r0
"
        }
      }
    }
  }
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
