Shader "Programs" {
  SubShader {
    Pass {
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Vector 0 [_Color]
          Float 1 [_Cutoff]
          Matrix 2 [_Object2World]
          Matrix 6 [_Custom] 3
          "!!ARBvp1.0
"
          "END"
        }
        SubProgram "d3d9 " {
          Vector 0 [_Color]
          "vs_2_0"
        }
      }
      Program "fp" {
        SubProgram {
          ConstBuffer "$Globals" 64
          Vector 16 [_Color]
          BindCB "$Globals" 0
          SetTexture 3 [_MainTex] 2D
          SetTexture [_BumpMap] 2D
          "!!ARBfp1.0 END"
        }
      }
    }
  }
}
