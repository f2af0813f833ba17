Shader "Hidden/Nature/Tree Sway Rendertex" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  // What the imposter camera draws a tree prototype with: its colour, lit from above,
  // the picture's alpha 1 where the tree is.
  SubShader {
    Cull Off
    Pass {
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform vec4 _Color;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec3 primary;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  primary = _Color.rgb * (0.55 + 0.45 * max(0.0, gl_Normal.y));
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  gl_FragColor = vec4(texture2D(_MainTex, uv).rgb * primary, 1.0);
}
#endif
"
        }
      }
    }
  }
  SubShader {
    Pass {
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
      SetTexture [_MainTex] { Combine texture * primary DOUBLE }
    }
  }
}
