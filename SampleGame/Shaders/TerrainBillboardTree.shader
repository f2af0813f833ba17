Shader "Hidden/TerrainEngine/BillboardTree" {
  Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
  }
  // Far terrain trees: each quad's four corners stand on the tree's base and open out
  // along the imposter camera's right and up axes; the picture is the prototype's strip.
  SubShader {
    Tags { "Queue" = "Transparent-100" "RenderType" = "TreeBillboard" }
    Cull Off
    Pass {
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "color" Color
          Bind "texcoord" TexCoord0
          Bind "texcoord1" TexCoord1
          "!!GLSL
#version 120
uniform vec4 _TreeBillboardCameraRight;
uniform vec4 _TreeBillboardCameraUp;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec4 tint;
#ifdef VERTEX
void main() {
  vec3 p = gl_Vertex.xyz + _TreeBillboardCameraRight.xyz * gl_MultiTexCoord1.x + vec3(0.0, 1.0, 0.0) * gl_MultiTexCoord1.y;
  gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
  uv = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
  tint = gl_Color;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 tex = texture2D(_MainTex, uv);
  if (tex.a < 0.3)
    discard;
  gl_FragColor = vec4(tex.rgb * tint.rgb, 1.0);
}
#endif
"
        }
      }
    }
  }
  // Without programs: the picture as it stands.
  SubShader {
    Cull Off
    Pass {
      AlphaTest Greater 0.3
      SetTexture [_MainTex] { Combine texture * primary }
    }
  }
}
