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
          Matrix 5 [_MainTexMatrix]
"!!ARBvp1.0
PARAM c[9] = { program.local[0], state.matrix.mvp };
TEMP R0;
MOV result.texcoord[0].xy, vertex.texcoord[0];
DP4 result.position.w, vertex.position, c[8];
DP4 result.position.z, vertex.position, c[7];
DP4 result.position.y, vertex.position, c[6];
DP4 result.position.x, vertex.position, c[5];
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
