Shader "Sample/Unlit/Texture" {
  Properties {
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
      Lighting Off
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "texcoord" TexCoord0
          Vector 4 [_MainTex_ST]
"!!ARBvp1.0
PARAM c[5] = { state.matrix.mvp, program.local[4] };
MAD result.texcoord[0].xy, vertex.texcoord[0], c[4], c[4].zwzw;
DP4 result.position.w, vertex.position, c[3];
DP4 result.position.z, vertex.position, c[2];
DP4 result.position.y, vertex.position, c[1];
DP4 result.position.x, vertex.position, c[0];
END
"
        }
      }
      Program "fp" {
        SubProgram "opengl " {
          SetTexture 0 [_MainTex] 2D
"!!ARBfp1.0
TEX result.color, fragment.texcoord[0], texture[0], 2D;
END
"
        }
      }
    }
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
      Lighting Off
      SetTexture [_MainTex] { combine texture }
    }
  }
}
