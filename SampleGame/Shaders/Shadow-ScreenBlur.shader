Shader "Hidden/Shadow-ScreenBlur" {
  Properties {
    _MainTex ("Collected shadows", 2D) = "white" {}
  }
  // Softens collected screen-space shadows: the mean of the centre and eight taps
  // around it, spread by the light's softness (the _BlurOffsets).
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
dcl_2d s0
def c8, 0.111111112, 0, 0, 0
texld r0, v0, s0
add r1.xy, v0, c0
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c1
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c2
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c3
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c4
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c5
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c6
texld r1, r1, s0
add r0.x, r0.x, r1.x
add r1.xy, v0, c7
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
void main() {
  float sum = texture2D(_MainTex, uv).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets0.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets1.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets2.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets3.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets4.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets5.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets6.xy).r;
  sum += texture2D(_MainTex, uv + _BlurOffsets7.xy).r;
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
