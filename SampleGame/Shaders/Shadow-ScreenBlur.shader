Shader "Hidden/Shadow-ScreenBlur" {
  Properties {
    _MainTex ("Collected shadows", 2D) = "white" {}
  }
  // Softens collected screen-space shadows: the mean of the centre and eight taps
  // around it, spread by the light's softness (the _BlurOffsets).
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
